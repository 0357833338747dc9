/*
 * Turns a file into UTF-16 one block at a time, appending to the caller's text on each ReadMore.
 * The first block decides the encoding through DetectKind, which also removes a byte-order mark;
 * later blocks reuse that decision. Between calls `bytes_` keeps just the bytes that did not yet
 * form a whole character or code unit.
 */
#include "json/JSONFileText.h"

#include <cstring>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"

namespace {

// The length of the UTF-8 sequence a lead byte starts (1 for anything else,
// which the decoder then replaces).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  // Also catches 0xF8 to 0xFF, which fall through the test above and count as 1.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

LJSONFileTextSource::LJSONFileTextSource(std::u16string_view path, std::size_t blockBytes)
    : blockBytes_(blockBytes < 4 ? 4 : blockBytes) {
  if (!path.empty()) file_ = std::fopen(FileNameToBytes(path).c_str(), "rb");
  // With `ended_` set, ReadMore never reaches fread with a null file.
  if (!file_) ended_ = true;
}

LJSONFileTextSource::~LJSONFileTextSource() {
  if (file_) std::fclose(file_);
}

void LJSONFileTextSource::DetectKind() {
  const int found = DetectByteOrderMark(bytes_.data(), bytes_.size(), kTextKindHintNoDeclaration);
  std::size_t mark = 0;
  if (found & kTextKind16Bit) {
    kind_ = (found & kTextKindLittleEndian) ? Kind::Utf16Little : Kind::Utf16Big;
    if (found & kTextKindMark) mark = 2;
  } else {
    kind_ = Kind::Utf8;
    if (found & kTextKindMark) mark = 3;
  }
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(mark));
}

void LJSONFileTextSource::DecodeUtf8(std::size_t count, std::u16string& text) {
  AppendUtf8AsUtf16(std::string_view(reinterpret_cast<const char*>(bytes_.data()), count), text);
}

bool LJSONFileTextSource::ReadMore(std::u16string& text) {
  while (!ended_) {
    const std::size_t carried = bytes_.size();
    bytes_.resize(carried + blockBytes_);
    const std::size_t got = std::fread(bytes_.data() + carried, 1, blockBytes_, file_);
    bytes_.resize(carried + got);
    // A short read ends the source, be it the end of the file or a read error. A file of exactly
    // two blocks needs a third read, of zero bytes, to find its end.
    if (got < blockBytes_) ended_ = true;
    if (kind_ == Kind::Unknown) {
      if (bytes_.size() < 4 && !ended_) continue;  // enough bytes to tell the kind
      DetectKind();
    }
    std::size_t complete = bytes_.size();
    if (kind_ == Kind::Utf8) {
      // A sequence cut by the block end waits for the rest of its bytes.
      if (!ended_) {
        // A cut sequence has at most three bytes present, so three steps back suffice. If the
        // block ends in E2 82, the lead is found at `back` 2 and needs 3 bytes, so both wait; with
        // E2 82 AC nothing is held back.
        for (std::size_t back = 1; back <= 3 && back <= complete; ++back) {
          const unsigned char b = bytes_[complete - back];
          if (b < 0x80) break;
          if (b >= 0xC0) {
            if (SequenceLength(b) > back) complete -= back;
            break;
          }
        }
      }
      DecodeUtf8(complete, text);
    } else {
      complete &= ~static_cast<std::size_t>(1);
      const std::size_t units = complete / 2;
      const std::size_t at = text.size();
      text.resize(at + units);
      std::memcpy(text.data() + at, bytes_.data(), units * 2);
      // The bytes were copied as they are, so swapping just the big-endian kind presumes a
      // little-endian machine: bytes 00 41 load as 0x4100 and become 0x0041.
      if (kind_ == Kind::Utf16Big) {
        for (std::size_t k = at; k < text.size(); ++k)
          text[k] = static_cast<char16_t>((text[k] << 8) | (text[k] >> 8));
      }
      // An odd last byte of the file is no code unit.
      if (ended_) complete = bytes_.size();
    }
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(complete));
    if (complete > 0) return true;
  }
  return false;
}
