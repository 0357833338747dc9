// The commands that change the shape of the tree: inserting and removing
// runs of boxes, deleting, copying and pasting the selection, new boxes from
// the host's node factory, collapsing and expanding, and drag-move.
#include <algorithm>

#include "grid/engine/LGridViewBase.h"
#include "json/JSONNode.h"

// Puts the boxes of list into the tree as children of parent; an index equal to the child count
// appends them. A false result leaves the tree and the selection as they were, and after a true
// one the parent owns the boxes. No undo step is recorded here, unlike in PasteBoxes and
// InsertCreatedBox.
bool LGridViewBase::InsertBoxes(LGridBox* parent, int index, const std::vector<LGridBox*>& list,
                                bool select, bool scroll) {
  if (!parent || index < 0 || index > static_cast<int>(parent->children.size())) return false;
  for (LGridBox* box : list) box->parent = parent;
  parent->children.insert(parent->children.begin() + index, list.begin(), list.end());
  selection_.clear();
  if (select) selection_.insert(list.begin(), list.end());
  Relayout();
  if (scroll && !list.empty()) ScrollToBox(list.front(), false, true);
  Invalidate();
  return true;
}

// Moves the run from first to last, both included, out of children and into out, whose holder then
// owns the boxes. The search for last begins at first, so a reversed pair or a box of another
// parent cuts nothing and leaves out empty.
void LGridViewBase::CutSiblingRange(std::vector<LGridBox*>& children, LGridBox* first,
                                    LGridBox* last, std::vector<LGridBox*>& out) {
  out.clear();
  const auto from = std::find(children.begin(), children.end(), first);
  if (from == children.end()) return;
  const auto lastAt = std::find(from, children.end(), last);
  if (lastAt == children.end()) return;
  out.assign(from, lastAt + 1);
  children.erase(from, lastAt + 1);
  // A cut box has no parent, so IndexInParent answers -1 for it until it is inserted again.
  for (LGridBox* box : out) box->parent = nullptr;
}

void LGridViewBase::RemoveBoxes(LGridBox* parent, int index, int count,
                                std::vector<LGridBox*>& out) {
  // A count of -1 takes everything from index on. Rejected arguments return before out is touched,
  // so it keeps its earlier content.
  if (!parent || (count <= 0 && count != -1) || index < 0 ||
      index >= static_cast<int>(parent->children.size()))
    return;
  selection_.clear();
  const int available = static_cast<int>(parent->children.size()) - index;
  // Too large a count is cut down: with 5 children, index 3 and count 10, available is 2 and the
  // last two boxes are taken.
  const int taken = count == -1 ? available : std::min(count, available);
  CutSiblingRange(parent->children, parent->children[index], parent->children[index + taken - 1],
                  out);
  Relayout();
  Invalidate();
}

// Takes the selected run out of the tree and hands it to an undo step, so the boxes stay alive and
// no destructor runs here.
void LGridViewBase::DeleteSelection(bool selectNext) {
  if (selection_.empty()) return;
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  LGridBox* last = nullptr;
  GetSelectionBounds(run, &first, &last);
  if (!first || !last || !first->parent) return;
  EndInPlaceEdit(false);
  LGridBox* parent = first->parent;
  // The box to select afterwards has to be found before the cut, while last still has its place
  // among the siblings. When last is the final child, the search goes on from the parent.
  LGridBox* next = nullptr;
  const int lastAt = last->IndexInParent();
  if (lastAt >= 0 && lastAt + 1 < static_cast<int>(parent->children.size()))
    next = parent->children[lastAt + 1];
  else
    FindNextVisibleBox(parent, next, true, false);
  const int index = first->IndexInParent();
  if (index < 0 || lastAt < 0) return;
  auto step = std::make_unique<LGridViewUndoStepInsertDelete>(this, false);
  // The drop target may lie inside the run that is about to leave the tree, so it is forgotten
  // first.
  dropTarget_ = nullptr;
  CutSiblingRange(parent->children, first, last, step->boxes);
  step->parent = parent;
  step->index = index;
  AddUndoStep(std::move(step));
  ClearSelection();
  if (selectNext && next) SelectBox(next);
  Relayout();
  Invalidate();
}

// Writes the selection as JSON, or as plain value texts when valuesOnly is set without cut. A cut
// uses the JSON form whatever valuesOnly and fragments say, and the text is complete before
// DeleteSelection takes the boxes away. An empty selection leaves out unchanged.
void LGridViewBase::CopySelection(std::u16string& out, bool cut, bool fragments, bool valuesOnly) {
  if (selection_.empty()) return;
  out.clear();
  std::vector<LGridBox*> list;
  GetSelection(list);
  if (!valuesOnly || cut) {
    if (!list.empty() && list.front()->parent) {
      LGridBox* parent = list.front()->parent;
      const std::u16string unit = GetIndentUnit();
      // Fragments are compact members without enclosing brackets. Passing the parent's kind makes
      // WriteJSON put names before the members of an object and leave them out for array items.
      if (fragments && !cut) {
        for (size_t i = 0; i < list.size(); ++i) {
          if (i > 0) out += u',';
          list[i]->WriteJSON(out, 0, parent->kind, true, unit);
        }
        return;
      }
      if (parent->kind == kGridBoxRoot) {
        // Top-level values have no name to keep: each is written as itself.
        for (size_t i = 0; i < list.size(); ++i) {
          if (i > 0) out += u",\n";
          list[i]->WriteJSON(out, 0, kGridBoxRoot, false, unit);
        }
      } else {
        // A temporary container of the parent's kind borrows the selected boxes, so that the text
        // gets its brackets and is valid JSON by itself. The boxes keep their real parent
        // pointers, which the writer does not read.
        LGridBox* container = CreateBox(false);
        const bool array = parent->kind == kGridBoxArray;
        container->kind = array ? kGridBoxArray : kGridBoxObject;
        container->SetAccessor(
            CreateJSONNode(array ? kJSONNodeKindArray : kJSONNodeKindObject).release());
        container->ownsNode = true;
        container->children = list;
        container->WriteJSON(out, 0, kGridBoxRoot, false, unit);
        // The borrowed children must be dropped before the delete, because the destructor deletes
        // whatever children it finds and these still belong to the tree.
        container->children.clear();
        delete container;
      }
    }
    if (cut) DeleteSelection(true);
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    LJSON_XMLGridBoxDataAccessorInterface* data = list[i]->Data();
    if (!data) continue;
    std::u16string value;
    data->GetValueText(value);
    // Testing i as well as out keeps the line of an empty first value: an empty text followed by
    // "a" gives a line break and then "a".
    if (!out.empty() || i > 0) out += u'\n';
    out += value;
  }
}

// Moves the children of temporary into the tree at the selection. On success temporary is deleted;
// on false it is untouched and still the caller's.
bool LGridViewBase::PasteBoxes(LGridBox* temporary) {
  if (!temporary || selection_.empty()) return false;
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  GetSelectionBounds(run, &first, nullptr);
  if (!first || !first->parent) return false;
  LGridBox* parent = first->parent;
  const int index = first->IndexInParent();
  if (index < 0) return false;
  std::vector<LGridBox*> pasted = std::move(temporary->children);
  // With its children gone, temporary can be deleted without taking the pasted boxes along.
  temporary->children.clear();
  delete temporary;
  auto step = std::make_unique<LGridViewUndoStepInsertDelete>(this, true);
  step->boxes = pasted;
  step->parent = parent;
  dropTarget_ = nullptr;
  for (LGridBox* box : pasted) box->parent = parent;
  // A run of several boxes, or insertionState_ 2, means that the paste replaces the selection. The
  // new boxes go in first, and selection_ still names the old ones for DeleteSelection. With
  // children A B C and B selected, pasting X Y gives A X Y B C; the paste is recorded at index 1
  // and the deletion of B at index 3.
  if (run.size() > 1 || insertionState_ == 2) {
    parent->children.insert(parent->children.begin() + index, pasted.begin(), pasted.end());
    step->index = index;
    // One undo step takes back the paste and the replaced selection.
    undoList_.BeginGroup();
    AddUndoStep(std::move(step));
    DeleteSelection(false);
    undoList_.CommitGroup();
  } else {
    // State 0 inserts before the selected box and the remaining case inserts after it.
    const int at = insertionState_ == 0 ? index : index + 1;
    parent->children.insert(parent->children.begin() + at, pasted.begin(), pasted.end());
    step->index = at;
    AddUndoStep(std::move(step));
  }
  ClearSelection();
  for (LGridBox* box : pasted) AddToSelection(box);
  insertionState_ = 2;
  Relayout();
  Invalidate();
  return true;
}

// Chooses where a new box goes: inside a selected container, beside a selected value, or into an
// empty root when nothing is selected. A null position stands for the end of the parent's
// children.
bool LGridViewBase::InsertNewBoxAtSelection(int kind, bool append, LGridBox** created) {
  if (!nodeFactory_) return false;
  LGridBox* parent = nullptr;
  LGridBox* position = nullptr;
  bool beginEdit = true;
  if (!selection_.empty()) {
    std::vector<LGridBox*> run;
    LGridBox* first = nullptr;
    GetSelectionBounds(run, &first, nullptr);
    if (!first) return false;
    if (first->IsContainer()) {
      parent = first;
      // Pending children are built before the box is expanded, because an expanded box must not
      // have any, and because the new box needs its place among the real ones.
      parent->EnsureChildren();
      parent->collapsed = false;
      position = append || parent->children.empty() ? nullptr : parent->children.front();
    } else {
      parent = first->parent;
      if (!parent) return false;
      position = append ? nullptr : first;
    }
  } else {
    if (!root_ || root_->HasChildren()) return false;
    parent = root_;
    parent->collapsed = false;
    beginEdit = kind == kGridBoxValue;
  }
  return CreateNewBox(parent, position, kind, beginEdit, true, created);
}

bool LGridViewBase::CreateNewBox(LGridBox* parent, LGridBox* position, int kind, bool beginEdit,
                                 bool select, LGridBox** created) {
  if (!nodeFactory_ || !parent) return false;
  auto* box = new LGridBox(this);
  box->kind = kind;
  box->parent = parent;
  LGridBoxDataAccessorInterface* node = nodeFactory_->CreateAccessor(kind);
  // SetAccessor would silently ignore a node of another family, so the kind is tested first. On
  // failure the box is in no child list yet, and both it and the node are let go here.
  if (!node || node->GetAccessorKind() != 0) {
    if (node) node->Release();
    delete box;
    return false;
  }
  if (kind == kGridBoxValue)
    static_cast<LJSON_XMLGridBoxDataAccessorInterface*>(node)->SetSubtypeFromChoice(0);
  box->SetAccessor(node);
  box->ownsNode = true;
  if (created) *created = box;
  return InsertCreatedBox(parent, position, box, beginEdit, select);
}

bool LGridViewBase::InsertCreatedBox(LGridBox* parent, LGridBox* position, LGridBox* box,
                                     bool beginEdit, bool select) {
  if (!parent || !box) return false;
  auto step = std::make_unique<LGridViewUndoStepInsertDelete>(this, true);
  dropTarget_ = nullptr;
  box->parent = parent;
  // A null position, or one that is not a child of parent, is not found and gives the end, so the
  // box is appended. The index is computed before the insertion, which invalidates the iterator.
  auto at = std::find(parent->children.begin(), parent->children.end(), position);
  const int index = static_cast<int>(at - parent->children.begin());
  parent->children.insert(at, box);
  selection_.clear();
  if (select) {
    selection_.insert(box);
    insertionState_ = 2;
  }
  Relayout();
  Invalidate();
  ScrollToBox(box, false, true);
  step->parent = parent;
  step->index = index;
  step->boxes.push_back(box);
  AddUndoStep(std::move(step));
  if (beginEdit) {
    // Array items have no name, so their editing starts with the value.
    BeginNewBoxEdit(box, parent->kind == kGridBoxArray ? kGridPartValue : kGridPartName);
  }
  return true;
}

// Changes the whole subtree under the selected boxes. Like ExpandSelection it keeps the selection
// and records no undo step.
void LGridViewBase::CollapseSelection() {
  if (selection_.empty()) return;
  for (LGridBox* box : selection_) box->SetExpandedDeep(false);
  Relayout();
  Invalidate();
}

void LGridViewBase::ExpandSelection() {
  if (selection_.empty()) return;
  for (LGridBox* box : selection_) box->SetExpandedDeep(true);
  Relayout();
  Invalidate();
}

// Moves the selected run to the drop target. With dropMode_ 1 it goes into an empty container or
// else after the target, with 2 it replaces the target, and otherwise it goes before it.
void LGridViewBase::DropSelection() {
  LGridBox* target = dropTarget_;
  if (!target) return;
  LGridBox* newParent = nullptr;
  // HasChildren also counts children not built yet, so a collapsed container that still holds some
  // is not taken for empty.
  if (target->IsContainer() && !target->HasChildren() && dropMode_ == 1)
    newParent = target;
  else
    newParent = target->parent;
  if (!newParent) return;
  std::vector<LGridBox*> run;
  GetSelection(run);
  undoList_.BeginGroup();
  if (manager_) manager_->OnBeforeDrop(newParent);
  if (!run.empty() && run.front()->parent) {
    LGridBox* source = run.front()->parent;
    auto step = std::make_unique<LGridViewUndoStepMove>(this);
    step->sourceRemoval.parent = source;
    step->sourceRemoval.index = run.front()->IndexInParent();
    CutSiblingRange(source->children, run.front(), run.back(), step->sourceRemoval.boxes);
    step->targetInsertion.boxes = step->sourceRemoval.boxes;
    step->targetInsertion.parent = newParent;
    int index = 0;
    if (newParent != target) {
      // The target is looked up after the cut, since source and newParent can be the same box.
      // Moving A after C in A B C D leaves B C D, finds C at 1 and inserts at 2, giving B C A D.
      const auto at = std::find(newParent->children.begin(), newParent->children.end(), target);
      index =
          at == newParent->children.end() ? -1 : static_cast<int>(at - newParent->children.begin());
      if (index >= 0 && dropMode_ == 1) ++index;
    }
    if (index < 0) index = static_cast<int>(newParent->children.size());
    const std::vector<LGridBox*>& moved = step->targetInsertion.boxes;
    for (LGridBox* box : moved) box->parent = newParent;
    newParent->children.insert(newParent->children.begin() + index, moved.begin(), moved.end());
    selection_ = std::set<LGridBox*>(moved.begin(), moved.end());
    insertionState_ = 2;
    step->targetInsertion.index = index;
    if (dropMode_ == 2 && newParent != target) {
      // The target's index is read after the insertion, which has pushed it back. Dropping X on B
      // in A B C gives A X B C, so B is recorded at 2 before it is cut.
      const int targetAt = target->IndexInParent();
      if (targetAt >= 0) {
        std::vector<LGridBox*> replaced;
        CutSiblingRange(newParent->children, target, target, replaced);
        step->replacedTarget.parent = newParent;
        step->replacedTarget.index = targetAt;
        step->replacedTarget.boxes = replaced;
      }
    }
    Relayout();
    AddUndoStep(std::move(step));
  }
  undoList_.CommitGroup();
  dropTarget_ = nullptr;
  Relayout();
  Invalidate();
}
