#pragma once
// What the suggestions popup lists, without its window: up to 513 entries,
// the filter text, the visible rows (matching entries first, then the
// others) and the keyboard highlight. The folder-path form compares paths
// normalised and without regard to case, and tops its rows up to 11.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct LSuggestionEntry {
  std::u16string text;
  bool hot = false;
  bool selected = false;
  int iconIndex = -1;
};

// Told which entry the user chose.
class LSuggestionsBoxCallback {
public:
  virtual void OnSuggestionChosen(const LSuggestionEntry& entry) = 0;

protected:
  ~LSuggestionsBoxCallback() = default;
};

class LSuggestionsList {
public:
  static constexpr size_t kMaxEntries = 513;

  virtual ~LSuggestionsList() = default;

  // False for an empty text, a full list, or (with `unique`) a text held already.
  bool AddItem(std::u16string_view text, bool unique, int iconIndex = -1);
  // Adds a folder path, normalised (not lower-cased).
  bool AddPathItem(std::u16string_view path, bool unique, bool withIcon);
  void SetItems(const std::vector<LSuggestionEntry>& entries);
  const std::vector<LSuggestionEntry>& Entries() const { return entries_; }

  virtual void SetFilterText(std::u16string_view text) { filter_ = text; }
  const std::u16string& FilterText() const { return filter_; }
  // Rebuilds the visible rows.
  virtual void ApplyFilter();
  // Where the filter text starts in `text`, -1 when it does not occur; an
  // empty filter occurs at 0.
  virtual int FindFilterPosition(std::u16string_view text) const;

  void SetMaxItems(size_t rows) { maxRows_ = rows; }
  size_t MaxItems() const { return maxRows_; }
  bool HasVisibleItems() const { return !visible_.empty(); }
  // The visible rows, in order (indexes into Entries()).
  std::vector<const LSuggestionEntry*> VisibleItems() const;
  size_t VisibleCount() const { return visible_.size(); }

  void ClearSelection();
  bool SelectNext();
  bool SelectPrevious();
  // The highlighted row, -1 when none.
  int SelectedRow() const;
  // Hands the highlighted entry to the callback.
  bool AcceptSelection();
  // The row under a point `y` pixels below the top; sets the hot flag.
  int RowAt(int y, int rowHeight) const;
  bool SetHotRow(int row);
  int HotRow() const { return hot_; }
  void SetCallback(LSuggestionsBoxCallback* callback) { callback_ = callback; }
  LSuggestionsBoxCallback* Callback() const { return callback_; }

protected:
  void ClearVisible() {
    visible_.clear();
    hot_ = -1;
  }
  std::vector<LSuggestionEntry> entries_;
  // Indexes into entries_; the flags live in the entries.
  std::vector<size_t> visible_;
  std::u16string filter_;
  size_t maxRows_ = 5;
  int hot_ = -1;
  LSuggestionsBoxCallback* callback_ = nullptr;
};

// Folder paths: normalised, lower-cased comparisons; 11 rows at least.
class LSuggestionsListFolderPaths : public LSuggestionsList {
public:
  static constexpr size_t kFillRows = 11;
  void SetFilterText(std::u16string_view text) override;
  void ApplyFilter() override;
  int FindFilterPosition(std::u16string_view text) const override;
};
