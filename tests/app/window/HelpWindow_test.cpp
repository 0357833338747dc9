// The Help commands and the feedback dialog in the running program, reached
// from the main toolbar, the offer of feedback at the first close, and the
// program's icon.

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "commands/FrameCommands.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TestPaths.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

class HelpWindow : public ::testing::Test {
protected:
  void SetUp() override {
    Dialogs().questions.clear();
    Dialogs().feedbackDriver = nullptr;
  }
  void TearDown() override {
    Dialogs().feedbackDriver = nullptr;
    Dialogs().questions.clear();
    LAppOptions& options = AppWithFrame().Options();
    options.FeedbackEndpointUrl.clear();
    options.HelpPagesUrl.clear();
  }
  // A real click on the main toolbar's button of `id`; a button that the
  // screen's width moved into the overflow menu sends its command as the
  // toolbar would.
  void ClickTool(CMainFrame* frame, int id) {
    wxAuiToolBar* bar = frame->MainToolbar();
    if (!bar->GetToolFits(ToToolkitId(id))) {
      wxCommandEvent click(wxEVT_TOOL, ToToolkitId(id));
      click.SetEventObject(bar);
      bar->ProcessWindowEvent(click);
      Pump(10);
      return;
    }
    const wxRect rect = bar->GetToolRect(ToToolkitId(id));
    frame->Raise();
    Pump();
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, 8)));
    Pump(3);
    mouse.MouseClick();
    Pump(10);
  }
  // The state the Help menu shows for `id`.
  static bool Enabled(CMainFrame* frame, int id) {
    wxMenuBar* menus = frame->GetMenuBar();
    wxUpdateUIEvent state(ToToolkitId(id));
    state.SetEventObject(menus->GetMenu(menus->GetMenuCount() - 1));
    frame->ProcessWindowEvent(state);
    return !state.GetSetEnabled() || state.GetEnabled();
  }
};

TEST_F(HelpWindow, TheToolbarOpensFeedbackAndTheMissingHelpFileIsNamed) {
  CMainFrame* frame = AppWithFrame().MainFrame();
  ASSERT_NE(frame, nullptr);
  int shown = 0;
  bool firstClose = true;
  Dialogs().feedbackDriver = [&](LQuorriFeedbackDlg& dialog) {
    ++shown;
    firstClose = dialog.firstCloseMode;
    EXPECT_EQ(dialog.GetTitle(), "Feedback");
    // A real Escape leaves it.
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.IsShown(); }, 5));
  };
  ClickTool(frame, kCmdFeedback);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(firstClose);

  ClickTool(frame, kCmdHelpContents);
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  const std::string question = Utf16ToUtf8(Dialogs().questions[0]);
  EXPECT_EQ(question.rfind("The help file \"", 0), 0u) << question;
  EXPECT_NE(question.find("/Tesloom help pages.html\" cannot be found."), std::string::npos)
      << question;

  // A web page without an address in the settings is not offered.
  EXPECT_FALSE(Enabled(frame, kCmdOnlineHelp));
  AppWithFrame().Options().HelpPagesUrl = u"https://help.example.org/";
  EXPECT_TRUE(Enabled(frame, kCmdOnlineHelp));
  EXPECT_FALSE(Enabled(frame, kCmdOnlineContactForm));
}

TEST_F(HelpWindow, TheProgramsIconComesFromItsResources) {
  // The program in the build's app folder finds the resources of the build.
  const wxIconBundle icons = LoadProgramIcons(Utf8ToUtf16(testsupport::BuildDir() + "/app/"));
  ASSERT_FALSE(icons.IsEmpty());
  EXPECT_TRUE(icons.GetIcon(wxSize(16, 16), wxIconBundle::FALLBACK_NONE).IsOk());
  EXPECT_TRUE(icons.GetIcon(wxSize(48, 48), wxIconBundle::FALLBACK_NONE).IsOk());
}

TEST_F(HelpWindow, FeedbackIsOfferedAtTheFirstCloseOnlyWhenItCanBeSent) {
  int offers = 0;
  Dialogs().feedbackDriver = [&](LQuorriFeedbackDlg& dialog) {
    ++offers;
    EXPECT_TRUE(dialog.firstCloseMode);
  };
  struct Case {
    const char16_t* endpoint;
    bool shownBefore;
    int offers;
  };
  // No endpoint: nothing to send to, so nothing is offered and the offer waits.
  const Case cases[] = {{u"", false, 0},
                        {u"https://127.0.0.1:9/backend/submit-feedback", false, 1},
                        {u"https://127.0.0.1:9/backend/submit-feedback", true, 0}};
  for (const Case& c : cases) {
    offers = 0;
    LAppOptions& options = AppWithFrame().Options();
    options.FeedbackEndpointUrl = c.endpoint;
    options.FeedbackDlgShown = c.shownBefore;
    AppWithFrame().MainFrame()->Close(false);
    Pump(20);
    EXPECT_EQ(offers, c.offers) << Utf16ToUtf8(c.endpoint);
    EXPECT_EQ(AppWithFrame().Options().FeedbackDlgShown, c.shownBefore || c.offers > 0);
  }
}

}  // namespace
