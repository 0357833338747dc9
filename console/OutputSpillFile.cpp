#include "console/OutputSpillFile.h"

#include <cstring>
#include <random>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

void AppendChunkBufferAsUtf8(const LMemChunkBuffer& buffer, std::string& out, char16_t& pendingHigh,
                             bool final) {
  std::u16string units;
  for (const auto& chunk : buffer.GetChunks()) {
    if (!chunk || !chunk->data) continue;
    const std::size_t count = chunk->used / 2;
    units.clear();
    if (pendingHigh) units.push_back(pendingHigh);
    pendingHigh = 0;
    const std::size_t start = units.size();
    units.resize(start + count);
    std::memcpy(units.data() + start, chunk->data.get(), count * 2);
    if (!units.empty() && IsHighSurrogate(units.back())) {
      pendingHigh = units.back();
      units.pop_back();
    }
    out += Utf16ToUtf8(units);
  }
  if (final && pendingHigh) {
    out += Utf16ToUtf8(std::u16string(1, pendingHigh));
    pendingHigh = 0;
  }
}

std::u16string NewGuidText() {
  std::random_device device;
  std::uint32_t words[4];
  for (std::uint32_t& word : words) word = device();
  // Version 4 (random) with the RFC 4122 variant bits.
  words[1] = (words[1] & 0xFFFF0FFFu) | 0x00004000u;
  words[2] = (words[2] & 0x3FFFFFFFu) | 0x80000000u;
  return FormatText(u"%08X-%04X-%04X-%04X-%04X%08X", words[0], words[1] >> 16, words[1] & 0xFFFFu,
                    words[2] >> 16, words[2] & 0xFFFFu, words[3]);
}

LOutputSpillFile::LOutputSpillFile(std::u16string targetPath)
    : targetPath_(std::move(targetPath)) {}

bool LOutputSpillFile::Start() {
  const std::size_t slash = targetPath_.find_last_of(u'/');
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : targetPath_.substr(0, slash + 1);
  // A clash of random names is next to impossible; a second try covers it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    tempPath_ = folder + NewGuidText() + u".tmp";
    if (file_.Create(Utf16ToUtf8(tempPath_))) {
      started_ = true;
      return true;
    }
  }
  errorText_ = Utf8ToUtf16(file_.ErrorText());
  failed_ = true;
  return false;
}

bool LOutputSpillFile::WriteUtf8(const std::string& bytes) {
  if (file_.Write(bytes)) return true;
  errorText_ = Utf8ToUtf16(file_.ErrorText());
  failed_ = true;
  return false;
}

bool LOutputSpillFile::Append(LMemChunkBuffer& buffer) {
  if (failed_) return false;
  if (!started_ && !Start()) return false;
  std::string bytes;
  AppendChunkBufferAsUtf8(buffer, bytes, pendingHighSurrogate_, false);
  if (!WriteUtf8(bytes)) return false;
  buffer.Clear();
  return true;
}

bool LOutputSpillFile::Commit(LMemChunkBuffer& rest) {
  if (!failed_ && !started_) Start();
  if (!failed_) {
    std::string bytes;
    AppendChunkBufferAsUtf8(rest, bytes, pendingHighSurrogate_, true);
    if (WriteUtf8(bytes)) {
      rest.Clear();
      if (file_.Commit(Utf16ToUtf8(targetPath_))) return true;
      errorText_ = FormatText(u"Renaming temporary file %s failed.", tempPath_);
      failed_ = true;
    }
  }
  file_.Discard();
  return false;
}
