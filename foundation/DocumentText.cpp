#include "foundation/DocumentText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/RegistryValues.h"
#include "foundation/SettingsRegistry.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFormat.h"
#include "platform/HttpClient.h"
#include "platform/InputFile.h"
#include "platform/LargeBuffer.h"

namespace {

constexpr std::uint64_t kMegabyte = 1000000;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool DecodeUtf16(std::string_view bytes, std::size_t start, bool bigEndian, std::u16string& text,
                 std::uint64_t& badOffset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = (bytes.size() - start) / 2;
  text.resize(units);
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned char a = p[start + 2 * i];
    const unsigned char b = p[start + 2 * i + 1];
    text[i] = bigEndian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  }
  for (std::size_t i = 0; i < units; ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      badOffset = start + 2 * i;
      text.clear();
      return false;
    }
  }
  if ((bytes.size() - start) % 2 != 0) {
    badOffset = bytes.size() - 1;
    text.clear();
    return false;
  }
  return true;
}

std::u16string InvalidEncodingText(std::u16string_view location, std::uint64_t offset) {
  return FormatText(u"%s: The text is not valid in its encoding at byte offset %llu.", location,
                    static_cast<unsigned long long>(offset));
}

// The length of an unfinished UTF-8 sequence at the end of a block (0..3),
// to be checked together with the next block.
std::size_t Utf8TailLength(const unsigned char* p, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char b = p[n - back];
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

// A download's body as it arrives, kept in blocks of whole characters:
// each block is checked in the document's encoding and its UTF-16 length
// counted when it is cut, so a body that is not valid ends the download, and
// the text is then made at its exact size while the blocks are given back one
// by one. Every character is held once, as bytes not yet decoded or as text,
// never as a whole body next to a whole text.
class LArrivingText {
public:
  LArrivingText() { current_.reserve(kBlockBytes + kPieceSlack); }

  // False when the bytes so far are not valid in their encoding.
  bool Add(std::string_view piece) {
    current_.append(piece);
    return current_.size() < kBlockBytes || Cut(false);
  }
  bool Finish() { return Cut(true); }
  std::uint64_t BadOffset() const { return badOffset_; }

  // After Finish: the whole text.
  void MoveTextTo(std::u16string& text) {
    text.clear();
    // Decoding a block first sizes the text for as many units as the block
    // has bytes: room for the largest block beyond the count.
    text.reserve(units_ + largestBlock_);
    while (!blocks_.empty()) {
      const std::string& block = blocks_.front();
      if (kind_ == DocumentEncoding::Utf8) {
        AppendUtf8AsUtf16(block, text);
      } else {
        const auto* p = reinterpret_cast<const unsigned char*>(block.data());
        for (std::size_t i = 0; i + 1 < block.size(); i += 2)
          text.push_back(kind_ == DocumentEncoding::Utf16Big
                             ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                             : static_cast<char16_t>(p[i + 1] << 8 | p[i]));
      }
      blocks_.pop_front();
    }
  }

private:
  static constexpr std::size_t kBlockBytes = 1 << 20;
  // The receiver hands over pieces of at most 16 KB.
  static constexpr std::size_t kPieceSlack = 1 << 16;

  // Moves the whole characters of the current block to the blocks; at the
  // end everything must be whole.
  bool Cut(bool last) {
    auto* p = reinterpret_cast<const unsigned char*>(current_.data());
    std::size_t start = 0;
    if (!detected_) {
      if (current_.size() < 4 && !last) return true;
      kind_ = DetectDocumentEncoding(p, current_.size(), start);
      detected_ = true;
    }
    const std::size_t count = current_.size();
    std::size_t whole;
    if (kind_ == DocumentEncoding::Utf8) {
      whole = count - (last ? 0 : Utf8TailLength(p + start, count - start));
      const std::string_view bytes(current_.data() + start, whole - start);
      const std::size_t bad = FindIllFormedUtf8(bytes);
      if (bad != std::string_view::npos) return Fail(offset_ + start + bad);
      // A unit for every byte that starts a character, two for the four-byte ones.
      for (unsigned char b : bytes) units_ += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    } else {
      whole = start + (count - start) / 2 * 2;
      for (std::size_t i = start; i < whole; i += 2) {
        const char16_t unit = kind_ == DocumentEncoding::Utf16Big
                                  ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                                  : static_cast<char16_t>(p[i + 1] << 8 | p[i]);
        const bool low = IsLowSurrogate(unit);
        if (pendingHigh_ && !low) return Fail(offset_ + i - 2);
        if (!pendingHigh_ && low) return Fail(offset_ + i);
        pendingHigh_ = IsHighSurrogate(unit);
      }
      if (last && pendingHigh_) return Fail(offset_ + whole - 2);
      if (last && whole != count) return Fail(offset_ + count - 1);
      units_ += (whole - start) / 2;
    }
    std::string rest = current_.substr(whole);
    current_.resize(whole);
    current_.erase(0, start);
    largestBlock_ = std::max(largestBlock_, current_.size());
    if (!current_.empty()) blocks_.push_back(std::move(current_));
    current_ = std::move(rest);
    if (!last) current_.reserve(kBlockBytes + kPieceSlack);
    offset_ += whole;
    return true;
  }

  bool Fail(std::uint64_t offset) {
    badOffset_ = offset;
    return false;
  }

  std::string current_;  // bytes not yet cut into a block
  std::deque<std::string> blocks_;
  std::uint64_t offset_ = 0;  // of current_[0] in the body
  bool detected_ = false;
  DocumentEncoding kind_ = DocumentEncoding::Utf8;
  bool pendingHigh_ = false;  // UTF-16: the last block ended in a high surrogate
  std::size_t units_ = 0;
  std::size_t largestBlock_ = 0;
  std::uint64_t badOffset_ = 0;
};

bool FetchDocument(std::u16string_view url, std::uint64_t limitBytes, std::u16string& text,
                   std::u16string& error) {
  platform::HttpOptions options;
  options.maxBodyBytes = limitBytes != 0 ? limitBytes : DocumentDownloadLimitBytes();
  LArrivingText arriving;
  bool invalid = false;
  // The sink runs inside the transfer library: nothing may be thrown through it.
  options.bodySink = [&arriving, &invalid](std::string_view piece) {
    try {
      invalid = !arriving.Add(piece);
      return !invalid;
    } catch (const std::bad_alloc&) {
      NoteMemoryShortage();
      return false;
    }
  };
  const platform::HttpResponse response = platform::SendHttp(Utf16ToUtf8(url), "GET", {}, options);
  const std::u16string shown = Utf8ToUtf16(platform::RedactUrlCredentials(Utf16ToUtf8(url)));
  if (invalid || (response.ok() && !arriving.Finish())) {
    error = InvalidEncodingText(shown, arriving.BadOffset());
    return false;
  }
  if (response.error == platform::HttpError::TooLarge) {
    error = FormatText(u"%s: The document is larger than the limit of %llu bytes.", shown,
                       static_cast<unsigned long long>(options.maxBodyBytes));
    return false;
  }
  if (!response.ok()) {
    error = u"Unable to get content from Url: " + shown;
    if (!response.errorText.empty()) error += u": " + Utf8ToUtf16(response.errorText);
    return false;
  }
  arriving.MoveTextTo(text);
  return true;
}

}  // namespace

DocumentEncoding DetectDocumentEncoding(const unsigned char* p, std::size_t n,
                                        std::size_t& markLength) {
  markLength = 0;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    markLength = 2;
    return DocumentEncoding::Utf16Little;
  }
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    markLength = 2;
    return DocumentEncoding::Utf16Big;
  }
  // One zero byte alone says nothing: "1" followed by a zero byte is text
  // with a zero character, not UTF-16.
  if (n >= 4 && p[0] != 0 && p[1] == 0 && p[2] != 0 && p[3] == 0)
    return DocumentEncoding::Utf16Little;
  if (n >= 4 && p[0] == 0 && p[1] != 0 && p[2] == 0 && p[3] != 0) return DocumentEncoding::Utf16Big;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) markLength = 3;
  return DocumentEncoding::Utf8;
}

bool CheckDocumentFileEncoding(platform::InputFile& file, std::u16string_view path,
                               std::u16string& error) {
  // Blocks of 1 MB, or of the file's size and a byte to see its end: a small
  // file costs no large buffer (a pipe, whose size is 0, gets 64 KB blocks).
  // Only the bytes read are ever looked at, so the buffer is not cleared.
  constexpr std::uint64_t kMinBlockBytes = 1 << 16;
  constexpr std::uint64_t kMaxBlockBytes = 1 << 20;
  const auto blockBytes = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(file.Size() + 1, kMinBlockBytes, kMaxBlockBytes));
  const auto block = std::make_unique_for_overwrite<unsigned char[]>(blockBytes + 4);
  unsigned char* p = block.get();
  std::uint64_t offset = 0;  // of p[0] in the file
  std::size_t carried = 0;
  DocumentEncoding kind = DocumentEncoding::Utf8;
  bool first = true;
  char16_t pendingHigh = 0;  // UTF-16: a high surrogate that ended the last block
  for (;;) {
    const long long n = file.ReadAt(offset + carried, p + carried, blockBytes);
    if (n < 0) {
      error = Utf8ToUtf16(file.ErrorText());
      return false;
    }
    const std::size_t count = carried + static_cast<std::size_t>(n);
    const bool last = n == 0;
    std::size_t start = 0;
    if (first) {
      if (count < 4 && !last) {
        carried = count;  // too little to tell the kind yet
        continue;
      }
      kind = DetectDocumentEncoding(p, count, start);
      first = false;
    }
    std::size_t checked;
    if (kind == DocumentEncoding::Utf8) {
      const std::size_t tail = last ? 0 : Utf8TailLength(p + start, count - start);
      checked = count - tail;
      const std::size_t bad = FindIllFormedUtf8(
          std::string_view(reinterpret_cast<const char*>(p + start), checked - start));
      if (bad != std::string_view::npos) {
        error = InvalidEncodingText(path, offset + start + bad);
        return false;
      }
    } else {
      checked = start + (count - start) / 2 * 2;
      for (std::size_t i = start; i < checked; i += 2) {
        const char16_t unit = kind == DocumentEncoding::Utf16Big
                                  ? static_cast<char16_t>(p[i] << 8 | p[i + 1])
                                  : static_cast<char16_t>(p[i + 1] << 8 | p[i]);
        const bool low = IsLowSurrogate(unit);
        if (pendingHigh && !low) {
          error = InvalidEncodingText(path, offset + i - 2);
          return false;
        }
        if (!pendingHigh && low) {
          error = InvalidEncodingText(path, offset + i);
          return false;
        }
        pendingHigh = IsHighSurrogate(unit) ? unit : 0;
      }
      if (last && (pendingHigh || checked != count)) {
        error = InvalidEncodingText(path, pendingHigh ? offset + checked - 2 : offset + count - 1);
        return false;
      }
    }
    if (last) return true;
    // What was not checked moves to the front and is read again with the next block.
    carried = count - checked;
    std::memmove(p, p + checked, carried);
    offset += checked;
  }
}

std::uint64_t DocumentDownloadLimitBytes() {
  std::uint32_t megabytes = kDefaultDocumentSizeLimitMB;
  if (auto key = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(),
                                             kProductRegistryKey)) {
    std::uint32_t stored = 0;
    if (ReadRegistryDWord(*key, u"DocumentSizeLimitMB", stored) && stored > 0) megabytes = stored;
  }
  return static_cast<std::uint64_t>(megabytes) * kMegabyte;
}

bool DecodeDocumentBytes(std::string_view bytes, std::u16string& text, std::uint64_t& badOffset) {
  text.clear();
  std::size_t start = 0;
  const DocumentEncoding kind = DetectDocumentEncoding(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), start);
  if (kind != DocumentEncoding::Utf8)
    return DecodeUtf16(bytes, start, kind == DocumentEncoding::Utf16Big, text, badOffset);
  const std::string_view body = bytes.substr(start);
  // One pass converts and checks; only an ill-formed text is read again, to
  // find where.
  bool wellFormed = true;
  text = Utf8ToUtf16(body, &wellFormed);
  if (wellFormed) return true;
  text.clear();
  text.shrink_to_fit();
  badOffset = start + FindIllFormedUtf8(body);
  return false;
}

namespace {

enum class LBlockDecoding {
  Decoded,    // `text` holds the file's text
  Failed,     // `error` says why
  ReadWhole,  // not UTF-8, or grown past the limit: to be read whole instead
};

// Reads a UTF-8 file block by block and decodes each block into `text` as it
// comes, as DecodeDocumentBytes decodes the whole: the bytes of a big file
// are never held next to its text.
LBlockDecoding DecodeUtf8FileBlocks(platform::InputFile& file, std::u16string_view location,
                                    std::uint64_t limitBytes, std::u16string& text,
                                    std::u16string& error) {
  LUtf8FileBlocks blocks(file, location, limitBytes);
  if (blocks.Begin()) {
    text.reserve(static_cast<std::size_t>(file.Size()));
    platform::PrepareLargeBuffer(text.data(), text.capacity() * sizeof(char16_t));
    while (blocks.ReadMore(text)) {
    }
  }
  switch (blocks.Outcome()) {
    case LUtf8FileBlocks::kEnded:
      return LBlockDecoding::Decoded;
    case LUtf8FileBlocks::kInvalid:
      text.clear();
      text.shrink_to_fit();
      error = blocks.Error();
      return LBlockDecoding::Failed;
    default:
      return LBlockDecoding::ReadWhole;
  }
}

}  // namespace

LUtf8FileBlocks::LUtf8FileBlocks(platform::InputFile& file, std::u16string_view location,
                                 std::uint64_t limitBytes)
    : file_(file), location_(location), limitBytes_(limitBytes) {
  // As CheckDocumentFileEncoding reads: no large buffer for a small file.
  constexpr std::uint64_t kMinBlockBytes = 1 << 16;
  constexpr std::uint64_t kMaxBlockBytes = 1 << 20;
  blockBytes_ = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(file.Size() + 1, kMinBlockBytes, kMaxBlockBytes));
  block_ = std::make_unique_for_overwrite<unsigned char[]>(blockBytes_ + 4);
}

LUtf8FileBlocks::~LUtf8FileBlocks() = default;

// Reads the next block behind the `count_` bytes carried in front.
bool LUtf8FileBlocks::Read() {
  const long long n = file_.ReadAt(offset_ + count_, block_.get() + count_, blockBytes_);
  if (n < 0) {
    error_ = Utf8ToUtf16(file_.ErrorText());
    state_ = kInvalid;
    return false;
  }
  count_ += static_cast<std::size_t>(n);
  last_ = n == 0;
  if (limitBytes_ != 0 && offset_ + count_ > limitBytes_) {
    state_ = kNotUtf8;
    return false;
  }
  return true;
}

bool LUtf8FileBlocks::Begin() {
  if (begun_) return state_ == kReading;
  begun_ = true;
  do {
    if (!Read()) return false;
  } while (count_ < 4 && !last_);  // too little to tell the encoding yet
  fresh_ = true;
  if (DetectDocumentEncoding(block_.get(), count_, start_) != DocumentEncoding::Utf8) {
    state_ = kNotUtf8;
    return false;
  }
  return true;
}

bool LUtf8FileBlocks::ReadMore(std::u16string& text) {
  if (!Begin()) return false;
  while (state_ == kReading) {
    if (!fresh_ && !Read()) return false;
    fresh_ = false;
    unsigned char* p = block_.get();
    // An unfinished sequence at the end is decoded with the next block.
    const std::size_t tail = last_ ? 0 : Utf8TailLength(p + start_, count_ - start_);
    const std::string_view body(reinterpret_cast<const char*>(p + start_), count_ - tail - start_);
    const std::size_t bad = FindIllFormedUtf8(body);
    if (bad != std::string_view::npos) {
      error_ = InvalidEncodingText(location_, offset_ + start_ + bad);
      state_ = kInvalid;
      return false;
    }
    AppendUtf8AsUtf16(body, text);
    if (last_) {
      state_ = kEnded;
    } else {
      std::memmove(p, p + count_ - tail, tail);
      offset_ += count_ - tail;
      count_ = tail;
      start_ = 0;
    }
    if (!body.empty()) return true;
  }
  return false;
}

bool LoadDocumentText(std::u16string_view location, std::uint64_t limitBytes, std::u16string& text,
                      std::u16string& error) {
  text.clear();
  platform::InputFile file;
  if (!file.Open(FileNameToBytes(location))) {
    if (file.ErrorCode() == ENOENT && PathIsURL(location))
      return FetchDocument(location, limitBytes, text, error);
    error = Utf8ToUtf16(file.ErrorText());
    return false;
  }
  if (limitBytes == 0 || file.Size() <= limitBytes) {
    switch (DecodeUtf8FileBlocks(file, location, limitBytes, text, error)) {
      case LBlockDecoding::Decoded:
        return true;
      case LBlockDecoding::Failed:
        return false;
      case LBlockDecoding::ReadWhole:
        text.clear();
        break;
    }
  }
  std::string bytes;
  if (!file.ReadAll(bytes, limitBytes)) {
    error = Utf8ToUtf16(file.ErrorText());
    return false;
  }
  std::uint64_t badOffset = 0;
  if (!DecodeDocumentBytes(bytes, text, badOffset)) {
    error = InvalidEncodingText(location, badOffset);
    return false;
  }
  return true;
}
