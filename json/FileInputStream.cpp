#include "json/FileInputStream.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "foundation/LLargeTextFile.h"

namespace {

constexpr std::size_t kNoBlock = SIZE_MAX;

bool IsHighSurrogate(std::uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// The text of one block and the character index at which it starts.
struct BlockText {
  std::size_t block = kNoBlock;
  std::int64_t start = 0;
  std::u16string text;
  bool Holds(std::int64_t pos) const {
    return block != kNoBlock && pos >= start &&
           pos < start + static_cast<std::int64_t>(text.size());
  }
  std::int64_t End() const { return start + static_cast<std::int64_t>(text.size()); }
};

struct FileStreamState {
  LLargeTextFile file;
  std::size_t first = kNoBlock;
  std::int64_t position = 0;
  BlockText current;
  BlockText previous;  // the block before the current one, for tokens that straddle
  BlockText ahead;     // a block that look-ahead reached
  // Blocks 0..knownBlocks-1 have their start index in the block list's cached value.
  std::size_t knownBlocks = 0;

  // Number of blocks that hold text (the last record is the end record).
  std::size_t TextBlocks() {
    const LLineBlockList& list = file.GetBlockList();
    return list.empty() ? 0 : list.size() - 1;
  }

  // Reads block `index` into `into` (reusing its storage); its start is `start`.
  bool Load(std::size_t index, std::int64_t start, BlockText& into) {
    if (index >= TextBlocks() || !file.ReadBlockText(index, into.text)) {
      into.block = kNoBlock;
      into.text.clear();
      return false;
    }
    into.block = index;
    into.start = start;
    LLineBlockList& list = file.GetBlockList();
    list[index].cachedValue = start;
    if (index + 1 > knownBlocks) knownBlocks = index + 1;
    if (index + 1 < list.size() && index + 2 > knownBlocks) {
      list[index + 1].cachedValue = into.End();
      knownBlocks = index + 2;
    }
    return true;
  }

  // The block after `block` in `into` (kept in `ahead` when it is there already).
  const BlockText* Following(const BlockText& block) {
    const std::size_t next = block.block + 1;
    if (ahead.block == next) return &ahead;
    if (current.block == next) return &current;
    if (!Load(next, block.End(), ahead)) {
      ahead.block = kNoBlock;
      return nullptr;
    }
    return &ahead;
  }

  // The code unit at `pos`, or -1 at the end of the input or before the blocks held.
  std::int32_t UnitAt(std::int64_t pos) {
    if (current.Holds(pos)) return current.text[static_cast<std::size_t>(pos - current.start)];
    if (previous.Holds(pos)) return previous.text[static_cast<std::size_t>(pos - previous.start)];
    if (current.block == kNoBlock || pos < current.start) return -1;
    const BlockText* walk = &current;
    while (walk && !walk->Holds(pos)) {
      if (pos < walk->start) return -1;
      walk = Following(*walk);
    }
    return walk ? walk->text[static_cast<std::size_t>(pos - walk->start)] : -1;
  }

  // Makes the block after the current one current; false at the end of the
  // blocks. The three texts swap their storage instead of allocating anew.
  bool Advance() {
    const std::size_t next = current.block + 1;
    if (next >= TextBlocks()) return false;
    if (ahead.block != next && !Load(next, current.End(), ahead)) return false;
    std::swap(previous, current);
    std::swap(current, ahead);
    ahead.block = kNoBlock;
    return true;
  }

  // Makes the block that holds `pos` current (only blocks already passed).
  bool MakeCurrent(std::int64_t pos) {
    if (current.Holds(pos)) return true;
    if (previous.Holds(pos)) {
      std::swap(previous, current);
      previous.block = kNoBlock;
      ahead.block = kNoBlock;
      return true;
    }
    LLineBlockList& list = file.GetBlockList();
    for (std::size_t i = 0; i < knownBlocks && i < TextBlocks(); ++i) {
      const std::int64_t start = list[i].cachedValue;
      const std::int64_t end = i + 1 < knownBlocks ? list[i + 1].cachedValue : INT64_MAX;
      if (pos >= start && pos < end) {
        if (!Load(i, start, ahead)) return false;
        std::swap(current, ahead);
        previous.block = kNoBlock;
        ahead.block = kNoBlock;
        return true;
      }
    }
    return false;
  }

  // Appends the units [from, to) to `out`, reading the blocks they lie in.
  bool CopyUnits(std::int64_t from, std::int64_t to, std::u16string& out) {
    LLineBlockList& list = file.GetBlockList();
    BlockText scratch;
    while (from < to) {
      const BlockText* source = nullptr;
      for (const BlockText* held : {&current, &previous, &ahead}) {
        if (held->Holds(from)) source = held;
      }
      if (!source) {
        // A block further back: find it by the start indexes already known.
        std::size_t found = kNoBlock;
        for (std::size_t i = 0; i < knownBlocks && i < TextBlocks(); ++i) {
          const std::int64_t end = i + 1 < knownBlocks ? list[i + 1].cachedValue : INT64_MAX;
          if (from >= list[i].cachedValue && from < end) found = i;
        }
        if (found == kNoBlock || !Load(found, list[found].cachedValue, scratch)) return false;
        if (!scratch.Holds(from)) return false;
        source = &scratch;
      }
      const std::size_t offset = static_cast<std::size_t>(from - source->start);
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::int64_t>(to, source->End()) - from);
      out.append(source->text, offset, count);
      from += static_cast<std::int64_t>(count);
    }
    return true;
  }
};

// The runtime's input-stream record followed by our own state.
struct FileInputStream {
  ANTLR3_INPUT_STREAM base;  // must stay first: the runtime sees only this
  FileStreamState* state;
  void (*runtimeClose)(pANTLR3_INPUT_STREAM);
};

FileInputStream* StreamOf(pANTLR3_INT_STREAM is) {
  return reinterpret_cast<FileInputStream*>(is->super);
}

// The runtime's marks record `nextChar`: it carries the position.
void SyncPosition(FileInputStream* stream) {
  stream->base.nextChar = reinterpret_cast<void*>(
      static_cast<std::uintptr_t>(static_cast<std::uint64_t>(stream->state->position)));
  stream->base.sizeBuf = static_cast<ANTLR3_UINT32>(stream->state->current.text.size());
}

void Consume(pANTLR3_INT_STREAM is) {
  FileInputStream* stream = StreamOf(is);
  FileStreamState& s = *stream->state;
  if (s.current.block == kNoBlock) return;
  while (!s.current.Holds(s.position)) {
    if (s.position < s.current.End() || !s.Advance()) return;
  }
  const std::uint32_t c = s.current.text[static_cast<std::size_t>(s.position - s.current.start)];
  ANTLR3_INPUT_STREAM& in = stream->base;
  ++in.charPositionInLine;
  ++s.position;
  if (c == in.newlineChar) {
    ++in.line;
    in.charPositionInLine = 0;
    in.currentLine = reinterpret_cast<void*>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(s.position)));
  }
  // A surrogate pair is one character, as in the runtime's UTF-16 stream.
  if (IsHighSurrogate(c)) {
    const std::int32_t low = s.UnitAt(s.position);
    if (low >= 0 && IsLowSurrogate(static_cast<std::uint32_t>(low))) ++s.position;
  }
  SyncPosition(stream);
}

ANTLR3_UCHAR LookAhead(pANTLR3_INT_STREAM is, ANTLR3_INT32 la) {
  FileStreamState& s = *StreamOf(is)->state;
  // The common case: the next character, inside the current block, no surrogate.
  if (la == 1) {
    const std::int64_t rel = s.position - s.current.start;
    if (rel >= 0 && rel < static_cast<std::int64_t>(s.current.text.size())) {
      const char16_t c = s.current.text[static_cast<std::size_t>(rel)];
      if (c < 0xD800 || c > 0xDBFF) return c;
    }
  }
  if (s.current.block == kNoBlock) return ANTLR3_CHARSTREAM_EOF;
  if (la < 0) {
    // Within the current block only: the character -la - 1 before the current
    // one, or the first of the block when that lies before it.
    std::int64_t pos = s.position - (static_cast<std::int64_t>(-la) - 1);
    if (pos < s.current.start) pos = s.current.start;
    const std::int32_t u = s.UnitAt(pos);
    return u < 0 ? ANTLR3_CHARSTREAM_EOF : static_cast<ANTLR3_UCHAR>(u);
  }
  std::int64_t pos = s.position;
  for (ANTLR3_INT32 k = 1; k < la; ++k) {
    const std::int32_t u = s.UnitAt(pos);
    if (u < 0) return ANTLR3_CHARSTREAM_EOF;
    ++pos;
    if (IsHighSurrogate(static_cast<std::uint32_t>(u))) {
      const std::int32_t low = s.UnitAt(pos);
      if (low >= 0 && IsLowSurrogate(static_cast<std::uint32_t>(low))) ++pos;
    }
  }
  const std::int32_t u = s.UnitAt(pos);
  if (u < 0) return ANTLR3_CHARSTREAM_EOF;
  if (IsHighSurrogate(static_cast<std::uint32_t>(u))) {
    const std::int32_t low = s.UnitAt(pos + 1);
    if (low >= 0 && IsLowSurrogate(static_cast<std::uint32_t>(low)))
      return 0x10000 + ((static_cast<ANTLR3_UCHAR>(u) - 0xD800) << 10) +
             (static_cast<ANTLR3_UCHAR>(low) - 0xDC00);
  }
  return static_cast<ANTLR3_UCHAR>(u);
}

ANTLR3_MARKER Index(pANTLR3_INT_STREAM is) {
  return static_cast<ANTLR3_MARKER>(StreamOf(is)->state->position);
}

void Seek(pANTLR3_INT_STREAM is, ANTLR3_MARKER target) {
  FileInputStream* stream = StreamOf(is);
  FileStreamState& s = *stream->state;
  const std::int64_t to = static_cast<std::int64_t>(target);
  if (to <= s.position) {
    if (s.current.block == kNoBlock) return;
    if (!s.current.Holds(to) && to != s.position && !s.MakeCurrent(to)) return;
    s.position = to;
    SyncPosition(stream);
    return;
  }
  while (s.position < to) {
    const std::int64_t before = s.position;
    Consume(is);
    if (s.position == before) break;  // end of input
  }
}

void Rewind(pANTLR3_INT_STREAM is, ANTLR3_MARKER mark) {
  FileInputStream* stream = StreamOf(is);
  is->release(is, mark);
  pANTLR3_VECTOR markers = stream->base.markers;
  if (!markers || mark == 0) return;
  auto* marker =
      static_cast<pANTLR3_LEX_STATE>(markers->get(markers, static_cast<ANTLR3_UINT32>(mark - 1)));
  if (!marker) return;
  Seek(is, static_cast<ANTLR3_MARKER>(reinterpret_cast<std::uintptr_t>(marker->nextChar)));
  stream->base.line = marker->line;
  stream->base.charPositionInLine = marker->charPositionInLine;
  stream->base.currentLine = marker->currentLine;
}

ANTLR3_UINT32 Size(pANTLR3_INT_STREAM is) {
  return StreamOf(is)->base.sizeBuf;
}

pANTLR3_STRING Substring(pANTLR3_INPUT_STREAM input, ANTLR3_MARKER start, ANTLR3_MARKER stop) {
  auto* stream = reinterpret_cast<FileInputStream*>(input);
  const auto first = static_cast<std::int64_t>(start);
  const auto last = static_cast<std::int64_t>(stop);
  if (first < 0 || last < first - 1 || stream->state->current.block == kNoBlock) return nullptr;
  std::u16string text;
  if (!stream->state->CopyUnits(first, last + 1, text)) return nullptr;
  if (text.size() > UINT32_MAX / 2) return nullptr;
  return input->strFactory->newPtr(input->strFactory, reinterpret_cast<pANTLR3_UINT8>(text.data()),
                                   static_cast<ANTLR3_UINT32>(text.size()));
}

void Close(pANTLR3_INPUT_STREAM input) {
  auto* stream = reinterpret_cast<FileInputStream*>(input);
  delete stream->state;
  stream->state = nullptr;
  stream->runtimeClose(input);
}

}  // namespace

void SkipFileStreamStringChars(pANTLR3_INPUT_STREAM input) {
  if (!input || !input->istream || input->istream->consume != Consume) return;
  auto* stream = reinterpret_cast<FileInputStream*>(input);
  FileStreamState& s = *stream->state;
  const std::int64_t rel = s.position - s.current.start;
  if (s.current.block == kNoBlock || rel < 0) return;
  const char16_t* text = s.current.text.data();
  const std::size_t end = s.current.text.size();
  std::size_t i = static_cast<std::size_t>(rel);
  ANTLR3_INT32 column = input->charPositionInLine;
  ANTLR3_UINT32 line = input->line;
  std::int64_t lineStart = -1;
  // The bookkeeping of Consume: a column per character, a surrogate pair being
  // one; a line feed starts a new line. A pair cut by the block end is left to Consume.
  while (i < end) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\\') break;
    const bool high = IsHighSurrogate(c);
    if (high && i + 1 == end) break;
    ++column;
    ++i;
    if (c == input->newlineChar) {
      ++line;
      column = 0;
      lineStart = s.current.start + static_cast<std::int64_t>(i);
    }
    if (high && IsLowSurrogate(text[i])) ++i;
  }
  s.position = s.current.start + static_cast<std::int64_t>(i);
  input->charPositionInLine = column;
  input->line = line;
  if (lineStart >= 0) {
    input->currentLine =
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint64_t>(lineStart)));
  }
  SyncPosition(stream);
}

pANTLR3_INPUT_STREAM antlr3StringStreamFromFile(const char16_t* path, const char* name) {
  auto* stream = static_cast<FileInputStream*>(ANTLR3_CALLOC(1, sizeof(FileInputStream)));
  if (!stream) return nullptr;
  pANTLR3_INPUT_STREAM input = &stream->base;
  antlr3GenericSetupStream(input);
  stream->runtimeClose = input->close;
  stream->state = new (std::nothrow) FileStreamState;
  input->strFactory = antlr3StringFactoryNew(ANTLR3_ENC_UTF16LE);
  if (!input->istream || !stream->state || !input->strFactory) {
    delete stream->state;
    stream->state = nullptr;
    if (input->istream) {
      stream->runtimeClose(input);
    } else {
      ANTLR3_FREE(stream);
    }
    return nullptr;
  }

  FileStreamState& s = *stream->state;
  // Fixed-size blocks (line ends are ignored), read in place.
  if (path && s.file.Open(path, /*buffer=*/nullptr, /*progress=*/nullptr,
                          /*splitLongLines=*/false, /*inPlace=*/true, /*fixedSizeBlocks=*/true)) {
    s.file.BuildLineIndex(nullptr);
    std::size_t block = 0, previous = 0;
    bool isLast = true;
    if (s.file.FindBlockForLine(0, block, previous, isLast) && !isLast &&
        s.Load(block, 0, s.current)) {
      s.first = block;
    } else {
      s.current = BlockText();
    }
  }

  input->encoding = ANTLR3_ENC_UTF16LE;
  input->charByteSize = 2;
  input->data = nullptr;
  input->isAllocated = ANTLR3_FALSE;
  pANTLR3_INT_STREAM is = input->istream;
  is->consume = Consume;
  is->_LA = LookAhead;
  is->index = Index;
  is->seek = Seek;
  is->rewind = Rewind;
  is->size = Size;
  input->substr = Substring;
  input->close = Close;
  input->free = Close;
  const char* streamName = name ? name : "";
  input->fileName = input->strFactory->newStr8(
      input->strFactory, reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(streamName)));
  is->streamName = input->fileName;
  SyncPosition(stream);
  return input;
}

extern "C" void fillBufferExt(pANTLR3_COMMON_TOKEN_STREAM tokenStream) {
  pANTLR3_TOKEN_SOURCE source = tokenStream->tstream->tokenSource;
  ANTLR3_UINT32 index = 0;
  pANTLR3_COMMON_TOKEN token = source->nextToken(source);
  while (token != nullptr && token->type != ANTLR3_TOKEN_EOF) {
    bool discard = false;
    const ANTLR3_UINT32 type = token->getType(token);
    if (tokenStream->discardSet && tokenStream->discardSet->get(tokenStream->discardSet, type)) {
      discard = true;
    } else if (tokenStream->discardOffChannel == ANTLR3_TRUE &&
               token->getChannel(token) != tokenStream->channel) {
      discard = true;
    } else if (tokenStream->channelOverrides) {
      // Overrides are kept under the type + 1 and hold the channel + 1.
      void* channel = tokenStream->channelOverrides->get(tokenStream->channelOverrides, type + 1);
      if (channel)
        token->setChannel(
            token, static_cast<ANTLR3_UINT32>(reinterpret_cast<std::uintptr_t>(channel)) - 1);
    }
    if (!discard) {
      token->setTokenIndex(token, index);
      ++tokenStream->p;
      tokenStream->tokens->add(tokenStream->tokens, token, nullptr);
      ++index;
    }
    token = source->nextToken(source);
  }
  tokenStream->tstream->istream->cachedSize = tokenStream->tokens->count;
  // The first token on the stream's channel.
  ANTLR3_INT32 p = 0;
  const auto n = static_cast<ANTLR3_INT32>(tokenStream->tstream->istream->cachedSize);
  while (p < n) {
    auto* t = static_cast<pANTLR3_COMMON_TOKEN>(tokenStream->tokens->elements[p].element);
    if (t->channel == tokenStream->channel) break;
    ++p;
  }
  tokenStream->p = p;
}
