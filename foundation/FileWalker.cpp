#include "foundation/FileWalker.h"

#include <filesystem>
#include <system_error>

#include "foundation/FileAttributes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::u16string& path) {
  std::error_code error;
  return fs::is_directory(fs::path(Utf16ToUtf8(path)), error);
}

// The start folder as the walk accepts it from users and settings: '\'
// separators and one trailing separator.
std::u16string CorrectedFolder(std::u16string folder) {
  for (char16_t& c : folder) {
    if (c == u'\\') c = u'/';
  }
  if (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return folder;
}

}  // namespace

bool LFileWalkerFolder::Walk() {
  stop_ = false;
  if (folder_.empty()) return false;
  std::u16string folder = folder_;
  if (!IsFolder(folder)) folder = CorrectedFolder(folder);
  if (!IsFolder(folder)) return false;
  WalkFolder(folder);
  return true;
}

void LFileWalkerFolder::WalkFolder(const std::u16string& folder) {
  std::error_code error;
  fs::directory_iterator it(fs::path(Utf16ToUtf8(folder)), error);
  if (error) return;
  const std::u16string prefix = folder.empty() || folder.back() == u'/' ? folder : folder + u"/";
  for (; !error && it != fs::directory_iterator() && !stop_; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::u16string path = prefix + Utf8ToUtf16(entry.path().filename().string());
    std::error_code statusError;
    const bool isLink = entry.is_symlink(statusError);
    const fs::file_status status = entry.status(statusError);
    if (statusError) continue;  // a dangling link or a vanished entry
    if (includeSubfolders_ && fs::is_directory(status)) {
      if (!isLink) WalkFolder(path);
      continue;
    }
    const std::uint32_t attributes = FileAttributesFromStatus(entry.path(), status);
    if (attributes == kInvalidFileAttributes ||
        (attributes & (kFileAttributeReadOnly | kFileAttributeArchive | kFileAttributeNormal)) ==
            0 ||
        (attributes & kFileAttributeDirectory) != 0) {
      continue;
    }
    bool matched = false;
    MatchesExtensionFilter(path, matched);
  }
}

bool LFileWalkerFolder::MatchesExtensionFilter(const std::u16string& path, bool& matched) {
  matched = false;
  if (!callBack_) return false;
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot <= nameStart) return false;
  if (!extensions_.empty()) {
    const std::u16string extension = LowerCaseText(path.substr(dot + 1));
    bool listed = false;
    for (const std::u16string& wanted : extensions_) {
      if (wanted == extension) {
        listed = true;
        break;
      }
    }
    if (!listed) return false;
  }
  matched = true;
  if (!callBack_->OnFile(path)) return false;
  ++fileCount_;
  return true;
}
