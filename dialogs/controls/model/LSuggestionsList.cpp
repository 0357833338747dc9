/*
 * Holds suggestion entries and picks the rows to show for a filter. visible_ stores indices into
 * entries_, so selection, hot row and acceptance all go from row to index to entry. Adding or
 * replacing entries clears the visible rows, and ApplyFilter has to run again to fill them. The
 * folder path variant compares normalised paths and fills up its rows by another limit.
 */
#include "dialogs/controls/model/LSuggestionsList.h"

#include <algorithm>

#include "foundation/PathUtils.h"

namespace {

// Works on a copy because NormalizeFolderPath edits its argument in place.
std::u16string Normalised(std::u16string_view text, bool lowerCase) {
  std::u16string path(text);
  NormalizeFolderPath(path, lowerCase);
  return path;
}

}  // namespace

bool LSuggestionsList::AddItem(std::u16string_view text, bool unique, int iconIndex) {
  if (text.empty() || entries_.size() >= kMaxEntries) return false;
  // Duplicates are found by exact text, case included.
  if (unique && std::any_of(entries_.begin(), entries_.end(),
                            [&](const LSuggestionEntry& e) { return e.text == text; }))
    return false;
  entries_.push_back({std::u16string(text), false, false, iconIndex});
  ClearVisible();
  return true;
}

bool LSuggestionsList::AddPathItem(std::u16string_view path, bool unique, bool withIcon) {
  // Normalising comes before the duplicate check, so spellings that normalise alike count as one
  // path. Its case is kept for display.
  return AddItem(Normalised(path, false), unique, withIcon ? 0 : -1);
}

void LSuggestionsList::SetItems(const std::vector<LSuggestionEntry>& entries) {
  // Passing the list's own entries back skips the copy and just clears the rows.
  if (&entries != &entries_) entries_ = entries;
  ClearVisible();
}

int LSuggestionsList::FindFilterPosition(std::u16string_view text) const {
  const size_t at = text.find(filter_);
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

void LSuggestionsList::ApplyFilter() {
  ClearVisible();
  std::vector<bool> taken(entries_.size(), false);
  auto take = [&](size_t i) {
    entries_[i].hot = entries_[i].selected = false;
    visible_.push_back(i);
    taken[i] = true;
  };
  // Matches come first, then the other entries fill the remaining rows, both in list order.
  // Entries a, b, ab with filter b and three rows show b, ab, a.
  if (!filter_.empty())
    for (size_t i = 0; i < entries_.size() && visible_.size() < maxRows_; ++i)
      if (FindFilterPosition(entries_[i].text) >= 0) take(i);
  for (size_t i = 0; i < entries_.size() && visible_.size() < maxRows_; ++i)
    if (!taken[i]) take(i);
}

// The pointers lead into entries_, so they last only until entries are added or replaced.
std::vector<const LSuggestionEntry*> LSuggestionsList::VisibleItems() const {
  std::vector<const LSuggestionEntry*> items;
  for (size_t i : visible_) items.push_back(&entries_[i]);
  return items;
}

void LSuggestionsList::ClearSelection() {
  for (size_t i : visible_) entries_[i].selected = false;
}

int LSuggestionsList::SelectedRow() const {
  for (size_t row = 0; row < visible_.size(); ++row)
    if (entries_[visible_[row]].selected) return static_cast<int>(row);
  return -1;
}

// Starts at the first row when none is selected and wraps from last to first. A single selected
// row stays selected and gives false.
bool LSuggestionsList::SelectNext() {
  if (visible_.empty()) return false;
  const int row = SelectedRow();
  if (row < 0) {
    entries_[visible_.front()].selected = true;
    return true;
  }
  const size_t next = (static_cast<size_t>(row) + 1) % visible_.size();
  // Clearing before setting matters when both are the same row.
  entries_[visible_[row]].selected = false;
  entries_[visible_[next]].selected = true;
  return next != static_cast<size_t>(row);
}

bool LSuggestionsList::SelectPrevious() {
  const int row = SelectedRow();
  // Unlike SelectNext, this does not start a selection; from row 0 it wraps to the last.
  if (row < 0) return false;
  const size_t previous = row == 0 ? visible_.size() - 1 : static_cast<size_t>(row) - 1;
  entries_[visible_[row]].selected = false;
  entries_[visible_[previous]].selected = true;
  return previous != static_cast<size_t>(row);
}

bool LSuggestionsList::AcceptSelection() {
  const int row = SelectedRow();
  if (!callback_ || row < 0) return false;
  // The copy stays valid even if the callback changes the list.
  const LSuggestionEntry chosen = entries_[visible_[row]];
  callback_->OnSuggestionChosen(chosen);
  return true;
}

int LSuggestionsList::RowAt(int y, int rowHeight) const {
  if (rowHeight < 1 || y < 3) return 0;
  // With rows of 20, y 21 is still row 0 and y 22 is row 1. The result is not limited to the
  // visible rows.
  return (y - 2) / rowHeight;
}

bool LSuggestionsList::SetHotRow(int row) {
  if (row == hot_) return false;
  // The old hot row may lie beyond a list that has since become shorter. A new row outside the
  // list is remembered but marks no entry.
  if (hot_ >= 0 && hot_ < static_cast<int>(visible_.size())) entries_[visible_[hot_]].hot = false;
  hot_ = row;
  if (hot_ >= 0 && hot_ < static_cast<int>(visible_.size())) entries_[visible_[hot_]].hot = true;
  return true;
}

void LSuggestionsListFolderPaths::SetFilterText(std::u16string_view text) {
  // The filter gets the same normalising as the entries in FindFilterPosition, or the two would
  // not compare.
  filter_ = Normalised(text, true);
}

int LSuggestionsListFolderPaths::FindFilterPosition(std::u16string_view text) const {
  // The position counts in the normalised text, which can differ from the entry's own text.
  const size_t at = Normalised(text, true).find(filter_);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

void LSuggestionsListFolderPaths::ApplyFilter() {
  ClearVisible();
  std::vector<bool> taken(entries_.size(), false);
  auto take = [&](size_t i) {
    entries_[i].hot = entries_[i].selected = false;
    visible_.push_back(i);
    taken[i] = true;
  };
  // An empty filter is found at 0 in every entry, so it needs no special case here.
  for (size_t i = 0; i < entries_.size() && visible_.size() < maxRows_; ++i)
    if (FindFilterPosition(entries_[i].text) >= 0) take(i);
  // Other entries are added only while fewer than kFillRows rows are shown; matches alone may go
  // up to maxRows_.
  for (size_t i = 0; i < entries_.size() && visible_.size() < kFillRows; ++i)
    if (!taken[i]) take(i);
}
