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
// One line of output, "view MB first-paint stall index-whole peak-RSS", read by
// bench/run_large_file_bench.sh.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/largefile/LQuorriLargeFileView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"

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
  app.Options().CheckJSONWellFormedOnOpen = false;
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
  ticks.Stop();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::printf("result %s %.0f %.3f %.3f %.3f %.0f\n", large ? "large-file" : "text", megabytes,
              Seconds(start, paintedAt), longestStall, indexWhole,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace
