#pragma once
// Window-free rules of the external tools: which tool a "Run with Tool..."
// item or an explorer tool button stands for, and the programs a tool runs
// over a copy of the File Explorer's selection.

#include <string>
#include <vector>

#include "foundation/AppInterface.h"
#include "foundation/ExternalTools.h"

// One item of the "Run with Tool..." submenu.
struct LToolMenuEntry {
  int id;
  std::u16string title;
};

// The items of the submenu: the tools with "ShowInMenu", in list order, as
// kCmdFirstTool + k. The ids end at kCmdLastTool (the next id is "Options..."),
// so a list with more than 80 such tools shows its first 80.
std::vector<LToolMenuEntry> ToolMenuEntries(const CToolsCollection& tools);
// The tool of a submenu item's id; null when no tool stands at that place.
const CTool* ToolOfMenuCommand(const CToolsCollection& tools, int id);

// The tools shown as File Explorer buttons ("ShowAsBtn"), in list order, as
// kCmdFirstExplorerToolButton + k, up to kCmdLastExplorerToolButton.
std::vector<LToolMenuEntry> ToolButtonEntries(const CToolsCollection& tools);
const CTool* ToolOfButtonCommand(const CToolsCollection& tools, int id);

// The File Explorer's selection as it was when a tool started: the tool's
// macros are expanded from this copy, so that nothing waits on the explorer
// list while the tool runs.
class LExplorerSelectionCopy : public LAppInterface {
public:
  explicit LExplorerSelectionCopy(std::vector<std::u16string> paths) : paths_(std::move(paths)) {}

  std::u16string GetExplorerSelectionFileName(int index) override;
  std::u16string GetExplorerSelectionFolder(int index) override;
  std::u16string GetExplorerSelectionPath(int index) override;
  bool GetExplorerSelectionPaths(std::vector<std::u16string>& paths) override;
  std::u16string NewDocumentReturningName(const std::u16string& /*text*/,
                                          const std::u16string& /*name*/) override {
    return {};
  }

  const std::vector<std::u16string>& Paths() const { return paths_; }

private:
  std::vector<std::u16string> paths_;
};

// The argument vectors a program tool runs, program first: one run over the
// whole selection when its arguments hold "$(AllSelectedPaths)", else one run
// per selected path in selection order. Each selected path, whatever it
// holds, stays one argument. Nothing without a selection or a command.
std::vector<std::vector<std::u16string>> ToolProgramRuns(
    const CTool& tool, const std::vector<std::u16string>& selection);

// One transformation of a stylesheet tool: the input and output of one
// selected path (an empty output lets the task derive one).
struct LToolTransformation {
  std::u16string input;
  std::u16string output;
};
std::vector<LToolTransformation> ToolTransformations(const CTool& tool,
                                                     const std::vector<std::u16string>& selection);
