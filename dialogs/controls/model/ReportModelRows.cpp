// The report grid model: rows, their cells and values, the row order and the
// owner-data cache.

#include <algorithm>
#include <climits>

#include "dialogs/controls/model/CReportCtrlModel.h"
#include "dialogs/controls/model/ReportCells.h"

namespace {

// A text cut to the stored length, never inside a surrogate pair.
std::u16string_view CutText(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t length = limit;
  // A high surrogate as the last kept unit would lose its partner, so it is dropped too. With
  // limit 4 and a high surrogate at index 3, three units remain.
  if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  return text.substr(0, length);
}

}  // namespace

structITEM CReportCtrlModel::NewRow() const {
  structITEM row;
  // The cells of a row share one string, with one entry per column. A new row needs all its empty
  // entries from the start, because SetItem gives up when it cannot read the existing cell.
  const std::u16string empty = EmptyReportCell(separator_);
  row.cells.reserve(empty.size() * columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) row.cells += empty;
  return row;
}

int CReportCtrlModel::GetItemCount() const {
  if (style_ & RCS_OWNERDATA) return ownerDataCount_;
  return static_cast<int>(rows_.size());
}

int CReportCtrlModel::GetRowCount() const {
  if (style_ & RCS_OWNERDATA) return ownerDataCount_;
  // Counts the rows in the display order, which may be fewer than the items: an item missing from
  // rowOrder_ has no row.
  return static_cast<int>(rowOrder_.size());
}

bool CReportCtrlModel::IsItemInRange(int item) const {
  // -1 is the template row and counts as valid, while -2 stands for no item. Code that indexes
  // rows_ directly must therefore rule out -1 itself.
  return item >= -1 && item < GetItemCount();
}

structITEM* CReportCtrlModel::StoredRow(int item) {
  if (item == -1) return &template_;
  if (item < 0 || item >= static_cast<int>(rows_.size())) return nullptr;
  // The pointer leads into the vector, so it holds only until rows are inserted or erased.
  return &rows_[item];
}

const structITEM* CReportCtrlModel::StoredRow(int item) const {
  return const_cast<CReportCtrlModel*>(this)->StoredRow(item);
}

const std::u16string& CReportCtrlModel::GetItemCells(int item) const {
  // A static empty string, so that a reference can be returned even when the item has no stored
  // row.
  static const std::u16string none;
  const structITEM* row = StoredRow(item);
  return row ? row->cells : none;
}

void CReportCtrlModel::SetOwnerDataItemCount(int count) {
  if (!(style_ & RCS_OWNERDATA)) return;
  ownerDataCount_ = std::max(count, 0);
  InvalidateCachedRow(-2);
  // Drops selected items past the new end; erase returns the next iterator, so the loop must not
  // advance by itself. The focus is pulled back likewise: focus 9 with a new count of 5 becomes 4.
  for (auto it = selected_.begin(); it != selected_.end();)
    it = *it >= ownerDataCount_ ? selected_.erase(it) : std::next(it);
  if (focusRow_ >= ownerDataCount_) focusRow_ = ownerDataCount_ - 1;
  ApplyVerticalRange();
}

// --- Owner data ----------------------------------------------------------------

structITEM* CReportCtrlModel::FindCachedRow(int item) {
  if (item == -1) return templateCached_ ? &templateCache_ : nullptr;
  if (item < 0) return nullptr;
  // Each item has exactly one possible slot, its number modulo the cache size. Items that share a
  // slot push each other out, so the key must be compared before the row is used.
  CacheEntry& entry = cache_[item % kOwnerDataCacheSize];
  return entry.key == item ? &entry.row : nullptr;
}

structITEM* CReportCtrlModel::AllocateCachedRow(int item) {
  structITEM* row = nullptr;
  if (item == -1) {
    templateCached_ = true;
    row = &templateCache_;
  } else {
    CacheEntry& entry = cache_[item % kOwnerDataCacheSize];
    // Takes the slot from whatever item held it. A pointer obtained earlier for an item in the
    // same slot then shows this item's row, so such pointers must not be kept across calls.
    entry.key = item;
    row = &entry.row;
  }
  *row = NewRow();
  return row;
}

void CReportCtrlModel::InvalidateCachedRow(int item) {
  if (item == -2) {
    // A key of -2 matches no item and marks the slot as free. The template row has its own flag
    // and is dropped by passing -1.
    for (CacheEntry& entry : cache_) entry.key = -2;
  } else if (item == -1) {
    templateCached_ = false;
  } else if (item >= 0) {
    CacheEntry& entry = cache_[item % kOwnerDataCacheSize];
    // The slot may belong to another item with the same remainder, whose row has to stay cached.
    if (entry.key == item) entry.key = -2;
  }
}

structITEM* CReportCtrlModel::GetRowRecord(int item, int column, std::uint32_t mask) {
  // Stored rows are complete, so column and mask matter only for owner data.
  if (!(style_ & RCS_OWNERDATA)) return StoredRow(item);
  if (item < -1 || item >= ownerDataCount_) return nullptr;
  // With the cache switched off each call asks the owner again, but the slot still serves as
  // storage for the returned row.
  structITEM* row = ownerDataCacheOn_ ? FindCachedRow(item) : nullptr;
  if (!row) {
    row = AllocateCachedRow(item);
    QueryOwnerData(*row, item, column, mask);
  } else if (column >= 0) {
    LReportCell cell;
    // A cached row may have been filled for another column only, so an empty cell is taken as not
    // yet fetched. A cell the owner really leaves empty is therefore asked for again at each read.
    if (!GetReportCell(row->cells, column, cell) || cell.IsEmpty())
      QueryOwnerData(*row, item, column, mask);
  }
  // The grid keeps focus and selection of owner-data rows itself.
  row->state &= ~(RCIS_FOCUSED | RCIS_SELECTED);
  // Both bits are worked out anew on each call, so a cached row follows changes of focus and
  // selection without another query.
  if (selected_.count(item)) row->state |= RCIS_SELECTED;
  if (item == GetItemOfRow(focusRow_) && focusRow_ >= -1) row->state |= RCIS_FOCUSED;
  return row;
}

void CReportCtrlModel::QueryOwnerData(structITEM& record, int item, int column,
                                      std::uint32_t mask) {
  structNOTIFYOWNERDATA request;
  request.code = RCN_GETITEMDATA;
  structITEMINFO& info = request.info;
  // The mask goes out with the caller's bits, and the bits it holds after the notification decide
  // which fields are used. The fields start at values meaning nothing set, so one the owner does
  // not touch is harmless.
  info.mask = mask;
  info.item = item;
  info.column = column;
  info.textColor = info.image = info.check = info.backColor = -1;
  info.previewHeight = 0;
  info.level = -1;
  info.state = 0;
  info.data = 0;
  info.overlay = 0;
  if (column >= 0) {
    // Text is requested whenever a column is given, even if the caller did not ask for it, because
    // GetRowRecord judges a cached cell by whether it is empty.
    info.mask |= RCIF_TEXT;
    info.text = std::u16string();
    info.textBufferSize = 256;
  }
  SendNotify(request);
  if (column >= 0) {
    std::optional<std::u16string_view> text;
    // The view points into info.text, which lives until the cell has been formatted. Without text
    // from the owner it stays unset, which differs from an empty string.
    if (info.text) text = CutText(*info.text, kMaxTextLength);
    ReplaceReportCell(
        record.cells, column,
        FormatReportCell((info.mask & RCIF_IMAGE) ? info.image : -1,
                         (info.mask & RCIF_OVERLAY) ? info.overlay : -1,
                         (info.mask & RCIF_CHECK) ? info.check : -1,
                         (info.mask & RCIF_TEXTCOLOR) ? info.textColor : -1, text, separator_));
  }
  // The fields that belong to the whole row come from the latest answer, whichever column it was
  // for; a bit missing from the mask resets its field.
  record.backColor = (info.mask & RCIF_BACKCOLOR) ? info.backColor : -1;
  record.previewHeight = (info.mask & RCIF_PREVIEWHEIGHT) ? info.previewHeight : 0;
  record.state = (info.mask & RCIF_STATE) ? info.state : 0;
  record.level = (info.mask & RCIF_LEVEL) ? info.level : -1;
  // Owner-data rows carry no data value, so GetItemData returns 0 for them.
  record.data = 0;
}

// --- Reading and writing cells -----------------------------------------------------

bool CReportCtrlModel::GetItem(structITEMINFO& info) {
  if (!IsItemInRange(info.item) || info.column < 0 || info.column >= GetColumnCount()) return false;
  const structITEM* row = GetRowRecord(info.item, info.column, info.mask);
  if (!row) return false;
  // textBufferSize counts the closing zero, so a size of 256 yields at most 255 units, and a size
  // of 0 yields no text.
  const bool wantText = (info.mask & RCIF_TEXT) != 0 && info.textBufferSize > 0;
  // Built from scratch: on return the mask tells which fields hold a value, not which were
  // requested. Callers such as GetItemCheck rely on this. State and data are always reported.
  std::uint32_t mask = 0;
  info.backColor = row->backColor;
  info.previewHeight = row->previewHeight;
  info.level = row->level;
  if (info.backColor >= 0) mask |= RCIF_BACKCOLOR;
  if (info.previewHeight != 0) mask |= RCIF_PREVIEWHEIGHT;
  if (info.level >= 0) mask |= RCIF_LEVEL;
  LReportCell cell;
  // A cell that cannot be read is returned as an empty one, so the call still succeeds with the
  // row's other values.
  if (!GetReportCell(row->cells, info.column, cell)) cell = LReportCell{};
  info.text.reset();
  if (wantText && cell.HasText()) {
    info.text = std::u16string(
        cell.text.substr(0, std::min<std::size_t>(cell.text.size(), info.textBufferSize - 1)));
    mask |= RCIF_TEXT;
  }
  info.image = cell.image;
  info.overlay = cell.overlay;
  info.check = cell.check;
  info.textColor = cell.textColor;
  if (cell.image >= 0) mask |= RCIF_IMAGE;
  if (cell.overlay >= 0) mask |= RCIF_OVERLAY;
  if (cell.check >= 0) mask |= RCIF_CHECK;
  if (cell.textColor >= 0) mask |= RCIF_TEXTCOLOR;
  mask |= RCIF_STATE | RCIF_DATA;
  info.state = row->state;
  info.data = row->data;
  info.mask = mask;
  return true;
}

bool CReportCtrlModel::SetItem(const structITEMINFO& info) {
  // Values of owner-data rows belong to the owner, so nothing can be written here.
  if (style_ & RCS_OWNERDATA) return false;
  HideTip();
  if (!IsItemInRange(info.item) || info.column < 0 || info.column >= GetColumnCount()) return false;
  structITEM* row = StoredRow(info.item);
  if (!row) return false;
  LReportCell cell;
  // The old cell is read first because its entry is replaced as a whole: each part whose mask bit
  // is missing is carried over from it.
  if (!GetReportCell(row->cells, info.column, cell)) return false;

  std::optional<std::u16string_view> text;
  if (info.mask & RCIF_TEXT) {
    // RCIF_TEXT without a text removes the cell's text, because the optional stays empty; leaving
    // out the bit keeps the old text.
    if (info.text) text = CutText(*info.text, kMaxTextLength);
  } else if (cell.HasText()) {
    text = cell.text;
  }
  const int image = (info.mask & RCIF_IMAGE) ? info.image : cell.image;
  const int overlay = (info.mask & RCIF_OVERLAY) ? info.overlay : cell.overlay;
  const int check = (info.mask & RCIF_CHECK) ? info.check : cell.check;
  const int textColor = (info.mask & RCIF_TEXTCOLOR) ? info.textColor : cell.textColor;
  // The entry is formatted before the row changes: `text` may view the old one.
  const std::u16string entry = FormatReportCell(image, overlay, check, textColor, text, separator_);
  ReplaceReportCell(row->cells, info.column, entry);

  if (info.mask & RCIF_BACKCOLOR) row->backColor = info.backColor;
  if (info.mask & RCIF_PREVIEWHEIGHT) row->previewHeight = info.previewHeight;
  if (info.mask & RCIF_LEVEL) row->level = info.level;
  // Bits in RCIS_GRIDOWNED keep their present value and the others come from the caller, so
  // SetItem cannot disturb the state the grid manages itself.
  if (info.mask & RCIF_STATE)
    row->state = (row->state & RCIS_GRIDOWNED) | (info.state & ~RCIS_GRIDOWNED);
  if (info.mask & RCIF_DATA) row->data = info.data;
  ApplyVerticalRange();
  RepaintRow(GetRowOfItem(info.item));
  return true;
}

bool CReportCtrlModel::SetItemText(int item, int column, std::u16string_view text) {
  structITEMINFO info;
  info.mask = RCIF_TEXT;
  info.item = item;
  info.column = column;
  info.text = std::u16string(text);
  return SetItem(info);
}

std::u16string CReportCtrlModel::GetItemText(int item, int column) {
  structITEMINFO info;
  info.mask = RCIF_TEXT;
  info.item = item;
  info.column = column;
  // textBufferSize is not set here, so its default in the structure limits the length of the
  // result.
  if (!GetItem(info) || !info.text) return {};
  return *info.text;
}

int CReportCtrlModel::GetItemText(int item, int column, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  structITEMINFO info;
  info.mask = RCIF_TEXT;
  info.item = item;
  info.column = column;
  info.textBufferSize = size;
  if (!GetItem(info)) return 0;
  // GetItem has already cut the text to size - 1 units, so the closing zero fits: a size of 10
  // gives at most 9 units and the zero. A cell without text gives an empty string.
  const std::u16string text = info.text.value_or(std::u16string());
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return static_cast<int>(text.size());
}

bool CReportCtrlModel::SetItemData(int item, std::uintptr_t data) {
  structITEMINFO info;
  info.mask = RCIF_DATA;
  info.item = item;
  // The data belongs to the row, but SetItem checks the column as well, so a valid one has to be
  // passed.
  info.column = 0;
  info.data = data;
  return SetItem(info);
}

std::uintptr_t CReportCtrlModel::GetItemData(int item) {
  if (!IsItemInRange(item)) return 0;
  // Column -1 asks for the row-wide values only, so an owner-data query does not fetch any text.
  const structITEM* row = GetRowRecord(item, -1, RCIF_DATA);
  return row ? row->data : 0;
}

bool CReportCtrlModel::SetItemCheck(int item, int column, int check) {
  structITEMINFO info;
  info.mask = RCIF_CHECK;
  info.item = item;
  info.column = column;
  info.check = check;
  return SetItem(info);
}

int CReportCtrlModel::GetItemCheck(int item, int column) {
  structITEMINFO info;
  info.mask = RCIF_CHECK;
  info.item = item;
  info.column = column;
  // -1 stands both for a failed read and for a cell without a check value.
  if (!GetItem(info) || !(info.mask & RCIF_CHECK)) return -1;
  return info.check;
}

// --- Adding and removing rows --------------------------------------------------------

int CReportCtrlModel::InsertItem(const structITEMINFO& info) {
  // Returns -2 for a mode or index that does not allow inserting, -1 when the grid is full, and
  // otherwise the new item's index.
  if (style_ & (RCS_OWNERDATA | RCS_TREE)) return -2;
  const int count = GetItemCount();
  const int index = info.item;
  if (index < 0 || index > count) return -2;
  if (count == INT_MAX) return -1;
  rows_.insert(rows_.begin() + index, NewRow());
  if (index < count) {
    // Items from index on have moved up by one, so each stored item number must follow. Inserting
    // item 2 into the order 0, 3, 2, 1 first gives 0, 4, 3, 1, and placing the new row at position
    // 2 gives 0, 4, 2, 3, 1.
    for (int& item : rowOrder_)
      if (item >= index) ++item;
    // The elements of a set cannot be changed in place, so a new set is built and swapped in.
    std::set<int> selected;
    for (int item : selected_) selected.insert(item >= index ? item + 1 : item);
    selected_.swap(selected);
  }
  // The new item is shown at the row with its own number, or at the end if there are fewer rows.
  const int row = std::min(index, static_cast<int>(rowOrder_.size()));
  rowOrder_.insert(rowOrder_.begin() + row, index);
  // Appending keeps the row map valid, so that filling a grid stays linear.
  if (!rowMapStale_ && index == count && row == count && rowMap_.size() == rows_.size() - 1)
    rowMap_.push_back(row);
  else
    rowMapStale_ = true;
  // Keeps the focus on the same item when the new row goes in at or above it; -1 and -2 are below
  // any row and stay.
  if (focusRow_ >= row) ++focusRow_;

  structITEMINFO values = info;
  values.item = index;
  // Without a valid column the cell values have no target and are dropped. Column 0 only serves to
  // pass the check in SetItem, so that the row-wide values are still stored.
  if (values.column < 0 || values.column >= GetColumnCount()) {
    values.column = 0;
    values.mask &= ~(RCIF_TEXT | RCIF_IMAGE | RCIF_CHECK | RCIF_TEXTCOLOR | RCIF_OVERLAY);
  }
  if (GetColumnCount() > 0) {
    SetItem(values);
  } else {
    // SetItem refuses a grid without columns, so the row-wide values are written directly, again
    // without the bits the grid owns.
    structITEM& stored = rows_[index];
    if (values.mask & RCIF_BACKCOLOR) stored.backColor = values.backColor;
    if (values.mask & RCIF_PREVIEWHEIGHT) stored.previewHeight = values.previewHeight;
    if (values.mask & RCIF_LEVEL) stored.level = values.level;
    if (values.mask & RCIF_STATE) stored.state = values.state & ~RCIS_GRIDOWNED;
    if (values.mask & RCIF_DATA) stored.data = values.data;
  }
  ApplyVerticalRange();
  return index;
}

int CReportCtrlModel::AddItem(const structITEMINFO* info) {
  if (GetItemCount() == INT_MAX) return -1;
  if (info) {
    structITEMINFO record = *info;
    record.item = GetItemCount();
    return InsertItem(record);
  }
  structITEMINFO record;
  record.item = GetItemCount();
  record.column = 0;
  // Without a record the new row copies the template. InsertItem can fill one column at most, so
  // only the row-wide values go through it, and the whole cell string is copied afterwards.
  record.mask = RCIF_BACKCOLOR | RCIF_PREVIEWHEIGHT | RCIF_LEVEL | RCIF_STATE | RCIF_DATA;
  record.backColor = template_.backColor;
  record.previewHeight = template_.previewHeight;
  record.level = template_.level;
  record.state = template_.state & ~RCIS_GRIDOWNED;
  record.data = template_.data;
  const int item = InsertItem(record);
  if (item >= 0) {
    rows_[item].cells = template_.cells;
    RepaintRow(GetRowOfItem(item));
  }
  return item;
}

int CReportCtrlModel::InsertItemText(int index, std::u16string_view text, int image, int check,
                                     int textColor) {
  structITEMINFO info;
  info.item = index;
  info.column = 0;
  info.mask = RCIF_TEXT;
  info.text = std::u16string(text);
  // A negative image, check or colour means not given: its bit stays clear and the new cell keeps
  // its empty value.
  if (image >= 0) {
    info.mask |= RCIF_IMAGE;
    info.image = image;
  }
  if (check >= 0) {
    info.mask |= RCIF_CHECK;
    info.check = check;
  }
  if (textColor >= 0) {
    info.mask |= RCIF_TEXTCOLOR;
    info.textColor = textColor;
  }
  return InsertItem(info);
}

int CReportCtrlModel::AddItemText(std::u16string_view text, int image, int check, int textColor) {
  if (GetItemCount() == INT_MAX) return -1;
  return InsertItemText(GetItemCount(), text, image, check, textColor);
}

int CReportCtrlModel::DeleteItem(int item) {
  // Returns 1 when the item was deleted, 0 when there is no such item, which includes the template
  // row, and -2 when the mode does not allow deleting.
  if (item < 0) return 0;
  if (style_ & (RCS_OWNERDATA | RCS_TREE)) return -2;
  if (item >= GetItemCount()) return 0;
  // The edit is closed and the notification sent while the item still exists, so its number and
  // data are valid for the receiver.
  EndEdit(false);
  HideTip();
  structNOTIFYITEM deleted;
  deleted.column = 0;
  deleted.state = 0;
  deleted.data = rows_[item].data;
  NotifyItem(deleted, RCN_ITEMDELETED, item);

  // These positions must be taken before the erase, since afterwards the numbers refer to other
  // rows.
  const int row = GetRowOfItem(item);
  const int lastVisible = LastWhollyVisibleRow();
  const bool lastInView = lastVisible >= GetRowCount() - 1;
  const int focusItem = GetItemOfRow(focusRow_);
  // The focus bit is cleared under the old numbering and set again below, once the focused row has
  // its new place.
  if (focusItem >= 0) rows_[focusItem].state &= ~RCIS_FOCUSED;

  rows_.erase(rows_.begin() + item);
  if (row >= 0) rowOrder_.erase(rowOrder_.begin() + row);
  // The reverse of the shift in InsertItem: deleting item 2 from the order 0, 3, 2, 1 leaves 0, 3,
  // 1, which becomes 0, 2, 1.
  for (int& entry : rowOrder_)
    if (entry > item) --entry;
  rowMapStale_ = true;
  std::set<int> selected;
  for (int entry : selected_)
    if (entry != item) selected.insert(entry > item ? entry - 1 : entry);
  selected_.swap(selected);

  const int rows = GetRowCount();
  // Deleting row 3 with the focus on row 5 moves the focus to 4, the same item. Deleting the
  // focused row itself moves the focus to the row above, or keeps it at 0 while rows remain.
  if (row >= 0 && focusRow_ >= row) {
    --focusRow_;
    if (focusRow_ < 0 && rows > 0) focusRow_ = 0;
  }
  focusRow_ = std::min(focusRow_, rows - 1);
  if (focusRow_ >= 0) rows_[rowOrder_[focusRow_]].state |= RCIS_FOCUSED;

  // The view is set again if the deleted row was at or above its top, or if the end of the list
  // was in view. With 10 rows, last visible row 9 and row 4 deleted, last becomes 8, and the page
  // is laid out to end there, so no gap opens at the bottom.
  if (row >= 0 && (row <= topRow_ || lastInView)) {
    int last = lastVisible > row ? lastVisible - 1 : lastVisible;
    last = std::min(last, rows - 1);
    topRow_ = last >= 0 ? PageTopEndingAt(last) : 0;
  }
  ApplyVerticalRange();
  RepaintItemArea();
  return 1;
}

int CReportCtrlModel::DeleteAllItems() {
  if (style_ & RCS_OWNERDATA) return 0;
  EndEdit(false);
  HideTip();
  if (IsTreeMode() && root_.firstChild) {
    DeleteTreeRows(&root_);
  } else {
    // Each item is reported while all rows still exist, so the numbers in the notifications match
    // the list; the rows are cleared together afterwards.
    for (int item = 0; item < static_cast<int>(rows_.size()); ++item) {
      structNOTIFYITEM deleted;
      deleted.column = 0;
      deleted.state = 0;
      deleted.data = rows_[item].data;
      NotifyItem(deleted, RCN_ITEMDELETED, item);
    }
  }
  rows_.clear();
  rowOrder_.clear();
  rowMapStale_ = true;
  selected_.clear();
  nodes_.clear();
  root_.firstChild = nullptr;
  focusRow_ = -2;
  topRow_ = 0;
  // hover_ can hold a node pointer, which must not outlive the nodes cleared above.
  hover_ = structHITTESTINFO{};
  ApplyScrollRanges();
  RepaintItemArea();
  return 1;
}

// --- The row order -------------------------------------------------------------------

void CReportCtrlModel::RebuildRowMap() const {
  // Items that do not occur in rowOrder_ keep -2, meaning no row. With three items and the order
  // 2, 0 the map becomes 1, -2, 0.
  rowMap_.assign(rows_.size(), -2);
  for (std::size_t row = 0; row < rowOrder_.size(); ++row) {
    const int item = rowOrder_[row];
    if (item >= 0 && item < static_cast<int>(rowMap_.size())) rowMap_[item] = static_cast<int>(row);
  }
  rowMapStale_ = false;
}

int CReportCtrlModel::GetItemOfRow(int row) const {
  // -1 and -2 mean the same as row and as item, so they pass through unchanged. With owner data,
  // row and item numbers are identical.
  if (row == -1 || row == -2) return row;
  if (style_ & RCS_OWNERDATA) return row >= 0 && row < ownerDataCount_ ? row : -2;
  if (row < 0 || row >= static_cast<int>(rowOrder_.size())) return -2;
  return rowOrder_[row];
}

int CReportCtrlModel::GetRowOfItem(int item) const {
  if (item == -1) return -1;
  if (style_ & RCS_OWNERDATA) return item >= 0 && item < ownerDataCount_ ? item : -2;
  if (item < 0 || item >= static_cast<int>(rows_.size())) return -2;
  // Changes to the order only mark the map as stale, and the first lookup afterwards rebuilds it.
  // A run of changes without lookups thus costs a single rebuild.
  if (rowMapStale_) RebuildRowMap();
  return rowMap_[item];
}

std::uint32_t CReportCtrlModel::GetRowState(int row) {
  const int item = GetItemOfRow(row);
  // A row outside the grid maps to item -2, which is out of range and gives a state of 0.
  if (!IsItemInRange(item)) return 0;
  const structITEM* record = GetRowRecord(item, -1, RCIF_STATE);
  return record ? record->state : 0;
}

bool CReportCtrlModel::MoveRowUp(int row) {
  if (row < 1 || (style_ & RCS_OWNERDATA) || row >= GetRowCount()) return false;
  // Only the display order changes. Item numbers, and with them selected_, stay as they are.
  std::swap(rowOrder_[row], rowOrder_[row - 1]);
  rowMapStale_ = true;
  if (focusRow_ == row) focusRow_ = row - 1;
  RepaintItemArea();
  return true;
}

bool CReportCtrlModel::MoveRowDown(int row) {
  // The last row has nothing below it to swap with; in an empty grid the limit is -1, so each row
  // is refused.
  if (row < 0 || (style_ & RCS_OWNERDATA) || row >= GetRowCount() - 1) return false;
  std::swap(rowOrder_[row], rowOrder_[row + 1]);
  rowMapStale_ = true;
  if (focusRow_ == row) focusRow_ = row + 1;
  RepaintItemArea();
  return true;
}

std::u16string CReportCtrlModel::GetRowText(int item, char16_t separator) {
  std::u16string text;
  for (int position = 0; position < GetActiveColumnCount(); ++position) {
    // The separator is written before the cell is read, so a cell that cannot be read still leaves
    // its empty field and later columns stay in place.
    if (position > 0) text += separator;
    structITEMINFO info;
    info.mask = RCIF_TEXT;
    info.item = item;
    info.column = header_[position].column;
    if (!GetItem(info)) continue;
    if (position == 0 && IsTreeMode() && info.level >= 0) {
      // Indenting starts after level 1, so a row at level 3 gets treeIndent_ twice. The sign for
      // expanded, collapsed or neither follows.
      for (int i = 1; i < info.level; ++i) text += treeIndent_;
      if (info.state & RCIS_EXPANDED)
        text += u'-';
      else if (info.state & RCIS_COLLAPSED)
        text += u'+';
      else
        text += u' ';
    }
    if (info.text) {
      std::u16string cell = *info.text;
      // A separator inside a cell would look like a column boundary, so it is replaced by a space.
      std::replace(cell.begin(), cell.end(), separator, u' ');
      text += cell;
    } else if (info.image >= 0) {
      // A cell without text is represented by its image number, or failing that its check value.
      // The digits are plain ASCII, so copying them unit by unit into the UTF-16 text is enough.
      const std::string number = std::to_string(info.image);
      text.append(number.begin(), number.end());
    } else if (info.check >= 0) {
      const std::string number = std::to_string(info.check);
      text.append(number.begin(), number.end());
    }
  }
  text += u'\n';
  return text;
}
