#pragma once
// The shared update rule of the explorer, document and tool commands, apart
// from the windows: which commands it decides, which stay enabled
// everywhere, and the states while the File Explorer has the focus.

#include <optional>

#include "commands/LCommandMap.h"

// What is selected in the explorer list.
struct LExplorerSelectionSummary {
  int count = 0;
  bool file = false;    // a plain file among the rows
  bool folder = false;  // a folder (the parent entry counts)
  bool drive = false;
};

// Where the keyboard focus is when a command's state is asked.
enum class LCommandContext { Reports, Explorer, Document };

// The commands the shared rule decides.
bool IsSharedStateCommand(int id);
// Those of them that are enabled in every context.
bool IsAlwaysEnabledCommand(int id);
// The File Explorer's own commands: disabled outside the explorer.
bool IsExplorerOnlyCommand(int id);

// The state of a shared command while the explorer has the focus; nothing
// for a command the rule does not decide. `pointerSwitch`: the switch of
// "Display JSON pointer in status line".
std::optional<LCommandState> ExplorerCommandState(int id,
                                                  const LExplorerSelectionSummary& selection,
                                                  bool pointerSwitch);
// The state in the Reports window: every shared command but the always
// enabled ones is disabled.
std::optional<LCommandState> ReportsCommandState(int id);
