// The mouse and the keys of a grid, in client coordinates: clicks select and
// open editors, a press on a selected box arms a drag-move, moves pick the
// drop target, keys move the selection and the insertion marker.
#include <algorithm>

#include "grid/engine/LGridViewBase.h"

// Adds the scroll offsets because boxes store content coordinates. Both outputs are zeroed first,
// so they hold 0 when there is no root.
LGridBox* LGridViewBase::BoxAt(int clientX, int clientY, int& part, int& dragArea) const {
  part = 0;
  dragArea = 0;
  if (!root_) return nullptr;
  int extra = -1;
  return root_->HitTest(clientX + scroll_.PositionX(), clientY + ScrollY(), rowHeight_,
                        nameColumnWidth_, indent_, part, dragArea, extra);
}

// A press only arms a drag; selecting and editing wait for the release, so pressing on a selected
// run does not break it up before it can be dragged.
void LGridViewBase::OnLeftButtonDown(int clientX, int clientY) {
  if (!root_ || selection_.empty()) return;
  int part = 0;
  int dragArea = 0;
  LGridBox* box = BoxAt(clientX, clientY, part, dragArea);
  if (box && IsInsideSelection(box) &&
      (dragArea == kGridDragContainer || dragArea == kGridDragValue))
    dragArmed_ = true;
}

void LGridViewBase::OnMouseMove(int clientX, int clientY, bool leftButton) {
  if (manager_) manager_->OnGridMouseMove(leftButton, clientX, clientY);
  if (!root_) return;
  // Each move withdraws the wish for the timer; only a pointer over the middle of a drop target
  // renews it.
  expandTimerWanted_ = false;
  int part = 0;
  int dragArea = 0;
  LGridBox* box = BoxAt(clientX, clientY, part, dragArea);
  if (!dragArmed_) {
    // PaintTree darkens the container row under the pointer, which takes a repaint.
    if (dragArea == kGridDragContainer) Invalidate();
    return;
  }
  // The button came up without a release reaching the grid: the drag is dropped and nothing moves.
  if (!leftButton) {
    dropTarget_ = nullptr;
    dragArmed_ = false;
    return;
  }
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  const int band = 2 * rowHeight_;
  const int y = ScrollY();
  // Two rows at either edge scroll the grid, faster the closer the pointer is to the edge. With
  // rows of 20 the band is 40: at scroll 100 and clientY 10 the step is 30 / 6 = 5, giving 95. A
  // scroll position below 40 jumps to 0.
  if (y > 0 && clientY < band) {
    SetScrollY(y < band ? 0 : y - (band - clientY) / 6);
  } else if (height + y < scroll_.TotalY() - 2 && clientY > height - band) {
    SetScrollY(y + (clientY - (height - band)) / 6);
  } else if (box && !IsInsideSelection(box)) {
    dropTarget_ = box;
    // Mode 0 drops before the box, 1 after it, 2 into it. With rows of 20, the first 8 pixels mean
    // before and the last 8 after. totalHeight includes shown children, so "after" lies below all
    // of them.
    const int contentY = clientY + y;
    if (contentY < box->y + rowHeight_ / 2 - 2) {
      dropMode_ = 0;
    } else if (contentY > box->y + box->totalHeight - rowHeight_ / 2 + 2) {
      dropMode_ = 1;
    } else {
      dropMode_ = 2;
      expandTimerWanted_ = true;
    }
  } else {
    // Over empty space or the selection itself there is no target, so a release there cannot drop
    // boxes into themselves.
    dropTarget_ = nullptr;
  }
  Invalidate();
}

void LGridViewBase::OnExpandTimer() {
  // The timer fires later than the move that asked for it, so mode and target are tested again.
  if (dropMode_ != 2 || !dropTarget_) return;
  dropTarget_->EnsureChildren();
  dropTarget_->collapsed = false;
  Relayout();
  Invalidate();
}

void LGridViewBase::OnLeftButtonUp(int clientX, int clientY, bool shift, bool control) {
  const bool resizing = manager_ && manager_->IsResizingNameColumn();
  if (root_) {
    // An armed drag without a target falls through and counts as an ordinary click.
    if (dragArmed_ && dropTarget_) {
      DropSelection();
    } else if (!resizing) {
      int part = 0;
      int dragArea = 0;
      LGridBox* box = BoxAt(clientX, clientY, part, dragArea);
      if (box) {
        if (editors_) editors_->FocusGrid();
        // Commits before another editor can open; a click on the part being edited leaves its edit
        // open. IsSelected is read afterwards, since the commit may change the selection.
        if (editing_ && (box != editBox_ || part != editPart_)) EndInPlaceEdit(false);
        const bool selected = IsSelected(box);
        if (part == kGridPartButton) {
          if (box->collapsed) box->EnsureChildren();
          box->collapsed = !box->collapsed;
        } else if (part == kGridPartValue) {
          // A value opens at the first click, whatever the modifier keys; a name or type opens
          // only if its box was already selected and neither Shift nor Control is down.
          if (!BeginInPlaceEdit(box, kGridPartValue)) SelectBox(box);
        } else if ((part == kGridPartName || part == kGridPartType) && selected && !shift &&
                   !control) {
          if (!BeginInPlaceEdit(box, part)) SelectBox(box);
        } else if (shift) {
          ExtendSelectionTo(box);
        } else if (control) {
          AddToSelection(box);
        } else {
          SelectBox(box);
        }
        Relayout();
        Invalidate();
      }
    }
  }
  dragArmed_ = false;
  dropTarget_ = nullptr;
}

void LGridViewBase::OnRightButtonUp(int clientX, int clientY) {
  if (!root_) return;
  int part = 0;
  int dragArea = 0;
  LGridBox* box = BoxAt(clientX, clientY, part, dragArea);
  // A click inside the selection changes nothing, so a run of several boxes stays selected.
  if (!box || IsInsideSelection(box)) return;
  if (editing_ && (box != editBox_ || part != editPart_)) EndInPlaceEdit(false);
  if (!(selection_.size() == 1 && *selection_.begin() == box)) SelectBox(box);
  Invalidate();
}

bool LGridViewBase::OnKeyDown(int key, bool control, bool /*shift*/) {
  switch (key) {
    case kKeyTab:
      OnTabKey();
      return true;
    case kKeyEnter:
      OnEnterKey();
      return true;
    case kKeyEscape:
      EndInPlaceEdit(true);
      return true;
    case kKeyPageUp:
    case kKeyPageDown:
      ScrollPage(key == kKeyPageDown);
      return true;
    case kKeyHome:
    case kKeyEnd:
      // Plain Home and End are reported as not handled; only with Control do they move to the
      // document's edges.
      if (!control) return false;
      SelectDocumentEdge(key == kKeyEnd);
      return true;
    case kKeyUp:
    case kKeyDown:
      // During an edit the arrows count as handled but leave the selection alone.
      if (!editing_) MoveSelectionVertically(key == kKeyDown);
      return true;
    case kKeyDelete:
      DeleteSelection(true);
      return true;
    case kKeyAdd:
      if (!editing_) ExpandSelection();
      return true;
    case kKeySubtract:
      if (!editing_) CollapseSelection();
      return true;
    default:
      return false;
  }
}
