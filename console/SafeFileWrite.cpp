#include "console/SafeFileWrite.h"

#include <filesystem>
#include <system_error>

#include "foundation/StringConvert.h"
#include "platform/ReplacementFile.h"

namespace {

std::filesystem::path ToFsPath(const std::u16string& path) {
  return std::filesystem::path(Utf16ToUtf8(path));
}

}  // namespace

bool GetFullPath(const std::u16string& path, std::u16string& fullPath) {
  if (path.empty()) return false;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToFsPath(path), ec);
  if (ec) return false;
  fullPath = Utf8ToUtf16(absolute.lexically_normal().string());
  return true;
}

bool IsSameFile(const std::u16string& first, const std::u16string& second) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(ToFsPath(first), ToFsPath(second), ec);
  return !ec && same;
}

bool IsValidUTF8(std::string_view bytes) {
  if (bytes.empty() || bytes.size() >= (std::size_t{1} << 31)) return false;
  return IsWellFormedUtf8(bytes);
}

bool WriteFileSafely(const std::u16string& targetPath, std::string_view data,
                     std::u16string& errorText) {
  if (targetPath.empty()) {
    errorText = u"Unable to resolve the output path.";
    return false;
  }
  std::string reason;
  if (platform::ReplaceFileContent(Utf16ToUtf8(targetPath), data, reason)) return true;
  errorText = Utf8ToUtf16(reason);
  return false;
}
