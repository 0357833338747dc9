/*
 * Keeps the list of user tools in numbered registry sub-keys and fills the File Explorer selection
 * into their argument texts. CToolsCollection walks the sub-keys and leaves the values of each to
 * CTool. CToolArgumentsExpander takes one snapshot of the selection per call and puts it into a
 * text, either as a single string or as an argument vector. The vector form relies on
 * SplitCommandLine and splits before it expands.
 */
#include "foundation/ExternalTools.h"

#include <array>

#include "foundation/AppInterface.h"
#include "foundation/ExternalPrograms.h"
#include "foundation/PathUtils.h"
#include "foundation/RegistryValues.h"
#include "foundation/TextFormat.h"

using platform::RegistryKey;

namespace {

// Matched exactly, case included. Each ends in its only closing bracket, so none is the start of
// another and the order in which they are tried does not matter.
constexpr std::u16string_view kSelectedPath = u"$(SelectedPath)";
constexpr std::u16string_view kCurrentFolder = u"$(CurrentFolder)";
constexpr std::u16string_view kSelectedFileName = u"$(SelectedFileName)";
constexpr std::u16string_view kSelectedFileTitle = u"$(SelectedFileTitle)";
constexpr std::u16string_view kAllSelectedPaths = u"$(AllSelectedPaths)";

// The registry holds unsigned numbers: -1 is written as 0xFFFFFFFF and the cast here brings it
// back as -1. `out` stays as it was when the value cannot be read.
void ReadInt(const RegistryKey& key, std::u16string_view name, std::int32_t& out) {
  std::uint32_t number = 0;
  if (ReadRegistryDWord(key, name, number)) out = static_cast<std::int32_t>(number);
}

}  // namespace

void CTool::ReadFromRegistry(const RegistryKey& key) {
  ReadRegistryString(key, u"Title", Title);
  ReadRegistryString(key, u"Command", Command);
  ReadRegistryString(key, u"Arguments", Arguments);
  ReadRegistryString(key, u"IconFile", IconFile);
  ReadRegistryString(key, u"XSL", XSL);
  ReadRegistryString(key, u"XSLOutput", XSLOutput);
  ReadRegistryBool(key, u"ShowAsBtn", ShowAsBtn);
  ReadRegistryBool(key, u"ShowInMenu", ShowInMenu);
  ReadRegistryBool(key, u"ShowOutput", ShowOutput);
  ReadInt(key, u"IconIndex", IconIndex);
  ReadInt(key, u"Type", Type);
}

// The value names must stay the same as those in ReadFromRegistry, or a saved field comes back as
// its default.
void CTool::WriteToRegistry(const RegistryKey& key) const {
  key.SetString(u"Title", Title);
  key.SetString(u"Command", Command);
  key.SetString(u"Arguments", Arguments);
  key.SetString(u"IconFile", IconFile);
  key.SetString(u"XSL", XSL);
  key.SetString(u"XSLOutput", XSLOutput);
  WriteRegistryBool(key, u"ShowAsBtn", ShowAsBtn);
  WriteRegistryBool(key, u"ShowInMenu", ShowInMenu);
  WriteRegistryBool(key, u"ShowOutput", ShowOutput);
  key.SetDWord(u"IconIndex", static_cast<std::uint32_t>(IconIndex));
  key.SetDWord(u"Type", static_cast<std::uint32_t>(Type));
}

// Two digits are a minimum, not a limit: 5 gives Tool05 and 100 gives Tool100.
std::u16string ToolRegistryKeyName(int position) {
  return FormatText(u"Tool%02d", position);
}

// Numbers must run without a gap: with Tool00, Tool01 and Tool03 present, two tools are loaded and
// Tool03 is not reached.
void CToolsCollection::LoadFromRegistry(const RegistryKey& toolsKey) {
  clear();
  for (int n = 0;; ++n) {
    std::unique_ptr<RegistryKey> sub = toolsKey.OpenSubKey(ToolRegistryKeyName(n));
    if (!sub) break;
    CTool& tool = emplace_back();
    tool.ReadFromRegistry(*sub);
  }
}

void CToolsCollection::SaveToRegistry(const RegistryKey& toolsKey) const {
  int n = 0;
  for (const CTool& tool : *this) {
    const std::u16string name = ToolRegistryKeyName(n);
    // Removes what an earlier tool left under this number, so that the new key holds only the
    // values written below.
    DeleteRegistryKeyTree(toolsKey, name);
    std::unique_ptr<RegistryKey> sub = toolsKey.CreateSubKey(name);
    if (!sub) continue;  // the next tool takes this number
    tool.WriteToRegistry(*sub);
    ++n;
  }
  // Sub-keys beyond the list belong to tools deleted since the last save.
  for (;; ++n) {
    // `n` is now the number of tools written: after saving two over five, this removes Tool02,
    // Tool03 and Tool04.
    const std::u16string name = ToolRegistryKeyName(n);
    if (!toolsKey.OpenSubKey(name)) break;
    if (toolsKey.DeleteSubKey(name) != platform::RegistryStatus::Ok) break;
  }
}

bool HasAllSelectedPathsMacro(std::u16string_view text) {
  return text.find(kAllSelectedPaths) != std::u16string_view::npos;
}

struct CToolArgumentsExpander::Selection {
  std::u16string path;
  std::u16string folder;
  std::u16string fileName;
  std::u16string fileTitle;
  std::vector<std::u16string> all;
};

// Needs a non-null `selection_`, which both callers check first. `index` picks the single item;
// the list of all paths does not depend on it.
CToolArgumentsExpander::Selection CToolArgumentsExpander::ReadSelection(int index) const {
  Selection selection;
  selection.path = selection_->GetExplorerSelectionPath(index);
  selection.folder = selection_->GetExplorerSelectionFolder(index);
  selection.fileName = selection_->GetExplorerSelectionFileName(index);
  std::u16string extension;
  selection.fileTitle = SplitFileExtension(selection.fileName, extension);
  selection_->GetExplorerSelectionPaths(selection.all);
  return selection;
}

std::u16string CToolArgumentsExpander::ExpandWith(std::u16string_view text,
                                                  const Selection& selection) const {
  std::u16string quotedAll;
  for (const std::u16string& path : selection.all) {
    if (!quotedAll.empty()) quotedAll += u' ';
    quotedAll += u'"' + path + u'"';
  }
  // Holds pointers, not copies, into `selection` and `quotedAll`, which both outlive the loop
  // below.
  const std::array<std::pair<std::u16string_view, const std::u16string*>, 5> macros = {{
      {kSelectedPath, &selection.path},
      {kCurrentFolder, &selection.folder},
      {kSelectedFileName, &selection.fileName},
      {kSelectedFileTitle, &selection.fileTitle},
      {kAllSelectedPaths, &quotedAll},
  }};
  std::u16string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == u'$') {
      for (const auto& [macro, value] : macros) {
        // substr shortens itself near the end of the text, so a cut-off macro such as "$(Sel" just
        // fails to match and is copied character by character, like an unknown "$(Foo)".
        if (text.substr(i, macro.size()) == macro) {
          result += *value;
          i += macro.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) result += text[i++];
  }
  return result;
}

std::u16string CToolArgumentsExpander::Expand(std::u16string_view text, int index) const {
  if (!selection_) return std::u16string(text);
  return ExpandWith(text, ReadSelection(index));
}

// Splitting comes first so that blanks in a path cannot break an argument: `-i $(SelectedPath)`
// with /a b selected gives -i and /a b, two arguments.
std::vector<std::u16string> CToolArgumentsExpander::ExpandToArguments(std::u16string_view text,
                                                                      int index) const {
  std::vector<std::u16string> words = SplitCommandLine(text);
  if (!selection_) return words;
  const Selection selection = ReadSelection(index);
  std::vector<std::u16string> arguments;
  for (const std::u16string& word : words) {
    // With nothing selected this adds no argument at all. Inside a longer word, as in
    // `--in=$(AllSelectedPaths)`, the paths stay in one argument, with the quotes ExpandWith puts
    // around them.
    if (word == kAllSelectedPaths) {
      arguments.insert(arguments.end(), selection.all.begin(), selection.all.end());
    } else {
      arguments.push_back(ExpandWith(word, selection));
    }
  }
  return arguments;
}
