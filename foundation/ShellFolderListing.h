#pragma once
// Listing one folder, optionally its sub-folders, into a record store: what
// the File Explorer's listing worker, its folder update and the folder-to-XML
// command read. Names starting with '.' are hidden items and left out unless
// asked for; folders reached through symbolic links are listed but never
// entered, so a link cannot lead a recursive listing in circles. The store
// ends with the parent entry: the folder followed by "/..".

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class WSFileStorage;

struct LShellListingRequest {
  std::u16string folder;
  bool includeHidden = false;
  bool recursive = false;
  // With recursion: the records of sub-folders go into the same store rather
  // than into their folder record's own children.
  bool flat = false;
  // The walk ends after the entry it is on once `stop` is true or `cancel`
  // is not 0 (either may be null).
  const std::atomic<bool>* stop = nullptr;
  const std::atomic<std::int32_t>* cancel = nullptr;
  // Called after every record added (progress); may be empty.
  std::function<void()> onRecordAdded;
};

// Empties `storage` (deleting its records), sets its folder and lists the
// folder into it. False when the folder text is empty or names no folder
// that can be read, or when the walk was stopped; the store then holds what
// was found until then.
bool ListShellFolder(const LShellListingRequest& request, WSFileStorage& storage);

// The folder without trailing separators ('\' read as '/'); the root stays "/".
std::u16string ListingFolderText(std::u16string_view folder);
