/*
 * Turns file paths into recent-list entries and keeps them as numbered values under a settings
 * key. Saving and loading both pass each path through the same normalisation, so the two sides
 * agree on what an entry looks like.
 */
#include "app/RecentFileList.h"

#include "foundation/PathUtils.h"
#include "platform/UserRegistry.h"

namespace {

std::u16string ValueName(std::size_t index) {
  std::u16string name = u"File";
  for (char c : std::to_string(index + 1)) name += static_cast<char16_t>(c);
  return name;
}

}  // namespace

std::u16string RecentFileEntry(std::u16string_view path) {
  if (path.empty() || PathIsURL(path)) return {};
  std::u16string entry(path);
  NormalizeFolderPath(entry, false);
  return entry;
}

std::vector<std::u16string> LoadRecentFiles(const platform::RegistryKey& key) {
  std::vector<std::u16string> files;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    platform::RegistryValue value;
    if (key.Query(ValueName(i), value) != platform::RegistryStatus::Ok) break;
    const std::u16string entry = RecentFileEntry(value.text);
    if (!entry.empty()) files.push_back(entry);
  }
  return files;
}

void SaveRecentFiles(const platform::RegistryKey& key, const std::vector<std::u16string>& files) {
  // Counts stored entries, not visited ones, so a skipped URL leaves no gap at which loading would
  // stop: a URL, a and b become File1 = a and File2 = b, and File3 to File10 are deleted.
  std::size_t stored = 0;
  for (const std::u16string& file : files) {
    if (stored == kRecentFileCount) break;
    const std::u16string entry = RecentFileEntry(file);
    if (entry.empty()) continue;
    key.SetString(ValueName(stored++), entry);
  }
  for (std::size_t i = stored; i < kRecentFileCount; ++i) key.DeleteValue(ValueName(i));
}
