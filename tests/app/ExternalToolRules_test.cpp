/*
 * Checks how the user's external tools get command ids and how a tool's argument template becomes
 * the programs to run. Menu entries and buttons number the tools separately, each counting just
 * the tools shown there, and the lookup from id back to tool has to count the same way. For a run,
 * the selected paths are put into the template's placeholders, either one run per path or one run
 * for all.
 */
#include "app/ExternalToolRules.h"

#include <gtest/gtest.h>

#include "commands/CommandIds.h"

namespace {

CTool Tool(std::u16string title, bool inMenu, bool asButton = true) {
  CTool tool;
  tool.Title = std::move(title);
  tool.ShowInMenu = inMenu;
  tool.ShowAsBtn = asButton;
  return tool;
}

using Arguments = std::vector<std::u16string>;

}  // namespace

TEST(ExternalToolMenu, OnlyToolsShownInTheMenuGetIdsInListOrder) {
  CToolsCollection tools;
  tools.push_back(Tool(u"first", true));
  tools.push_back(Tool(u"second", false, false));
  tools.push_back(Tool(u"third", true));
  const std::vector<LToolMenuEntry> entries = ToolMenuEntries(tools);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 32821);
  EXPECT_EQ(entries[0].title, u"first");
  EXPECT_EQ(entries[1].id, 32822);
  EXPECT_EQ(entries[1].title, u"third");
  // Id 32822 is the second menu entry but the third tool in the list: the hidden tool takes no
  // number, so the id offset cannot serve as a list index.
  ASSERT_NE(ToolOfMenuCommand(tools, 32822), nullptr);
  EXPECT_EQ(ToolOfMenuCommand(tools, 32822)->Title, u"third");
  EXPECT_EQ(ToolOfMenuCommand(tools, 32823), nullptr);
  EXPECT_EQ(ToolOfMenuCommand(tools, kCmdOptions), nullptr);

  // Buttons count the tools with "ShowAsBtn" from 163.
  const std::vector<LToolMenuEntry> buttons = ToolButtonEntries(tools);
  // The second tool is no button either, so the third one gets 163 + 1 = 164.
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[1].id, 164);
  EXPECT_EQ(ToolOfButtonCommand(tools, 164)->Title, u"third");
  EXPECT_EQ(ToolOfButtonCommand(tools, 165), nullptr);
}

TEST(ExternalToolMenu, TheIdsStopBeforeTheOptionsCommand) {
  CToolsCollection tools;
  for (int i = 0; i < 90; ++i) tools.push_back(Tool(u"t", true));
  const std::vector<LToolMenuEntry> entries = ToolMenuEntries(tools);
  // From 32821 on, 80 ids end at 32900, so 10 of the 90 tools get no entry and kCmdOptions stays
  // free.
  ASSERT_EQ(entries.size(), 80u);
  EXPECT_EQ(entries.back().id, kCmdLastTool);
  EXPECT_LT(entries.back().id, kCmdOptions);
  EXPECT_EQ(ToolButtonEntries(tools).back().id, kCmdLastExplorerToolButton);
}

TEST(ExternalToolRuns, SelectedPathsStayOneArgumentWhateverTheyHold) {
  const struct {
    const char* what;
    std::u16string arguments;
    std::vector<std::u16string> selection;
    std::vector<Arguments> runs;
  } cases[] = {
      {"blanks, quotes, $ and ; in a name",
       u"-v $(SelectedPath)",
       {u"/d/a b \"c\" $(x) ;rm -rf ~.json"},
       {{u"/usr/bin/tool", u"-v", u"/d/a b \"c\" $(x) ;rm -rf ~.json"}}},
      {"one run per selected path, in selection order",
       u"--check $(SelectedFileName)",
       {u"/d/one.json", u"/d/two.json"},
       {{u"/usr/bin/tool", u"--check", u"one.json"}, {u"/usr/bin/tool", u"--check", u"two.json"}}},
      {"all selected paths: one run, each path its own argument",
       u"-a $(AllSelectedPaths) -z",
       {u"/d/x y.json", u"/d/z.json"},
       {{u"/usr/bin/tool", u"-a", u"/d/x y.json", u"/d/z.json", u"-z"}}},
      {"the file title keeps every dot but the last",
       u"$(CurrentFolder)/out/$(SelectedFileTitle).txt",
       {u"/x/report.final.json"},
       {{u"/usr/bin/tool", u"/x/out/report.final.txt"}}},
      {"quoted template text stays one argument",
       u"\"--title=a b\" $(SelectedPath)",
       {u"/p.json"},
       {{u"/usr/bin/tool", u"--title=a b", u"/p.json"}}},
      {"no selection: nothing runs", u"$(SelectedPath)", {}, {}},
  };
  // Each expected run starts with the command. Quotes in the template group words into one
  // argument, while blanks and quotes inside a path stay plain text and $(x) there is not expanded
  // again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTool tool;
    tool.Command = u"/usr/bin/tool";
    tool.Arguments = c.arguments;
    EXPECT_EQ(ToolProgramRuns(tool, c.selection), c.runs);
  }
}

TEST(ExternalToolRuns, ATransformationPerSelectedPath) {
  CTool tool;
  tool.Type = kToolAppliesStylesheet;
  tool.XSL = u"/s/style.xsl";
  tool.Arguments = u"$(SelectedPath)";
  tool.XSLOutput = u"$(CurrentFolder)/$(SelectedFileTitle).html";
  // Both templates are expanded for each path: /e/b.c.xml gives the folder /e and the title b.c,
  // hence /e/b.c.html.
  const std::vector<LToolTransformation> steps =
      ToolTransformations(tool, {u"/d/a.xml", u"/e/b.c.xml"});
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].input, u"/d/a.xml");
  EXPECT_EQ(steps[0].output, u"/d/a.html");
  EXPECT_EQ(steps[1].input, u"/e/b.c.xml");
  EXPECT_EQ(steps[1].output, u"/e/b.c.html");
}
