// Measures one of the window's everyday steps on a generated JSON file, in
// the running program as a user meets it (release build, virtual X server):
//   TESLOOM_BENCH_FILE  the file
//   TESLOOM_BENCH_ROW   which step:
//     "grid"      the file opens in the text view; then the "Grid View"
//                 command until the grid's first paint, and the longest
//                 time unanswered in the 1.5 s after it;
//     "keys"      the file opens in the text view; then 50 keys typed into
//                 it through the X server, from the last key sent until the
//                 view painted the text with every key in it;
//     "handover"  the file is handed to the running program as a second
//                 start of it hands it over (through the program's instance
//                 channel; the large-file notice answered at once), until its
//                 first lines are painted.
// Each step also gives the longest time the window went without answering
// (the largest gap between two ticks of a 10 ms timer) and the growth of
// the resident memory over the step. Output, read by
// bench/run_large_file_bench.sh:
//   "step ROW seconds stall peak-RSS-MB RSS-growth-MB [stall-after]"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AppWindowTests.h"
#include "WindowBenchMeasures.h"
#include "commands/CommandIds.h"
#include "commands/MessageNumbers.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/HandOver.h"
#include "frame/messages/FrameMessages.h"
#include "platform/InstanceChannel.h"

namespace {

using windowbench::Clock;
using windowbench::LStallMeter;
using windowbench::PeakMB;
using windowbench::ResidentMB;
using windowbench::Seconds;

// The step's span on the monotonic clock, for a profiler's time filter.
void PrintSpan(Clock::time_point from, Clock::time_point to) {
  std::fprintf(stderr, "span %.6f,%.6f\n",
               std::chrono::duration<double>(from.time_since_epoch()).count(),
               std::chrono::duration<double>(to.time_since_epoch()).count());
}

// The first shown editing component under `window`.
wxStyledTextCtrl* FindComponent(wxWindow* window) {
  if (window == nullptr) return nullptr;
  if (auto* component = dynamic_cast<wxStyledTextCtrl*>(window);
      component != nullptr && component->IsShownOnScreen())
    return component;
  for (wxWindow* child : window->GetChildren())
    if (wxStyledTextCtrl* found = FindComponent(child)) return found;
  return nullptr;
}

// Waits for the next paint of `window` after `act`; the time of that paint.
Clock::time_point NextPaint(wxWindow& window, const std::function<bool()>& ready) {
  bool painted = false;
  auto at = Clock::now();
  const auto handler = [&](wxPaintEvent& event) {
    event.Skip();
    if (!painted && ready()) {
      at = Clock::now();
      painted = true;
    }
  };
  window.Bind(wxEVT_PAINT, handler);
  window.Refresh();
  windowtest::PumpUntil([&] { return painted; }, 120);
  window.Unbind(wxEVT_PAINT, handler);
  return at;
}

TEST(WindowSpeedBench, Row) {
  const char* file = std::getenv("TESLOOM_BENCH_FILE");
  const char* rowName = std::getenv("TESLOOM_BENCH_ROW");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(rowName, nullptr);
  const std::string row = rowName;
  QuorriAppApp& app = windowtest::AppWithFrame();
  app.MainFrame()->Raise();
  windowtest::Pump(10);
  LStallMeter stalls;

  if (row == "handover") {
    // As the program listens for a second start of itself.
    std::shared_ptr<LMessageTarget> target = app.MainFrame()->MessageTarget();
    const std::string channel = platform::InstanceChannelPath("TesloomAppBench");
    auto listening = platform::InstanceChannel::Listen(
        channel, [target](std::uint32_t tag, std::vector<unsigned char> data) {
          auto record = std::make_unique<LHandOverRecord>();
          record->Tag = tag;
          record->Data = std::move(data);
          target->Post(kMsgCopyData, std::move(record));
        });
    ASSERT_NE(listening, nullptr);
    windowtest::Dialogs().largeFileDontShowAgain = false;
    const std::size_t before = app.EditorWindow()->Documents().size();
    const double rss = ResidentMB();
    const auto start = Clock::now();
    stalls.Begin();
    std::thread second([&] {
      platform::InstanceChannel::Send(channel, kHandOverTag, EncodeHandOverPath(Utf8ToUtf16(file)));
    });
    LQuorriDocument* document = nullptr;
    wxStyledTextCtrl* component = nullptr;
    const bool opened = windowtest::PumpUntil(
        [&] {
          if (app.EditorWindow()->Documents().size() == before) return false;
          document = app.EditorWindow()->GetActiveDocument();
          component = document ? FindComponent(document->ViewsParent()) : nullptr;
          return component != nullptr && component->GetLength() > 0;
        },
        600);
    second.join();
    ASSERT_TRUE(opened);
    const auto at = NextPaint(*component, [] { return true; });
    PrintSpan(start, at);
    std::printf("step handover %.3f %.3f %.0f %.0f notices %d\n", Seconds(start, at),
                stalls.End(at), PeakMB(), ResidentMB() - rss,
                windowtest::Dialogs().largeFileNotices);
    windowtest::SaveScreenshot("window-speed-handover");
    app.CloseDocument(document, true);
    return;
  }

  // The other rows start from the file in the text view.
  app.Options().LargeFileViewSize = 999;
  app.Options().ShowLargeFileInfoDlg = false;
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
  NextPaint(*component, [] { return true; });
  // Whatever the open started in the background settles first.
  windowtest::Pump(100);

  if (row == "grid") {
    const double rss = ResidentMB();
    const auto start = Clock::now();
    stalls.Begin();
    wxCommandEvent grid(wxEVT_MENU, ToToolkitId(kCmdGridView));
    app.MainFrame()->ProcessWindowEvent(grid);
    ASSERT_EQ(document->ViewKind(), kViewGrid);
    wxWindow* window = document->GetActiveView()->GetWindow();
    ASSERT_NE(window, nullptr);
    const auto at = NextPaint(*window, [] { return true; });
    const double stall = stalls.End(at);
    const double growth = ResidentMB() - rss;
    // What the switch leaves for the idle time after it (the document's
    // copy of the new view's text for its background work).
    stalls.Begin();
    windowtest::PumpUntil([] { return false; }, 1.5);
    const auto settled = Clock::now();
    PrintSpan(start, settled);
    std::printf("step grid %.3f %.3f %.0f %.0f %.3f\n", Seconds(start, at), stall, PeakMB(), growth,
                stalls.End(settled));
    windowtest::SaveScreenshot("window-speed-grid");
  } else if (row == "keys") {
    component->SetFocus();
    const char* line = std::getenv("TESLOOM_BENCH_LINE");
    const char* column = std::getenv("TESLOOM_BENCH_COLUMN");
    component->GotoPos(component->PositionFromLine(line ? std::atoi(line) : 1) +
                       (column ? std::atoi(column) : 0));
    windowtest::Pump(20);
    const int length = component->GetLength();
    constexpr int kKeys = 50;
    const double rss = ResidentMB();
    wxUIActionSimulator keys;
    stalls.Begin();
    for (int i = 0; i < kKeys; ++i) keys.Char('a' + i % 26);
    const auto sent = Clock::now();
    const auto at = NextPaint(*component, [&] { return component->GetLength() == length + kKeys; });
    PrintSpan(sent, at);
    std::printf("step keys %.3f %.3f %.0f %.0f\n", Seconds(sent, at), stalls.End(at), PeakMB(),
                ResidentMB() - rss);
    windowtest::SaveScreenshot("window-speed-keys");
  }
  app.CloseDocument(document, true);
  windowtest::Pump(5);
}

}  // namespace
