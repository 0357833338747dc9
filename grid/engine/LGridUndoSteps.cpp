/*
 * Reverses and repeats recorded changes of the box tree. Content and subtype steps swap their
 * stored state with the node's, so one operation serves both directions. Insert, delete and move
 * steps keep box pointers and let the owning grid put them in or take them out. The list gathers
 * pushed steps in an open group until it is committed as one entry.
 */
#include "grid/engine/LGridUndoSteps.h"

#include "grid/engine/LGridViewBase.h"

void LGridViewUndoStepCollection::Discard(bool fromUndoList) {
  for (auto& step : steps) step->Discard(fromUndoList);
  steps.clear();
}

// Backwards, because a later step's index counts on the tree that the earlier steps left.
void LGridViewUndoStepCollection::Undo() {
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)->Undo();
}

void LGridViewUndoStepCollection::Redo() {
  for (auto& step : steps) step->Redo();
}

LGridViewUndoStepContent::LGridViewUndoStepContent(LGridViewBase* grid, LGridBox* box, int which)
    : LGridViewUndoStep(grid), box(box), which(which) {
  kind = 3;
}

// With `text` "b" and a node named "a", the first call writes "b" and keeps "a", so the next call
// restores it.
void LGridViewUndoStepContent::Swap() {
  if (!box || !box->GetAccessor()) return;
  if (LJSON_XMLGridBoxDataAccessorInterface* data = box->Data()) {
    std::u16string current;
    if (which == 1) {
      current = data->GetName();
      data->SetName(text.c_str());
      // A name change does not tell the box: its row is measured again.
      box->OnDataChanged();
    } else if (which == 3) {
      data->GetValueText(current);
      data->SetValueText(text.c_str());
    }
    if (which == 1 || which == 3) text = std::move(current);
  }
  if (owningGrid) owningGrid->Redraw();
}

void LGridViewUndoStepValueType::Swap() {
  LJSON_XMLGridBoxDataAccessorInterface* data = box ? box->Data() : nullptr;
  if (!data) return;
  const int current = data->GetValueSubtype();
  data->AssignValueSubtype(type);
  type = current;
  box->OnDataChanged();
  if (owningGrid) owningGrid->Redraw();
}

void LGridViewUndoStepInsertDelete::InsertAgain() {
  if (owningGrid) owningGrid->InsertBoxes(parent, index, boxes, true, true);
}

// The boxes must again lie side by side from `index`, because only that position and their count
// are passed on.
void LGridViewUndoStepInsertDelete::RemoveAgain() {
  if (!owningGrid) return;
  std::vector<LGridBox*> removed;
  owningGrid->RemoveBoxes(parent, index, static_cast<int>(boxes.size()), removed);
}

void LGridViewUndoStepInsertDelete::Undo() {
  if (insert)
    RemoveAgain();
  else
    InsertAgain();
}

void LGridViewUndoStepInsertDelete::Redo() {
  if (insert)
    InsertAgain();
  else
    RemoveAgain();
}

void LGridViewUndoStepInsertDelete::Discard(bool fromUndoList) {
  // Out of the tree: what a delete did and an insert undid.
  const bool outOfTree = insert ? !fromUndoList : fromUndoList;
  if (!outOfTree) return;
  // A box that has a parent belongs to that tree again and must not be freed here.
  for (LGridBox* box : boxes) {
    if (box->parent == nullptr) delete box;
  }
  boxes.clear();
}

// A null `replacedTarget.parent` means that the drop replaced no box. The moved boxes need no
// freeing, since they are in the tree whether the move is done or undone.
void LGridViewUndoStepMove::Discard(bool fromUndoList) {
  if (replacedTarget.parent) replacedTarget.Discard(fromUndoList);
}

void LGridViewUndoStepMove::Undo() {
  if (replacedTarget.parent) replacedTarget.Undo();
  targetInsertion.Undo();
  sourceRemoval.Undo();
}

void LGridViewUndoStepMove::Redo() {
  sourceRemoval.Redo();
  targetInsertion.Redo();
  if (replacedTarget.parent) replacedTarget.Redo();
}

void LGridViewUndoList::Push(std::unique_ptr<LGridViewUndoStep> step) {
  if (pendingGroup)
    pendingGroup->steps.push_back(std::move(step));
  else
    steps.push_back(std::move(step));
}

bool LGridViewUndoList::BeginGroup() {
  if (pendingGroup) return false;
  pendingGroup = std::make_unique<LGridViewUndoStepCollection>(grid_);
  return true;
}

// Moving the pointer out leaves `pendingGroup` null, which closes the group and lets BeginGroup
// succeed again.
bool LGridViewUndoList::CommitGroup() {
  if (!pendingGroup) return false;
  steps.push_back(std::move(pendingGroup));
  return true;
}

// Two steps plus an open group of three count as 5; once the group is committed the count is 3.
size_t LGridViewUndoList::StepCount() const {
  return steps.size() + (pendingGroup ? pendingGroup->steps.size() : 0);
}

void LGridViewUndoList::Clear(bool fromUndoList) {
  for (auto& step : steps) step->Discard(fromUndoList);
  steps.clear();
  pendingGroup.reset();
}
