#pragma once
// The undo steps of a grid. A step reverses (Undo) and repeats (Redo) one
// change of the box tree; steps that hold boxes cut out of the tree own them
// and free them when the step is dropped while they are out of the tree.

#include <memory>
#include <string>
#include <vector>

class LGridBox;
class LGridViewBase;

class LGridViewUndoStep {
public:
  explicit LGridViewUndoStep(LGridViewBase* grid) : owningGrid(grid) {}
  virtual ~LGridViewUndoStep() = default;
  // Called just before the step is deleted because its list is cleared.
  virtual void Discard(bool /*fromUndoList*/) {}
  virtual void Undo() = 0;
  virtual void Redo() = 0;

  int kind = 6;
  LGridViewBase* owningGrid;
};

// Steps recorded as one: undone last first, redone first first.
class LGridViewUndoStepCollection : public LGridViewUndoStep {
public:
  explicit LGridViewUndoStepCollection(LGridViewBase* grid) : LGridViewUndoStep(grid) { kind = 5; }
  void Discard(bool fromUndoList) override;
  void Undo() override;
  void Redo() override;

  std::vector<std::unique_ptr<LGridViewUndoStep>> steps;
};

// A name (which 1) or value (which 3) before or after a change: undo and
// redo swap it with the node's.
class LGridViewUndoStepContent : public LGridViewUndoStep {
public:
  LGridViewUndoStepContent(LGridViewBase* grid, LGridBox* box, int which);
  void Undo() override { Swap(); }
  void Redo() override { Swap(); }

  LGridBox* box;
  std::u16string text;
  int which;

private:
  void Swap();
};

class LGridViewUndoStepValueType : public LGridViewUndoStep {
public:
  LGridViewUndoStepValueType(LGridViewBase* grid, LGridBox* box, int type)
      : LGridViewUndoStep(grid), box(box), type(type) {
    kind = 4;
  }
  void Undo() override { Swap(); }
  void Redo() override { Swap(); }

  LGridBox* box;
  int type;

private:
  void Swap();
};

// Boxes put into (insert) or taken out of (delete) a parent at an index.
class LGridViewUndoStepInsertDelete : public LGridViewUndoStep {
public:
  LGridViewUndoStepInsertDelete(LGridViewBase* grid, bool insert)
      : LGridViewUndoStep(grid), insert(insert) {
    kind = insert ? 1 : 0;
  }
  // Frees the boxes when they are out of the tree: a delete step dropped from
  // the undo list, an insert step dropped from the redo list.
  void Discard(bool fromUndoList) override;
  void Undo() override;
  void Redo() override;
  void InsertAgain();
  void RemoveAgain();

  bool insert;
  std::vector<LGridBox*> boxes;
  LGridBox* parent = nullptr;
  int index = -1;
};

// A drag-move: the boxes leave their source, enter the target and, for a
// drop onto a box, that box leaves the tree.
class LGridViewUndoStepMove : public LGridViewUndoStep {
public:
  explicit LGridViewUndoStepMove(LGridViewBase* grid)
      : LGridViewUndoStep(grid),
        sourceRemoval(grid, false),
        targetInsertion(grid, true),
        replacedTarget(grid, false) {}
  // A replaced target out of the tree is freed with the step.
  void Discard(bool fromUndoList) override;
  void Undo() override;
  void Redo() override;

  LGridViewUndoStepInsertDelete sourceRemoval;
  LGridViewUndoStepInsertDelete targetInsertion;
  LGridViewUndoStepInsertDelete replacedTarget;
};

class LGridViewUndoList {
public:
  explicit LGridViewUndoList(LGridViewBase* grid) : grid_(grid) {}
  // Into the open group when there is one.
  void Push(std::unique_ptr<LGridViewUndoStep> step);
  bool BeginGroup();
  // Appends the open group (even an empty one) as one step.
  bool CommitGroup();
  // Steps of the list plus those of the open group.
  size_t StepCount() const;
  bool Empty() const { return steps.empty(); }
  void Clear(bool fromUndoList);

  std::vector<std::unique_ptr<LGridViewUndoStep>> steps;
  std::unique_ptr<LGridViewUndoStepCollection> pendingGroup;

private:
  LGridViewBase* grid_;
};
