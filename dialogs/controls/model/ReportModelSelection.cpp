// The report grid model: selection, the focus row and cell, making rows
// visible, cell geometry and hit tests, and the notifications.

#include <algorithm>
#include <vector>

#include "dialogs/controls/model/CReportCtrlModel.h"

// --- Notifications -------------------------------------------------------------------

bool CReportCtrlModel::SendNotify(LReportNMHDR& record) {
  // The code picks one bit of notifyMask_: -2048 is bit 0, -2050 is bit 2 and -2079 is bit 31. A
  // code outside that span, or one whose bit is off, is not delivered, and the caller gets false,
  // just as when the handler returns zero.
  const int bit = -record.code - 2048;
  if (bit < 0 || bit > 31 || !(notifyMask_ & (1u << bit))) return false;
  record.grid = this;
  record.id = controlId_;
  return DeliverNotify(record) != 0;
}

// Without a handler the answer is 0, which ChangeSelection reads as consent.
std::intptr_t CReportCtrlModel::DeliverNotify(LReportNMHDR& record) {
  return notifyHandler_ ? notifyHandler_(record) : 0;
}

// The caller fills in column, state and data first. The handler's answer is dropped here, so a
// notification sent this way cannot be refused.
void CReportCtrlModel::NotifyItem(structNOTIFYITEM& record, int code, int item) {
  record.code = code;
  record.item = item;
  if (IsTreeMode() && item >= 0) record.node = GetTreeItem(item);
  SendNotify(record);
}

// --- Selection -------------------------------------------------------------------------

void CReportCtrlModel::SetRowStateBits(int row, std::uint32_t set, std::uint32_t clear) {
  const int item = GetItemOfRow(row);
  // With RCS_OWNERDATA no state bits are written here; the cached row is invalidated instead.
  if (style_ & RCS_OWNERDATA) {
    InvalidateCachedRow(item);
    return;
  }
  // Bits are cleared before they are set, so a bit named in both masks ends up set.
  if (structITEM* record = StoredRow(item)) record->state = (record->state & ~clear) | set;
}

// Moves the focus bit but repaints only the row that lost it; SelectRows repaints the new focus
// row later. Rows below -1 mean that no row had the focus, so there is nothing to clear.
void CReportCtrlModel::SetFocusRowTo(int row) {
  if (focusRow_ == row) return;
  if (focusRow_ >= -1) {
    SetRowStateBits(focusRow_, 0, RCIS_FOCUSED);
    RepaintRow(focusRow_);
  }
  focusRow_ = row;
  SetRowStateBits(row, RCIS_FOCUSED, 0);
}

// Returns true when the row ends in the wanted state, even if it already was and no notification
// went out. False means an item out of range, a record that could not be read, or a refusal by the
// handler.
bool CReportCtrlModel::ChangeSelection(int row, bool selected, bool notify) {
  const int item = GetItemOfRow(row);
  if (!IsItemInRange(item)) return false;
  const structITEM* record = GetRowRecord(item, -1, RCIF_STATE);
  if (!record) return false;
  const std::uint32_t newState =
      selected ? (record->state | RCIS_SELECTED) : (record->state & ~RCIS_SELECTED);
  if (newState == record->state) return true;
  structNOTIFYITEM change;
  change.column = -1;
  change.state = newState;
  // State and data are copied before the handler runs, and the record is not read again after
  // that.
  change.data = record->data;
  if (notify) {
    change.code = RCN_SELECTIONCHANGING;
    change.item = item;
    if (IsTreeMode()) change.node = GetTreeItem(item);
    // A nonzero answer refuses the change while selected_ and the row state are still untouched.
    if (SendNotify(change)) return false;
  }
  if (selected)
    selected_.insert(item);
  else
    selected_.erase(item);
  // The state bit has to follow selected_: SelectRows tests the bit, while the item queries and
  // DeselectOthers read the set.
  if (selected)
    SetRowStateBits(row, RCIS_SELECTED, 0);
  else
    SetRowStateBits(row, 0, RCIS_SELECTED);
  if (notify) {
    change.code = RCN_SELECTIONCHANGED;
    SendNotify(change);
  }
  RepaintRow(row);
  return true;
}

// Moves the focus, then selects the rows between focus and anchor in either order: focus 7 with
// anchor 3 covers rows 3 to 7. With select false only the focus moves.
void CReportCtrlModel::SelectRows(int focusRow, int anchorRow, bool select, bool keepOthers,
                                  bool toggle, bool notify) {
  SetFocusRowTo(focusRow);
  int first = std::min(focusRow, anchorRow);
  int last = std::max(focusRow, anchorRow);
  if (style_ & RCS_SINGLESELECT) first = last = focusRow;
  if (select) {
    for (int row = first; row <= last; ++row) {
      const int item = GetItemOfRow(row);
      if (!IsItemInRange(item)) continue;
      const bool isSelected = (GetRowState(row) & RCIS_SELECTED) != 0;
      // Toggling flips each row by itself: if 3 and 5 are selected in the range 3 to 5, only 4 is
      // selected afterwards.
      const bool wanted = toggle ? !isSelected : true;
      if (wanted != isSelected) ChangeSelection(row, wanted, notify);
    }
  }
  if (select && last > first)
    RepaintItemArea();
  else
    RepaintRow(focusRow_);
  // Single selection overrides keepOthers, so whatever was selected outside the focus row is asked
  // to go.
  if (style_ & RCS_SINGLESELECT) keepOthers = false;
  if (select && !keepOthers) DeselectOthers(first, last, notify);
  UpdateNow();
}

void CReportCtrlModel::DeselectOthers(int first, int last, bool notify) {
  // The loop works on a copy because deselecting erases from selected_ while the items are being
  // walked.
  const std::vector<int> items(selected_.begin(), selected_.end());
  for (int item : items) {
    const int row = GetRowOfItem(item);
    // Row -2 stands for an item without a row, so it must not count as inside the range even if
    // first is that low.
    if (row >= first && row <= last && row != -2) continue;
    if (row == -2) {
      // A hidden tree row has no row to repaint; its state changes all the same.
      if (notify) {
        structNOTIFYITEM change;
        change.code = RCN_SELECTIONCHANGING;
        change.item = item;
        change.column = -1;
        change.node = GetTreeItem(item);
        if (const structITEM* record = StoredRow(item)) {
          change.state = record->state & ~RCIS_SELECTED;
          change.data = record->data;
        }
        // A refusal leaves this item selected, and the loop goes on with the next one.
        if (SendNotify(change)) continue;
        selected_.erase(item);
        if (structITEM* record = StoredRow(item)) record->state &= ~RCIS_SELECTED;
        change.code = RCN_SELECTIONCHANGED;
        SendNotify(change);
      } else {
        selected_.erase(item);
        if (structITEM* record = StoredRow(item)) record->state &= ~RCIS_SELECTED;
      }
      continue;
    }
    ChangeSelection(row, false, notify);
  }
}

// The set is ordered by item number, so this is the lowest selected item, not the topmost row. The
// result for none is -2 because -1 is the item of the edit row.
int CReportCtrlModel::GetFirstSelectedItem() const {
  return selected_.empty() ? -2 : *selected_.begin();
}

int CReportCtrlModel::GetNextSelectedItem(int item) const {
  // The search is for a strictly greater item, so the given one need not be selected itself. With
  // 2, 5 and 9 selected, both 5 and 6 lead to 9, and 9 leads to -2.
  const auto next = selected_.upper_bound(item);
  return next == selected_.end() ? -2 : *next;
}

// Returns the full number of selected items even when capacity is smaller, so a call with null
// items gives the size to allocate.
int CReportCtrlModel::GetSelectedItems(int* items, int capacity) const {
  int written = 0;
  if (items) {
    for (int item : selected_) {
      if (written >= capacity) break;
      items[written++] = item;
    }
  }
  return static_cast<int>(selected_.size());
}

void CReportCtrlModel::SelectItem(int item, bool keepOthers) {
  const int row = GetRowOfItem(item);
  // An item hidden in a collapsed branch has no row and is left alone.
  if (row == -2 || !IsItemInRange(item)) return;
  SelectRows(row, row, kSelect, keepOthers, kNoToggle, kQuiet);
}

bool CReportCtrlModel::SetFocusedCell(int row, int position) {
  // The bounds are tested before header_ is indexed. Position is the place in the header, which
  // header_ maps to the column number.
  if (position >= 0 && position < GetActiveColumnCount() &&
      (columns_[header_[position].column].flags & RCCF_NOFOCUS))
    return false;
  if (row < -2 || row >= GetRowCount()) return false;
  if (position < -1 || position >= GetActiveColumnCount()) return false;
  // There is no early exit for an unchanged row, as in SetFocusRowTo, because the focus column may
  // still differ.
  if (focusRow_ >= -1) {
    SetRowStateBits(focusRow_, 0, RCIS_FOCUSED);
    RepaintRow(focusRow_);
  }
  focusColumn_ = position;
  focusRow_ = row;
  SetRowStateBits(row, RCIS_FOCUSED, 0);
  RepaintRow(row);
  return true;
}

// --- The view ------------------------------------------------------------------------

bool CReportCtrlModel::EnsureVisible(int item, bool wholeRows) {
  const int row = GetRowOfItem(item);
  if (row == -2 || !IsItemInRange(item)) return false;
  // The edit row has its own rectangle outside the scrolled rows, so no scrolling is needed.
  if (row == -1) return true;
  if (row < topRow_) {
    ScrollToTop(row);
    return true;
  }
  const int last = topRow_ + GetRowsPerPage(wholeRows) - 1;
  if (row > last) {
    int top = PageTopEndingAt(row);
    if (!wholeRows) {
      // The row may be the partly shown last row: it only has to start inside the view.
      int used = 0;
      top = row;
      // Rows are added above the target while their heights stay below the height of the area.
      // With 30 high rows in an area of 100, three fit, and the target starts at offset 90.
      while (top > 0) {
        const int height = GetRowFullHeight(top - 1);
        if (used + height >= itemArea_.Height()) break;
        used += height;
        --top;
      }
    }
    ScrollToTop(top);
  }
  return true;
}

// --- Geometry of cells ----------------------------------------------------------------

bool CReportCtrlModel::GetItemRect(int item, int column, LReportRect& rect, int part) {
  const int row = GetRowOfItem(item);
  if (row == -2 || !IsItemInRange(item)) return false;
  int top = 0;
  if (row == -1) {
    if (!(style_ & RCS_EDITROW)) return false;
    top = editRowRect_.top;
  } else {
    if (row < topRow_) return false;
    top = itemArea_.top;
    // Rows above count with their full height, preview included, while the rectangles returned are
    // only rowHeight_ high.
    for (int r = topRow_; r < row && top < itemArea_.bottom; ++r) top += GetRowFullHeight(r);
    if (top >= itemArea_.bottom) return false;
  }
  const int rowLeft = itemArea_.left - scrollX_;
  if (column == -1) {
    if (part != RCIR_BOUNDS) return false;
    rect = LReportRect{rowLeft, top, rowLeft + totalWidth_, top + rowHeight_};
    return true;
  }
  const int position = GetColumnPosition(column);
  if (position < 0) return false;
  structITEMINFO info;
  // Text is left out because the geometry does not depend on it. After GetItem the mask tells
  // whether the cell has an image or a check mark.
  info.mask = RCIF_ALL & ~RCIF_TEXT;
  info.item = item;
  info.column = column;
  if (!GetItem(info)) return false;
  const LReportRect header = GetHeaderItemRect(position);
  LReportRect cell{CellLeft(position, info.level), top, header.right, top + rowHeight_};
  // The indent can use up the whole column. Text to the end may still fit, since it runs on past
  // the column.
  if (cell.left >= cell.right && part != RCIR_TEXTTOEND) return false;
  const std::uint32_t flags = columns_[column].flags;
  const bool image = (info.mask & RCIF_IMAGE) || (flags & RCCF_IMAGEROOM);
  const bool check = (info.mask & RCIF_CHECK) || (flags & RCCF_CHECKROOM);
  // With spacing 2, image width 16 and check width 13, the text starts 2 + 18 + 15 = 35 after the
  // cell's left edge. Reserved room counts even if the cell has nothing to put there.
  int textStart = cell.left + spacing_;
  if (image) textStart += imageWidth_ + spacing_;
  if (check) textStart += checkWidth_ + spacing_;
  const int end = cell.right - spacing_;
  switch (part) {
    case RCIR_BOUNDS:
      rect = cell;
      return true;
    case RCIR_IMAGE: {
      if (!(info.mask & RCIF_IMAGE)) return false;
      const int left = cell.left + spacing_;
      if (left + imageWidth_ > end) return false;
      rect = LReportRect{left, top, left + imageWidth_, top + rowHeight_};
      return true;
    }
    case RCIR_CHECK: {
      if (!(info.mask & RCIF_CHECK)) return false;
      const int left = cell.left + spacing_ + (image ? imageWidth_ + spacing_ : 0);
      if (left + checkWidth_ > end) return false;
      rect = LReportRect{left, top, left + checkWidth_, top + rowHeight_};
      return true;
    }
    case RCIR_TEXT:
      if (textStart >= end) return false;
      rect = LReportRect{textStart, top, end, top + rowHeight_};
      return true;
    case RCIR_TEXTTOEND: {
      const LReportRect first = GetHeaderItemRect(0);
      const int left = CellLeft(0, info.level);
      // Keeps the offset of the text within its cell but counts it from the first column: cell at
      // 100, text at 120 and first column at 10 give a start of 30.
      const int start = textStart - cell.left + left;
      const int right = first.left + totalWidth_ - spacing_;
      if (start >= right) return false;
      rect = LReportRect{start, top, right, top + rowHeight_};
      return true;
    }
    default:
      return false;
  }
}

int CReportCtrlModel::HitTest(structHITTESTINFO& info) {
  info.flags = 0;
  info.node = nullptr;
  info.item = -2;
  info.column = -1;
  info.row = -2;
  info.position = -1;
  info.rect = LReportRect{};
  const int x = info.point.x;
  const int y = info.point.y;
  LReportRect editRow = editRowRect_;
  // The frame at the bottom is not part of the edit row; the maximum keeps a very low row from
  // getting a negative height.
  editRow.bottom = std::max(editRow.top, editRow.bottom - 2 * kDialogFrame);
  const bool inEditRow = (style_ & RCS_EDITROW) && editRow.Contains(x, y);
  if (!inEditRow && !itemArea_.Contains(x, y)) {
    // The flags combine, so a point can be both above and to the left.
    if (y < itemArea_.top) info.flags |= RCHT_ABOVE;
    if (y >= itemArea_.bottom) info.flags |= RCHT_BELOW;
    if (x < itemArea_.left) info.flags |= RCHT_TOLEFT;
    if (x >= itemArea_.right) info.flags |= RCHT_TORIGHT;
    return info.item;
  }
  int rowTop = 0;
  if (inEditRow) {
    info.item = -1;
    info.row = -1;
    info.flags = RCHT_EDITROW;
    rowTop = editRow.top;
  } else {
    const int rows = GetRowCount();
    int top = itemArea_.top;
    int row = topRow_;
    // Finds the row whose full height spans y. With the area at 40 and rows 20 high, y = 85 falls
    // in the third row shown.
    for (; row < rows && top < itemArea_.bottom; ++row) {
      const int height = GetRowFullHeight(row);
      if (y < top + height) break;
      top += height;
    }
    if (row >= rows || top >= itemArea_.bottom) {
      info.flags = RCHT_NOWHERE;
      return info.item;
    }
    info.row = row;
    info.item = GetItemOfRow(row);
    if (IsTreeMode()) info.node = GetTreeItem(info.item);
    rowTop = top;
    if (previewHeights_ && y >= top + rowHeight_) {
      info.flags |= RCHT_PREVIEW;
      return info.item;
    }
  }

  const int rowLeft = itemArea_.left - scrollX_;
  LReportRect cell;
  // A spanning node is one cell across the whole row, so the header positions are not searched.
  if (info.node && info.node->spanColumn >= 0 && !(style_ & RCS_OWNERDATA)) {
    info.column = info.node->spanColumn;
    info.position = 0;
    cell = LReportRect{rowLeft, rowTop, rowLeft + totalWidth_, rowTop + rowHeight_};
  } else {
    for (int position = 0; position < GetActiveColumnCount(); ++position) {
      const LReportRect header = GetHeaderItemRect(position);
      if (x >= header.left && x < header.right) {
        info.position = position;
        info.column = header_[position].column;
        cell = LReportRect{header.left, rowTop, header.right, rowTop + rowHeight_};
        break;
      }
    }
    if (info.position < 0) {
      info.flags = RCHT_NOWHERE;
      return info.item;
    }
  }

  structITEMINFO values;
  values.mask = RCIF_ALL & ~RCIF_TEXT;
  values.item = info.item;
  values.column = info.column;
  if (!GetItem(values)) {
    info.flags |= RCHT_NOWHERE;
    return info.item;
  }
  if (info.position == 0 && values.level >= 0) {
    cell.left += values.level * rowHeight_;
    // The button is the square just left of the indented cell: at level 2 with a row height of 18
    // it covers offsets 18 to 36.
    if ((values.state & (RCIS_COLLAPSED | RCIS_EXPANDED)) && x >= cell.left - rowHeight_ &&
        x < cell.left) {
      info.flags |= RCHT_TREEBUTTON;
      info.rect = LReportRect{cell.left - rowHeight_, rowTop, cell.left, rowTop + rowHeight_};
      return info.item;
    }
  }
  info.rect = cell;
  const std::uint32_t flags = columns_[info.column].flags;
  const bool image = (values.mask & RCIF_IMAGE) != 0;
  const bool check = (values.mask & RCIF_CHECK) != 0;
  const bool imageRoom = image || (flags & RCCF_IMAGEROOM);
  const bool checkRoom = check || (flags & RCCF_CHECKROOM);
  const int checkStart = cell.left + spacing_ + (imageRoom ? imageWidth_ + spacing_ : 0);
  int textStart = cell.left + spacing_;
  if (imageRoom) textStart += imageWidth_ + spacing_;
  if (checkRoom) textStart += checkWidth_ + spacing_;
  // The image's zone takes in the spacing on both sides of it, so clicks need not hit it exactly.
  if (image && x < cell.left + imageWidth_ + 2 * spacing_) {
    info.flags |= RCHT_IMAGE;
  } else if (check && x < checkStart + spacing_ + checkWidth_) {
    info.flags |= RCHT_CHECK;
  } else if (x < textStart || x >= cell.right - spacing_) {
    // Empty reserved room and the cell margins count as nowhere, but the mark for the edit row is
    // kept.
    info.flags = RCHT_NOWHERE | (info.flags & RCHT_EDITROW);
  } else {
    info.flags |= RCHT_TEXT;
  }
  return info.item;
}
