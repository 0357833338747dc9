#pragma once
// The six edit commands that a view or an edit control carries out itself:
// one switch for every target that has Copy, Cut, Paste, SelectAll, Undo and
// Redo (the document views, the grid's value editor, a pane's editor), and
// one for showing whether each of them can run.

#include <functional>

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

// Whether a target can run each edit command now, asked only for the command
// whose item is shown: asking the clipboard whether it can paste runs the
// toolkit's event loop until the clipboard's owner answers. A command left
// empty is not the target's, and its menu item and button stay as others set
// them.
struct LEditCommandStates {
  std::function<bool()> copy;
  std::function<bool()> cut;
  std::function<bool()> paste;
  std::function<bool()> selectAll;
  std::function<bool()> undo;
  std::function<bool()> redo;
};

// Enables or disables `item` (a menu item's or button's update event) for
// the command `id` by the target's states; false when the states leave the
// command to others or `id` is no edit command.
template <class Item>
bool UpdateEditCommand(Item& item, int id, const LEditCommandStates& states) {
  const std::function<bool()>* state = nullptr;
  switch (id) {
    case kCmdEditCopy:
      state = &states.copy;
      break;
    case kCmdEditCut:
      state = &states.cut;
      break;
    case kCmdEditPaste:
      state = &states.paste;
      break;
    case kCmdEditSelectAll:
      state = &states.selectAll;
      break;
    case kCmdEditUndo:
      state = &states.undo;
      break;
    case kCmdEditRedo:
      state = &states.redo;
      break;
    default:
      return false;
  }
  if (!*state) return false;
  item.Enable((*state)());
  return true;
}
