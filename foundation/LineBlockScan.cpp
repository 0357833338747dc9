// The scan that cuts a text into blocks of lines (or of pseudo-lines).

#include <cerrno>
#include <cstring>
#include <optional>

#include "foundation/LLargeTextFile.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"

// Sets every field this code knows of, `cachedValue` included, so a block that is used again
// carries no value from its earlier place.
void InitLineBlock(LLineBlock& block, std::uint32_t firstLine, std::uint64_t offset,
                   bool atLineStart) {
  block.firstLine = firstLine;
  block.offset = offset;
  block.atLineStart = atLineStart;
  block.cachedValue = 0;
}

void ResetLineBlock(LLineBlock& block) {
  InitLineBlock(block, 0, kFileStart, kAtLineStart);
}

void CopyLineBlock(LLineBlock& target, const LLineBlock& source) {
  target = source;
}

namespace {

constexpr unsigned kCR = 0x0D;
constexpr unsigned kLF = 0x0A;

// Takes the text in consecutive reads through Feed and appends a block to `blocks` whenever
// `linesPerBlock` lines are complete; Finish must follow the last read. A line end may lie across
// two reads, so its state lives in the fields and not in Examine. Kind flags, line end style and
// the totals go to the context, where a later scan that starts in the middle of the text finds
// them.
class Scanner {
public:
  Scanner(LLineScanContext& context, LLineBlockList& blocks, bool splitLongLines,
          std::uint32_t linesPerBlock, bool fixedSizeBlocks, const LLineBlock& start,
          const LLineBlock& stop)
      : context_(context),
        blocks_(blocks),
        split_(splitLongLines),
        fixed_(fixedSizeBlocks),
        linesPerBlock_(linesPerBlock == 0 ? 1 : linesPerBlock),
        start_(start),
        stopLine_(stop.firstLine),
        linesSoFar_(start.firstLine) {}

  // Set only in CountLine, at a block boundary. Once it is true the caller should feed no more
  // reads.
  bool stopped() const { return stopped_; }

  // One read of `count` bytes that starts at byte `offset` of the text.
  void Feed(const unsigned char* bytes, std::size_t count, std::uint64_t offset) {
    if (context_.progress) context_.progress->OnBytesRead(count);
    std::size_t begin = 0;
    if (!started_) {
      started_ = true;
      // Only a scan from offset 0 can see a byte order mark. A resumed scan relies on the flags
      // that the context already holds.
      if (start_.offset == 0 && context_.kindFlags == 0)
        context_.kindFlags = DetectByteOrderMark(bytes, count, 5);
      sixteenBit_ = (context_.kindFlags & kTextKind16Bit) != 0;
      littleEndian_ = (context_.kindFlags & kTextKindLittleEndian) != 0;
      // The first block starts behind the mark: with a UTF-8 mark at offset 0 it gets offset 3.
      if (start_.offset == 0 && (context_.kindFlags & kTextKindMark)) begin = sixteenBit_ ? 2 : 3;
      if (begin > count) begin = count;
      PushFirst(offset + begin);
    }
    if (stopped_) return;
    if (sixteenBit_) {
      // A code unit may be split between two reads of a chunk buffer.
      if (carry_.has_value()) {
        if (count == 0) return;
        // The unit began in the last byte of the previous read, hence `offset - 1`. With 16-bit
        // text and a first read of 5 bytes, byte 4 is carried and joined with byte 5, and the rest
        // of the second read starts at its index 1.
        const unsigned char joined[2] = {*carry_, bytes[0]};
        carry_.reset();
        Examine(joined, 2, 0, offset - 1, offset - 1);
        ++begin;
      }
      // Rounds the rest down to whole 16-bit units; an odd last byte waits in `carry_` for the
      // next read.
      const std::size_t evenEnd = begin + ((count - begin) & ~std::size_t(1));
      Examine(bytes, evenEnd, begin, offset, offset + begin);
      if (evenEnd < count) carry_ = bytes[evenEnd];
    } else {
      Examine(bytes, count, begin, offset, offset + begin);
    }
  }

  void Finish(std::uint64_t endOffset) {
    if (!started_) {
      started_ = true;
      PushFirst(start_.offset);
    }
    if (stopped_) return;
    // A CR or LF at the very end of the text has no partner to come, so it counts as a line end of
    // its own.
    if (pending_) FinishLineEnd(pendingEnd_, false);
    if (stopped_) return;
    LLineBlock end;
    InitLineBlock(end, linesSoFar_ + counter_, endOffset, false);
    blocks_.push_back(end);
    context_.reachedEnd = true;
    context_.totalLines = linesSoFar_ + counter_ + 1;
  }

private:
  void PushFirst(std::uint64_t offset) {
    LLineBlock first;
    InitLineBlock(first, start_.firstLine, offset, start_.atLineStart);
    blocks_.push_back(first);
  }

  // Examines the characters of bytes[from, end); bytes[0] lies at text offset
  // `readOffset`, and pseudo-line distances count from `cutBase`.
  void Examine(const unsigned char* bytes, std::size_t end, std::size_t from,
               std::uint64_t readOffset, std::uint64_t cutBase) {
    const std::size_t step = sixteenBit_ ? 2 : 1;
    std::uint64_t lastCut = cutBase;
    for (std::size_t i = from; i + step <= end; i += step) {
      const unsigned c = !sixteenBit_    ? bytes[i]
                         : littleEndian_ ? unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8
                                         : unsigned(bytes[i]) << 8 | unsigned(bytes[i + 1]);
      const std::uint64_t pos = readOffset + i;
      if (!fixed_ && (c == kCR || c == kLF)) {
        // The other kind right after a pending CR or LF completes a pair. The same kind ends the
        // earlier one alone and becomes pending itself: CR CR LF is a lone CR and then a pair, two
        // line ends.
        if (pending_ && c != pending_) {
          const unsigned first = pending_;
          pending_ = 0;
          FinishLineEnd(pos + step, true, first);
        } else {
          if (pending_) FinishLineEnd(pendingEnd_, false);
          pending_ = c;
          pendingEnd_ = pos + step;
        }
        if (stopped_) return;
        continue;
      }
      // An ordinary character settles that the pending unit stood alone. The line ends at
      // `pendingEnd_`, not at the current position.
      if (pending_) {
        FinishLineEnd(pendingEnd_, false);
        if (stopped_) return;
      }
      // Without fixed blocks, pseudo-lines are cut only until the first real line end is finished,
      // because that sets `lineEndStyle`.
      const bool pseudo = fixed_ || (split_ && context_.lineEndStyle == kLineEndNone);
      // With `pseudoLineBytes` 100 and the last cut at 0, the first cut in 8-bit text is tried at
      // offset 101. If a continuation byte lies there and its lead byte at 100, the cut moves back
      // to 100.
      if (pseudo && pos - lastCut > context_.pseudoLineBytes) {
        std::size_t cut = i;
        // The last cut as an index into `bytes`; moving back never passes it.
        const std::size_t floor = static_cast<std::size_t>(lastCut - readOffset);
        if (!sixteenBit_) {
          // Never inside a UTF-8 character: back over continuation bytes.
          while (cut > floor && (bytes[cut] & 0xC0) == 0x80) --cut;
        } else if ((c & 0xFC00) == 0xDC00 && cut >= floor + 2) {
          cut -= 2;  // nor between the two halves of a surrogate pair
        }
        // A cut at the floor would make an empty pseudo-line, so none is made and the next
        // character tries again.
        if (cut > floor) {
          lastCut = readOffset + cut;
          CountLine(lastCut, false);
          if (stopped_) return;
        }
      }
    }
  }

  // `first` is read for a pair only; a lone line end takes its kind from `pending_`, which must
  // therefore be read before it is cleared. The first line end found sets the style, and later
  // ones of another kind leave it alone.
  void FinishLineEnd(std::uint64_t endOffset, bool pair, unsigned first = 0) {
    const unsigned which = pair ? first : pending_;
    pending_ = 0;
    if (context_.lineEndStyle == kLineEndNone)
      context_.lineEndStyle = pair ? kLineEndPair : which == kLF ? kLineEndLF : kLineEndCR;
    CountLine(endOffset, true);
  }

  // `nextOffset` is where the next line starts, and so where a new block starts if this line fills
  // the current one.
  void CountLine(std::uint64_t nextOffset, bool atLineStart) {
    if (++counter_ < linesPerBlock_) return;
    linesSoFar_ += counter_;
    counter_ = 0;
    LLineBlock block;
    InitLineBlock(block, linesSoFar_, nextOffset, atLineStart);
    blocks_.push_back(block);
    if (stopLine_ != 0 && linesSoFar_ >= stopLine_) stopped_ = true;
  }

  LLineScanContext& context_;
  LLineBlockList& blocks_;
  const bool split_;
  const bool fixed_;
  const std::uint32_t linesPerBlock_;
  const LLineBlock start_;
  const std::uint32_t stopLine_;
  // The first line of the newest block; `counter_` holds the lines completed since then, so their
  // sum is the current line.
  std::uint32_t linesSoFar_;
  std::uint32_t counter_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  bool sixteenBit_ = false;
  bool littleEndian_ = false;
  unsigned pending_ = 0;  // CR or LF seen, its pair partner not yet decided
  std::uint64_t pendingEnd_ = 0;
  std::optional<unsigned char> carry_;
};

}  // namespace

// Reads from `context.file` if set, else from the file at `path`, and from `buffer` only when
// there is neither. False means that opening or reading failed or a stop was requested, with the
// reason in `context.message`; blocks found before that stay in the list. Reaching the stop line
// returns true with `reachedEnd` false.
bool ScanLineBlocks(LLineScanContext& context, std::u16string_view path,
                    const LMemChunkBuffer* buffer, LLineBlockList& blocks, bool splitLongLines,
                    std::uint32_t linesPerBlock, bool fixedSizeBlocks, const LLineBlock& start,
                    const LLineBlock& stop) {
  blocks.clear();
  context.reachedEnd = false;
  Scanner scanner(context, blocks, splitLongLines, linesPerBlock, fixedSizeBlocks, start, stop);
  if (!path.empty() || context.file) {
    // Declared outside the branch that opens it, since `file` points to it throughout the read
    // loop.
    platform::InputFile own;
    platform::InputFile* file = context.file;
    if (!file) {
      if (!own.Open(Utf16ToUtf8(path))) {
        context.message = Utf8ToUtf16(own.ErrorText()).substr(0, 1024);
        return false;
      }
      file = &own;
    }
    context.readBuffer.resize(context.readSize == 0 ? 0x8000 : context.readSize);
    std::uint64_t offset = start.offset;
    for (;;) {
      if (context.stop.stop_requested()) {
        context.message = u"stopped";
        return false;
      }
      const long long n =
          file->ReadAt(offset, context.readBuffer.data(), context.readBuffer.size());
      if (n < 0) {
        context.message = Utf8ToUtf16(file->ErrorText()).substr(0, 1024);
        return false;
      }
      if (n == 0) break;
      scanner.Feed(context.readBuffer.data(), static_cast<std::size_t>(n), offset);
      // Moves on by the bytes really read, so a short read leaves no gap.
      offset += static_cast<std::uint64_t>(n);
      if (scanner.stopped()) break;
    }
    scanner.Finish(offset);
    return true;
  }

  std::uint64_t offset = 0;
  // Stays at the start offset when no chunk reaches beyond it, so Finish then closes an empty
  // range.
  std::uint64_t end = start.offset;
  if (buffer) {
    for (const auto& chunk : buffer->GetChunks()) {
      if (!chunk || !chunk->data || chunk->used == 0) continue;
      const std::uint64_t chunkEnd = offset + chunk->used;
      if (chunkEnd > start.offset) {
        // The part of the chunk before the start offset. With two chunks of 100 bytes and a start
        // at 150, the first is passed over and the second is fed from its byte 50.
        const std::uint64_t skip = start.offset > offset ? start.offset - offset : 0;
        scanner.Feed(chunk->data.get() + skip, static_cast<std::size_t>(chunk->used - skip),
                     offset + skip);
        end = chunkEnd;
        if (scanner.stopped()) break;
      }
      offset = chunkEnd;
    }
  }
  scanner.Finish(end);
  return true;
}
