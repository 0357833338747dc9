/*
 * Gives menu items and explorer buttons their command ids, finds the tool behind such an id again,
 * and works out the program runs or transformations a tool makes over a selection. No table of ids
 * is kept: EntriesOf hands them out by counting the flagged tools from the front of the list, and
 * ToolAt repeats that count, so an id fits only the list it was made from. The run builders put
 * the selection into an LExplorerSelectionCopy, from which the expander fills the macros by path
 * index.
 */
#include "app/ExternalToolRules.h"

#include "commands/CommandIds.h"
#include "foundation/PathUtils.h"

namespace {

// The id comes from the number of entries so far, not from the place in the list, so tools without
// the flag use up no id: flags yes, no, yes give first and first + 1.
std::vector<LToolMenuEntry> EntriesOf(const CToolsCollection& tools, bool CTool::*shown, int first,
                                      int last) {
  std::vector<LToolMenuEntry> entries;
  for (const CTool& tool : tools) {
    if (!(tool.*shown)) continue;
    const int id = first + static_cast<int>(entries.size());
    if (id > last) break;
    entries.push_back({id, tool.Title});
  }
  return entries;
}

// Must skip the same tools as EntriesOf, or a command would start another tool than the one its
// item shows. With flags yes, no, yes and position 1, the first tool lowers position to 0 and the
// third is returned.
const CTool* ToolAt(const CToolsCollection& tools, bool CTool::*shown, int position) {
  if (position < 0) return nullptr;
  for (const CTool& tool : tools) {
    if (!(tool.*shown)) continue;
    if (position-- == 0) return &tool;
  }
  return nullptr;
}

}  // namespace

std::vector<LToolMenuEntry> ToolMenuEntries(const CToolsCollection& tools) {
  return EntriesOf(tools, &CTool::ShowInMenu, kCmdFirstTool, kCmdLastTool);
}

const CTool* ToolOfMenuCommand(const CToolsCollection& tools, int id) {
  if (id < kCmdFirstTool || id > kCmdLastTool) return nullptr;
  return ToolAt(tools, &CTool::ShowInMenu, id - kCmdFirstTool);
}

std::vector<LToolMenuEntry> ToolButtonEntries(const CToolsCollection& tools) {
  return EntriesOf(tools, &CTool::ShowAsBtn, kCmdFirstExplorerToolButton,
                   kCmdLastExplorerToolButton);
}

const CTool* ToolOfButtonCommand(const CToolsCollection& tools, int id) {
  if (id < kCmdFirstExplorerToolButton || id > kCmdLastExplorerToolButton) return nullptr;
  return ToolAt(tools, &CTool::ShowAsBtn, id - kCmdFirstExplorerToolButton);
}

// A negative index stands for the first path, and one past the end gives an empty string.
std::u16string LExplorerSelectionCopy::GetExplorerSelectionPath(int index) {
  if (paths_.empty()) return {};
  if (index < 0) return paths_.front();
  return static_cast<std::size_t>(index) < paths_.size() ? paths_[index] : std::u16string();
}

std::u16string LExplorerSelectionCopy::GetExplorerSelectionFileName(int index) {
  std::u16string folder;
  return SplitPathFileAndFolder(GetExplorerSelectionPath(index), folder);
}

// Both kinds of separator are accepted, but the result has forward slashes: "C:\a\b.xml" gives
// "C:/a". A path without a separator comes back whole.
std::u16string LExplorerSelectionCopy::GetExplorerSelectionFolder(int index) {
  std::u16string path = GetExplorerSelectionPath(index);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(0, slash);
}

// With an empty selection the caller's vector is left as it was.
bool LExplorerSelectionCopy::GetExplorerSelectionPaths(std::vector<std::u16string>& paths) {
  if (paths_.empty()) return false;
  paths = paths_;
  return true;
}

std::vector<std::vector<std::u16string>> ToolProgramRuns(
    const CTool& tool, const std::vector<std::u16string>& selection) {
  std::vector<std::vector<std::u16string>> runs;
  if (selection.empty() || tool.Command.empty()) return runs;
  LExplorerSelectionCopy copy(selection);
  const CToolArgumentsExpander expander(&copy);
  // The command goes in as it stands; macros are expanded in the arguments only.
  auto runFor = [&](int index) {
    std::vector<std::u16string> run{tool.Command};
    for (std::u16string& argument : expander.ExpandToArguments(tool.Arguments, index))
      run.push_back(std::move(argument));
    runs.push_back(std::move(run));
  };
  // One run covers all the paths here, so no single index applies; the copy answers -1 with the
  // first path.
  if (HasAllSelectedPathsMacro(tool.Arguments)) {
    runFor(-1);
  } else {
    for (std::size_t i = 0; i < selection.size(); ++i) runFor(static_cast<int>(i));
  }
  return runs;
}

// For a stylesheet tool the Arguments field is the pattern of the input path. Expand is used
// instead of ExpandToArguments because each result is one path, not a list of arguments.
std::vector<LToolTransformation> ToolTransformations(const CTool& tool,
                                                     const std::vector<std::u16string>& selection) {
  std::vector<LToolTransformation> transformations;
  LExplorerSelectionCopy copy(selection);
  const CToolArgumentsExpander expander(&copy);
  for (std::size_t i = 0; i < selection.size(); ++i) {
    const int index = static_cast<int>(i);
    transformations.push_back(
        {expander.Expand(tool.Arguments, index), expander.Expand(tool.XSLOutput, index)});
  }
  return transformations;
}
