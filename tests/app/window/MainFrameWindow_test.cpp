#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/aui/aui.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "AppWindowTests.h"
#include "app/WindowLayoutReset.h"
#include "commands/FrameCommands.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/LQuorriDockPane.h"
#include "frame/PaneLayout.h"
#include "frame/UIRoutines.h"
#include "frame/VisualManagers.h"
#include "platform/InstanceChannel.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

wxString Wx(const char16_t* text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

wxRect ScreenRectOfGroup(CMainFrame& frame, int paneId) {
  return frame.PaneGroup(paneId)->GetScreenRect();
}

TEST(MainFrameWindow, FirstStartShowsTheFrameWithItsBarsPanesAndStatusBar) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsShown());
  // A start without a file opens the new empty JSON document.
  EXPECT_EQ(frame->GetTitle(), "untitled.json - Tesloom");

  // The thirteen panes: caption, id and dock group as the layout table gives them.
  for (const auto& spec : PaneTable()) {
    wxWindow* window = frame->FindWindow(ToToolkitId(spec.id));
    auto* pane = dynamic_cast<LQuorriDockPane*>(window);
    ASSERT_NE(pane, nullptr) << spec.id;
    // The evaluator is captioned for the active document, a JSON one here.
    EXPECT_EQ(pane->Caption(),
              Wx(spec.id == kPaneXPathEvaluator ? u"JSONPointer Evaluator" : spec.caption));
    EXPECT_EQ(frame->FindPane(spec.id), pane);
    wxAuiNotebook* group = frame->PaneGroup(spec.id);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), FindDockGroupOfPane(spec.id)->name);
    EXPECT_NE(group->GetPageIndex(pane), wxNOT_FOUND);
    EXPECT_TRUE(frame->DockManager().GetPane(group).IsShown()) << spec.id;
  }
  // The tab shown first in each group, and the captions that name it.
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiNotebook* notebook = frame->PaneGroup(group.pages.front());
    EXPECT_EQ(notebook->GetPage(notebook->GetSelection()), frame->FindPane(group.activePage));
    EXPECT_EQ(frame->DockManager().GetPane(notebook).caption,
              frame->FindPane(group.activePage)->Caption());
  }

  // Results bottom-left with XPath Evaluator and Find and Replace to its right;
  // Elements at the right with Schema Info below; File Explorer at the left.
  const wxRect editor = frame->EditorTabCtrl()->GetScreenRect();
  const wxRect results = ScreenRectOfGroup(*frame, kPaneResults);
  const wxRect xpath = ScreenRectOfGroup(*frame, kPaneXPathEvaluator);
  const wxRect find = ScreenRectOfGroup(*frame, kPaneFindReplace);
  const wxRect elements = ScreenRectOfGroup(*frame, kPaneElements);
  const wxRect schemaInfo = ScreenRectOfGroup(*frame, kPaneSchemaInfo);
  const wxRect explorer = ScreenRectOfGroup(*frame, kPaneFileExplorer);
  EXPECT_GE(results.GetTop(), editor.GetBottom());
  EXPECT_LT(results.GetLeft(), xpath.GetLeft());
  EXPECT_LT(xpath.GetLeft(), find.GetLeft());
  EXPECT_EQ(results.GetTop(), find.GetTop());
  EXPECT_GE(elements.GetLeft(), editor.GetRight());
  EXPECT_GE(schemaInfo.GetTop(), elements.GetBottom());
  EXPECT_LE(explorer.GetRight(), editor.GetLeft());

  // The editor tab control holds the editor window as its only tab, "Editor".
  ASSERT_EQ(frame->EditorTabCtrl()->GetPageCount(), 1u);
  EXPECT_EQ(frame->EditorTabCtrl()->GetPageText(0), "Editor");
  EXPECT_TRUE(frame->IsEditorTabActive());
  EXPECT_EQ(frame->EditorTabCtrl()->GetTabCtrlHeight(), 0);
  EXPECT_EQ(frame->FindWindow(256), frame->EditorWindow());
  EXPECT_EQ(frame->FindWindow(255), frame->FileExplorerWindow());
  EXPECT_EQ(frame->FindWindow(144), frame->ReportsWindow());

  // The two toolbars share the top row, "Main" first.
  const wxAuiPaneInfo& mainBar = frame->DockManager().GetPane(frame->MainToolbar());
  const wxAuiPaneInfo& debugBar = frame->DockManager().GetPane(frame->DebuggerToolbar());
  EXPECT_TRUE(mainBar.IsShown());
  EXPECT_TRUE(debugBar.IsShown());
  EXPECT_EQ(mainBar.dock_row, debugBar.dock_row);
  EXPECT_LT(frame->MainToolbar()->GetScreenRect().GetLeft(),
            frame->DebuggerToolbar()->GetScreenRect().GetLeft());
  EXPECT_NE(frame->MainToolbar()->FindTool(ToToolkitId(kCmdValidateJSON)), nullptr);
  EXPECT_EQ(frame->MainToolbar()->GetToolLabel(ToToolkitId(kCmdFeedback)), "Give Feedback");

  // Both stay in view at the frame's width (1200 pixels on a screen 1400 wide): the
  // main toolbar hides its last tools in its overflow menu, every debugger tool fits.
  auto expectBothInView = [&](int width) {
    SCOPED_TRACE(width);
    frame->SetSize(wxSize(width, frame->GetSize().y));
    Pump(10);
    const wxRect client = frame->GetClientRect();
    const wxRect debugRect = frame->DebuggerToolbar()->GetRect();
    EXPECT_TRUE(client.Contains(debugRect)) << debugRect.x << "+" << debugRect.width;
    EXPECT_LE(frame->MainToolbar()->GetRect().GetRight(), debugRect.GetLeft());
    for (const LToolSpec& tool : DebuggerToolbarTable()) {
      if (tool.id != 0) {
        EXPECT_TRUE(frame->DebuggerToolbar()->GetToolFits(ToToolkitId(tool.id))) << tool.id;
      }
    }
    EXPECT_TRUE(frame->MainToolbar()->GetToolFits(ToToolkitId(kCmdNewFile)));
  };
  const int startWidth = frame->GetSize().x;
  EXPECT_EQ(startWidth, wxGetDisplaySize().x - 200);
  expectBothInView(startWidth);
  EXPECT_FALSE(frame->MainToolbar()->GetToolFits(ToToolkitId(kCmdFeedback)));
  expectBothInView(800);
  // Room again: the main toolbar shows all of its tools.
  expectBothInView(2400);
  EXPECT_TRUE(frame->MainToolbar()->GetToolFits(ToToolkitId(kCmdFeedback)));
  frame->SetSize(wxSize(startWidth, frame->GetSize().y));
  Pump(10);

  // The status bar: message line with the idle text, three fields, three indicators.
  wxStatusBar* status = frame->GetStatusBar();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetFieldsCount(), 7);
  EXPECT_EQ(status->GetStatusText(0), "Tesloom 7.4 - Ready");
  wxRect field;
  ASSERT_TRUE(status->GetFieldRect(2, field));
  EXPECT_NEAR(field.width, 200, 8);

  // Menus: a command without a handler is disabled, About is enabled.
  wxMenuBar* menus = frame->GetMenuBar();
  ASSERT_NE(menus, nullptr);
  EXPECT_EQ(menus->GetMenuCount(), MenuBarTable().size());
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (std::size_t i = 0; i < menus->GetMenuCount(); ++i) menus->GetMenu(i)->UpdateUI(frame);
  EXPECT_TRUE(menus->IsEnabled(ToToolkitId(kCmdAbout)));
  EXPECT_FALSE(menus->IsEnabled(ToToolkitId(33134)));
  EXPECT_TRUE(menus->IsChecked(ToToolkitId(kCmdMainToolbar)));

  windowtest::SaveScreenshot(windowtest::DarkRun() ? "first-start-dark" : "first-start");
}

// The share of a bitmap's pixels that are see-through and that are drawn,
// and the mean brightness of the drawn ones.
struct IconPixels {
  double clear = 0, drawn = 0, brightness = 0;
};
IconPixels MeasureIcon(const wxBitmap& bitmap) {
  IconPixels result;
  wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk() || !image.HasAlpha()) return result;
  const int n = image.GetWidth() * image.GetHeight();
  int clear = 0, drawn = 0;
  double brightness = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int alpha = image.GetAlpha(x, y);
      if (alpha < 16) ++clear;
      if (alpha > 160) {
        ++drawn;
        brightness +=
            0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) + 0.114 * image.GetBlue(x, y);
      }
    }
  result.clear = static_cast<double>(clear) / n;
  result.drawn = static_cast<double>(drawn) / n;
  result.brightness = drawn ? brightness / drawn : 0;
  return result;
}

TEST(MainFrameWindow, TheToolbarsDrawRealIconsInTheLook) {
  CMainFrame* frame = AppWithFrame().MainFrame();
  const bool dark = windowtest::DarkRun();
  for (auto [bar, table] : {std::pair{frame->MainToolbar(), MainToolbarTable()},
                            std::pair{frame->DebuggerToolbar(), DebuggerToolbarTable()}}) {
    wxRect previous;
    for (const LToolSpec& tool : table) {
      if (tool.id == 0) continue;
      SCOPED_TRACE(tool.id);
      wxAuiToolBarItem* item = bar->FindTool(ToToolkitId(tool.id));
      ASSERT_NE(item, nullptr);
      // An icon on a see-through ground, not a letter on a filled tile.
      const IconPixels pixels = MeasureIcon(item->GetBitmapFor(bar));
      EXPECT_GT(pixels.clear, 0.2);
      EXPECT_GT(pixels.drawn, 0.03);
      // The program's own icons take the look's colours.
      if (!*tool.artId) {
        if (dark) {
          EXPECT_GT(pixels.brightness, 130);
        } else {
          EXPECT_LT(pixels.brightness, 120);
        }
      }
      // No tool, with its label, runs under the next one.
      const wxRect rect = bar->GetToolRect(ToToolkitId(tool.id));
      if (!bar->GetToolFits(ToToolkitId(tool.id))) continue;  // in the overflow
      if (!previous.IsEmpty()) {
        EXPECT_GE(rect.GetLeft(), previous.GetRight());
      }
      if (tool.label && *tool.label) {
        const wxSize text = bar->GetTextExtent(Wx(tool.label));
        EXPECT_GE(rect.width, text.x + 24);
      }
      previous = rect;
    }
  }
  windowtest::SaveScreenshot(dark ? "toolbar-dark" : "toolbar");
}

TEST(MainFrameWindow, TheFirstStartLayoutComesBackAfterDeleteUISettingsStartup) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  // The Results pane has room for its messages beside "Severity".
  const wxRect results = ScreenRectOfGroup(*frame, kPaneResults);
  EXPECT_GE(results.width, frame->GetClientSize().x / 3);
  EXPECT_GE(results.height, 200);

  // The user closes the XPath Evaluator and the Results pane; the layout is kept.
  frame->DockManager().GetPane(frame->PaneGroup(kPaneXPathEvaluator)).Hide();
  frame->DockManager().GetPane(frame->PaneGroup(kPaneResults)).Hide();
  frame->DockManager().Update();
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return app.MainFrame() == nullptr; }));

  // The option asks for the first-start layout at the next start.
  app.Options().DeleteUISettingsStartup = true;
  DeleteSavedWindowLayoutWhenAsked(app.Options());
  EXPECT_FALSE(app.Options().DeleteUISettingsStartup);
  ASSERT_TRUE(app.OpenMainFrame());
  Pump();
  frame = app.MainFrame();
  for (const auto& group : FirstStartDockGroups())
    EXPECT_TRUE(frame->DockManager().GetPane(frame->PaneGroup(group.pages.front())).IsShown())
        << group.name;
  EXPECT_EQ(ScreenRectOfGroup(*frame, kPaneResults).width, results.width);
  EXPECT_EQ(ScreenRectOfGroup(*frame, kPaneResults).height, results.height);
}

TEST(MainFrameWindow, TheEditorTabStripShowsOnlyWithASecondTab) {
  CMainFrame* frame = AppWithFrame().MainFrame();
  wxAuiNotebook* tabs = frame->EditorTabCtrl();
  auto* second = new wxPanel(tabs);
  tabs->AddPage(second, "Second", false);
  Pump();
  EXPECT_GT(tabs->GetTabCtrlHeight(), 0);
  tabs->DeletePage(tabs->GetPageIndex(second));
  Pump();
  EXPECT_EQ(tabs->GetTabCtrlHeight(), 0);
  EXPECT_TRUE(frame->IsEditorTabActive());
}

TEST(MainFrameWindow, TheLookFollowsTheChoiceForThisStart) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  EXPECT_EQ(app.Options().SetUIModeStartup, 0u);
  if (windowtest::DarkRun()) {
    EXPECT_EQ(app.Options().ActiveUIMode, 2u);
    EXPECT_NE(dynamic_cast<CMFCVisualManagerCustomDark*>(frame->DockManager().GetArtProvider()),
              nullptr);
    EXPECT_EQ(frame->DockManager().GetArtProvider()->GetColour(wxAUI_DOCKART_BACKGROUND_COLOUR),
              wxColour(61, 61, 64));
    bool gridArray = false;
    for (const auto& e : app.Colors().Entries)
      gridArray |= e.Tag == u"color_grid_array" && e.Color == 0xBFE1FF;
    EXPECT_TRUE(gridArray);
  } else {
    EXPECT_NE(app.Options().ActiveUIMode, 2u);
    EXPECT_NE(dynamic_cast<CMFCVisualManagerCustom*>(frame->DockManager().GetArtProvider()),
              nullptr);
  }
}

TEST(MainFrameWindow, TheLayoutSurvivesARestart) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  // The user brings Testing to the front and closes the XPath Evaluator.
  wxAuiNotebook* explorer = frame->PaneGroup(kPaneTesting);
  explorer->SetSelection(explorer->GetPageIndex(frame->FindPane(kPaneTesting)));
  frame->DockManager().GetPane(frame->PaneGroup(kPaneXPathEvaluator)).Hide();
  frame->DockManager().Update();
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return app.MainFrame() == nullptr; }));

  ASSERT_TRUE(app.OpenMainFrame());
  Pump();
  frame = app.MainFrame();
  explorer = frame->PaneGroup(kPaneTesting);
  EXPECT_EQ(explorer->GetPage(explorer->GetSelection()), frame->FindPane(kPaneTesting));
  EXPECT_EQ(frame->DockManager().GetPane(explorer).caption, "Testing");
  // A closed group is shown again at the next start: no layout hides a pane for good.
  EXPECT_TRUE(frame->DockManager().GetPane(frame->PaneGroup(kPaneXPathEvaluator)).IsShown());
  EXPECT_TRUE(frame->DockManager().GetPane(frame->PaneGroup(kPaneResults)).IsShown());

  // Back to the first-start layout for the tests that follow.
  frame->ShowPane(kPaneXPathEvaluator);
  frame->ShowPane(kPaneFileExplorer);
  EXPECT_TRUE(frame->DockManager().GetPane(frame->PaneGroup(kPaneXPathEvaluator)).IsShown());
}

// The check mark of a pane's entry in View > Toolbars once the menus asked
// for their states, as they do when they open.
bool PaneEntryChecked(CMainFrame& frame, int paneId) {
  wxMenuBar* bar = frame.GetMenuBar();
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) bar->GetMenu(i)->UpdateUI(&frame);
  return bar->IsChecked(ToToolkitId(paneId));
}

// Clicks the close button at the right end of a docked group's caption.
void ClickCloseButton(CMainFrame& frame, wxAuiNotebook& group) {
  wxAuiDockArt* art = frame.DockManager().GetArtProvider();
  const int caption = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
  const int button = art->GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE);
  frame.Raise();
  Pump();
  // Closing the group before moves this one: its place once it settles.
  wxRect r = group.GetScreenRect();
  for (int i = 0; i < 20; ++i) {
    Pump(2);
    const wxRect now = group.GetScreenRect();
    if (now == r) break;
    r = now;
  }
  wxUIActionSimulator mouse;
  mouse.MouseMove(wxPoint(r.GetRight() - 3 - button / 2, r.GetTop() - caption / 2));
  Pump(3);
  mouse.MouseClick();
  Pump(5);
}

TEST(MainFrameWindow, EveryPaneGroupClosedByItsButtonComesBackFromTheViewMenu) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  wxMenuBar* bar = frame->GetMenuBar();
  for (const LPaneSpec& pane : PaneTable()) {
    ASSERT_NE(bar->FindItem(ToToolkitId(pane.id)), nullptr) << pane.id;
    EXPECT_EQ(bar->GetLabel(ToToolkitId(pane.id)), Wx(pane.caption));
    EXPECT_TRUE(PaneEntryChecked(*frame, pane.id)) << pane.id;
  }
  for (const auto& group : FirstStartDockGroups()) {
    SCOPED_TRACE(group.name);
    wxAuiNotebook* notebook = frame->PaneGroup(group.pages.front());
    ClickCloseButton(*frame, *notebook);
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsPaneShown(group.pages.front()); }, 5));
    for (int page : group.pages) EXPECT_FALSE(PaneEntryChecked(*frame, page)) << page;
  }
  frame->Refresh();
  frame->Update();
  Pump(10);
  windowtest::SaveScreenshot("every-pane-closed");

  // Each entry brings its pane back, in front in its group; a second choice closes it.
  for (const auto& group : FirstStartDockGroups()) {
    SCOPED_TRACE(group.name);
    const int pane = group.pages.back();
    wxCommandEvent choose(wxEVT_MENU, ToToolkitId(pane));
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    Pump();
    ASSERT_TRUE(frame->IsPaneShown(pane));
    EXPECT_TRUE(PaneEntryChecked(*frame, pane));
    wxAuiNotebook* notebook = frame->PaneGroup(pane);
    EXPECT_EQ(notebook->GetPage(notebook->GetSelection()), frame->FindPane(pane));
  }
  windowtest::SaveScreenshot("every-pane-back");

  // Closed again, then a restart: the saved layout shows every group.
  for (const auto& group : FirstStartDockGroups())
    ClickCloseButton(*frame, *frame->PaneGroup(group.pages.front()));
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return app.MainFrame() == nullptr; }));
  ASSERT_TRUE(app.OpenMainFrame());
  Pump();
  frame = app.MainFrame();
  for (const auto& group : FirstStartDockGroups())
    EXPECT_TRUE(frame->IsPaneShown(group.pages.front())) << group.name;
  // Back to the first-start pages for the tests that follow.
  for (const auto& group : FirstStartDockGroups()) {
    wxAuiNotebook* notebook = frame->PaneGroup(group.activePage);
    notebook->SetSelection(notebook->GetPageIndex(frame->FindPane(group.activePage)));
  }
  Pump();
}

// Runs the program as a second start with the arguments; its exit code, or
// -1. `tick` runs about every half second while the program runs.
int RunSecondStart(std::vector<std::string> arguments, const std::function<void()>& tick = {}) {
  std::string program = testsupport::AppProgram();
  std::vector<char*> args = {program.data()};
  for (auto& a : arguments) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = -1;
  // The running instance keeps handling events while the second start talks to it.
  auto lastTick = std::chrono::steady_clock::now();
  if (!PumpUntil(
          [&] {
            if (tick &&
                std::chrono::steady_clock::now() - lastTick > std::chrono::milliseconds(500)) {
              lastTick = std::chrono::steady_clock::now();
              tick();
            }
            return waitpid(child, &status, WNOHANG) == child;
          },
          60)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MainFrameWindow, ASecondStartWithAPathHandsItOverAndExitsWithZero) {
  QuorriAppApp& app = AppWithFrame();
  app.TakeOpenQueue();
  const std::string file = windowtest::RunFolder() + "/handed over.json";
  testsupport::WriteWholeFile(file, "{\"handed\": \"over\"}\n");
  EXPECT_EQ(RunSecondStart({file}), 0);
  // The path reaches the open queue, which the next idle time opens.
  LQuorriEditorParentWnd* editor = app.EditorWindow();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return editor->FindDocumentByPath(Utf8ToUtf16(file)) != nullptr; }));
  EXPECT_TRUE(app.OpenQueue().empty());
  // The first instance's window is still the one that is open.
  EXPECT_NE(app.MainFrame(), nullptr);
  EXPECT_TRUE(app.CloseDocument(editor->FindDocumentByPath(Utf8ToUtf16(file)), true));

  // A validation run opens no main window: its report dialog, closed by a
  // real Escape, ends the program.
  EXPECT_EQ(RunSecondStart({"-v", file},
                           [] {
                             wxUIActionSimulator keys;
                             keys.Char(WXK_ESCAPE);
                           }),
            0);
  // Neither start wrote the display tables: only a start with a window does.
  const std::string settings = windowtest::RunFolder() + "/config/Quorrimark/";
  EXPECT_FALSE(std::filesystem::exists(settings + "QuorrimarkColors.json"));
  EXPECT_FALSE(std::filesystem::exists(settings + "QuorrimarkFileExtensions.json"));
  EXPECT_TRUE(app.OpenQueue().empty());
}

// A second virtual X server for the length of a test; Display() is empty
// when it could not start.
class SecondDisplay {
public:
  SecondDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    std::string program = "Xvfb";
    std::vector<std::string> words = {program, "-displayfd", "3", "-nolisten",
                                      "tcp",   "-screen",    "0", "1024x700x24"};
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, args.data(), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (pid_ != 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~SecondDisplay() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

private:
  pid_t pid_ = 0;
  std::string display_;
};

TEST(MainFrameWindow, AStartOnAnotherDisplayOpensItsOwnWindow) {
  QuorriAppApp& app = AppWithFrame();
  app.TakeOpenQueue();
  SecondDisplay other;
  ASSERT_FALSE(other.Display().empty()) << "no second virtual display";
  const std::string file = windowtest::RunFolder() + "/other display.json";
  testsupport::WriteWholeFile(file, "{\"display\": \"other\"}\n");

  // The start on the other display finds no instance of its own display, so
  // it listens itself: its channel appears and it keeps running.
  const testsupport::ScopedEnv display("DISPLAY", other.Display());
  const std::string otherChannel = platform::InstanceChannelPath("TesloomApp");
  std::string program = testsupport::AppProgram();
  std::vector<char*> args = {program.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ), 0);
  int status = 0;
  const bool listening = PumpUntil(
      [&] {
        return std::filesystem::exists(otherChannel) || waitpid(child, &status, WNOHANG) == child;
      },
      60);
  const bool running = waitpid(child, &status, WNOHANG) == 0;
  if (running) {
    kill(child, SIGTERM);
    if (!PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 20)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
  }
  EXPECT_TRUE(listening && running) << "the start on " << other.Display() << " did not stay";

  // This instance got nothing.
  Pump(20);
  EXPECT_TRUE(app.OpenQueue().empty());
  EXPECT_EQ(app.EditorWindow()->FindDocumentByPath(Utf8ToUtf16(file)), nullptr);
}

TEST(MainFrameWindow, KeysAndEditCommandsReachTheFocusedEditBox) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  LQuorriDockPane* pane = frame->FindPane(kPaneFindReplace);
  frame->ShowPane(kPaneFindReplace);
  auto* box = new wxTextCtrl(pane, wxID_ANY, "", wxPoint(10, 10), wxSize(200, -1));
  frame->Raise();
  Pump();
  box->SetFocus();
  Pump();

  wxUIActionSimulator sim;
  sim.Text("hello");
  ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == "hello"; }, 5));

  // The frame routes the edit commands to the box with the focus.
  ASSERT_EQ(wxWindow::FindFocus(), box);
  wxCommandEvent selectAll(wxEVT_MENU, ToToolkitId(kCmdEditSelectAll));
  frame->ProcessWindowEvent(selectAll);
  long from = 0, to = 0;
  box->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  wxCommandEvent cut(wxEVT_MENU, ToToolkitId(kCmdEditCut));
  frame->ProcessWindowEvent(cut);
  EXPECT_EQ(box->GetValue(), "");
  wxCommandEvent paste(wxEVT_MENU, ToToolkitId(kCmdEditPaste));
  frame->ProcessWindowEvent(paste);
  Pump();
  EXPECT_EQ(box->GetValue(), "hello");

  // The state of Copy follows the box's selection.
  box->SetSelection(0, 0);
  wxUpdateUIEvent copyState(ToToolkitId(kCmdEditCopy));
  copyState.SetEventObject(frame->GetMenuBar()->GetMenu(1));
  frame->ProcessWindowEvent(copyState);
  EXPECT_TRUE(copyState.GetSetEnabled());
  EXPECT_FALSE(copyState.GetEnabled());
  box->Destroy();
}

}  // namespace

namespace {

TEST(UIRoutinesWindow, PumpingDropsACloseRequestAndKeepsTheWindowOpen) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, frame->GetId());
  close->SetEventObject(frame);
  close->SetCanVeto(true);
  wxQueueEvent(frame, close);
  LPumpingWork(nullptr).Pump(true);
  EXPECT_FALSE(IsPumpingWaitingMessages());
  Pump();
  EXPECT_EQ(app.MainFrame(), frame) << "the frame went although its close request was queued";
}

TEST(UIRoutinesWindow, PumpingWorkDisablesTheOtherWindowsFromItsFirstPumpOn) {
  QuorriAppApp& app = AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  // The work's running dialog, another window, and one that was disabled before.
  auto* running = new wxDialog(frame, wxID_ANY, "running");
  auto* other = new wxDialog(frame, wxID_ANY, "other");
  auto* disabledBefore = new wxDialog(frame, wxID_ANY, "disabled before");
  for (wxDialog* dialog : {running, other, disabledBefore}) dialog->Show();
  disabledBefore->Disable();
  Pump();
  {
    LPumpingWork work(running);
    EXPECT_TRUE(frame->IsEnabled()) << "work that has not pumped leaves the windows alone";
    bool ranWhilePumping = false;
    bool frameEnabledMeanwhile = true;
    app.CallAfter([&] {
      ranWhilePumping = IsPumpingWaitingMessages();
      frameEnabledMeanwhile = frame->IsEnabled();
    });
    work.Pump();
    EXPECT_TRUE(ranWhilePumping) << "the waiting events run inside the pump";
    EXPECT_FALSE(frameEnabledMeanwhile);
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_TRUE(running->IsEnabled()) << "the work's own dialog takes its Cancel";
    work.Pump(true);
    EXPECT_FALSE(frame->IsEnabled());
  }
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_TRUE(other->IsEnabled());
  EXPECT_TRUE(running->IsEnabled());
  EXPECT_FALSE(disabledBefore->IsEnabled()) << "a window disabled before stays so";
  for (wxDialog* dialog : {running, other, disabledBefore}) dialog->Destroy();
  Pump();
}

TEST(UIRoutinesWindow, SetClipboardTextPutsUnicodeTextOnTheClipboard) {
  AppWithFrame();
  const std::pair<std::u16string, wxString> cases[] = {
      {u"pointer /a/\u00fc\u4e2d", wxString::FromUTF8("pointer /a/\xc3\xbc\xe4\xb8\xad")},
      {u"", wxString()},
  };
  for (const auto& [text, expected] : cases) {
    SetClipboardText(u"something else");
    SetClipboardText(text);
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    wxTextDataObject data;
    const bool has = wxTheClipboard->GetData(data);
    EXPECT_EQ(has ? data.GetText() : wxString(), expected);
  }
}

}  // namespace
