#include "console/OutputSpillFile.h"

#include <algorithm>
#include <string_view>

#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Code units converted at a time: the UTF-8 of a slice stays small enough to
// be reused warm in the cache, and each is written as one block.
constexpr std::size_t kSliceUnits = std::size_t{1} << 16;

// Hands the UTF-8 form of one chunk's code units to `take` slice by slice,
// joined with a high surrogate the chunk before ended with; a chunk that ends
// with one keeps it in `pendingHigh`. The units are read in place; each slice
// is converted into `bytes`, whose room serves every slice.
template <class Take>
bool ConvertChunkToUtf8(const LMemChunkBuffer::Chunk& chunk, char16_t& pendingHigh,
                        std::string& bytes, Take take) {
  if (!chunk.data) return true;
  std::u16string_view units(reinterpret_cast<const char16_t*>(chunk.data.get()), chunk.used / 2);
  auto convert = [&](std::u16string_view slice) {
    bytes.clear();
    AppendUtf16AsUtf8(slice, bytes);
    return take(bytes);
  };
  if (pendingHigh && !units.empty()) {
    const char16_t pair[2] = {pendingHigh, units.front()};
    pendingHigh = 0;
    const bool paired = units.front() >= 0xDC00 && units.front() <= 0xDFFF;
    if (!convert(std::u16string_view(pair, paired ? 2 : 1))) return false;
    if (paired) units.remove_prefix(1);
  }
  while (!units.empty()) {
    std::size_t count = std::min(units.size(), kSliceUnits);
    if (IsHighSurrogate(units[count - 1])) {
      if (count == units.size()) {
        pendingHigh = units[count - 1];
        if (--count == 0) break;
      } else {
        ++count;  // the pair stays whole
      }
    }
    if (!convert(units.substr(0, count))) return false;
    units.remove_prefix(count);
  }
  return true;
}

}  // namespace

void AppendChunkBufferAsUtf8(const LMemChunkBuffer& buffer, std::string& out, char16_t& pendingHigh,
                             bool final) {
  std::string bytes;
  for (const auto& chunk : buffer.GetChunks()) {
    if (chunk)
      ConvertChunkToUtf8(*chunk, pendingHigh, bytes, [&](const std::string& slice) {
        out += slice;
        return true;
      });
  }
  if (final && pendingHigh) {
    out += Utf16ToUtf8(std::u16string(1, pendingHigh));
    pendingHigh = 0;
  }
}

LOutputSpillFile::LOutputSpillFile(std::u16string targetPath)
    : targetPath_(std::move(targetPath)) {}

bool LOutputSpillFile::Start() {
  if (file_.Open(FileNameToBytes(targetPath_))) {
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
  for (auto& chunk : chunks) {
    if (!chunk) continue;
    if (!ConvertChunkToUtf8(*chunk, pendingHighSurrogate_, utf8Slice_,
                            [&](const std::string& bytes) { return WriteUtf8(bytes); }))
      return false;
    chunk.reset();
  }
  if (final && pendingHighSurrogate_) {
    const std::string bytes = Utf16ToUtf8(std::u16string(1, pendingHighSurrogate_));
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
