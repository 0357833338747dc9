#pragma once
// The user's external tools: programs to run, or stylesheets to apply, on the
// items selected in the File Explorer, kept in the registry store under
// "Software\brindlewick\Tools" with one sub-key per tool ("Tool00", "Tool01",
// ...), and the argument macros that name the selection.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UserRegistry.h"

class LAppInterface;

// The key under the current user that holds the tools.
inline constexpr std::u16string_view kToolsRegistryKey = u"Software\\brindlewick\\Tools";

enum CToolType : std::int32_t {
  kToolRunsProgram = 0,       // Command runs with Arguments
  kToolAppliesStylesheet = 1  // XSL transforms the input Arguments into XSLOutput
};

class CTool {
public:
  CTool() = default;
  virtual ~CTool() = default;

  // Fills the fields from the values of `key`; a missing value keeps the field.
  void ReadFromRegistry(const platform::RegistryKey& key);
  void WriteToRegistry(const platform::RegistryKey& key) const;

  std::u16string Title;
  std::u16string Command;
  std::u16string XSL;
  std::u16string XSLOutput;
  std::int32_t Type = kToolRunsProgram;
  std::u16string Arguments;
  std::u16string IconFile;
  std::int32_t IconIndex = 0;
  bool ShowAsBtn = true;
  bool ShowInMenu = true;
  bool ShowOutput = false;
};

// The tools in the order of the menu, the buttons and the registry sub-keys.
class CToolsCollection : public std::list<CTool> {
public:
  CToolsCollection() = default;
  virtual ~CToolsCollection() = default;

  void RemoveAll() { clear(); }
  // Replaces the list by the tools of "Tool00", "Tool01", ... up to the first
  // number that has no sub-key.
  void LoadFromRegistry(const platform::RegistryKey& toolsKey);
  // Writes the list as "Tool00", "Tool01", ... and removes every sub-key
  // numbered beyond it, so tools deleted since the last save stay deleted; an
  // empty list removes them all.
  void SaveToRegistry(const platform::RegistryKey& toolsKey) const;
};

// The name of the sub-key of the tool at `position`: "Tool%02d".
std::u16string ToolRegistryKeyName(int position);

// True when the text holds "$(AllSelectedPaths)".
bool HasAllSelectedPathsMacro(std::u16string_view text);

// Replaces the argument macros by the File Explorer selection:
//   "$(SelectedPath)"      the path of the selected item
//   "$(CurrentFolder)"     that path up to its last separator
//   "$(SelectedFileName)"  its file name
//   "$(SelectedFileTitle)" its file name without the extension
//   "$(AllSelectedPaths)"  every selected path in double quotes, one blank between
// Macros are found in the text as written and replaced in one pass: text that
// a macro brings in (a file named "x$(AllSelectedPaths).xml") is never read
// as a macro again.
class CToolArgumentsExpander {
public:
  explicit CToolArgumentsExpander(LAppInterface* selection) : selection_(selection) {}
  virtual ~CToolArgumentsExpander() = default;

  // The text with every macro replaced for the selected item `index` (below 0:
  // the first). Without a selection provider the text comes back unchanged.
  std::u16string Expand(std::u16string_view text, int index) const;

  // The argument vector of the text: it is split into arguments as written
  // (SplitCommandLine) and the macros are replaced inside each argument, so a
  // selected path is always one argument whatever characters it holds; an
  // argument that is exactly "$(AllSelectedPaths)" becomes one argument per
  // selected path.
  std::vector<std::u16string> ExpandToArguments(std::u16string_view text, int index) const;

private:
  struct Selection;
  std::u16string ExpandWith(std::u16string_view text, const Selection& selection) const;
  Selection ReadSelection(int index) const;

  LAppInterface* selection_;
};
