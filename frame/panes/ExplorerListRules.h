#pragma once
// The File Explorer list's rules that need no window: the images of the
// "Valid" column, the texts of the name column, the sort state of the header,
// the search over names and XML information, the info tip of a file's
// findings, the folder history and the parent of a folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LValidateResults;
class LXMLInfo;
class WSFileRecord;

// Images of the explorer's small image list, in the order they are added.
enum LExplorerImage : int {
  kExplorerImageNone = -1,
  kExplorerImageFolder = 0,
  kExplorerImageValid = 1,
  kExplorerImageInvalid = 2,
  kExplorerImageWellFormed = 3,
  kExplorerImageNotWellFormed = 4,  // also findings of an unfinished check
  kExplorerImageNotAvailable = 5,   // no result yet
  kExplorerImageSignedUnverified = 6,
  kExplorerImageSignatureValid = 7,
  kExplorerImageSignatureInvalid = 8,
  kExplorerImageWarnings = 9,  // done, with findings none of which is an error
  kExplorerImageCount = 10,
};

// The image of the "Valid" column for a result set (null: none).
int ExplorerValidityImage(const LValidateResults* results);

// The text of the name column: with `flat` the path below the listed folder,
// else the record's display name or the last part of its path.
std::u16string ExplorerItemDisplayName(const WSFileRecord& record, std::u16string_view folder,
                                       bool flat);

// Columns of the explorer list.
enum LExplorerColumn : int {
  kExplorerColumnName = 0,
  kExplorerColumnValid = 1,
  kExplorerColumnSize = 2,
  kExplorerColumnModified = 3,
};

// The header's sort state: the sort key of the sorted column with bit 0 set
// when descending. Keys: 2 name, 4 validity, 6 size, 8 date.
class LExplorerSortState {
public:
  struct LSort {
    int column = 0;
    bool descending = false;
    int compareMode = 0;  // of CompareFileRecords
  };
  explicit LExplorerSortState(std::vector<int> keys = {2, 4, 6, 8}) : keys_(std::move(keys)) {}

  // A click on `column` (force false), or a re-sort of the shown column
  // (column -1). Nothing when the state names no column.
  std::optional<LSort> SortByColumn(int column, bool force);
  int State() const { return state_; }
  int SortedColumn() const;

private:
  std::vector<int> keys_;
  int state_ = 2;
};

// The search box text as a wildcard pattern: "*text*" unless it holds '*' or '?'.
std::u16string ExplorerSearchPattern(std::u16string_view text);
// The texts a search tests for a record: its display name and, with XML
// information, its schema locations, the schema instance namespace, the
// namespace declarations, the DOCTYPE identifiers and the Schematron
// instruction's data.
std::vector<std::u16string> ExplorerSearchTexts(const std::u16string& displayName,
                                                const LXMLInfo* info);
bool ExplorerSearchMatches(const std::vector<std::u16string>& texts, std::u16string_view pattern);
// The root's namespace declarations as one text: xmlns:p="uri" xmlns:q="..."
// (empty unless there are as many URIs as prefixes and at least one).
std::u16string ExplorerNamespaceDeclarations(const LXMLInfo& info);

// The info tip of a file's findings: the first five with their positions,
// the note on more, or the general text; the schema validated against. Tag
// colour `colour` ("#rrggbb"). Wrapped after 30 characters a line.
std::u16string ExplorerInfoTipText(const LValidateResults& results, std::u16string_view colour);
// Turns the first whitespace after more than `width` characters of a line
// into a line break; whitespace inside markup tags stays.
std::u16string WrapInfoTipText(std::u16string_view text, std::size_t width);

// The parent of a folder: cut at the last separator; the root "/" stays.
std::u16string ExplorerUpperFolder(std::u16string_view folder);
// The folder a double-clicked folder row leads to: for a path ending in
// "/.." the parent of what comes before.
std::u16string ExplorerActivationTarget(std::u16string_view path);

// A new name for an entry, in place of the shell's checks: refused when it
// is empty, ".", "..", or holds '/' or a NUL; the same name changes nothing.
enum class LRenameCheck { Rename, SameName, Refused };
LRenameCheck ExplorerRenameTarget(std::u16string_view path, std::u16string_view newName,
                                  std::u16string& target);

// The explorer window's own Tab order. Forwards the list leads back to the
// address box; backwards the back button leads to the list.
enum class LExplorerFocusStop {
  None,  // a control outside the cycle
  Back,
  Forward,
  Address,
  Browse,
  FolderUp,
  DocumentFolder,
  FlatList,
  Search,
  Reset,
  List,
};
// Where Tab (or Shift+Tab with `backwards`) goes from `from`; None from None.
LExplorerFocusStop ExplorerTabTarget(LExplorerFocusStop from, bool backwards);

// Back and forward through the folders shown.
class LExplorerFolderHistory {
public:
  // Appends the folder and makes it current; entries after the old current
  // one stay reachable.
  void Add(const std::u16string& folder);
  // The folder to show, or nothing at either end.
  std::optional<std::u16string> Back();
  std::optional<std::u16string> Forward();
  const std::vector<std::u16string>& Folders() const { return folders_; }
  int Current() const { return current_; }

private:
  std::vector<std::u16string> folders_;
  int current_ = -1;
};
