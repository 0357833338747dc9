// External tools in the real program: the "Run with Tool..." submenus list
// the tools, a tool with "ShowOutput" run on a clicked explorer file shows
// its output in the "Output" dialog, a tool that never ends leaves the
// windows painting until its running dialog's "Cancel" stops it, and the
// tools and certificates survive a restart through the registry store.

#include <gtest/gtest.h>
#include <signal.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "dialogs/LQuorriSimpleTextOutput.h"
#include "dialogs/controls/CButtonWithTT.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;

// Calls `act` with the first shown top-level window of type T, once, while a
// command's own loop runs.
template <typename T>
class WindowWatcher : public wxTimer {
public:
  // The timer repeats every 50 ms, so it also fires inside the nested loop of a modal dialog or a
  // running tool, where the test's own code is blocked. Create the watcher before the command
  // starts.
  explicit WindowWatcher(std::function<void(T&)> act) : act_(std::move(act)) { Start(50); }
  void Notify() override {
    // Counted before the early return, so the count keeps growing after the window was found and
    // shows that events are still being handled.
    ++ticks;
    if (seen) return;
    for (wxWindow* window : wxTopLevelWindows) {
      auto* found = dynamic_cast<T*>(window);
      if (!found || !found->IsShown()) continue;
      // Set before `act_` runs: the action may itself yield to the event loop, and a tick arriving
      // then must not call it a second time.
      seen = true;
      act_(*found);
      return;
    }
  }
  bool seen = false;
  int ticks = 0;

private:
  std::function<void(T&)> act_;
};

// Sends a real mouse click to the middle of a window: one at (100, 200) sized 80 by 30 is clicked
// at (140, 215). The yields let the raise, the focus change and the move take effect first. The
// click itself is only queued, so the caller has to keep events running until it is handled.
void ClickCentre(wxWindow* window) {
  window->GetParent()->Raise();
  window->SetFocus();
  wxTheApp->Yield(true);
  wxUIActionSimulator mouse;
  mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
  wxTheApp->Yield(true);
  mouse.MouseClick();
}

class ExternalToolsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    explorer_ = frame_->FileExplorer();
    ASSERT_NE(explorer_, nullptr);
    frame_->ShowPane(kPaneFileExplorer);
    // The tests overwrite the application's own collection, so a copy is kept for TearDown to put
    // back.
    savedTools_ = app_->GetToolsCollection();
  }
  void TearDown() override {
    Dialogs().textOutputs.clear();
    Dialogs().questions.clear();
    Dialogs().realTextOutput = false;
    if (app_) app_->GetToolsCollection() = savedTools_;
    Pump();
  }

  // Lists the temporary folder in the explorer and selects the row `name` with a real click, so
  // the files must be written before the call. The ASSERT macros need a function returning void,
  // which is why no result is handed back.
  void ShowAndClick(const std::string& name) {
    const std::u16string path = Utf8ToUtf16(folder_.path().string());
    explorer_->ShowFolder(&path, true);
    LQuorriFileExplorerList* list = explorer_->List();
    ASSERT_TRUE(PumpUntil([&] { return !list->IsListing() && list->GetItemCount() > 1; }));
    const long row = list->FindItem(-1, wxString::FromUTF8(name));
    // FindItem answers -1 when no row has this label.
    ASSERT_GE(row, 0) << name;
    frame_->Raise();
    list->SetFocus();
    Pump();
    // On a loaded machine the first click after the list took the focus can
    // be lost before the list has drawn its rows: click again then.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
      // The rectangle is read again for each attempt, since the rows may have moved. The click
      // lands 30 pixels into the row at half its height.
      wxRect rect;
      list->GetItemRect(row, rect);
      wxUIActionSimulator mouse;
      mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
      Pump();
      mouse.MouseClick();
      // The application's own list of selected paths decides whether the click worked, not the
      // highlight of the row.
      selected = PumpUntil([&] { return app_->ExplorerSelectedPaths(true).size() == 1; }, 4);
    }
    ASSERT_TRUE(selected);
  }

  void UseTools(const CTool& tool) {
    app_->GetToolsCollection().clear();
    app_->GetToolsCollection().push_back(tool);
  }

  // Runs the first tool of the submenu as a click on its menu item does.
  void RunFirstMenuTool() {
    wxCommandEvent click(wxEVT_MENU, ToToolkitId(kCmdFirstTool));
    click.SetEventObject(frame_);
    // The event is processed synchronously: when this returns, the command has ended, and tests
    // can check its effects at once. A modal dialog opened on the way therefore needs a watcher
    // that already exists.
    frame_->ProcessWindowEvent(click);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriFileExplorerParentWnd* explorer_ = nullptr;
  CToolsCollection savedTools_;
  testsupport::TempFolder folder_{"tools-window"};
};

}  // namespace

TEST_F(ExternalToolsWindow, TheRunWithToolSubmenuListsTheToolsShownInTheMenu) {
  CToolsCollection& tools = app_->GetToolsCollection();
  tools.clear();
  CTool shown;
  shown.Title = u"Lint";
  CTool hidden;
  hidden.Title = u"Hidden";
  // Only this flag is set by hand; the other two tools rely on being shown in the menu by default.
  hidden.ShowInMenu = false;
  CTool last;
  last.Title = u"Format";
  tools.push_back(shown);
  tools.push_back(hidden);
  tools.push_back(last);
  frame_->FillRunWithToolMenus();
  ASSERT_FALSE(frame_->RunWithToolMenus().empty());
  wxMenu* menu = frame_->RunWithToolMenus().front();
  ASSERT_EQ(menu->GetMenuItemCount(), 2u);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Lint");
  EXPECT_EQ(FromToolkitId(menu->FindItemByPosition(0)->GetId()), 32821);
  EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Format");
  // Ids count only the tools shown: "Format" is third in the collection, yet it follows directly
  // on 32821 because "Hidden" takes no id.
  EXPECT_EQ(FromToolkitId(menu->FindItemByPosition(1)->GetId()), 32822);
  // Filled again after a change, nothing of the first filling stays.
  tools.pop_back();
  // `menu` still points to the menu of the first filling, so this also relies on the same menu
  // being refilled in place. "Lint" alone is left, as "Hidden" stays out.
  frame_->FillRunWithToolMenus();
  EXPECT_EQ(menu->GetMenuItemCount(), 1u);
}

TEST_F(ExternalToolsWindow, AToolWithShowOutputShowsWhatItWroteForTheClickedFile) {
  // Spaces, a semicolon, quotes and `$(x)` would be split or expanded if the name passed through a
  // shell, or if macros were replaced a second time. It has to reach the program as one unchanged
  // argument.
  const std::string name = "a b;$(x) 'q'.json";
  testsupport::WriteWholeFile(folder_ / name, "{}");
  testsupport::WriteWholeFile(folder_ / "other.json", "{}");
  CTool tool;
  tool.Title = u"Show name";
  tool.Command = u"/usr/bin/printf";
  // The quotes keep the format, which has spaces, in one argument. The program receives a
  // backslash and an "n", which printf itself turns into the line break. Were the file name split,
  // printf would reuse the format and print further lines.
  tool.Arguments = u"\"[%s] in %s\\n\" $(SelectedFileName) $(CurrentFolder)";
  tool.ShowOutput = true;
  UseTools(tool);
  ShowAndClick(name);

  Dialogs().realTextOutput = true;
  std::string shownText;
  WindowWatcher<LQuorriSimpleTextOutput> watcher([&](LQuorriSimpleTextOutput& dialog) {
    // The text is copied out here because the dialog is no longer available once the command has
    // returned.
    shownText = dialog.Output()->GetText().utf8_string();
    windowtest::SaveScreenshot("tool-output");
    // Ends the modal loop; without it RunFirstMenuTool would not return.
    dialog.EndModal(wxID_OK);
  });
  RunFirstMenuTool();
  EXPECT_TRUE(watcher.seen);
  ASSERT_EQ(Dialogs().textOutputs.size(), 1u);
  EXPECT_EQ(Dialogs().textOutputs[0].heading, u"Output of /usr/bin/printf");
  const std::string expected = "[" + name + "] in " + folder_.path().string() + "\n";
  EXPECT_EQ(Utf16ToUtf8(Dialogs().textOutputs[0].text), expected);
  EXPECT_EQ(shownText, expected);
  EXPECT_TRUE(Dialogs().questions.empty());
}

TEST_F(ExternalToolsWindow, AToolThatNeverEndsKeepsTheWindowsAliveAndCancelStopsIt) {
  testsupport::WriteWholeFile(folder_ / "slow.json", "{}");
  const fs::path pidFile = folder_ / "pid";
  CTool tool;
  tool.Title = u"Never ends";
  tool.Command = u"/bin/sh";
  // The shell writes its own process id and then becomes `sleep` through `exec`, so the id in the
  // file is that of the process to be stopped. The later "sh" fills `$0` and the selected path
  // `$1`, which the script does not use.
  tool.Arguments = u"-c \"echo $$ > '" + Utf8ToUtf16(pidFile.string()) +
                   u"'; exec sleep 1000\" sh $(SelectedPath)";
  tool.ShowOutput = true;
  UseTools(tool);
  ShowAndClick("slow.json");

  int pid = 0;
  int ticksWhileRunning = 0;
  WindowWatcher<LCancelTaskDlg> watcher([&](LCancelTaskDlg& dialog) {
    std::ifstream(pidFile) >> pid;
    // The menu command is still running: the toolkit keeps handling events.
    ticksWhileRunning = 1;
    EXPECT_TRUE(app_->IsToolRunning());
    EXPECT_NE(dialog.Message().find(u"/bin/sh"), std::u16string::npos);
    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    // The click is handled by the running command's loop after this callback has returned.
    ClickCentre(cancel);
  });
  RunFirstMenuTool();
  EXPECT_TRUE(watcher.seen);
  EXPECT_EQ(ticksWhileRunning, 1);
  EXPECT_GT(watcher.ticks, 3);  // the timer went on while the tool ran
  EXPECT_FALSE(app_->IsToolRunning());
  // Needed before the next call: with an id of 0, kill would address the test's own process group
  // and succeed.
  ASSERT_GT(pid, 0);
  // Stopped and reaped: the process is gone.
  EXPECT_EQ(::kill(pid, 0), -1);
  // Signal 0 only asks whether the process exists. One that has ended but was not waited for still
  // counts as existing, so ESRCH proves that it was reaped as well.
  EXPECT_EQ(errno, ESRCH);
  // A cancelled tool shows no output, although ShowOutput is set.
  EXPECT_TRUE(Dialogs().textOutputs.empty());
}

TEST_F(ExternalToolsWindow, AProgramThatCannotStartIsReported) {
  testsupport::WriteWholeFile(folder_ / "x.json", "{}");
  CTool tool;
  tool.Title = u"Missing";
  tool.Command = u"/nonexistent/tool";
  tool.Arguments = u"$(SelectedPath)";
  // Runs with and without captured output must both report the failure, with the same text.
  for (const bool showOutput : {false, true}) {
    tool.ShowOutput = showOutput;
    UseTools(tool);
    ShowAndClick("x.json");
    // Cleared after the click on the file, so that the single message expected below comes from
    // this run.
    Dialogs().questions.clear();
    RunFirstMenuTool();
    ASSERT_EQ(Dialogs().questions.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(Dialogs().questions[0]),
              "Unable to execute: /nonexistent/tool " + (folder_ / "x.json").string());
  }
}

TEST_F(ExternalToolsWindow, ToolsAndCertificatesSurviveARestart) {
  CTool tool;
  tool.Title = u"Kept";
  tool.Command = u"/usr/bin/xmllint";
  tool.Arguments = u"--noout $(SelectedPath)";
  tool.ShowOutput = true;
  tool.ShowAsBtn = false;
  UseTools(tool);
  LCertificateID certificate;
  certificate.Title = u"Signer";
  certificate.Store = u"[Current user]\\MY";
  ASSERT_TRUE(certificate.SetKeyIdentifier({1, 2, 3}));
  // The fixture restores only the tools, so this test keeps the certificates itself.
  const LCertificatesCollection savedCertificates = app_->Certificates();
  app_->Certificates().assign(1, certificate);

  app_->SaveToolsAndCertificates();
  // With both collections emptied between saving and loading, whatever is found below must have
  // come from the store.
  app_->GetToolsCollection().clear();
  app_->Certificates().clear();
  app_->LoadToolsAndCertificates();

  ASSERT_EQ(app_->GetToolsCollection().size(), 1u);
  const CTool& read = app_->GetToolsCollection().front();
  EXPECT_EQ(read.Title, u"Kept");
  EXPECT_EQ(read.Arguments, u"--noout $(SelectedPath)");
  EXPECT_TRUE(read.ShowOutput);
  EXPECT_FALSE(read.ShowAsBtn);
  ASSERT_EQ(app_->Certificates().size(), 1u);
  EXPECT_EQ(app_->Certificates()[0].Title, u"Signer");
  // The length follows from the three bytes given to SetKeyIdentifier.
  EXPECT_EQ(app_->Certificates()[0].IDLen, 3u);
  app_->Certificates() = savedCertificates;
  app_->SaveToolsAndCertificates();
}

TEST_F(ExternalToolsWindow, AToolButtonOfTheExplorerRunsItsTool) {
  testsupport::WriteWholeFile(folder_ / "button.json", "{}");
  CTool hidden;
  hidden.Title = u"Not a button";
  hidden.ShowAsBtn = false;
  CTool tool;
  tool.Title = u"Name";
  tool.Command = u"/usr/bin/printf";
  tool.Arguments = u"%s $(SelectedFileTitle)";
  tool.ShowOutput = true;
  app_->GetToolsCollection().clear();
  app_->GetToolsCollection().push_back(hidden);
  app_->GetToolsCollection().push_back(tool);
  app_->RebuildExplorerToolButtons();
  ASSERT_EQ(explorer_->ToolButtons().size(), 1u);
  CButtonWithTT* button = explorer_->ToolButtons().front();
  // The first button id goes to the second tool of the collection, because a tool without a button
  // takes no id.
  EXPECT_EQ(button->GetId(), kCmdFirstExplorerToolButton);
  EXPECT_EQ(button->GetLabel(), "Name");
  EXPECT_EQ(button->GetToolTipText(), "Name");
  ShowAndClick("button.json");
  windowtest::SaveScreenshot("explorer-tool-buttons");
  ClickCentre(button);
  // A real click arrives through the event queue, so its result has to be waited for, unlike that
  // of RunFirstMenuTool.
  ASSERT_TRUE(PumpUntil([&] { return !Dialogs().textOutputs.empty(); }, 10));
  // The title is the file name without its extension: "button.json" gives "button". The format has
  // no line break, so nothing follows it.
  EXPECT_EQ(Dialogs().textOutputs[0].text, u"button");
  app_->GetToolsCollection().clear();
  // TearDown restores the collection but does not rebuild the buttons, so they are removed here.
  app_->RebuildExplorerToolButtons();
  EXPECT_TRUE(explorer_->ToolButtons().empty());
}
