/*
 * Walks one folder on disk, and its sub-folders when asked, and turns the entries into records of
 * a WSFileStorage. ListShellFolder empties the store and starts ListInto, which has ReadFolder
 * collect and sort one folder's entries before it adds records and recurses. In a flat listing the
 * top store is handed down through the levels; otherwise the children of each folder record become
 * the next store. The parent entry is added after the walk.
 */
#include "foundation/ShellFolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/FileAttributes.h"
#include "foundation/FileRecordStore.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"

namespace fs = std::filesystem;

namespace {

bool Stopped(const LShellListingRequest& request) {
  if (request.stop && request.stop->load()) return true;
  return request.cancel && request.cancel->load() != 0;
}

// One entry as the directory walk found it.
struct LFoundEntry {
  fs::path path;
  WSFileFindData data;
  bool enter = false;  // a real folder, not a link to one
};

// The entries of one folder sorted by name, so listings come in the same order.
bool ReadFolder(const fs::path& folder, bool includeHidden, std::vector<LFoundEntry>& entries) {
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  if (error) return false;
  // This form of increment does not throw. An error part way ends the loop, keeps the entries
  // found so far, and the folder still counts as read.
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!includeHidden && !name.empty() && name[0] == '.') continue;
    LFoundEntry found;
    found.path = entry.path();
    std::error_code statusError;
    // The status follows links, so a link to a file is listed with the size and time of its
    // target.
    const fs::file_status status = entry.status(statusError);
    if (statusError) {
      // A dangling link: listed as what it is, a link.
      found.data.attributes =
          FileAttributesFromStatus(found.path, entry.symlink_status(statusError));
    } else {
      found.data.attributes = FileAttributesFromStatus(found.path, status);
      if (fs::is_regular_file(status)) {
        std::error_code sizeError;
        const auto size = entry.file_size(sizeError);
        if (!sizeError) found.data.size = size;
      }
      std::error_code timeError;
      const auto written = entry.last_write_time(timeError);
      if (!timeError) {
        found.data.modificationTimeNs = ModificationTimeNs(written);
        found.data.modificationTime = FloorSeconds(found.data.modificationTimeNs);
      }
      found.enter = fs::is_directory(status) && !entry.is_symlink(statusError);
    }
    entries.push_back(std::move(found));
  }
  std::sort(entries.begin(), entries.end(),
            [](const LFoundEntry& a, const LFoundEntry& b) { return a.path < b.path; });
  return true;
}

// Adds records depth first: a flat listing of folder a holding x, followed by b, gives a, a/x, b.
// `flatStorage` stays the same store at each level, while `storage` changes.
bool ListInto(const LShellListingRequest& request, const fs::path& folder, WSFileStorage& storage,
              WSFileStorage& flatStorage) {
  std::vector<LFoundEntry> entries;
  if (!ReadFolder(folder, request.includeHidden, entries)) return false;
  for (const LFoundEntry& entry : entries) {
    const std::u16string path = Utf8ToUtf16(entry.path.string());
    WSFileStorage& target = request.flat ? flatStorage : storage;
    WSFileRecord* record = target.AddRecord(path.c_str(), true, -1, -1, &entry.data, nullptr);
    if (record && request.onRecordAdded) request.onRecordAdded();
    if (record && request.recursive && entry.enter && !Stopped(request)) {
      WSFileStorage& children = record->GetChildren();
      children.folder = path;
      children.SetLoadIcons(storage.GetLoadIcons());
      // The result is dropped on purpose: an unreadable sub-folder does not end the listing, and a
      // stop inside it is noticed by the check below.
      ListInto(request, entry.path, children, flatStorage);
    }
    if (Stopped(request)) return false;
  }
  return true;
}

}  // namespace

// "\home\me\\" becomes "/home/me" and "//" becomes "/"; an empty text stays empty.
std::u16string ListingFolderText(std::u16string_view folder) {
  std::u16string text(folder);
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
  while (text.size() > 1 && text.back() == u'/') text.pop_back();
  return text;
}

bool ListShellFolder(const LShellListingRequest& request, WSFileStorage& storage) {
  const std::u16string folder = ListingFolderText(request.folder);
  storage.RemoveAll(true);
  storage.folder = folder;
  if (folder.empty()) return false;
  const fs::path path(Utf16ToUtf8(folder));
  std::error_code error;
  if (!fs::is_directory(path, error)) return false;
  const bool listed = ListInto(request, path, storage, storage);
  // The root is handled apart, since appending to it would give "//..".
  const std::u16string parent = folder == u"/" ? u"/.." : folder + u"/..";
  storage.AddRecord(parent.c_str(), true, -1, -1, nullptr, nullptr);
  return listed && !Stopped(request);
}
