#pragma once
// What a grid asks of its host: menus, edit rules, colours of value types,
// the modified state and the caret-dependent panes. The host of the document
// grid is the grid document view; tool panes have hosts of their own.

#include <cstdint>
#include <string>

#include "json/GridBoxDataAccessor.h"

class LGridBox;

// Creates the data nodes of new boxes (box kinds 0 object, 1 array, 2 value);
// null when the host cannot make one. The caller owns the node.
class LGridViewNodeFactory {
public:
  virtual LGridBoxDataAccessorInterface* CreateAccessor(int kind) = 0;
  // Gives `box` the boxes of the children its node still holds.
  virtual void BuildPendingChildren(LGridBox& /*box*/) {}

protected:
  ~LGridViewNodeFactory() = default;
};

// Edit parts, as the hit test names them.
inline constexpr int kGridPartNone = 0;
inline constexpr int kGridPartName = 1;
inline constexpr int kGridPartButton = 2;
inline constexpr int kGridPartValue = 3;
inline constexpr int kGridPartType = 4;

class LGridViewManager {
public:
  // Right-button menu at a point of the screen over `box` (may be null).
  virtual void ShowContextMenu(int /*screenX*/, int /*screenY*/, LGridBox* /*box*/, int /*part*/) {}
  virtual void OnModifiedChanged(bool backToClean, bool modified) = 0;
  virtual void OnGridMouseMove(bool /*leftDown*/, int /*x*/, int /*y*/) {}
  // A drag-move is about to put boxes into `newParent`; undo steps the host
  // records now join the move's group.
  virtual void OnBeforeDrop(LGridBox* /*newParent*/) {}
  // True while the host resizes the name column: the button release is no click.
  virtual bool IsResizingNameColumn() { return false; }
  virtual void OnGridFocus() {}
  virtual void OnSelectionChanged() {}
  virtual void ConfirmEdit(LGridBox* /*box*/, int /*part*/, bool& /*allow*/) {}
  virtual void OnEditEnded(LGridBox* /*box*/, int /*part*/) {}
  virtual bool CanEdit(LGridBox* /*box*/, int /*part*/) { return true; }
  virtual bool GetTypeColor(int /*type*/, std::uint32_t& /*color*/) { return false; }
  virtual bool TypeHasName(int /*type*/) { return true; }
  // Whether the text of `box` needs its name (a new box without one goes).
  virtual bool NeedsName(LGridBox* /*box*/) { return true; }
  virtual std::u16string& GetEditText(std::u16string& text) = 0;
  virtual int GetEditPart() = 0;
  virtual bool PrepareSuggestions() { return true; }
  // 1: value rows alternate light and dark; else plain.
  virtual int GetRowStyle() { return 0; }
  virtual bool IsBoxSelected(LGridBox* /*box*/) { return false; }

  // The text a name or value is shown and edited as; the stored text by default.
  virtual void GetDisplayText(LGridBox* /*box*/, int /*part*/, std::u16string& /*text*/) {}
  // Turns an edited text (as the editor holds it) into what the node stores;
  // may change the value's type (`type`, the node's type on entry). False
  // refuses the edit: nothing is written and no step is made.
  virtual bool PrepareEditedText(LGridBox* /*box*/, int /*part*/, std::u16string& /*text*/,
                                 int& /*type*/) {
    return true;
  }
  // False keeps the value's type when the user picks `type` for it.
  virtual bool AcceptTypeChange(LGridBox* /*box*/, int /*type*/) { return true; }
  // Tells the user why an edit was refused or changed.
  virtual void ReportEditProblem(const std::u16string& /*text*/) {}

  // Shared by every host: the schema diagram reads them while painting.
  std::uint64_t largestProfileFigure = 0;
  std::int32_t profileMode = 0;

protected:
  ~LGridViewManager() = default;
};
