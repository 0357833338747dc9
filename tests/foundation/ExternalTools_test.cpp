/*
 * Tests how the user's external tools are stored in the registry and how the macros in their
 * arguments are filled in. A tool collection saves its entries under numbered subkeys and loads
 * them by counting up from zero, so the tests look at gaps in the numbers and at keys left by a
 * longer list. The expander asks an application interface for the selected files, played here by a
 * class with a fixed list of paths. Text put in for a macro must be neither expanded again nor
 * split into several arguments.
 */
#include "foundation/ExternalTools.h"

#include <gtest/gtest.h>

#include "foundation/AppInterface.h"
#include "foundation/StringConvert.h"
#include "tests/foundation/SettingsTestFolder.h"

using platform::RegistryKey;
using platform::RegistryValue;

namespace {

// A File Explorer selection of fixed paths.
class FixedSelection : public LAppInterface {
public:
  explicit FixedSelection(std::vector<std::u16string> paths) : paths_(std::move(paths)) {}

  std::u16string GetExplorerSelectionPath(int index) override {
    // A negative index means the first path, and an index past the end gives an empty string.
    if (index < 0) index = 0;
    return static_cast<std::size_t>(index) < paths_.size() ? paths_[index] : u"";
  }
  std::u16string GetExplorerSelectionFolder(int index) override {
    const std::u16string path = GetExplorerSelectionPath(index);
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(0, slash);
  }
  std::u16string GetExplorerSelectionFileName(int index) override {
    const std::u16string path = GetExplorerSelectionPath(index);
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  bool GetExplorerSelectionPaths(std::vector<std::u16string>& paths) override {
    // With nothing selected the caller's list is left as it was, and only the result tells that
    // there are no paths.
    if (paths_.empty()) return false;
    paths = paths_;
    return true;
  }
  std::u16string NewDocumentReturningName(const std::u16string&, const std::u16string&) override {
    return u"";
  }

private:
  std::vector<std::u16string> paths_;
};

class ExternalToolsRegistry : public SettingsTestFolder {
protected:
  // Each call returns a new handle to the same key. When a test writes *ToolsKey() as an argument,
  // the temporary handle lives until the end of that statement, long enough for the save or load.
  std::unique_ptr<RegistryKey> ToolsKey() {
    return RegistryKey::Create(Registry(), kToolsRegistryKey);
  }
  std::vector<std::u16string> SubKeys() {
    std::vector<std::u16string> names;
    // The status is not looked at, so a key that cannot be listed simply shows up as an empty
    // list.
    Registry().ListSubKeys(kToolsRegistryKey, names);
    return names;
  }
  static CTool Tool(std::u16string title) {
    CTool tool;
    tool.Title = std::move(title);
    return tool;
  }
};

}  // namespace

TEST_F(ExternalToolsRegistry, EveryFieldSurvivesARoundTrip) {
  CToolsCollection tools;
  CTool& tool = tools.emplace_back();
  tool.Title = u"Lint \"it\"";
  tool.Command = u"/usr/bin/xmllint";
  tool.Arguments = u"--noout $(SelectedPath)";
  tool.XSL = u"/x/style.xsl";
  tool.XSLOutput = u"$(CurrentFolder)/out.html";
  tool.IconFile = u"/icons/a.png";
  tool.IconIndex = 3;
  tool.Type = kToolAppliesStylesheet;
  tool.ShowAsBtn = false;
  // The default is true, as the next test shows, so a value lost on the way would be noticed.
  tool.ShowInMenu = false;
  tool.ShowOutput = true;
  tools.SaveToRegistry(*ToolsKey());

  CToolsCollection loaded;
  loaded.LoadFromRegistry(*ToolsKey());
  ASSERT_EQ(loaded.size(), 1u);
  const CTool& back = loaded.front();
  EXPECT_EQ(back.Title, tool.Title);
  EXPECT_EQ(back.Command, tool.Command);
  EXPECT_EQ(back.Arguments, tool.Arguments);
  EXPECT_EQ(back.XSL, tool.XSL);
  EXPECT_EQ(back.XSLOutput, tool.XSLOutput);
  EXPECT_EQ(back.IconFile, tool.IconFile);
  EXPECT_EQ(back.IconIndex, 3);
  EXPECT_EQ(back.Type, kToolAppliesStylesheet);
  EXPECT_FALSE(back.ShowAsBtn);
  EXPECT_FALSE(back.ShowInMenu);
  EXPECT_TRUE(back.ShowOutput);
}

TEST_F(ExternalToolsRegistry, LoadingStopsAtTheFirstMissingNumberAndKeepsDefaults) {
  auto key = ToolsKey();
  // Tool02 is left out on purpose. Loading counts up from Tool00 and stops at the gap, so Tool03
  // is not read and two tools result.
  for (const char16_t* name : {u"Tool00", u"Tool01", u"Tool03"}) key->CreateSubKey(name);
  key->OpenSubKey(u"Tool00")->SetString(u"Title", u"first");
  key->OpenSubKey(u"Tool01")->SetDWord(u"ShowAsBtn", 2);

  CToolsCollection tools;
  tools.LoadFromRegistry(*key);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools.front().Title, u"first");
  EXPECT_TRUE(tools.front().ShowInMenu);  // missing value: the default
  EXPECT_TRUE(tools.back().ShowAsBtn);    // 2 reads as true ...

  // Saving writes the bool that was loaded and not the number it came from.
  tools.SaveToRegistry(*key);
  RegistryValue value;
  ASSERT_EQ(key->OpenSubKey(u"Tool01")->Query(u"ShowAsBtn", value), platform::RegistryStatus::Ok);
  EXPECT_EQ(value.number, 1u);  // ... and is written back as 1
}

TEST_F(ExternalToolsRegistry, SavingRemovesTheEntriesOfDeletedTools) {
  CToolsCollection five;
  for (const char16_t* title : {u"a", u"b", u"c", u"d", u"e"}) five.push_back(Tool(title));
  five.SaveToRegistry(*ToolsKey());
  ASSERT_EQ(SubKeys().size(), 5u);

  CToolsCollection three;
  for (const char16_t* title : {u"x", u"y", u"z"}) three.push_back(Tool(title));
  // The five earlier tools left Tool00 to Tool04. Saving three must also remove Tool03 and Tool04,
  // because loading counts on while keys exist and would bring "d" and "e" back.
  three.SaveToRegistry(*ToolsKey());
  EXPECT_EQ(SubKeys(), (std::vector<std::u16string>{u"Tool00", u"Tool01", u"Tool02"}));

  // An empty list deletes every tool, so deleted tools do not come back.
  CToolsCollection none;
  none.SaveToRegistry(*ToolsKey());
  EXPECT_TRUE(SubKeys().empty());
  CToolsCollection loaded;
  loaded.LoadFromRegistry(*ToolsKey());
  EXPECT_TRUE(loaded.empty());
}

// Numbers below ten are padded to two digits, and from 100 on the name simply grows longer.
TEST(ToolRegistryKeyName, CountsWithTwoDigitsAtLeast) {
  EXPECT_EQ(ToolRegistryKeyName(0), u"Tool00");
  EXPECT_EQ(ToolRegistryKeyName(99), u"Tool99");
  EXPECT_EQ(ToolRegistryKeyName(100), u"Tool100");
}

TEST(CToolArgumentsExpander, MacroTable) {
  FixedSelection selection({u"/d/report.xml", u"/e/two words.json"});
  const CToolArgumentsExpander expander(&selection);
  struct Case {
    std::u16string text;
    int index;
    std::u16string expanded;
  };
  // Index -1 picks the first path, and 5 is past the two paths and gives nothing.
  // $(AllSelectedPaths) ignores the index and puts each path in quotes. Macro names are
  // case-sensitive, and an unknown name or a missing closing bracket leaves the text as it is.
  const Case cases[] = {
      {u"$(SelectedFileTitle).out", 0, u"report.out"},
      {u"$(CurrentFolder)", 0, u"/d"},
      {u"$(SelectedFileName)", 1, u"two words.json"},
      {u"$(SelectedPath)", -1, u"/d/report.xml"},
      {u"$(SelectedPath)", 5, u""},
      {u"-i $(AllSelectedPaths)", 0, u"-i \"/d/report.xml\" \"/e/two words.json\""},
      {u"$(selectedpath) $(Unknown) $(SelectedPath", 0,
       u"$(selectedpath) $(Unknown) $(SelectedPath"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expander.Expand(c.text, c.index), c.expanded) << Utf16ToUtf8(c.text);
  }
  EXPECT_TRUE(HasAllSelectedPathsMacro(u"x $(AllSelectedPaths)"));
  EXPECT_FALSE(HasAllSelectedPathsMacro(u"x $(allselectedpaths)"));

  // An empty selection makes the macro vanish, while a null interface leaves it in the text
  // unexpanded.
  FixedSelection nothing({});
  EXPECT_EQ(CToolArgumentsExpander(&nothing).Expand(u"[$(AllSelectedPaths)]", 0), u"[]");
  EXPECT_EQ(CToolArgumentsExpander(nullptr).Expand(u"$(SelectedPath)", 0), u"$(SelectedPath)");
}

TEST(CToolArgumentsExpander, SubstitutedTextIsNeverExpandedAgain) {
  FixedSelection selection({u"/d/x$(AllSelectedPaths).xml", u"/secret/other.xml"});
  const CToolArgumentsExpander expander(&selection);
  // The first path itself contains the text of a macro. A second round of expansion would put both
  // selected paths into the result.
  EXPECT_EQ(expander.Expand(u"$(SelectedPath)", 0), u"/d/x$(AllSelectedPaths).xml");
  EXPECT_EQ(expander.Expand(u"$(SelectedFileTitle)", 0), u"x$(AllSelectedPaths)");
}

TEST(CToolArgumentsExpander, EachSelectedPathIsOneArgumentWhateverItHolds) {
  FixedSelection selection({u"/d/a \"b\" $x `id`;c.xml", u"/d/plain.xml"});
  const CToolArgumentsExpander expander(&selection);
  // The path holds blanks, quotes and shell characters and still fills exactly one argument, so
  // its own quotes take no part in the splitting. The quotes written around the title macro are
  // removed, and .out is joined to the title.
  EXPECT_EQ(
      expander.ExpandToArguments(u"--in $(SelectedPath) --out \"$(SelectedFileTitle).out\"", 0),
      (std::vector<std::u16string>{u"--in", u"/d/a \"b\" $x `id`;c.xml", u"--out",
                                   u"a \"b\" $x `id`;c.out"}));
  // Here the macro yields one argument for each path, without the quotes that Expand puts around
  // them.
  EXPECT_EQ(expander.ExpandToArguments(u"-v $(AllSelectedPaths)", -1),
            (std::vector<std::u16string>{u"-v", u"/d/a \"b\" $x `id`;c.xml", u"/d/plain.xml"}));
}
