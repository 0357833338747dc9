// The XPath Evaluator with a JSON document, in the real program: "Evaluate
// on typing" ticked by a click, a pointer typed into the expression editor
// selects its value, and a click on the result row selects it again.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriXPathPane.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// wxUIActionSimulator works in screen coordinates, so the point inside the window is converted
// first. The events are handled between the move and the click, and again after the click, so that
// the window's handlers have had their turn when the caller looks at the result.
void Click(wxWindow* window, wxPoint at) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(window->ClientToScreen(at));
  Pump(3);
  mouse.MouseClick();
  Pump(5);
}

// The steps build on one another: the ticked box makes typing evaluate, the typed pointer fills
// the result list, and the last click needs that one row.
TEST(XPathWindow, AJSONPointerTypedSelectsItsValueAndItsRowSelectsItAgain) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  testsupport::TempFolder folder;
  const std::string path = (folder.path() / "person.json").string();
  testsupport::WriteWholeFile(
      path, "{\n  \"name\": \"Ada\",\n  \"age\": 36,\n  \"tags\": [\"x\", \"y\"]\n}\n");
  LQuorriDocument* document = app.OpenDocument(Utf8ToUtf16(path), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump();
  frame->ShowPane(kPaneXPathEvaluator);
  LQuorriXPathPane* pane = frame->XPathPane();
  ASSERT_NE(pane, nullptr);
  Pump();
  EXPECT_EQ(pane->Caption(), "JSONPointer Evaluator");
  frame->Raise();
  Pump();

  wxCheckBox* onTyping = pane->OnTypingBox();
  // The value is read before each click, because a click on a box that is already ticked would
  // untick it.
  for (int attempt = 0; attempt < 3 && !onTyping->GetValue(); ++attempt) {
    Click(onTyping, wxPoint(8, onTyping->GetSize().y / 2));
    PumpUntil([&] { return onTyping->GetValue(); }, 2);
  }
  ASSERT_TRUE(pane->IsEvaluateOnTyping());

  wxStyledTextCtrl* expression = pane->ExpressionEditor();
  // Simulated keys go to whichever window has the focus, so no key is sent before the expression
  // editor holds it.
  for (int attempt = 0; attempt < 3 && wxWindow::FindFocus() != expression; ++attempt) {
    Click(expression, wxPoint(40, 8));
    PumpUntil([&] { return wxWindow::FindFocus() == expression; }, 2);
  }
  ASSERT_EQ(wxWindow::FindFocus(), expression);
  wxUIActionSimulator keys;
  for (char c : std::string("/tags/1")) {
    // The next key waits until this one has made the text longer; keys sent in a burst could be
    // lost or come late.
    const std::size_t before = pane->GetExpressionText().size();
    keys.Char(c);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetExpressionText().size() > before; }, 5)) << c;
  }
  if (expression->AutoCompActive()) expression->AutoCompCancel();
  EXPECT_EQ(pane->GetExpressionText(), u"/tags/1");

  LQuorriStyledTextCtrl& text = *static_cast<LQuorriTextView&>(document->TextView()).Control();
  // Both conditions are awaited together, as the entry and the selection need not change in the
  // same event. The selected text includes the quotes, which belong to the JSON string.
  ASSERT_TRUE(
      PumpUntil([&] { return !pane->Entries().empty() && text.GetSelectedText() == "\"y\""; }, 10))
      << text.GetSelectedText();
  ASSERT_EQ(pane->Entries().size(), 1u);
  EXPECT_EQ(pane->Entries()[0].kind, kXPathEntryInfo);
  // Index 1 is the second item. In the fourth line, two spaces, "tags", a colon, a space and the
  // bracket take columns 1 to 11, "x" takes 12 to 14, and "y" starts at 17.
  EXPECT_EQ(Utf16ToUtf8(pane->Entries()[0].text), "JSONPointer located at Line 4, Pos 17");

  // A pointer that leads nowhere: one Error entry, the selection stays.
  keys.Char('0');
  // The expression is now /tags/10, past the end of a list of two. The wait looks at the kind,
  // since the Info entry of the former text may still be listed.
  ASSERT_TRUE(PumpUntil(
      [&] { return !pane->Entries().empty() && pane->Entries()[0].kind == kXPathEntryError; }, 10));
  EXPECT_EQ(pane->Entries().size(), 1u);
  keys.Char(WXK_BACK);
  ASSERT_TRUE(PumpUntil(
      [&] { return !pane->Entries().empty() && pane->Entries()[0].kind == kXPathEntryInfo; }, 10));

  // The caret elsewhere; a click on the result row selects the value again.
  text.GotoPos(0);
  Pump();
  CReportCtrl* grid = pane->ResultGrid();
  ASSERT_EQ(grid->GetItemCount(), 1);
  LReportRect cell;
  ASSERT_TRUE(grid->GetItemRect(grid->GetItemOfRow(0), 1, cell, RCIR_BOUNDS));
  // GotoPos left an empty selection, so the loop clicks at least once. The cell rectangle is in
  // the grid's client coordinates, as Click expects.
  for (int attempt = 0; attempt < 3 && text.GetSelectedText() != "\"y\""; ++attempt) {
    Click(grid, wxPoint(cell.left + 10, (cell.top + cell.bottom) / 2));
    PumpUntil([&] { return text.GetSelectedText() == "\"y\""; }, 3);
  }
  EXPECT_EQ(text.GetSelectedText(), "\"y\"");
  windowtest::SaveScreenshot("jsonpointer-evaluator");
  app.CloseDocument(document, true);
  Pump();
}

}  // namespace
