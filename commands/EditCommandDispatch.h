#pragma once
// The six edit commands that a view or an edit control carries out itself:
// one switch for every target that has Copy, Cut, Paste, SelectAll, Undo and
// Redo (the document views, the grid's value editor, a pane's editor).

#include "commands/CommandIds.h"

// Runs the command on the target; false for any other id.
template <class Target>
bool RunEditCommand(Target& target, int id) {
  switch (id) {
    case kCmdEditCopy:
      target.Copy();
      return true;
    case kCmdEditCut:
      target.Cut();
      return true;
    case kCmdEditPaste:
      target.Paste();
      return true;
    case kCmdEditSelectAll:
      target.SelectAll();
      return true;
    case kCmdEditUndo:
      target.Undo();
      return true;
    case kCmdEditRedo:
      target.Redo();
      return true;
    default:
      return false;
  }
}
