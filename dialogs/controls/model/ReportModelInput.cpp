// The report grid model: what keys, mouse buttons, the header and the focus do.

#include <algorithm>

#include "dialogs/controls/model/CReportCtrlModel.h"

// --- Keyboard ------------------------------------------------------------------------------

void CReportCtrlModel::PageMove(bool down, std::uint32_t modifiers) {
  // With no rows there is no valid target, and the clamp below would get an upper bound of -1
  // under a lower bound of 0, which std::clamp does not allow.
  if (GetRowCount() == 0) return;
  int target = 0;
  if (!down) {
    target = topRow_;
    // Paging takes two steps: the focus first goes to the edge row of the current view, and only
    // when it is already there does the view scroll. topRow_ is then read again, because the
    // scroll has changed it.
    if (focusRow_ == target) {
      ScrollVertical(RCSB_PAGEUP);
      target = topRow_;
    }
  } else {
    target = LastWhollyVisibleRow();
    if (focusRow_ == target) {
      ScrollVertical(RCSB_PAGEDOWN);
      target = LastWhollyVisibleRow();
    }
  }
  target = std::clamp(target, 0, GetRowCount() - 1);
  // Control is tested before Shift, so it wins when both are held. Control and plain moves bring
  // the anchor along to the target, while Shift leaves it in place so that repeated Shift moves
  // extend from the same row.
  if (modifiers & RCKM_CONTROL) {
    SelectRows(target, target, false);
    anchorRow_ = target;
  } else if (modifiers & RCKM_SHIFT) {
    SelectRows(target, anchorRow_, true);
  } else {
    anchorRow_ = target;
    SelectRows(target, target, true);
  }
}

bool CReportCtrlModel::OnKeyDown(int key, std::uint32_t modifiers) {
  const bool control = (modifiers & RCKM_CONTROL) != 0;
  const bool shift = (modifiers & RCKM_SHIFT) != 0;
  structNOTIFYITEM record;
  record.keys = static_cast<std::uint32_t>(key);
  record.hitFlags = modifiers;
  const int focusItem = GetItemOfRow(focusRow_);
  record.column = GetColumnAtPosition(focusColumn_);
  // Item -1, the template row, counts as in range, so its data is reported too; -2 means no item
  // and gives 0.
  record.data = IsItemInRange(focusItem) ? GetItemData(focusItem) : 0;
  record.code = RCN_KEYDOWN;
  record.item = focusItem;
  if (IsTreeMode() && focusItem >= 0) record.node = GetTreeItem(focusItem);
  // Cleared before the notification, so a key that the notification claims or the switch handles
  // cannot let the next character open an editor. Only the default branch, without Control, sets
  // it again for OnChar.
  allowCharEdit_ = false;
  if (SendNotify(record)) return true;

  const int rows = GetRowCount();
  switch (key) {
    case RCK_ESCAPE:
      return true;
    case RCK_SPACE:
      // Row -1 can be selected here as well, while -2, no focus, is skipped. Control goes in the
      // argument where the mouse code passes kToggle, so Control+Space toggles the row and leaves
      // the others as they are.
      if (focusRow_ >= -1) SelectRows(focusRow_, focusRow_, kSelect, kKeepOthers, control, kNotify);
      return false;
    case RCK_PAGEUP:
      PageMove(false, modifiers);
      return false;
    case RCK_PAGEDOWN:
      PageMove(true, modifiers);
      return false;
    case RCK_END:
      if (rows > 0 && focusRow_ < rows) {
        ScrollVertical(RCSB_BOTTOM);
        // Without Shift the anchor moves to the target first, so the range handed to SelectRows is
        // a single row. With Shift the range runs from the old anchor to the last row.
        if (!shift) anchorRow_ = rows - 1;
        SelectRows(rows - 1, anchorRow_, !control);
      }
      return false;
    case RCK_HOME:
      // Home acts only from row 1 or below, so it does not leave row -1 or give focus to a grid
      // that has none.
      if (rows > 0 && focusRow_ > 0) {
        ScrollVertical(RCSB_TOP);
        if (!shift) anchorRow_ = 0;
        SelectRows(0, anchorRow_, !control);
      }
      return false;
    case RCK_UP:
    case RCK_DOWN: {
      const bool up = key == RCK_UP;
      int focus = focusRow_;
      if (up) {
        // The upper limit depends on the edit row. From focus 0, the test is 0 < 1 without
        // RCS_EDITROW and the key stops; with the style it is 0 < 0, so the target becomes -1.
        if (focus < ((style_ & RCS_EDITROW) ? 0 : 1)) return false;
      } else {
        if (focus == rows - 1) return false;
        // With no focus, Down counts as starting from -1, so the target is row 0. With
        // RCS_EDITROW, or without rows, a focus of -2 stays where it is.
        if (focus == -2 && !(style_ & RCS_EDITROW) && rows > 0) focus = -1;
        if (focus == -2) return false;
      }
      const int target = focus + (up ? -1 : 1);
      if (target >= rows) return false;
      if (control) {
        SelectRows(target, target, false);
        anchorRow_ = target;
      } else if (shift) {
        SelectRows(target, anchorRow_, true);
      } else {
        SelectRows(target, target, true);
        anchorRow_ = target;
      }
      EnsureVisible(GetItemOfRow(target), true);
      return false;
    }
    case RCK_LEFT:
    case RCK_RIGHT: {
      const bool left = key == RCK_LEFT;
      // The arrows work on the tree only while no cell has the focus; with a focused cell they
      // move between columns.
      structTREENODE* node = IsTreeMode() && focusColumn_ < 0 ? GetTreeItem(focusItem) : nullptr;
      if (node) {
        if (left) {
          // Left collapses an expanded node first, and the next press goes to its parent. root_
          // only holds the top-level nodes and is no row to move to, so from those the key can
          // only reach the edit row branch.
          if (node->firstChild && node->expanded) {
            Expand(node, RCE_COLLAPSE);
          } else if (node->parent && node->parent != &root_) {
            const int row = GetRowOfItem(node->parent->item);
            SelectRows(row, row, true);
            anchorRow_ = row;
            EnsureVisible(node->parent->item, true);
          } else if (style_ & RCS_EDITROW) {
            SelectRows(kNoRow, kNoRow, kSelect);
          }
        } else if (node->firstChild) {
          // Right mirrors this: it expands a closed node and steps to the first child of an open
          // one. A node without children does nothing, and the view does not scroll sideways
          // either.
          if (node->expanded) {
            const int row = GetRowOfItem(node->firstChild->item);
            SelectRows(row, row, true);
            anchorRow_ = row;
            EnsureVisible(node->firstChild->item, true);
          } else {
            Expand(node, RCE_EXPAND);
          }
        }
        return false;
      }
      if (!(style_ & RCS_CELLFOCUS)) {
        ScrollHorizontal(left ? RCSB_LINEUP : RCSB_LINEDOWN);
        return false;
      }
      const int count = GetActiveColumnCount();
      // focusColumn_ is a position in the header, not a column index, so header_ has to translate
      // it before the flags are read.
      auto takesFocus = [this](int position) {
        return !(columns_[header_[position].column].flags & RCCF_NOFOCUS);
      };
      if (left) {
        // Skips columns that refuse the focus and may run down to -1, which leaves no cell
        // focused. From position 2 with position 1 refusing, the focus lands on 0, and the next
        // press gives -1.
        int position = focusColumn_ - 1;
        while (position >= 0 && !takesFocus(position)) --position;
        focusColumn_ = std::max(position, -1);
      } else {
        int position = focusColumn_ + 1;
        while (position < count && !takesFocus(position)) ++position;
        // When no column further right takes the focus, the search ends at count and the focus
        // stays.
        if (position < count) focusColumn_ = position;
      }
      EnsureColumnVisible(focusColumn_);
      RepaintRow(focusRow_);
      return false;
    }
    default:
      if (!control) allowCharEdit_ = true;
      return true;
  }
}

bool CReportCtrlModel::OnChar(unsigned character) {
  if (!allowCharEdit_ || focusColumn_ < 0) return false;
  // Row -1 can be edited by typing without RCS_CELLFOCUS; other rows need the style.
  if (focusRow_ != -1 && !(style_ & RCS_CELLFOCUS)) return false;
  return BeginEdit(focusRow_, focusColumn_, character);
}

// --- Mouse ---------------------------------------------------------------------------------

structNOTIFYITEM CReportCtrlModel::NotifyOfHit(const structHITTESTINFO& hit, std::uint32_t keys,
                                               int code) {
  structNOTIFYITEM record;
  record.code = code;
  record.keys = keys;
  record.point = hit.point;
  record.hitFlags = hit.flags;
  record.node = hit.node;
  record.item = hit.item;
  record.column = hit.column;
  // For an owner-data row that is not cached, this read sends RCN_GETITEMDATA before the hit
  // itself is reported.
  record.data = IsItemInRange(hit.item) ? GetItemData(hit.item) : 0;
  return record;
}

void CReportCtrlModel::OnLeftButtonDown(LReportPoint point, std::uint32_t keys) {
  TakeFocus();
  structHITTESTINFO hit;
  hit.point = point;
  HitTest(hit);
  if (IsTreeMode() && (hit.flags & RCHT_TREEBUTTON) && hit.node) {
    structNOTIFYITEM expanding;
    expanding.code = RCN_ITEMEXPANDING;
    expanding.node = hit.node;
    expanding.item = hit.item;
    expanding.column = hit.column;
    // Answering RCN_ITEMEXPANDING with true blocks the toggle, and the press then goes on as an
    // ordinary click. After a toggle the method returns, so selection and focus stay unchanged.
    if (!SendNotify(expanding)) {
      Expand(hit.node, RCE_TOGGLE);
      expanding.code = RCN_ITEMEXPANDED;
      SendNotify(expanding);
      return;
    }
  }
  structNOTIFYITEM click = NotifyOfHit(hit, keys, RCN_ITEMCLICK);
  if (SendNotify(click)) return;

  // Kept for the test at the end, which starts an edit only if the click changed neither the
  // focused row nor the focused column.
  const int oldRow = focusRow_;
  const int oldColumn = focusColumn_;
  const bool cellFocus =
      (style_ & RCS_CELLFOCUS) && hit.column >= 0 && !(columns_[hit.column].flags & RCCF_NOFOCUS);
  // The flags are looked up by hit.column, but the focus stores hit.position, its place in the
  // header. This happens before the test for -2, so a click outside the rows still updates the
  // focused column.
  focusColumn_ = cellFocus ? hit.position : -1;
  if (hit.item == -2) return;
  const int row = hit.row;
  const bool shift = (keys & RCMK_SHIFT) != 0;
  const bool control = (keys & RCMK_CONTROL) != 0;
  if (shift && control) {
    // Adds the range from the old anchor to what is already selected, so the anchor may move only
    // afterwards.
    SelectRows(row, anchorRow_, kSelect, kKeepOthers);
    anchorRow_ = row;
  } else if (shift) {
    SelectRows(row, anchorRow_, true);
  } else if (control) {
    SelectRows(row, row, kSelect, kKeepOthers, kToggle);
    anchorRow_ = row;
  } else {
    SelectRows(row, row, true);
    anchorRow_ = row;
    // The first click on row 3, position 1 moves the focus there. A second click finds both values
    // unchanged and calls BeginEdit(3, 1, 1).
    if (focusRow_ == oldRow && focusColumn_ == oldColumn && focusColumn_ >= 0 &&
        (row == -1 || (style_ & RCS_CELLFOCUS)))
      BeginEdit(row, focusColumn_, 1);
  }
}

void CReportCtrlModel::OnLeftButtonDoubleClick(LReportPoint point, std::uint32_t keys) {
  structHITTESTINFO hit;
  hit.point = point;
  HitTest(hit);
  structNOTIFYITEM click = NotifyOfHit(hit, keys, RCN_ITEMDBLCLICK);
  if (SendNotify(click)) return;
  // The tree button is left out because OnLeftButtonDown already toggles on it. Only
  // RCN_ITEMEXPANDED is sent here, so the toggle can be prevented only through RCN_ITEMDBLCLICK
  // above.
  if (IsTreeMode() && hit.node && hit.node->firstChild && !(hit.flags & RCHT_TREEBUTTON)) {
    Expand(hit.node, RCE_TOGGLE);
    structNOTIFYITEM expanded;
    expanded.code = RCN_ITEMEXPANDED;
    expanded.node = hit.node;
    expanded.item = hit.item;
    expanded.column = hit.column;
    SendNotify(expanded);
  }
}

void CReportCtrlModel::OnLeftButtonUp(LReportPoint point, std::uint32_t keys) {
  structHITTESTINFO hit;
  hit.point = point;
  HitTest(hit);
  structNOTIFYITEM up = NotifyOfHit(hit, keys, RCN_ITEMBUTTONUP);
  SendNotify(up);
}

void CReportCtrlModel::OnRightButtonDown(LReportPoint point, std::uint32_t keys) {
  TakeFocus();
  structHITTESTINFO hit;
  hit.point = point;
  HitTest(hit);
  structNOTIFYITEM click = NotifyOfHit(hit, keys, RCN_ITEMRCLICK);
  if (SendNotify(click)) return;
  // With Shift or Control held, a right click keeps the selection as it is.
  if (hit.item != -2 && !(keys & (RCMK_SHIFT | RCMK_CONTROL))) {
    SelectRows(hit.row, hit.row, true);
    anchorRow_ = hit.row;
  }
}

bool CReportCtrlModel::OnMouseMove(LReportPoint point, std::uint32_t keys) {
  hover_ = structHITTESTINFO{};
  hover_.point = point;
  HitTest(hover_);
  if (hover_.item != -2) {
    structNOTIFYITEM move = NotifyOfHit(hover_, keys, RCN_MOUSEMOVE);
    SendNotify(move);
  }
  // Returns true only on the first move after tracking_ was cleared, which OnMouseLeave does, so
  // each new entry of the mouse is reported once.
  if (tracking_) return false;
  tracking_ = true;
  return true;
}

void CReportCtrlModel::OnMouseLeave() {
  hover_ = structHITTESTINFO{};
  tracking_ = false;
  structNOTIFYITEM leave;
  leave.code = RCN_MOUSELEAVE;
  leave.item = 0;
  leave.column = 0;
  leave.state = 0;
  leave.data = 0;
  SendNotify(leave);
}

void CReportCtrlModel::OnSetFocus() {
  hasFocus_ = true;
  Invalidate(client_);
}

void CReportCtrlModel::OnKillFocus(bool toChild) {
  // hasFocus_ stays set when the focus goes to a child, so the grid still counts as focused; the
  // tip is hidden either way.
  if (!toChild) hasFocus_ = false;
  HideTip();
  Invalidate(client_);
}

void CReportCtrlModel::OnHeaderClick(int position) {
  const int column = GetColumnAtPosition(position);
  if (column < 0) return;
  structNOTIFYCOLUMN click;
  click.code = RCN_COLUMNCLICK;
  click.column = column;
  if (SendNotify(click)) return;
  if (style_ & RCS_NOSORT) return;
  // A click on the column already sorted reverses the direction, and another column starts
  // ascending. With sortColumn_ 2 sorted ascending, a click on column 2 sorts descending.
  const bool ascending = sortColumn_ == column ? !sortAscending_ : true;
  SortItems(column, ascending);
}
