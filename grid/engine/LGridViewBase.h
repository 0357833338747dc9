#pragma once
// Everything a grid does that needs no window: the box tree and its layout,
// the selection, the undo and redo lists, in-place editing (through the
// editor interface the window implements), the structure commands, drag-move
// and the keyboard. The grid window derives from it and adds the toolkit's
// painting, mouse, keys, editor controls and the box pool; tests drive it
// with a canvas of fake metrics and fake editors.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/controls/model/LScrollHelper.h"
#include "grid/engine/LGridBox.h"
#include "grid/engine/LGridCanvas.h"
#include "grid/engine/LGridUndoSteps.h"
#include "grid/engine/LGridViewManager.h"

// The in-place editors of a grid: a multi-line text editor and a type list.
// Texts cross with line breaks as carriage return and line feed pairs.
class LGridInPlaceEditors {
public:
  virtual ~LGridInPlaceEditors() = default;
  // Shows the text editor at a rectangle of the client area with the text and
  // its colour, clears its modified flag and focuses it.
  virtual void ShowTextEditor(const LGridRect& rect, const std::u16string& text,
                              std::uint32_t color) = 0;
  virtual void MoveTextEditor(const LGridRect& rect) = 0;
  virtual bool IsTextEditorVisible() const = 0;
  virtual std::u16string GetEditorText() const = 0;
  virtual bool IsEditorModified() const = 0;
  // Hides the text editor and empties it.
  virtual void HideTextEditor() = 0;
  // The caret's y in the editor, relative to its top; false when unknown.
  virtual bool GetEditorCaretY(int& y) const = 0;
  virtual void ShowTypeSelector(const LGridRect& rect, const std::vector<std::u16string>& labels,
                                int selected) = 0;
  virtual bool IsTypeSelectorVisible() const = 0;
  virtual int GetTypeSelection() const = 0;
  virtual void HideTypeSelector() = 0;
  // The grid takes the keyboard focus back.
  virtual void FocusGrid() = 0;
};

class LGridViewBase {
public:
  explicit LGridViewBase(LGridViewManager* manager);
  virtual ~LGridViewBase();
  LGridViewBase(const LGridViewBase&) = delete;
  LGridViewBase& operator=(const LGridViewBase&) = delete;

  // Replaces the tree (the old one and both undo lists are dropped).
  virtual void SetRoot(LGridBox* box);
  LGridBox* GetRoot() const { return root_; }
  // A new box for this grid: from the window's pool unless `direct`.
  virtual LGridBox* CreateBox(bool direct);
  virtual bool IsReadOnly() const { return false; }
  virtual void Relayout();
  // Repaints at once; nothing without a window.
  virtual void Redraw() {}
  // Repaints when the window gets to it.
  virtual void Invalidate() { Redraw(); }
  virtual std::u16string GetIndentUnit() const { return u"\t"; }

  // The client area's size; the window's, or what tests set.
  virtual void GetClientSize(int& width, int& height) const;
  void SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
  }
  // The canvas that layout measures with; null: no layout.
  virtual LGridCanvas* MeasuringCanvas() { return measuringCanvas_; }
  void SetMeasuringCanvas(LGridCanvas* canvas) { measuringCanvas_ = canvas; }
  void SetEditors(LGridInPlaceEditors* editors) { editors_ = editors; }
  void SetNodeFactory(LGridViewNodeFactory* factory) { nodeFactory_ = factory; }
  LGridViewNodeFactory* NodeFactory() const { return nodeFactory_; }
  LGridViewManager* Manager() const { return manager_; }
  // The host goes before its grid window: it lets go of the grid first.
  void SetManager(LGridViewManager* manager) { manager_ = manager; }

  // Lays out (canvas without drawing) or paints the whole tree at the scroll
  // position; returns the tree's height.
  int PaintTree(LGridCanvas& canvas, bool layoutOnly);
  // The selection frame or drop indicator, after PaintTree.
  void PaintSelection(LGridCanvas& canvas);

  // Metrics.
  int RowHeight() const { return rowHeight_; }
  int Indent() const { return indent_; }
  int NameColumnWidth() const { return nameColumnWidth_; }
  void SetNameColumnWidth(int width);
  void SetCompactMode(bool compact, bool apply);
  bool IsCompactMode() const { return compact_; }
  // Row height from the text height of the grid font (at least 18).
  void SetTextHeight(int textHeight);
  LScrollHelper& Scroll() { return scroll_; }
  int ScrollY() const { return scroll_.PositionY(); }
  void SetScrollY(int y);

  // Selection.
  bool SelectBox(LGridBox* box);
  bool AddToSelection(LGridBox* box);
  bool ExtendSelectionTo(LGridBox* box);
  bool ClearSelection();
  bool IsInsideSelection(const LGridBox* box) const;
  bool IsSelected(const LGridBox* box) const {
    return selection_.count(const_cast<LGridBox*>(box));
  }
  bool HasSelection() const { return !selection_.empty(); }
  size_t SelectionSize() const { return selection_.size(); }
  // The run of selected siblings (see GetSelectionBounds), or the one box.
  void GetSelection(std::vector<LGridBox*>& list) const;
  void GetSelectionBounds(std::vector<LGridBox*>& list, LGridBox** first, LGridBox** last) const;
  // Drops selected boxes outside the run.
  void TrimSelectionToRun();
  int InsertionState() const { return insertionState_; }
  void SetInsertionState(int state) { insertionState_ = state; }

  // Undo.
  void AddUndoStep(std::unique_ptr<LGridViewUndoStep> step);
  void Undo();
  void Redo();
  bool CanUndo() const { return undoList_.StepCount() > 0; }
  bool CanRedo() const { return redoList_.StepCount() > 0; }
  void ClearUndoList() { undoList_.Clear(true); }
  void ClearRedoList() { redoList_.Clear(false); }
  LGridViewUndoList& UndoList() { return undoList_; }
  LGridViewUndoList& RedoList() { return redoList_; }
  void SetSavedPosition() { savedPosition_ = undoList_.StepCount(); }
  void NotifyModified(bool wasModified);
  void SetFreeInBackground(bool on) { freeInBackground_ = on; }
  bool FreesInBackground() const { return freeInBackground_; }
  // Frees the tree (on a worker thread when freeing in the background).
  void DeleteRootBox();

  // Navigation.
  bool FindNextVisibleBox(LGridBox* box, LGridBox*& next, bool skipChildren,
                          bool intoCollapsed) const;
  bool FindPreviousVisibleBox(LGridBox* box, LGridBox*& previous, bool descend, bool takeBox) const;
  bool SelectNextBox(LGridBox* box, bool scroll);
  bool SelectPreviousBox(LGridBox* box);
  void MoveSelectionVertically(bool down);
  // Scrolls so that the box (its bottom) shows; expands its ancestors.
  virtual void ScrollToBox(LGridBox* box, bool bottom, bool relayout);
  void ScrollPage(bool down);
  void SelectDocumentEdge(bool end);

  // In-place editing.
  bool IsEditing() const { return editing_; }
  int EditPart() const { return editPart_; }
  LGridBox* EditBox() const { return editBox_; }
  // The open edit is the naming of a box that was just inserted.
  bool IsNamingNewBox() const { return editing_ && namingNewBox_; }
  bool BeginInPlaceEdit(LGridBox* box, int part);
  virtual void EndInPlaceEdit(bool redraw);
  // Escape: nothing is written; a box just inserted goes again.
  void CancelInPlaceEdit();
  // Opens the first editor of a box just inserted: cancelled, or left
  // without a name where one is needed, the box goes again.
  bool BeginNewBoxEdit(LGridBox* box, int part);
  // Takes back the insertion of `box` when it is the newest undo step.
  void DropNewBox(LGridBox* box);
  void ApplyEditedText(LGridBox* box, const std::u16string& text, int part);
  void RepositionEditor();
  // The editor's text changed: the edited row is measured again.
  void OnEditChange();
  void OnEnterKey();
  void OnTabKey();
  // The line that Page Up (Page Down with `down`) moves the caret of a text
  // editor taller than the client area to: one client height of lines away,
  // kept inside the text; -1 when the editor fits and the keys stay its own.
  static int EditorPageLine(int currentLine, int lineCount, int editorHeight, int clientHeight,
                            bool down);
  void RemoveWhitespace(LGridBox* box);
  // The live text of the open text editor ("" when none).
  std::u16string EditorText() const;
  // A committed name, offered again as a suggestion by the window.
  virtual void OnNameCommitted(const std::u16string& /*name*/) {}

  // Structure commands.
  virtual bool InsertBoxes(LGridBox* parent, int index, const std::vector<LGridBox*>& list,
                           bool select, bool scroll);
  virtual void RemoveBoxes(LGridBox* parent, int index, int count, std::vector<LGridBox*>& out);
  virtual void DeleteSelection(bool selectNext);
  void CopySelection(std::u16string& out, bool cut, bool fragments, bool valuesOnly);
  // Takes `temporary` (and deletes it) when it was used; false leaves it to the caller.
  bool PasteBoxes(LGridBox* temporary);
  bool InsertNewBoxAtSelection(int kind, bool append, LGridBox** created);
  bool CreateNewBox(LGridBox* parent, LGridBox* position, int kind, bool beginEdit, bool select,
                    LGridBox** created);
  bool InsertCreatedBox(LGridBox* parent, LGridBox* position, LGridBox* box, bool beginEdit,
                        bool select);
  void CollapseSelection();
  void ExpandSelection();

  // Mouse and keys, in client coordinates.
  LGridBox* BoxAt(int clientX, int clientY, int& part, int& dragArea) const;
  void OnLeftButtonDown(int clientX, int clientY);
  // `dragging`: the left button is held.
  void OnMouseMove(int clientX, int clientY, bool leftButton);
  void OnLeftButtonUp(int clientX, int clientY, bool shift, bool control);
  void OnRightButtonUp(int clientX, int clientY);
  // The expand timer fired.
  void OnExpandTimer();
  // Grid keys (not those of the editors); true when used.
  bool OnKeyDown(int key, bool control, bool shift);
  bool IsDragArmed() const { return dragArmed_; }
  LGridBox* DropTarget() const { return dropTarget_; }
  int DropMode() const { return dropMode_; }
  // Moves the selection run to the drop target in the drop mode.
  void DropSelection();
  // Whether the window should run the expand timer.
  bool WantsExpandTimer() const { return expandTimerWanted_; }

  // Key codes of OnKeyDown.
  enum : int {
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyPageUp = 33,
    kKeyPageDown = 34,
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyUp = 38,
    kKeyDown = 40,
    kKeyDelete = 46,
    kKeyAdd = 107,
    kKeySubtract = 109,
  };

protected:
  // Lays the editor over a box's name or value part.
  LGridRect EditorRect(LGridBox* box, int part) const;
  void CutSiblingRange(std::vector<LGridBox*>& children, LGridBox* first, LGridBox* last,
                       std::vector<LGridBox*>& out);

  LGridViewManager* manager_;
  LGridViewNodeFactory* nodeFactory_ = nullptr;
  LGridInPlaceEditors* editors_ = nullptr;
  LGridCanvas* measuringCanvas_ = nullptr;
  int indent_ = 18;
  int rowHeight_ = 18;
  int nameColumnWidth_ = 400;
  bool compact_ = false;
  LGridBox* root_ = nullptr;
  LScrollHelper scroll_;
  std::set<LGridBox*> selection_;
  int insertionState_ = 2;
  LGridBox* editBox_ = nullptr;
  bool editing_ = false;
  int editPart_ = 0;
  bool namingNewBox_ = false;
  // The box just inserted whose first editor is open; Escape takes it back.
  LGridBox* newBox_ = nullptr;
  bool dragArmed_ = false;
  LGridBox* dropTarget_ = nullptr;
  int dropMode_ = 2;
  bool expandTimerWanted_ = false;
  std::uint64_t savedPosition_ = 0;
  LGridViewUndoList undoList_;
  LGridViewUndoList redoList_;
  bool freeInBackground_ = false;
  int clientWidth_ = 800;
  int clientHeight_ = 600;
};
