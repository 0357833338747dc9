/*
 * Checks which commands the file explorer enables for five selections, from none to a file with a
 * folder, and which ones the reports window keeps. Each state comes back as an optional, where no
 * value means that the command's state is not decided there.
 */
#include "app/explorer/ExplorerCommandStates.h"

#include <gtest/gtest.h>

#include "commands/CommandIds.h"

namespace {

// An undecided command counts as disabled here, so a false in the table does not show which of the
// two it is; has_value() is asked separately for that.
bool EnabledIn(int id, const LExplorerSelectionSummary& selection) {
  const std::optional<LCommandState> state = ExplorerCommandState(id, selection, false);
  return state && state->Enabled;
}

TEST(ExplorerCommandStates, FollowTheSelection) {
  // The first field counts the selected items; the next two tell whether files and whether folders
  // are among them.
  const LExplorerSelectionSummary none{};
  const LExplorerSelectionSummary oneFolder{1, false, true, false};
  const LExplorerSelectionSummary oneFile{1, true, false, false};
  const LExplorerSelectionSummary twoFiles{2, true, false, false};
  const LExplorerSelectionSummary fileAndFolder{2, true, true, false};
  struct Case {
    int id;
    bool none, oneFolder, oneFile, twoFiles, fileAndFolder;
  } cases[] = {
      {kCmdCheckJSONWellFormed, false, false, true, true, true},
      {kCmdExplorerCopyPath, false, true, true, false, false},
      {kCmdExplorerNewFolder, true, true, true, true, true},
      {kCmdExplorerCopy, false, false, true, true, false},
      {kCmdExplorerProperties, false, true, true, true, true},
      {kCmdExplorerDelete, false, true, true, true, true},
      {kCmdOpenCurrentFolder, true, true, true, true, true},
      {kCmdExplorerSelectAll, true, true, true, true, true},
      {kCmdPrettyPrintJSON, false, false, true, false, false},
      {kCmdRunStreamingValidator, false, false, true, false, false},
      {kCmdValidateJSON, false, false, false, false, false},
      {kCmdOpenSelected, true, true, true, true, true},
      {kCmdConvertJSONToXML, true, true, true, true, true},
      {kCmdConvertXMLToJSON, true, true, true, true, true},
      {kCmdConvertJSONToCSV, true, true, true, true, true},
      {kCmdConvertCSV, true, true, true, true, true},
      {kCmdApplyJSONPatch, false, false, true, true, true},
      {kCmdPrettyPrintXML, false, false, true, true, true},
      {kCmdUnescapeJSONText, false, false, false, false, false},
  };
  // Rules differ by count and kind: kCmdExplorerCopyPath wants exactly one item, kCmdExplorerCopy
  // files without a folder, kCmdCheckJSONWellFormed at least one file, and kCmdPrettyPrintJSON a
  // single file and nothing else.
  for (const Case& c : cases) {
    EXPECT_EQ(EnabledIn(c.id, none), c.none) << c.id;
    EXPECT_EQ(EnabledIn(c.id, oneFolder), c.oneFolder) << c.id;
    EXPECT_EQ(EnabledIn(c.id, oneFile), c.oneFile) << c.id;
    EXPECT_EQ(EnabledIn(c.id, twoFiles), c.twoFiles) << c.id;
    EXPECT_EQ(EnabledIn(c.id, fileAndFolder), c.fileAndFolder) << c.id;
  }
  // The pointer switch shows its check mark while disabled.
  const auto pointer = ExplorerCommandState(kCmdShowJSONPointerInStatusLine, oneFile, true);
  ASSERT_TRUE(pointer.has_value());
  EXPECT_FALSE(pointer->Enabled);
  EXPECT_EQ(pointer->Checked, true);
  EXPECT_FALSE(ExplorerCommandState(kCmdSave, oneFile, false).has_value()) << "not decided here";
}

// No selection is passed here: kCmdExplorerCopyPath, which a single item enables in the explorer,
// stays disabled.
TEST(ExplorerCommandStates, ReportsWindowKeepsOnlyTheAlwaysEnabled) {
  EXPECT_TRUE(ReportsCommandState(kCmdOpenSelected)->Enabled);
  EXPECT_TRUE(ReportsCommandState(kCmdNewFile)->Enabled);
  EXPECT_FALSE(ReportsCommandState(kCmdValidateJSON)->Enabled);
  EXPECT_FALSE(ReportsCommandState(kCmdExplorerCopyPath)->Enabled);
  EXPECT_FALSE(ReportsCommandState(kCmdSave).has_value());
}

}  // namespace
