#include "convert/ConversionSpillFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "json/JSONParseLevel.h"
#include "platform/ReplacementFile.h"

namespace {

// Far more than the longest array text the printer puts on one line.
constexpr std::uint64_t kKeptArrayTailBytes = 64 * 1024;
constexpr int kNameAttempts = 16;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// The UTF-8 form of one chunk's UTF-16 code units appended to `out`, joined
// with a high surrogate the chunk before ended with (`pendingHigh`, which then
// takes a high surrogate this chunk ends with). `units` is scratch space.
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

// A new GUID in its registry form without braces: version 4, random.
std::string NewGuidText() {
  std::random_device device;
  unsigned char bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const unsigned value = device();
    for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace

LConversionSpillFile::LConversionSpillFile(std::u16string inputPath, std::uint64_t threshold)
    : inputPath_(std::move(inputPath)), threshold_(threshold) {}

LConversionSpillFile::~LConversionSpillFile() {
  Discard();
}

bool LConversionSpillFile::Create() {
  if (file_) return true;
  std::u16string folder;
  SplitPathFileAndFolder(inputPath_, folder);
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  if (folder.empty()) return false;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::u16string path =
        folder + (folder.back() == u'/' ? u"" : u"/") + Utf8ToUtf16(NewGuidText()) + u".tmp";
    // "x": created here or not at all; an existing name (a file or a link
    // someone placed) is never opened.
    std::FILE* file = std::fopen(FileNameToBytes(path).c_str(), "wbxe");
    if (file) {
      file_ = file;
      tempPath_ = path;
      written_ = 0;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool LConversionSpillFile::SpillIfLarger(LMemChunkBuffer& buffer) {
  if (buffer.GetTotalSize() <= threshold_) return false;
  return Spill(buffer);
}

bool LConversionSpillFile::Spill(LMemChunkBuffer& buffer) {
  if (inputPath_.empty()) return false;
  if (!buffer.HasChunks()) return true;
  if (!Create()) return false;
  char16_t pending = pendingHigh_;
  std::u16string units;
  std::string bytes;
  std::uint64_t count = 0;
  bool written = true;
  for (const auto& chunk : buffer.GetChunks()) {
    if (!chunk) continue;
    bytes.clear();
    AppendChunkAsUtf8(*chunk, units, bytes, pending);
    written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    if (!written) break;
    count += bytes.size();
  }
  written = written && std::fflush(file_) == 0;
  if (!written) {
    // Back to the file as it was: the buffer keeps this text and writes it
    // later, in its place.
    std::fflush(file_);
    std::error_code ignored;
    std::filesystem::resize_file(FileNameToBytes(tempPath_), written_, ignored);
    std::fseek(file_, static_cast<long>(written_), SEEK_SET);
    return false;
  }
  written_ += count;
  pendingHigh_ = pending;
  spilled_ = true;
  buffer.Clear();
  return true;
}

bool LConversionSpillFile::Finish(const std::u16string& target, LMemChunkBuffer& rest,
                                  std::u16string& error) {
  platform::ReplacementFile out;
  bool ok = out.Open(FileNameToBytes(target));
  if (ok && file_) {
    // What was spilled, copied; the temporary file may lie on another file
    // system than the target.
    ok = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
    std::FILE* in = ok ? std::fopen(FileNameToBytes(tempPath_).c_str(), "rbe") : nullptr;
    ok = in != nullptr;
    std::vector<char> block(1 << 20);
    while (ok) {
      const std::size_t got = std::fread(block.data(), 1, block.size(), in);
      if (got > 0) ok = out.Write(std::string_view(block.data(), got));
      if (got < block.size()) {
        ok = ok && !std::ferror(in);
        break;
      }
    }
    if (in) std::fclose(in);
    if (!in && error.empty()) error = Utf8ToUtf16(std::strerror(errno));
  }
  if (ok) {
    std::string bytes;
    char16_t pending = pendingHigh_;
    std::u16string units;
    for (const auto& chunk : rest.GetChunks())
      if (chunk) AppendChunkAsUtf8(*chunk, units, bytes, pending);
    if (pending) bytes += Utf16ToUtf8(std::u16string(1, pending));
    ok = out.Write(bytes) && out.Commit();
  }
  if (!ok && error.empty()) error = Utf8ToUtf16(out.ErrorText());
  if (!ok) out.Discard();
  Discard();
  if (ok) rest.Clear();
  return ok;
}

void LConversionSpillFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(FileNameToBytes(tempPath_), ignored);
  }
  tempPath_.clear();
  written_ = 0;
  pendingHigh_ = 0;
  spilled_ = false;
}

std::uint64_t PendingPrettyPrintBytes(const std::vector<LJSONParseLevel>& levels,
                                      const LMemChunkBuffer* output) {
  std::uint64_t pending = output ? output->GetTotalSize() : 0;
  for (const LJSONParseLevel& level : levels) pending += level.buffer.GetTotalSize();
  return pending;
}

void TakePendingPrettyPrintText(std::vector<LJSONParseLevel>& levels, LMemChunkBuffer* output,
                                LMemChunkBuffer& taken) {
  // Text already in the output buffer comes before that of the open levels,
  // each level's before that of the levels inside it.
  if (output) taken.AppendChunksFrom(*output, false);
  // The bytes of each level and of all levels inside it: the least text the
  // level will hold when it closes.
  std::vector<std::uint64_t> fromLevel(levels.size() + 1, 0);
  for (std::size_t i = levels.size(); i > 0; --i)
    fromLevel[i - 1] = fromLevel[i] + levels[i - 1].buffer.GetTotalSize();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    LJSONParseLevel& level = levels[i];
    if (!level.isArray) {
      taken.AppendChunksFrom(level.buffer, false);
      continue;
    }
    // An array that holds a long string, or will hold this much text, can
    // never be short: it moves out whole and is marked to stay on several
    // lines, as a long string keeps it. Otherwise it keeps its last chunks,
    // and the levels inside it (whose text follows those chunks) stay too.
    if (level.holdsLongString || fromLevel[i] >= kKeptArrayTailBytes) {
      level.holdsLongString = 1;
      taken.AppendChunksFrom(level.buffer, false);
      continue;
    }
    LMemChunkBuffer::ChunkList chunks;
    level.buffer.SwapChunkList(chunks);
    std::size_t split = chunks.size();
    std::uint64_t kept = 0;
    while (split > 0 && kept < kKeptArrayTailBytes) kept += chunks[--split]->used;
    LMemChunkBuffer::ChunkList tail(std::make_move_iterator(chunks.begin() + split),
                                    std::make_move_iterator(chunks.end()));
    chunks.resize(split);
    level.buffer.SwapChunkList(tail);
    LMemChunkBuffer head;
    head.SwapChunkList(chunks);
    taken.AppendChunksFrom(head, false);
    break;
  }
}
