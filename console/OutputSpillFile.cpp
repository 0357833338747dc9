#include "console/OutputSpillFile.h"

#include <cstring>

#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// The UTF-8 form of one chunk's code units, joined with a high surrogate the
// chunk before ended with.
void AppendChunkAsUtf8(const LMemChunkBuffer::Chunk& chunk, std::u16string& units, std::string& out,
                       char16_t& pendingHigh) {
  if (!chunk.data) return;
  const std::size_t count = chunk.used / 2;
  units.clear();
  if (pendingHigh) units.push_back(pendingHigh);
  pendingHigh = 0;
  const std::size_t start = units.size();
  units.resize(start + count);
  std::memcpy(units.data() + start, chunk.data.get(), count * 2);
  if (!units.empty() && IsHighSurrogate(units.back())) {
    pendingHigh = units.back();
    units.pop_back();
  }
  out += Utf16ToUtf8(units);
}

}  // namespace

void AppendChunkBufferAsUtf8(const LMemChunkBuffer& buffer, std::string& out, char16_t& pendingHigh,
                             bool final) {
  std::u16string units;
  for (const auto& chunk : buffer.GetChunks()) {
    if (chunk) AppendChunkAsUtf8(*chunk, units, out, pendingHigh);
  }
  if (final && pendingHigh) {
    out += Utf16ToUtf8(std::u16string(1, pendingHigh));
    pendingHigh = 0;
  }
}

LOutputSpillFile::LOutputSpillFile(std::u16string targetPath)
    : targetPath_(std::move(targetPath)) {}

bool LOutputSpillFile::Start() {
  if (file_.Open(Utf16ToUtf8(targetPath_))) {
    started_ = true;
    return true;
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

bool LOutputSpillFile::WriteChunks(LMemChunkBuffer& buffer, bool final) {
  // Each chunk is freed once written, so that the text is never held twice.
  LMemChunkBuffer::ChunkList chunks;
  buffer.SwapChunkList(chunks);
  std::u16string units;
  std::string bytes;
  for (auto& chunk : chunks) {
    if (!chunk) continue;
    bytes.clear();
    AppendChunkAsUtf8(*chunk, units, bytes, pendingHighSurrogate_);
    chunk.reset();
    if (!WriteUtf8(bytes)) return false;
  }
  if (final && pendingHighSurrogate_) {
    bytes = Utf16ToUtf8(std::u16string(1, pendingHighSurrogate_));
    pendingHighSurrogate_ = 0;
    return WriteUtf8(bytes);
  }
  return true;
}

bool LOutputSpillFile::Append(LMemChunkBuffer& buffer) {
  if (failed_) return false;
  if (!started_ && !Start()) return false;
  return WriteChunks(buffer, false);
}

bool LOutputSpillFile::Commit(LMemChunkBuffer& rest) {
  if (!failed_ && !started_) Start();
  if (!failed_ && WriteChunks(rest, true)) {
    const std::u16string tempPath = TempPath();
    if (file_.Commit()) return true;
    errorText_ = tempPath.empty() ? Utf8ToUtf16(file_.ErrorText())
                                  : FormatText(u"Renaming temporary file %s failed.", tempPath);
    failed_ = true;
  }
  file_.Discard();
  return false;
}

std::u16string LOutputSpillFile::TempPath() const {
  return Utf8ToUtf16(file_.TempPath());
}
