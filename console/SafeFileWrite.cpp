/*
 * Lets callers with UTF-16 paths replace a file through a platform call that takes and reports
 * UTF-8, and tests generated bytes before they are written.
 */
#include "console/SafeFileWrite.h"

#include "foundation/StringConvert.h"
#include "platform/ReplacementFile.h"

bool IsValidUTF8(std::string_view bytes) {
  // An empty page counts as a failed one.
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
