// A file beyond "LargeFileViewSize" in the running program: the notice, the
// large-file view with its line selector, the search with F3 and from the
// Find pane, an edit saved through the "Start editing" and "Save changes"
// buttons and one cancelled, all with real keys and clicks.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "dialogs/LQuorriGotoLineDlg.h"
#include "dialogs/controls/LLineSelector.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/largefile/LQuorriLargeFileView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LLargeTextFile.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriFindReplacePane.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr int kNeedleLine = 700000;  // 1-based line of the far match

// Runs the program on generated files and checks the window, its buffer and the files on disk.
// SetUp keeps two options in limit_ and notice_ and overrides them, and TearDown puts them back,
// so one test's settings do not reach the next.
class LargeFileWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    editor_ = app_->EditorWindow();
    ASSERT_NE(editor_, nullptr);
    // Closing takes the document out of Documents(), so the front is read anew in each round.
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    // Each test gets a folder named after it. Tests count its entries to see whether a working
    // copy exists, so nothing else may be written there.
    folder_ = windowtest::RunFolder() + "/large-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
    Dialogs().answers.clear();
    Dialogs().questions.clear();
    Dialogs().largeFileNotices = 0;
    // Read before it is overwritten, or TearDown would restore the test's own value. With 1 as the
    // limit even the file of 30000 lines, under 2 MB at about 61 bytes a line, opens in the
    // large-file view.
    limit_ = app_->Options().LargeFileViewSize;
    app_->Options().LargeFileViewSize = 1;
    notice_ = app_->Options().ShowLargeFileInfoDlg;
    app_->Options().ShowLargeFileInfoDlg = true;
  }
  void TearDown() override {
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    app_->Options().LargeFileViewSize = limit_;
    app_->Options().ShowLargeFileInfoDlg = notice_;
    Pump();
  }

  // A JSON array of `lines` records, one a line, "needle" on line 2 and on
  // kNeedleLine.
  std::string WriteRecords(const std::string& name, int lines) {
    const std::string path = folder_ + "/" + name;
    // Binary mode writes a line end as one byte on Windows too, so the byte comparisons hold
    // there.
    std::ofstream out(path, std::ios::binary);
    out << "[\n";
    for (int i = 2; i < lines; ++i) {
      out << "  {\"id\": " << i << ", \"name\": \"record " << i << "\", \"tags\": [\"a\", \"b\"]";
      if (i == 2 || i == kNeedleLine) out << ", \"mark\": \"needle\"";
      out << "},\n";
    }
    out << "  {\"id\": 0}\n]\n";
    return path;
  }
  // The cast is to a reference, so another kind of view throws std::bad_cast; the tests assert
  // ViewKind() first.
  LQuorriLargeFileView& ViewOf(LQuorriDocument& document) {
    return dynamic_cast<LQuorriLargeFileView&>(document.View(kViewLargeFile));
  }
  // In screen coordinates, which wxUIActionSimulator expects.
  static wxPoint Centre(wxWindow& window) {
    const wxRect r = window.GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
  }
  void Click(wxUIActionSimulator& sim, wxWindow& window) {
    // Events are pumped between the move and the press so that the window sees the pointer arrive
    // first, and after the click so that its handler can run before the caller looks at the
    // result.
    sim.MouseMove(Centre(window));
    Pump(3);
    sim.MouseClick();
    Pump(5);
  }

  QuorriAppApp* app_ = nullptr;
  LQuorriEditorParentWnd* editor_ = nullptr;
  std::string folder_;
  std::uint32_t limit_ = 0;
  bool notice_ = true;
};

// The steps build on each other: the far match found with F3 is where the edit is typed, and the
// closing rounds open the file saved by that edit once more.
TEST_F(LargeFileWindow, ABigFileIsBrowsedSearchedAndEdited) {
  const std::string path = WriteRecords("big.json", 800000);
  // A record with a six-digit id takes 63 bytes, so the file comes to about 50 million. It has to
  // be this big for the index to be still under construction in the checks right after opening.
  ASSERT_GT(std::filesystem::file_size(path), 40'000'000u);

  // Used for the printed time; no check depends on it.
  const auto opening = std::chrono::steady_clock::now();
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Dialogs().largeFileNotices, 1) << "the notice comes once, before the file opens";
  ASSERT_EQ(document->ViewKind(), kViewLargeFile);
  LQuorriLargeFileView& view = ViewOf(*document);
  LQuorriLineBasedParentWnd& window = *view.Window();
  LQuorriStyledTextCtrl& component = *window.Component();
  LLineSelector& selector = *window.Selector();
  EXPECT_TRUE(window.IsShownOnScreen());
  // The buffer's text ends in a line end, and the control counts the empty line after it as one
  // more.
  EXPECT_EQ(component.GetLineCount(), 10002) << "the buffer's 10001 lines";
  EXPECT_FALSE(document->IsModified(false));

  // The first lines are there before the line index is whole (the worker's
  // end is only taken in the event loop, which has not run since the open);
  // the window then paints them and answers keys, and the count follows.
  EXPECT_TRUE(window.Buffer().IsIndexing()) << "the index is built on a worker";
  // Compares the exact text of the window's direct children, so a label nested deeper would not be
  // found.
  const auto labelled = [&](const wxString& text) {
    for (const wxWindow* child : window.GetChildren())
      if (child->GetLabel() == text) return true;
    return false;
  };
  EXPECT_TRUE(labelled("Lines: 5.000 (counting...)"));
  bool painted = false;
  // The event is skipped so that the control's own painting still runs after the flag is set.
  component.Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    painted = true;
    event.Skip();
  });
  app_->MainFrame()->Raise();
  component.SetFocus();
  component.Refresh();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &component; }, 5));
  wxUIActionSimulator keys;
  keys.Char(WXK_DOWN);
  ASSERT_TRUE(PumpUntil([&] { return component.GetCurrentLine() == 1; }, 10));
  EXPECT_TRUE(painted);
  // Ctrl+G to a line near the end: while the worker has not reached it the
  // command waits for the index, then goes there.
  Dialogs().gotoLineDriver = [&](LQuorriGotoLineDlg& dialog) {
    dialog.LineBox()->ChangeValue("790000");
    return dialog.Accept();
  };
  keys.Char('g', wxMOD_CONTROL);
  // FirstLine() is the file line, from zero, at which the buffer starts, and GetCurrentLine()
  // counts within the buffer. Their sum is the file line from zero, so 790000 in the dialog is
  // 789999 here.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window.Buffer().FirstLine() +
                   static_cast<std::uint32_t>(component.GetCurrentLine()) ==
               789999u;
      },
      30));
  Dialogs().gotoLineDriver = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return selector.LastLine() == 800002u; }, 60));
  std::printf("index of %llu bytes whole after %.2f s\n",
              static_cast<unsigned long long>(std::filesystem::file_size(path)),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count());
  EXPECT_FALSE(window.Buffer().IsIndexing());
  EXPECT_TRUE(labelled("Lines: 800.002")) << "the count is shown once the index is whole";
  ASSERT_TRUE(view.GoToPosition(1, 1, 0, 0));
  EXPECT_EQ(window.Buffer().FirstLine(), 0u);
  component.GotoPos(0);
  app_->MainFrame()->Raise();
  Pump(20);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "large-file-view-dark"
                                                   : "large-file-view-light");
  // In the narrow editor column no label of the top row is cut.
  for (wxWindow* child : window.GetChildren()) {
    auto* label = dynamic_cast<wxStaticText*>(child);
    // Hidden and empty labels are passed over, as they have no text that could be cut.
    if (label == nullptr || !label->IsShown() || label->GetLabel().empty()) continue;
    SCOPED_TRACE(label->GetLabel().ToStdString());
    // A label is cut when it is narrower than its best size, which wxWidgets measures from the
    // text, or when it runs past the right edge of the window.
    EXPECT_GE(label->GetSize().GetWidth(), label->GetBestSize().GetWidth());
    EXPECT_LE(label->GetRect().GetRight(), window.GetClientSize().GetWidth());
  }

  wxUIActionSimulator sim;
  // Dragging the selector's thumb to the bottom reaches the file's end.
  const wxRect bar = selector.GetScreenRect();
  // The press has to land on the thumb, which is at the top while the view stands at the first
  // line; hence six pixels in from the right and from the top.
  const int barX = bar.GetRight() - 6;
  sim.MouseMove(barX, bar.y + 6);
  Pump(3);
  sim.MouseDown();
  Pump(3);
  for (int step = 1; step <= 10; ++step) {
    // Ten steps make it a drag and not one jump. With a bar 400 pixels high they are 44 pixels
    // each and the last is 446 below the top, past the bottom, where the thumb has to stop at the
    // end.
    sim.MouseMove(barX, bar.y + 6 + (bar.height + 40) * step / 10);
    Pump(3);
  }
  sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return window.Buffer().FirstLine() > 700000; }, 10))
      << "first line " << window.Buffer().FirstLine();
  EXPECT_GT(selector.FirstLine(), 790000u);
  // An id 0 followed by a brace is written for the last record alone, so it shows that the file's
  // end is loaded.
  EXPECT_NE(component.GetText().Find("{\"id\": 0}"), wxNOT_FOUND);

  // Back at the start, F3 after the first "needle" finds the far one.
  ASSERT_TRUE(view.GoToPosition(2, 1, 0, 0));
  Pump();
  const wxString firstLine = component.GetLine(1);
  const int at = firstLine.Find("needle");
  ASSERT_NE(at, wxNOT_FOUND);
  // The line is ASCII, so the character index from Find is also the byte offset that the control's
  // positions count; 6 is the length of the word.
  component.SetSelection(component.PositionFromLine(1) + at,
                         component.PositionFromLine(1) + at + 6);
  component.SetFocus();
  Pump();
  sim.Char(WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return window.Buffer().FirstLine() > 600000; }, 30));
  EXPECT_EQ(component.GetSelectedText(), "needle");
  const int selectedLine = component.LineFromPosition(component.GetSelectionStart());
  EXPECT_EQ(window.Buffer().FirstLine() + static_cast<std::uint32_t>(selectedLine) + 1,
            static_cast<std::uint32_t>(kNeedleLine));
  // No question means that the match was met before the end of the file. The list must also be
  // empty for the check of the first question after "Start editing".
  EXPECT_TRUE(Dialogs().questions.empty());
  // Used again once the edit mode has begun, so the buffer must hold the same lines then; the
  // search for "hayneedle" in the saved file confirms it.
  const int needle = component.GetSelectionStart();

  // An edit of the buffer, saved through the buttons, lands in the file.
  auto* start =
      dynamic_cast<wxButton*>(window.FindWindow(LQuorriLineBasedParentWnd::kStartEditingId));
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->IsShownOnScreen());
  // One button does both jobs: after this click it reads "Save changes", and the same pointer is
  // clicked again to save.
  Click(sim, *start);
  ASSERT_TRUE(PumpUntil([&] { return window.IsEditing(); }, 20));
  ASSERT_FALSE(Dialogs().questions.empty());
  EXPECT_NE(Dialogs().questions.front().find(u"A backup file is created"), std::u16string::npos);
  EXPECT_EQ(start->GetLabel(), "Save changes");
  component.SetFocus();
  component.GotoPos(needle);
  Pump();
  sim.Text("hay");
  ASSERT_TRUE(PumpUntil([&] { return document->IsModified(false); }, 5));
  Click(sim, *start);
  ASSERT_TRUE(PumpUntil([&] { return !window.IsEditing(); }, 30));
  EXPECT_FALSE(document->IsModified(false));
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"mark\": \"hayneedle\""), std::string::npos);
  EXPECT_EQ(text.find("\"mark\": \"needle\"}", text.size() / 2), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 800001) << "no line was lost";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1)
      << "the working copy is gone";

  // Closing the document while its worker indexes stops the worker before
  // the window goes; nothing it queued runs for the window afterwards.
  app_->CloseDocument(document, true);
  Pump();
  // The first round closes before the event loop has run since the open, the second after a few
  // turns of it. The Pump after each close runs whatever is still queued.
  for (int round = 0; round < 2; ++round) {
    LQuorriDocument* again =
        app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->ViewKind(), kViewLargeFile);
    EXPECT_TRUE(ViewOf(*again).Window()->Buffer().IsIndexing());
    if (round == 1) Pump(3);  // notices of the worker are queued by now
    app_->CloseDocument(again, true);
    Pump(10);
  }
  EXPECT_TRUE(editor_->Documents().empty());
}

TEST_F(LargeFileWindow, ASearchTypedWithoutCaseAndACancelledEditLeaveTheFileAsItWas) {
  const std::string path = WriteRecords("cancel.json", 100000);
  std::string original;
  {
    // The stream closes with this block, so the test does not hold the file open while the program
    // works on it.
    std::ifstream in(path, std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(original.size(), kSearchBlockBytes) << "the search reads more than one block";
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->ViewKind(), kViewLargeFile);
  LQuorriLineBasedParentWnd& window = *ViewOf(*document).Window();
  LQuorriStyledTextCtrl& component = *window.Component();
  // The search and the edit below start from a complete line index; work during the indexing is
  // covered by the test above.
  ASSERT_TRUE(PumpUntil([&] { return !window.Buffer().IsIndexing(); }, 60));
  app_->MainFrame()->Raise();
  component.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &component; }, 5));
  wxUIActionSimulator sim;

  // Ctrl+F, the text typed in capitals with "Match case" off, and Enter.
  sim.Char('f', wxMOD_CONTROL);
  LQuorriFindReplacePane* pane = app_->MainFrame()->FindReplacePane();
  ASSERT_TRUE(PumpUntil([&] { return pane->IsShownOnScreen(); }, 5));
  pane->MatchCaseBox()->SetValue(false);
  pane->FindEdit()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == pane->FindEdit(); }, 5));
  // The pane is shared with other tests and can hold an earlier text; the typed keys would be
  // added to it. ChangeValue empties the box without sending a text event.
  pane->FindEdit()->ChangeValue("");
  // The ids end at 99999, so no longer number begins with 99000 and the match is on one line, the
  // one with that number.
  sim.Text("RECORD 99000");
  ASSERT_TRUE(PumpUntil([&] { return pane->FindEdit()->GetValue() == "RECORD 99000"; }, 10));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return component.GetSelectedText() == "record 99000"; }, 30));
  EXPECT_EQ(
      window.Buffer().FirstLine() +
          static_cast<std::uint32_t>(component.LineFromPosition(component.GetSelectionStart())) + 1,
      99000u)
      << "the file's line 99000";
  EXPECT_TRUE(Dialogs().questions.empty());
  Pump(10);
  windowtest::SaveScreenshot("large-file-search-without-case");

  // "Start editing", a few keys, "Cancel editing" answered Yes: the file
  // keeps its bytes, the backup is gone and the buffer shows the file again.
  auto* start =
      dynamic_cast<wxButton*>(window.FindWindow(LQuorriLineBasedParentWnd::kStartEditingId));
  auto* cancel =
      dynamic_cast<wxButton*>(window.FindWindow(LQuorriLineBasedParentWnd::kCancelEditingId));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(cancel, nullptr);
  Click(sim, *start);
  ASSERT_TRUE(PumpUntil([&] { return window.IsEditing(); }, 30));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2)
      << "the backup beside the file";
  component.SetFocus();
  // Drops the selection and puts the caret before the match. With the match still selected, the
  // typed keys would replace it.
  component.GotoPos(component.GetSelectionStart());
  Pump();
  sim.Text("xyz");
  ASSERT_TRUE(PumpUntil([&] { return component.GetText().Find("xyzrecord 99000") >= 0; }, 5));
  ASSERT_TRUE(cancel->IsShownOnScreen());
  // The answer has to be waiting before the click, since the question comes up while the click is
  // handled.
  Dialogs().answers.push_back(LAnswer::Yes);
  Click(sim, *cancel);
  ASSERT_TRUE(PumpUntil([&] { return !window.IsEditing(); }, 30));
  EXPECT_FALSE(cancel->IsShown());
  EXPECT_EQ(start->GetLabel(), "Start editing");
  EXPECT_EQ(component.GetText().Find("xyz"), wxNOT_FOUND);
  EXPECT_NE(component.GetText().Find("\"record 99000\""), wxNOT_FOUND);
  EXPECT_FALSE(document->IsModified(false));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1)
      << "the backup is gone";
  {
    std::ifstream in(path, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(in)), {});
    // Compared inside EXPECT_TRUE, so a difference prints the message and not two texts of several
    // megabytes.
    EXPECT_TRUE(now == original) << "the file keeps its bytes";
  }
  Pump(10);
  windowtest::SaveScreenshot("large-file-edit-cancelled");
}

TEST_F(LargeFileWindow, TheSearchGoToAndViewCommandsWorkInTheLargeFileView) {
  const std::string path = WriteRecords("keys.json", 30000);
  LQuorriDocument* document =
      app_->OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(document->ViewKind(), kViewLargeFile);
  LQuorriLargeFileView& view = ViewOf(*document);
  LQuorriLineBasedParentWnd& window = *view.Window();
  LQuorriStyledTextCtrl& component = *window.Component();
  app_->MainFrame()->Raise();
  component.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &component; }, 5));
  wxUIActionSimulator sim;

  // Ctrl+F opens the pane; its "Find" reaches a match in a later chunk.
  sim.Char('f', wxMOD_CONTROL);
  LQuorriFindReplacePane* pane = app_->MainFrame()->FindReplacePane();
  ASSERT_TRUE(PumpUntil([&] { return pane->IsShownOnScreen(); }, 5));
  pane->FindEdit()->ChangeValue("\"id\": 25000,");
  Click(sim, *pane->CommandButton(kCmdFindButton));
  ASSERT_TRUE(PumpUntil([&] { return component.GetSelectedText() == "\"id\": 25000,"; }, 20));
  EXPECT_EQ(window.Buffer().FirstLine() + static_cast<std::uint32_t>(component.LineFromPosition(
                                              component.GetSelectionStart())),
            25000u - 1)
      << "line 25000 of the file";
  EXPECT_FALSE(pane->IsLargeFileSearchRunning());
  EXPECT_EQ(pane->CommandButton(kCmdFindNextButton)->GetLabel(), "Find next");
  // Replacing needs the edit mode.
  EXPECT_FALSE(app_->Commands().QueryState(kCmdReplaceAllButton).Enabled);

  // Ctrl+G goes to a file line.
  Dialogs().gotoLineDriver = [&](LQuorriGotoLineDlg& dialog) {
    dialog.LineBox()->ChangeValue("120");
    return dialog.Accept();
  };
  // The click on the pane may have moved the focus; the key has to reach the text.
  component.SetFocus();
  Pump();
  sim.Char('g', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window.Buffer().FirstLine() +
                   static_cast<std::uint32_t>(component.GetCurrentLine()) ==
               119u;
      },
      10));
  Dialogs().gotoLineDriver = nullptr;

  // Ctrl+End goes to the end of the file's last line, beyond the buffer's
  // lines; Ctrl+Home back to the first.
  sim.Char(WXK_END, wxMOD_CONTROL);
  // The file has 30002 lines, so the sum must become 30001. That last line is empty, so the caret
  // at its end is also at the end of the buffer's text.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return window.Buffer().FirstLine() +
                   static_cast<std::uint32_t>(component.GetCurrentLine()) ==
               window.Buffer().LineCount() - 1;
      },
      10))
      << window.Buffer().FirstLine() + static_cast<std::uint32_t>(component.GetCurrentLine());
  EXPECT_GT(window.Buffer().LineCount(), 30000u);
  EXPECT_EQ(component.GetCurrentPos(), component.GetLength());
  sim.Char(WXK_HOME, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil(
      [&] { return window.Buffer().FirstLine() == 0 && component.GetCurrentPos() == 0; }, 10));

  // Ctrl with plus zooms; white space and line ends switch in this view.
  const int zoom = component.GetZoom();
  sim.Char('=', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return component.GetZoom() > zoom; }, 5));
  EXPECT_TRUE(app_->Commands().QueryState(kCmdShowWhitespace).Enabled);
  EXPECT_FALSE(app_->Commands().QueryState(kCmdWrapLines).Enabled);
  const int whitespace = component.GetViewWhiteSpace();
  // The command goes through the frame as a menu event, and ProcessWindowEvent handles it before
  // it returns.
  wxCommandEvent toggle(wxEVT_MENU, ToToolkitId(kCmdShowWhitespace));
  app_->MainFrame()->ProcessWindowEvent(toggle);
  Pump();
  EXPECT_NE(component.GetViewWhiteSpace(), whitespace);
}

}  // namespace
