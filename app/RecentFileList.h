#pragma once
// What the recent-file list of the File menu keeps: the paths of opened and
// saved files (never URLs), most recent first, at most ten, stored as the
// values "File1" to "File10" of one key of the settings store.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class RegistryKey;
}

inline constexpr std::size_t kRecentFileCount = 10;
inline constexpr char16_t kRecentFileListKeyName[] = u"Recent File List";

// The normalised form of `path` for the list; empty for a URL or no path.
std::u16string RecentFileEntry(std::u16string_view path);
// The stored list: "File1" on, stopping at the first missing value; URLs and
// empty values are left out.
std::vector<std::u16string> LoadRecentFiles(const platform::RegistryKey& key);
// Stores the first ten entries and removes the values of entries beyond them.
void SaveRecentFiles(const platform::RegistryKey& key, const std::vector<std::u16string>& files);
