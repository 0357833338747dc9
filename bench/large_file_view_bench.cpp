// Opens one file in the running program as a user would (the "Open" command
// with the file's path) and measures, in the window:
//   - the time from the command to the first paint of the document's lines;
//   - the longest time the window could not answer input meanwhile (the
//     largest gap between two ticks of a 10 ms timer, from the command to
//     the first paint: a command that does all its work before it returns
//     counts whole);
//   - for the large-file view, the time until the line index is whole;
//   - the process's peak resident memory.
// The file and the view size limit come from the environment:
//   TESLOOM_BENCH_FILE      the file to open
//   TESLOOM_BENCH_LIMIT_MB  "LargeFileViewSize": files above it open in the
//                           large-file view
//   TESLOOM_BENCH_FIND      for the large-file view: a text to search for with
//                           the Find pane's "Find" button from the file's start
//   TESLOOM_BENCH_EDIT      "1": then "Start editing" and "Cancel editing"
//                           (answered Yes), each clicked as a user would
// Output lines, read by bench/run_large_file_bench.sh:
//   "result view MB first-paint stall index-whole peak-RSS"
//   "step name seconds stall" for the search and the edit buttons.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/button.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/largefile/LQuorriLargeFileView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/panes/LQuorriFindReplacePane.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The first shown editing component of the document's window.
wxStyledTextCtrl* FindComponent(wxWindow* window) {
  if (window == nullptr) return nullptr;
  if (auto* component = dynamic_cast<wxStyledTextCtrl*>(window);
      component != nullptr && component->IsShownOnScreen())
    return component;
  for (wxWindow* child : window->GetChildren())
    if (wxStyledTextCtrl* found = FindComponent(child)) return found;
  return nullptr;
}

TEST(LargeFileViewBench, OpenToFirstPaintedLines) {
  const char* file = std::getenv("TESLOOM_BENCH_FILE");
  ASSERT_NE(file, nullptr) << "TESLOOM_BENCH_FILE names the file to open";
  QuorriAppApp& app = windowtest::AppWithFrame();
  if (const char* limit = std::getenv("TESLOOM_BENCH_LIMIT_MB"))
    app.Options().LargeFileViewSize = static_cast<std::uint32_t>(std::atoi(limit));
  app.Options().ShowLargeFileInfoDlg = false;
  app.MainFrame()->Raise();
  windowtest::Pump(10);

  // The ticks of a timer tell how long the window went without answering.
  Clock::time_point lastTick;
  double longestStall = 0;
  bool measuring = false;
  wxTimer ticks;
  ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = Clock::now();
    if (measuring) longestStall = std::max(longestStall, Seconds(lastTick, now));
    lastTick = now;
  });
  ticks.Start(10);

  const auto start = Clock::now();
  lastTick = start;
  measuring = true;
  windowtest::Dialogs().openPaths.push_back(Utf8ToUtf16(file));
  wxCommandEvent open(wxEVT_MENU, ToToolkitId(kCmdOpenWithDialog));
  app.MainFrame()->ProcessWindowEvent(open);
  LQuorriDocument* document = app.EditorWindow()->GetActiveDocument();
  ASSERT_NE(document, nullptr);
  wxStyledTextCtrl* component = nullptr;
  ASSERT_TRUE(windowtest::PumpUntil(
      [&] {
        component = FindComponent(document->ViewsParent());
        return component != nullptr && component->GetLength() > 0;
      },
      600));
  bool painted = false;
  auto paintedAt = Clock::now();
  component->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    event.Skip();
    if (!painted) paintedAt = Clock::now();
    painted = true;
  });
  component->Refresh();
  ASSERT_TRUE(windowtest::PumpUntil([&] { return painted; }, 60));
  measuring = false;
  // The stall that ended with the paint counts too.
  longestStall = std::max(longestStall, Seconds(lastTick, paintedAt));

  const bool large = document->ViewKind() == kViewLargeFile;
  double indexWhole = 0;
  if (large) {
    auto& view = dynamic_cast<LQuorriLargeFileView&>(document->View(kViewLargeFile));
    ASSERT_TRUE(windowtest::PumpUntil([&] { return !view.Window()->Buffer().IsIndexing(); }, 600));
    indexWhole = Seconds(start, Clock::now());
  }
  if (large) {
    auto& view = dynamic_cast<LQuorriLargeFileView&>(document->View(kViewLargeFile));
    LQuorriLineBasedParentWnd& window = *view.Window();
    wxUIActionSimulator sim;
    const auto click = [&](wxWindow& target) {
      const wxRect r = target.GetScreenRect();
      sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
      windowtest::Pump(3);
      sim.MouseClick();
    };
    // One step: from `act` until `done`, with the longest unanswered time.
    const auto step = [&](const char* name, const std::function<void()>& act,
                          const std::function<bool()>& done) {
      windowtest::Pump(5);
      const auto from = Clock::now();
      lastTick = from;
      longestStall = 0;
      measuring = true;
      act();
      const bool ended = windowtest::PumpUntil(done, 600);
      const auto to = Clock::now();
      measuring = false;
      longestStall = std::max(longestStall, Seconds(lastTick, to));
      std::printf("step %s %.3f %.3f%s\n", name, Seconds(from, to), longestStall,
                  ended ? "" : " (not done)");
    };
    if (const char* find = std::getenv("TESLOOM_BENCH_FIND"); find != nullptr && *find) {
      ASSERT_TRUE(view.GoToPosition(1, 1, 0, 0));
      component->SetFocus();
      wxUIActionSimulator keys;
      keys.Char('f', wxMOD_CONTROL);
      LQuorriFindReplacePane* pane = app.MainFrame()->FindReplacePane();
      ASSERT_TRUE(windowtest::PumpUntil([&] { return pane->IsShownOnScreen(); }, 10));
      pane->FindEdit()->ChangeValue(wxString::FromUTF8(find));
      // Halfway, what the window shows while it searches.
      wxTimer picture;
      picture.Bind(wxEVT_TIMER,
                   [](wxTimerEvent&) { windowtest::SaveScreenshot("large-file-search"); });
      step(
          "search",
          [&] {
            picture.StartOnce(300);
            click(*pane->CommandButton(kCmdFindButton));
          },
          [&] { return component->GetSelectedText() == wxString::FromUTF8(find); });
      picture.Stop();
      windowtest::SaveScreenshot("large-file-found");
    }
    if (const char* edit = std::getenv("TESLOOM_BENCH_EDIT"); edit != nullptr && *edit == '1') {
      auto* start =
          dynamic_cast<wxButton*>(window.FindWindow(LQuorriLineBasedParentWnd::kStartEditingId));
      auto* cancel =
          dynamic_cast<wxButton*>(window.FindWindow(LQuorriLineBasedParentWnd::kCancelEditingId));
      ASSERT_NE(start, nullptr);
      ASSERT_NE(cancel, nullptr);
      wxTimer picture;
      picture.Bind(wxEVT_TIMER,
                   [](wxTimerEvent&) { windowtest::SaveScreenshot("large-file-backup"); });
      step(
          "start-editing",
          [&] {
            picture.StartOnce(500);
            click(*start);
          },
          [&] { return window.IsEditing(); });
      picture.Stop();
      windowtest::Dialogs().answers.push_back(LAnswer::Yes);
      step(
          "cancel-editing", [&] { click(*cancel); }, [&] { return !window.IsEditing(); });
      std::size_t left = 0;
      for (const auto& entry :
           std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        left += entry.path().extension() == ".bak" ? 1 : 0;
      std::printf("step backups-left %zu 0\n", left);
    }
  }
  ticks.Stop();
  app.CloseDocument(document, true);
  windowtest::Pump(5);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::printf("result %s %.0f %.3f %.3f %.3f %.0f\n", large ? "large-file" : "text", megabytes,
              Seconds(start, paintedAt), longestStall, indexWhole,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace
