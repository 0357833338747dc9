// The View menu's switches, folding, "Copy JSON Pointer" and the recent-file
// list in the running program: each switch changes one document only, the
// grid's pointer reaches the clipboard, and a closed file comes back from
// the "Recent files" menu.

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "grid/window/LQuorriGridView.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::WriteWholeFile;
using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

// The tests share the one application behind AppWithFrame, so a document left open by one test
// would still be there in the next. That is why documents are closed both before and after each
// test.
class ViewCommandsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    editor_ = app_->EditorWindow();
    ASSERT_NE(editor_, nullptr);
    // The front document is read afresh in each round because closing takes it out of the list.
    // The loop ends only when the list is empty.
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    // Answers and questions left by an earlier test are dropped, so a later check that no question
    // was asked speaks of the current test alone.
    Dialogs().answers.clear();
    Dialogs().questions.clear();
    // The test's own name goes into the folder name, which keeps the files of different tests
    // apart.
    folder_ = windowtest::RunFolder() + "/view-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    Pump();
  }
  // Runs a command the way a menu click does: the program's id is turned into the toolkit's id and
  // sent through the frame's event handling. Pump then lets follow-up events run, so callers can
  // check the result at once. State, in contrast, takes the program's id as it is.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, ToToolkitId(id));
    app_->MainFrame()->ProcessWindowEvent(event);
    Pump();
  }
  LCommandState State(int id) { return app_->Commands().QueryState(id); }
  // The cast to a reference throws std::bad_cast when the document's text view is of another type,
  // so a wrong view fails the test here rather than at some later call.
  static LQuorriStyledTextCtrl& ControlOf(LQuorriDocument& document) {
    return *dynamic_cast<LQuorriTextView&>(document.TextView()).Control();
  }

  QuorriAppApp* app_ = nullptr;
  LQuorriEditorParentWnd* editor_ = nullptr;
  std::string folder_;
};

TEST_F(ViewCommandsWindow, ASwitchChangesTheActiveDocumentOnly) {
  // The document created last becomes the active one, which the assertion below confirms. The
  // commands must therefore act on the second document and leave the first alone.
  LQuorriDocument* first =
      app_->NewDocumentWithText(u"a.json", u"{\n  \"a\": [1, 2]\n}\n", kFormatJSON, kViewText);
  LQuorriDocument* second =
      app_->NewDocumentWithText(u"b.json", u"{\n  \"b\": 1\n}\n", kFormatJSON, kViewText);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Pump(5);
  ASSERT_EQ(editor_->GetActiveDocument(), second);
  // Each row pairs a command with the getter that shows its effect, held as a member function
  // pointer so that one loop can serve all three switches.
  const struct {
    int id;
    int (wxStyledTextCtrl::*state)() const;
  } switches[] = {
      {kCmdWrapLines, &wxStyledTextCtrl::GetWrapMode},
      {kCmdShowWhitespace, &wxStyledTextCtrl::GetViewWhiteSpace},
      {kCmdShowIndentGuides, &wxStyledTextCtrl::GetIndentationGuides},
  };
  for (const auto& s : switches) {
    // The values before the command are kept and compared afterwards, so the test does not depend
    // on which mode a new document starts in.
    const int before = (ControlOf(*first).*s.state)();
    const int other = (ControlOf(*second).*s.state)();
    // Checked is optional, and a missing value counts as unchecked. After the command it must read
    // as the opposite.
    const bool checked = State(s.id).Checked.value_or(false);
    Command(s.id);
    EXPECT_NE((ControlOf(*second).*s.state)(), other) << s.id;
    EXPECT_EQ((ControlOf(*first).*s.state)(), before) << s.id << ": the other document stays";
    EXPECT_EQ(State(s.id).Checked.value_or(false), !checked) << s.id;
  }

  // Folding: enabled on the line that opens a fold, and it folds there.
  LQuorriStyledTextCtrl& control = ControlOf(*second);
  // Fold levels are set while the text is styled. Styling the whole document now, from 0 to the
  // end, makes sure the first line is known as a fold header before the command's state is asked
  // for.
  control.Colourise(0, -1);
  control.GotoPos(0);
  Pump();
  ASSERT_TRUE(State(kCmdCollapseLine).Enabled);
  Command(kCmdCollapseLine);
  EXPECT_FALSE(control.GetFoldExpanded(0));
  Command(kCmdExpandAll);
  EXPECT_TRUE(control.GetFoldExpanded(0));
  control.GotoPos(control.PositionFromLine(1));
  Pump();
  EXPECT_FALSE(State(kCmdCollapseLine).Enabled) << "line 2 opens no fold";
}

TEST_F(ViewCommandsWindow, CopyJSONPointerInTheGridFillsTheClipboard) {
  // The pointer used below walks this text: member "a", then member "b c" with its blank, then
  // index 1, which counts from zero and so names the value 20.
  LQuorriDocument* document =
      app_->NewDocumentWithText(u"g.json", u"{\"a\": {\"b c\": [10, 20]}}", kFormatJSON, kViewText);
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(editor_->SwitchActiveDocumentView(kViewGrid, true));
  Pump(10);
  // The cast throws if the switch above did not make the grid the active view.
  auto& grid = dynamic_cast<LQuorriGridView&>(*document->GetActiveView());
  ASSERT_TRUE(grid.SelectBoxByPath(u"/a/b c/1"));
  Pump();
  ASSERT_TRUE(State(kCmdCopyJSONPointer).Enabled);
  Command(kCmdCopyJSONPointer);
  {
    // The locker opens the clipboard and closes it at the end of this block. It offers only
    // operator!, hence the double negation in the check.
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    // A JSON Pointer escapes only "~" and "/", so the blank in the name must arrive unchanged.
    EXPECT_EQ(data.GetText(), "/a/b c/1");
  }
  EXPECT_TRUE(Dialogs().questions.empty());
  // Zoom has nothing to do in the grid.
  EXPECT_FALSE(State(kCmdZoomIn).Enabled);
  EXPECT_FALSE(State(kCmdWrapLines).Enabled);
}

// The boxes of a grid, counted through the tree.
int CountBoxes(const LGridBox* box) {
  // A grid without a root counts as zero boxes. Otherwise the box itself counts as one and each
  // child adds its whole subtree, so a box with two childless children gives 3.
  if (!box) return 0;
  int count = 1;
  for (const LGridBox* child : box->children) count += CountBoxes(child);
  return count;
}

// The keys are sent as simulated input rather than as command events, which also tests that they
// reach the grid's commands. The document keeps growing from one key to the next, so each pass
// compares with its own count.
TEST_F(ViewCommandsWindow, EachInsertKeyOfTheGridInsertsItsBox) {
  LQuorriDocument* document =
      app_->NewDocumentWithText(u"keys.json", u"{\"a\": 1, \"b\": [2]}", kFormatJSON, kViewText);
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(editor_->SwitchActiveDocumentView(kViewGrid, true));
  Pump(10);
  auto& view = dynamic_cast<LQuorriGridView&>(*document->GetActiveView());
  // The keyboard focus belongs to this inner grid and not to the view around it, so the focus
  // checks below compare with its address.
  LGridView& grid = *view.Grid();
  const struct {
    int id;
    char key;
    int modifiers;
    const char* text;
  } keys[] = {
      {kCmdInsertObject, 'B', wxMOD_CONTROL, "Ctrl+B"},
      {kCmdAppendObject, 'B', wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+B"},
      {kCmdInsertArray, 'L', wxMOD_CONTROL, "Ctrl+L"},
      {kCmdAppendArray, 'L', wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+L"},
      {kCmdInsertValue, 'U', wxMOD_CONTROL, "Ctrl+U"},
      {kCmdAppendValue, 'U', wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+U"},
  };
  wxUIActionSimulator sim;
  for (const auto& k : keys) {
    SCOPED_TRACE(k.text);
    // This stays empty when the table has no entry for the command, and the comparison below then
    // fails.
    std::string shown;  // what the context menu shows after the item's text
    for (const LAcceleratorSpec& entry : GridInsertKeyTable())
      if (entry.id == k.id) shown = Utf16ToUtf8(AcceleratorText(entry));
    EXPECT_EQ(shown, k.text);
    // The member "a" selected, the focus in the grid, then the key.
    ASSERT_TRUE(view.SelectBoxByPath(u"/a"));
    // Simulated keys go to whichever window has the focus, so the frame is raised first and the
    // focus is awaited below, as it may arrive only after some events.
    app_->MainFrame()->Raise();
    grid.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &grid; }, 5));
    ASSERT_TRUE(State(k.id).Enabled);
    // Counted just before the key is sent. The wait below asks only for a higher count, because
    // the key is handled later, when events are pumped.
    const int before = CountBoxes(grid.GetRoot());
    sim.Char(k.key, k.modifiers);
    ASSERT_TRUE(PumpUntil([&] { return CountBoxes(grid.GetRoot()) > before; }, 5));
    // The new box is named in place; Escape leaves it.
    sim.Char(WXK_ESCAPE);
    // Escape must be handled before the next pass selects "/a" and sends its key, or the key could
    // land in the name editor.
    Pump(5);
  }
  // In the text view the same keys keep the component's meaning: Ctrl+U
  // makes the selection lower case there.
  ASSERT_TRUE(editor_->SwitchActiveDocumentView(kViewText, true));
  Pump(5);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  control.SetText("ABC");
  control.SelectAll();
  control.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));
  sim.Char('U', wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return control.GetText() == "abc"; }, 5)) << control.GetText();
}

TEST_F(ViewCommandsWindow, ARecentFileEntryReopensAClosedFile) {
  const std::string path = folder_ + "/recent.json";
  WriteWholeFile(path, "{\"r\": 1}\n");
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  // Stops the test on an empty list, since the next line reads its front element.
  ASSERT_FALSE(app_->RecentFiles().empty());
  EXPECT_EQ(app_->RecentFiles().front(), Utf8ToUtf16(path));
  // The File menu's submenu lists it.
  wxMenu* menu = app_->MainFrame()->RecentFilesMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->GetMenuItemCount(), 1u);
  EXPECT_NE(menu->FindItemByPosition(0)->GetItemLabelText().Find("recent.json"), wxNOT_FOUND);
  app_->CloseDocument(document, true);
  Pump();
  // Makes sure that the file is really closed. Without this check, finding it after the command
  // would not prove that the command opened it.
  ASSERT_EQ(editor_->FindDocumentByPath(Utf8ToUtf16(path)), nullptr);
  // The menu item's command opens it again.
  Command(kCmdFirstRecentFile);
  EXPECT_NE(editor_->FindDocumentByPath(Utf8ToUtf16(path)), nullptr);

  // An entry whose file is gone leaves the list.
  const std::string gone = folder_ + "/gone.json";
  WriteWholeFile(gone, "[]");
  LQuorriDocument* goneDocument =
      app_->OpenDocument(Utf8ToUtf16(gone), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(goneDocument, nullptr);
  app_->CloseDocument(goneDocument, true);
  // The file is deleted only after it was opened and closed, so its entry is still at the front of
  // the list when the command tries it.
  std::filesystem::remove(gone);
  ASSERT_EQ(app_->RecentFiles().front(), Utf8ToUtf16(gone));
  // The command meets the missing file and drops its entry, which brings recent.json back to the
  // front.
  Command(kCmdFirstRecentFile);
  EXPECT_EQ(app_->RecentFiles().front(), Utf8ToUtf16(path));
  // URLs never enter the list.
  app_->AddRecentFile(u"https://example.org/a.json");
  EXPECT_EQ(app_->RecentFiles().front(), Utf8ToUtf16(path));
}

}  // namespace
