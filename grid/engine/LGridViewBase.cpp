/*
 * Keeps a grid's box tree, selection, undo history and scroll position in step with one another. A
 * new change enters through AddUndoStep, which empties the redo list; Undo and Redo then carry
 * steps between the two lists, clear the selection, report the modified state and lay out again.
 * Navigation walks the boxes in document order, and the selection commands use it to choose a box
 * and scroll to it. Layout measures through a canvas and sets the scroll range, so box positions
 * are current only after Relayout has run with both a root and a canvas.
 */
#include "grid/engine/LGridViewBase.h"

#include <algorithm>
#include <thread>

LGridViewBase::LGridViewBase(LGridViewManager* manager)
    : manager_(manager), undoList_(this), redoList_(this) {}

LGridViewBase::~LGridViewBase() {
  // Steps may hold boxes out of the tree; they go with the lists.
  ClearUndoList();
  ClearRedoList();
  delete root_;
  root_ = nullptr;
}

// The selection, the edit box and the new box point into the old tree, so they are cleared before
// it is freed.
void LGridViewBase::SetRoot(LGridBox* box) {
  selection_.clear();
  editBox_ = nullptr;
  newBox_ = nullptr;
  DeleteRootBox();
  ClearUndoList();
  ClearRedoList();
  // Both lists are empty now, so a saved position of 0 makes the new tree count as unmodified.
  savedPosition_ = 0;
  root_ = box;
  Relayout();
}

LGridBox* LGridViewBase::CreateBox(bool /*direct*/) {
  return new LGridBox(this);
}

void LGridViewBase::GetClientSize(int& width, int& height) const {
  width = clientWidth_;
  height = clientHeight_;
}

void LGridViewBase::Relayout() {
  LGridCanvas* canvas = MeasuringCanvas();
  if (!root_ || !canvas) return;
  const int height = PaintTree(*canvas, true);
  int width = 0;
  int clientHeight = 0;
  GetClientSize(width, clientHeight);
  scroll_.SetDisplaySize(width + 2, height + 2);
}

void LGridViewBase::SetNameColumnWidth(int width) {
  nameColumnWidth_ = width;
  EndInPlaceEdit(false);
  Relayout();
  Invalidate();
}

// The indent is a whole row, or half of one when compact: 18 becomes 9. Without `apply` only the
// fields change, and the caller has to lay out later.
void LGridViewBase::SetCompactMode(bool compact, bool apply) {
  compact_ = compact;
  indent_ = compact ? rowHeight_ / 2 : rowHeight_;
  if (!apply) return;
  EndInPlaceEdit(false);
  Relayout();
  Invalidate();
}

void LGridViewBase::SetTextHeight(int textHeight) {
  // Adds a tenth in whole numbers: a text height of 20 gives 22, while 16 gives 17 and is raised
  // to 18.
  rowHeight_ = std::max(18, textHeight + textHeight / 10);
  scroll_.SetLineStep(rowHeight_);
}

void LGridViewBase::SetScrollY(int y) {
  scroll_.SetScrollPosition(scroll_.PositionX(), std::max(0, y));
}

// Selection

bool LGridViewBase::SelectBox(LGridBox* box) {
  if (!box) return false;
  // False tells the caller that nothing changed; the insertion state is kept and the manager hears
  // nothing.
  if (selection_.size() == 1 && *selection_.begin() == box) return false;
  selection_.clear();
  selection_.insert(box);
  insertionState_ = 2;
  if (manager_) manager_->OnSelectionChanged();
  return true;
}

bool LGridViewBase::AddToSelection(LGridBox* box) {
  if (!box) return false;
  if (selection_.count(box)) {
    selection_.erase(box);
  } else {
    // Selected boxes must share a parent. Comparing with one member is enough, because the others
    // were held to the same rule when they were added.
    if (!selection_.empty() && (*selection_.begin())->parent != box->parent) return false;
    selection_.insert(box);
  }
  if (manager_) manager_->OnSelectionChanged();
  return true;
}

bool LGridViewBase::ExtendSelectionTo(LGridBox* box) {
  if (!box || selection_.count(box)) return false;
  if (selection_.empty()) {
    selection_.insert(box);
    if (manager_) manager_->OnSelectionChanged();
    return true;
  }
  LGridBox* parent = (*selection_.begin())->parent;
  if (!parent || box->parent != parent) return false;
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  LGridBox* last = nullptr;
  GetSelectionBounds(run, &first, &last);
  const int at = box->IndexInParent();
  const int firstAt = first ? first->IndexInParent() : at;
  const int lastAt = last ? last->IndexInParent() : at;
  // Before the run the range reaches the run's first box; after it, it runs
  // from the run's last box to the clicked one.
  const int from = at < lastAt ? at : lastAt;
  // With a run from 3 to 5, a click on 1 adds 1 to 3 and a click on 8 adds 5 to 8. Boxes already
  // selected are simply inserted again without effect.
  const int to = at < lastAt ? firstAt : at;
  for (int i = from; i <= to && i < static_cast<int>(parent->children.size()); ++i)
    selection_.insert(parent->children[i]);
  if (manager_) manager_->OnSelectionChanged();
  return true;
}

bool LGridViewBase::ClearSelection() {
  if (selection_.empty()) return false;
  selection_.clear();
  return true;
}

bool LGridViewBase::IsInsideSelection(const LGridBox* box) const {
  for (const LGridBox* b = box; b; b = b->parent)
    if (selection_.count(const_cast<LGridBox*>(b))) return true;
  return false;
}

void LGridViewBase::GetSelection(std::vector<LGridBox*>& list) const {
  if (selection_.size() > 1) {
    list.clear();
    GetSelectionBounds(list, nullptr, nullptr);
  } else if (selection_.size() == 1) {
    list.push_back(*selection_.begin());
  }
}

void LGridViewBase::GetSelectionBounds(std::vector<LGridBox*>& list, LGridBox** first,
                                       LGridBox** last) const {
  list.clear();
  if (first) *first = nullptr;
  if (last) *last = nullptr;
  if (selection_.empty()) return;
  LGridBox* parent = (*selection_.begin())->parent;
  if (!parent) {
    // A selected box without a parent (the root) is its own run.
    if (selection_.size() == 1) {
      list.push_back(*selection_.begin());
      if (first) *first = list.front();
      if (last) *last = list.front();
    }
    return;
  }
  // The set is ordered by pointer, so the parent's children supply the document order. The walk
  // stops at the first gap: with 1, 2 and 4 selected, the run is 1 and 2.
  for (LGridBox* child : parent->children) {
    if (selection_.count(child)) {
      if (list.empty() && first) *first = child;
      list.push_back(child);
      if (last) *last = child;
    } else if (!list.empty()) {
      break;
    }
  }
}

void LGridViewBase::TrimSelectionToRun() {
  if (selection_.size() < 2) return;
  std::vector<LGridBox*> run;
  GetSelectionBounds(run, nullptr, nullptr);
  selection_ = std::set<LGridBox*>(run.begin(), run.end());
}

// Undo

void LGridViewBase::AddUndoStep(std::unique_ptr<LGridViewUndoStep> step) {
  undoList_.Push(std::move(step));
  // Undone steps no longer fit the changed tree. Clearing them also frees inserted boxes that an
  // undo had taken out.
  ClearRedoList();
  if (manager_) manager_->OnModifiedChanged(false, true);
}

void LGridViewBase::Undo() {
  if (undoList_.steps.empty()) return;
  std::unique_ptr<LGridViewUndoStep> step = std::move(undoList_.steps.back());
  undoList_.steps.pop_back();
  step->Undo();
  redoList_.steps.push_back(std::move(step));
  // Nothing a step selected stays selected.
  ClearSelection();
  NotifyModified(true);
  Relayout();
  Redraw();
}

void LGridViewBase::Redo() {
  if (redoList_.steps.empty()) return;
  // Read before the step returns to the undo list, because afterwards the count is at least 1.
  const bool wasModified = undoList_.StepCount() > 0;
  std::unique_ptr<LGridViewUndoStep> step = std::move(redoList_.steps.back());
  redoList_.steps.pop_back();
  step->Redo();
  // Appended directly, since AddUndoStep would empty the redo list and end the chain of redos.
  undoList_.steps.push_back(std::move(step));
  ClearSelection();
  NotifyModified(wasModified);
  Relayout();
  Redraw();
}

// The first flag reports a return to the saved position, the second a distance from it. With the
// position saved at 3, undoing from 4 to 3 sends true and false; undoing on to 2 sends false and
// true.
void LGridViewBase::NotifyModified(bool wasModified) {
  if (!manager_) return;
  const std::uint64_t n = undoList_.StepCount();
  manager_->OnModifiedChanged(n == savedPosition_ && wasModified, n != savedPosition_);
}

void LGridViewBase::DeleteRootBox() {
  if (!root_) return;
  LGridBox* old = root_;
  // Cleared first, so that nothing reaches the old tree through `root_` while it is being freed.
  root_ = nullptr;
  if (freeInBackground_) {
    // The worker owns the detached tree alone; nothing waits for it.
    std::thread([old] { delete old; }).detach();
  } else {
    delete old;
  }
}

// Navigation

bool LGridViewBase::FindNextVisibleBox(LGridBox* box, LGridBox*& next, bool skipChildren,
                                       bool intoCollapsed) const {
  if (!box) return false;
  if (!skipChildren && box->HasChildren() && (!box->collapsed || intoCollapsed)) {
    box->EnsureChildren();
    next = box->children.front();
    return true;
  }
  // Climbs until some ancestor has a following sibling, so the last child of a box leads to the
  // box after its parent. On failure `next` is left untouched.
  for (LGridBox* b = box; b && b->parent; b = b->parent) {
    const int index = b->IndexInParent();
    if (index >= 0 && index + 1 < static_cast<int>(b->parent->children.size())) {
      next = b->parent->children[index + 1];
      return true;
    }
  }
  return false;
}

// The flags are the state of the walk. With `takeBox` the box itself is the answer, unless it is
// the root. With `descend` the walk follows last children down to one that is collapsed or has
// none. With neither it turns to the preceding sibling, or to the parent for a first child. If the
// preceding sibling is expanded and holds leaves X and Y, the result is Y.
bool LGridViewBase::FindPreviousVisibleBox(LGridBox* box, LGridBox*& previous, bool descend,
                                           bool takeBox) const {
  while (box) {
    if (takeBox) {
      if (box->kind == kGridBoxRoot) return false;
      previous = box;
      return true;
    }
    if (descend) {
      if (!box->HasChildren() || box->collapsed) {
        previous = box;
        return true;
      }
      box->EnsureChildren();
      box = box->children.back();
      continue;
    }
    if (!box->parent) return false;
    const int index = box->IndexInParent();
    if (index <= 0) {
      box = box->parent;
      takeBox = true;
    } else {
      box = box->parent->children[index - 1];
      descend = true;
    }
  }
  return false;
}

bool LGridViewBase::SelectNextBox(LGridBox* box, bool scroll) {
  if (!box) return false;
  LGridBox* next = nullptr;
  if (box->HasChildren() && !box->collapsed) {
    box->EnsureChildren();
    next = box->children.front();
  } else {
    if (!box->parent) return false;
    if (!FindNextVisibleBox(box, next, true, false)) return false;
  }
  SelectBox(next);
  if (scroll) ScrollToBox(next, false, true);
  Invalidate();
  return true;
}

bool LGridViewBase::SelectPreviousBox(LGridBox* box) {
  if (!box || !box->parent) return false;
  LGridBox* previous = nullptr;
  const int index = box->IndexInParent();
  const bool found =
      index > 0 ? FindPreviousVisibleBox(box->parent->children[index - 1], previous, true, false)
                : FindPreviousVisibleBox(box->parent, previous, false, true);
  if (!found) return false;
  SelectBox(previous);
  ScrollToBox(previous, false, true);
  Invalidate();
  return true;
}

void LGridViewBase::MoveSelectionVertically(bool down) {
  if (selection_.empty()) {
    SelectNextBox(root_, true);
    return;
  }
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  LGridBox* last = nullptr;
  GetSelectionBounds(run, &first, &last);
  if (!first || !last || !last->parent) return;
  // A run of several collapses to a single box: the one after its last box or the one before its
  // first.
  if (run.size() > 1) {
    insertionState_ = 2;
    if (down)
      SelectNextBox(last, true);
    else
      SelectPreviousBox(first);
    return;
  }
  LGridBox* box = first;
  // From state 2 a key changes only the state, down to 1 and up to 0, and the box stays selected.
  // The opposite key then returns to 2, while the same key goes on to the neighbouring box, if
  // there is one, and SelectBox sets 2 again.
  switch (insertionState_) {
    case 0:
      if (down) {
        insertionState_ = 2;
        Invalidate();
      } else {
        insertionState_ = 1;
        SelectPreviousBox(box);
      }
      break;
    case 1:
      if (down) {
        insertionState_ = 0;
        SelectNextBox(box, true);
      } else {
        insertionState_ = 2;
        ScrollToBox(box, false, true);
        Invalidate();
      }
      break;
    default:
      insertionState_ = down ? 1 : 0;
      ScrollToBox(box, down, true);
      Invalidate();
      break;
  }
}

void LGridViewBase::ScrollToBox(LGridBox* box, bool bottom, bool relayout) {
  if (!box) return;
  // Ancestors are expanded before the layout, because the box's `y` is read right after it.
  box->ExpandFrom(true);
  if (relayout) Relayout();
  int target = bottom ? box->y + box->totalHeight : box->y;
  if (editing_ && editBox_ == box && editors_ && editors_->IsTextEditorVisible()) {
    int caretY = 0;
    if (!editors_->GetEditorCaretY(caretY)) return;
    // While the box's text editor is open, the caret is kept in view instead of the box's edge.
    target = box->y + caretY;
  }
  if (target < 0) return;
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  const int top = ScrollY();
  // Nothing moves when a whole row at the target already fits. Otherwise one row is left above it:
  // with rows of 18, a height of 600 and the top at 0, a target of 590 scrolls to 572.
  if (top <= target && target + rowHeight_ <= top + height) return;
  SetScrollY(target <= rowHeight_ ? 0 : target - rowHeight_);
}

void LGridViewBase::ScrollPage(bool down) {
  EndInPlaceEdit(true);
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  const int y = ScrollY();
  // Paging up stops at the top: from 200 with a height of 600 the position becomes 0.
  SetScrollY(down ? y + height : (height >= y ? 0 : y - height));
  Invalidate();
}

void LGridViewBase::SelectDocumentEdge(bool end) {
  if (!root_ || root_->children.empty()) return;
  LGridBox* first = root_->children.front();
  // Emptied first so that SelectBox reports a change, and Redraw runs, even if this box was
  // already the only one selected. Both edges select the root's first child; `end` only scrolls to
  // its bottom instead of its top.
  selection_.clear();
  if (SelectBox(first)) Redraw();
  ScrollToBox(first, end, true);
  Invalidate();
}
