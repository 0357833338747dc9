/*
 * Walks a folder on disk and offers its regular files to a callback. Walk settles the start folder
 * and hands it to WalkFolder, which calls itself for subfolders and sorts out links, special files
 * and names that are not UTF-8. What remains goes through MatchesExtensionFilter, which calls
 * OnFile and counts the files it accepted. The callback may end the walk through the stop flag,
 * which is tested between entries.
 */
#include "foundation/FileWalker.h"

#include <filesystem>
#include <system_error>

#include "foundation/FileAttributes.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::u16string& path) {
  std::error_code error;
  return fs::is_directory(fs::path(FileNameToBytes(path)), error);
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

// Clears the stop flag first, so a Stop made before the walk has no effect. The file count is not
// reset and goes on from earlier walks.
bool LFileWalkerFolder::Walk() {
  stop_ = false;
  if (folder_.empty()) return false;
  std::u16string folder = folder_;
  // The folder is tried as written first, because '\' is a legal character in a Linux name. Only
  // then is "\data\in\" tried as "/data/in".
  if (!IsFolder(folder)) folder = CorrectedFolder(folder);
  if (!IsFolder(folder)) return false;
  WalkFolder(folder);
  return true;
}

// A folder that cannot be opened is left without a report to the callback.
void LFileWalkerFolder::WalkFolder(const std::u16string& folder) {
  std::error_code error;
  fs::directory_iterator it(fs::path(FileNameToBytes(folder)), error);
  if (error) return;
  // Avoids a doubled separator: "/" stays "/", while "/data" becomes "/data/".
  const std::u16string prefix = folder.empty() || folder.back() == u'/' ? folder : folder + u"/";
  // increment(error) reports a read failure through `error`, where ++ would throw; the loop then
  // ends.
  for (; !error && it != fs::directory_iterator() && !stop_; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    // A name that is not UTF-8 keeps its bytes (FileNameToText): only a
    // callback whose readers all open names by FileNameToBytes is given it,
    // as decoding it could name another file.
    const bool utf8Name = IsWellFormedUtf8(name);
    const bool opened = utf8Name || (callBack_ && callBack_->OpensAnyName());
    const std::u16string path = prefix + FileNameToText(name);
    // Reports only entries whose name passes the filter, so unrelated files cause no messages.
    const auto skip = [&](const std::u16string& reason) {
      if (callBack_ && PassesExtensionFilter(path))
        callBack_->OnSkipped(ShownFileName(path), reason);
    };
    std::error_code statusError;
    // Asks about the link itself, whereas status below follows it to its target.
    const bool isLink = entry.is_symlink(statusError);
    const fs::file_status status = entry.status(statusError);
    if (statusError) {  // a dangling link, a loop of links or a vanished entry
      if (isLink) skip(Utf8ToUtf16(statusError.message()));
      continue;
    }
    if (fs::is_directory(status)) {
      if (includeSubfolders_ && !isLink) {
        // Reported without the extension filter, since a whole subtree is left out here.
        if (opened)
          WalkFolder(path);
        else if (callBack_)
          callBack_->OnSkipped(ShownFileName(path), u"the folder's name is not valid UTF-8.");
      }
      continue;
    }
    if (!fs::is_regular_file(status)) {
      skip(fs::is_fifo(status)             ? u"it is a FIFO, not a regular file."
           : fs::is_socket(status)         ? u"it is a socket, not a regular file."
           : fs::is_character_file(status) ? u"it is a character device, not a regular file."
           : fs::is_block_file(status)     ? u"it is a block device, not a regular file."
                                           : u"it is not a regular file.");
      continue;
    }
    if (!opened) {
      if (callBack_) skip(callBack_->RawNameReason());
      continue;
    }
    const std::uint32_t attributes = FileAttributesFromStatus(entry.path(), status);
    // These entries are dropped without calling OnSkipped.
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

// The dot must lie inside the name and not start it: in "/a.b/file" the dot is at 2 and the name
// starts at 5, so it fails, as does ".profile". Only the last extension counts, so "a.tar.gz" is
// tested as "gz".
bool LFileWalkerFolder::PassesExtensionFilter(const std::u16string& path) const {
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot <= nameStart) return false;
  if (extensions_.empty()) return true;
  // Only the path's side is lowered here; a wanted extension with capitals would never match.
  const std::u16string extension = LowerCaseText(path.substr(dot + 1));
  for (const std::u16string& wanted : extensions_) {
    if (wanted == extension) return true;
  }
  return false;
}

// `matched` separates the two kinds of false: it stays false when the filter or a missing callback
// stops the file, and is true when OnFile declined it.
bool LFileWalkerFolder::MatchesExtensionFilter(const std::u16string& path, bool& matched) {
  matched = false;
  if (!callBack_ || !PassesExtensionFilter(path)) return false;
  matched = true;
  if (!callBack_->OnFile(path)) return false;
  ++fileCount_;
  return true;
}
