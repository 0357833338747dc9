// Find and Replace, Go to line and the keys around them in the running
// program, worked with real keys and clicks: Ctrl+F takes the selected word,
// F3 goes on and offers the start at the end, Replace All is one undo step,
// Ctrl+G moves the caret, and a pattern that does not compile is told.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "dialogs/LQuorriGotoLineDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriFindReplacePane.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kText[] =
    "{\n"
    "  \"cat\": \"cat\",\n"
    "  \"cats\": [\"cat\", \"category\"],\n"
    "  \"dog\": \"cat\"\n"
    "}\n";

class FindReplaceWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    editor_ = app_->EditorWindow();
    ASSERT_NE(editor_, nullptr);
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    Dialogs().answers.clear();
    Dialogs().questions.clear();
    pane_ = app_->MainFrame()->FindReplacePane();
    ASSERT_NE(pane_, nullptr);
    pane_->FindEdit()->ChangeValue("");
    pane_->ReplaceEdit()->ChangeValue("");
    pane_->MatchCaseBox()->SetValue(false);
    pane_->WholeWordBox()->SetValue(false);
    pane_->RegularExpressionBox()->SetValue(false);
    app_->MainFrame()->ShowPane(kPaneFindReplace);
  }
  void TearDown() override {
    Dialogs().gotoLineDriver = nullptr;
    while (!editor_->Documents().empty())
      app_->CloseDocument(editor_->Documents().front().get(), true);
    Pump();
  }
  LQuorriDocument* NewDocument(const std::string& text) {
    LQuorriDocument* document =
        app_->NewDocumentWithText(u"find.json", Utf8ToUtf16(text), kFormatJSON, kViewText);
    app_->MainFrame()->Raise();
    Pump(10);
    return document;
  }
  static LQuorriStyledTextCtrl& ControlOf(LQuorriDocument& document) {
    return *dynamic_cast<LQuorriTextView&>(document.TextView()).Control();
  }
  static std::string Selected(LQuorriStyledTextCtrl& control) {
    return control.GetSelectedText().ToStdString();
  }
  void Click(wxUIActionSimulator& sim, wxWindow& window) {
    const wxRect r = window.GetScreenRect();
    sim.MouseMove(r.x + std::min(r.width / 2, 12), r.y + r.height / 2);
    Pump(3);
    sim.MouseClick();
    Pump(5);
  }
  // Puts the focus into the text and waits for it.
  void FocusText(LQuorriStyledTextCtrl& control) {
    control.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));
  }

  QuorriAppApp* app_ = nullptr;
  LQuorriEditorParentWnd* editor_ = nullptr;
  LQuorriFindReplacePane* pane_ = nullptr;
};

TEST_F(FindReplaceWindow, CtrlFTakesTheSelectedWordAndF3GoesOnAndWraps) {
  LQuorriDocument* document = NewDocument(kText);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  FocusText(control);
  // "dog" selected; the search starts at the document start.
  const int dog = control.GetText().Find("dog");
  control.SetSelection(dog, dog + 3);
  wxUIActionSimulator sim;
  sim.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return pane_->FindEdit()->GetValue() == "dog"; }, 5));
  EXPECT_TRUE(pane_->IsShownOnScreen());
  EXPECT_EQ(control.GetSelectionStart(), dog);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "find-pane-dark" : "find-pane-light");

  // Whole words only: "cat" four times, never inside "cats" or "category".
  pane_->FindEdit()->ChangeValue("cat");
  // The focus scrolls the pane's box into view, as Tab would.
  pane_->WholeWordBox()->SetFocus();
  Pump(5);
  Click(sim, *pane_->WholeWordBox());
  ASSERT_TRUE(pane_->WholeWordBox()->GetValue()) << "a click ticks the box";
  pane_->FindEdit()->SetFocus();  // back up to the buttons
  Pump(5);
  Click(sim, *pane_->CommandButton(kCmdFindButton));
  ASSERT_EQ(Selected(control), "cat");
  std::vector<int> starts{control.GetSelectionStart()};
  FocusText(control);
  for (int i = 0; i < 3; ++i) {
    sim.Char(WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return control.GetSelectionStart() > starts.back(); }, 5)) << i;
    EXPECT_EQ(Selected(control), "cat");
    starts.push_back(control.GetSelectionStart());
  }
  const wxString text = control.GetText();
  for (int start : starts) {
    EXPECT_FALSE(wxIsalnum(text[start + 3])) << start;
    EXPECT_FALSE(wxIsalnum(text[start - 1])) << start;
  }
  // At the last one: the question, and Yes goes back to the first.
  Dialogs().answers.push_back(LAnswer::Yes);
  sim.Char(WXK_F3);
  ASSERT_TRUE(PumpUntil([&] { return !Dialogs().questions.empty(); }, 5));
  EXPECT_EQ(Dialogs().questions.front(),
            u"Search reached end of document. No more occurrences found.\n\nContinue from "
            u"beginning?");
  ASSERT_TRUE(PumpUntil([&] { return control.GetSelectionStart() == starts.front(); }, 5));
  // The searched texts went into the history, each once.
  int cats = 0, dogs = 0;
  for (const LSuggestionEntry& entry : pane_->History().Entries()) {
    cats += entry.text == u"cat";
    dogs += entry.text == u"dog";
  }
  EXPECT_EQ(cats, 1);
  EXPECT_EQ(dogs, 1);
}

TEST_F(FindReplaceWindow, ReplaceAllIsOneUndoStepAndReplaceKeepsOtherSelections) {
  LQuorriDocument* document = NewDocument(kText);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  wxUIActionSimulator sim;
  pane_->FindEdit()->ChangeValue("cat");
  pane_->WholeWordBox()->SetValue(true);
  Click(sim, *pane_->ReplaceEdit());
  sim.Text("lion");
  ASSERT_TRUE(PumpUntil([&] { return pane_->ReplaceEdit()->GetValue() == "lion"; }, 5));

  // "Replace" with the selection elsewhere replaces nothing there: it only
  // selects the next occurrence.
  const int dog = control.GetText().Find("dog");
  control.SetSelection(dog, dog + 3);
  Click(sim, *pane_->CommandButton(kCmdReplaceButton));
  EXPECT_EQ(control.GetText(), wxString::FromUTF8(kText)) << "the selected \"dog\" stays";
  EXPECT_EQ(Selected(control), "cat");

  // Replace All from the start; No at the end.
  control.GotoPos(0);
  Dialogs().answers.push_back(LAnswer::No);
  Click(sim, *pane_->CommandButton(kCmdReplaceAllButton));
  ASSERT_TRUE(PumpUntil([&] { return !Dialogs().questions.empty(); }, 5));
  std::string expected = kText;
  for (std::size_t at; (at = expected.find("\"cat\"")) != std::string::npos;)
    expected.replace(at, 5, "\"lion\"");
  EXPECT_EQ(control.GetText().ToStdString(), expected);
  // One undo restores every replacement.
  FocusText(control);
  sim.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return control.GetText() == wxString::FromUTF8(kText); }, 5))
      << control.GetText();
}

TEST_F(FindReplaceWindow, ABadPatternIsToldAndCtrlGGoesToALine) {
  LQuorriDocument* document = NewDocument(kText);
  ASSERT_NE(document, nullptr);
  LQuorriStyledTextCtrl& control = ControlOf(*document);
  wxUIActionSimulator sim;
  pane_->FindEdit()->ChangeValue("(cat");
  pane_->RegularExpressionBox()->SetValue(true);
  Click(sim, *pane_->CommandButton(kCmdFindButton));
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_NE(Dialogs().questions.front().find(u"The regular expression is not valid"),
            std::u16string::npos)
      << "no offer to go on from the start";
  // A pattern with groups finds on the line anchors.
  pane_->FindEdit()->ChangeValue("^  \"(do\\w)\"");
  Click(sim, *pane_->CommandButton(kCmdFindButton));
  EXPECT_EQ(Selected(control), "  \"dog\"");

  // Ctrl+G: the dialog, a line out of range refused in it, then line 3, position 5.
  bool refused = false;
  Dialogs().gotoLineDriver = [&](LQuorriGotoLineDlg& dialog) {
    dialog.LineBox()->SetFocus();
    dialog.LineBox()->SelectAll();
    sim.Text("0");
    sim.Char(WXK_RETURN);
    Pump(10);
    refused = !dialog.Refusal().empty();
    dialog.LineBox()->SelectAll();
    sim.Text("3");
    PumpUntil([&] { return dialog.LineBox()->GetValue() == "3"; }, 5);
    dialog.PositionBox()->SetFocus();
    dialog.PositionBox()->SelectAll();
    sim.Text("5");
    PumpUntil([&] { return dialog.PositionBox()->GetValue() == "5"; }, 5);
    return dialog.Accept();
  };
  FocusText(control);
  sim.Char('g', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return control.GetCurrentLine() == 2; }, 5));
  EXPECT_TRUE(refused) << "line 0 is refused";
  EXPECT_EQ(control.GetCurrentPos(), control.PositionFromLine(2) + 4);
  EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &control; }, 5));

  // Ctrl with the plus key zooms the text in, with minus out again.
  const int zoom = control.GetZoom();
  sim.Char('=', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return control.GetZoom() > zoom; }, 5));
  sim.Char('-', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return control.GetZoom() == zoom; }, 5));
}

}  // namespace
