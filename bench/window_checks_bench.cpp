// The window's checks of JSON data in the running program, done as a user
// does them, with the time, the longest time the window went without
// answering input meanwhile (the largest gap between two ticks of a 10 ms
// timer) and the process's memory:
//   - BackgroundValidation: a JSON document with an associated schema is
//     open and checked; one key is typed into a string value, which breaks
//     the value's pattern. Measured from the key to the background
//     validation's mark on the key's line. Memory: the resident size with
//     program started, with the document open, with it checked, the peak,
//     and after the document closed; next to it the resident memory of the
//     document's tree alone (parsed before the document opens).
//   - ExplorerStreamingValidation: "Run JSON Schema streaming validator..."
//     on a file selected in the File Explorer, from the command until the
//     report shows.
// The files come from the environment:
//   TESLOOM_BENCH_FILE    the JSON file
//   TESLOOM_BENCH_SCHEMA  its schema
//   TESLOOM_BENCH_NEEDLE  BackgroundValidation: the key goes right after the
//                         first occurrence of this text
// Output lines, read by bench/run_large_file_bench.sh:
//   "step name seconds stall peak-RSS-MB [notes]"
//   "memory tree-MB started-MB opened-MB checked-MB peak-MB closed-MB"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "AppWindowTests.h"
#include "WindowBenchMeasures.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LEditingComponent.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace fs = std::filesystem;

namespace {

using windowbench::Clock;
using windowbench::LStallMeter;
using windowbench::PeakMB;
using windowbench::ResidentMB;
using windowbench::Seconds;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WindowChecksBench, BackgroundValidation) {
  const std::string file = Environment("TESLOOM_BENCH_FILE");
  const std::string schema = Environment("TESLOOM_BENCH_SCHEMA");
  const std::string needle = Environment("TESLOOM_BENCH_NEEDLE");
  ASSERT_FALSE(file.empty() || schema.empty() || needle.empty());

  // The document's tree alone, before anything else takes memory.
  double treeMegabytes = 0;
  {
    const std::u16string text = Utf8ToUtf16(ReadFile(file));
    malloc_trim(0);
    const double before = ResidentMB();
    bool wellFormed = false;
    std::unique_ptr<LJSONNodeDoc> tree =
        ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    ASSERT_TRUE(tree && wellFormed);
    treeMegabytes = ResidentMB() - before;
  }
  malloc_trim(0);

  QuorriAppApp& app = windowtest::AppWithFrame();
  app.Options().LargeFileViewSize = 999;
  app.Options().ShowLargeFileInfoDlg = false;
  app.MainFrame()->Raise();
  windowtest::Pump(10);
  LStallMeter stalls;
  const double base = ResidentMB();

  windowtest::Dialogs().openPaths.push_back(Utf8ToUtf16(file));
  wxCommandEvent open(wxEVT_MENU, ToToolkitId(kCmdOpenWithDialog));
  app.MainFrame()->ProcessWindowEvent(open);
  LQuorriDocument* document = app.EditorWindow()->GetActiveDocument();
  ASSERT_NE(document, nullptr);
  auto& view = static_cast<LQuorriTextView&>(document->TextView());
  LEditingComponent* component = nullptr;
  ASSERT_TRUE(windowtest::PumpUntil(
      [&] {
        component = view.EditingComponent();
        return component != nullptr && component->Length() > 0;
      },
      120));
  windowtest::Pump(20);
  const double opened = ResidentMB();
  // The association the Quick Associations pane sets; its run checks the
  // text as it was opened.
  LDocumentAssociations associations;
  associations.jsonSchemaPath = Utf8ToUtf16(schema);
  document->SetAssociations(associations);
  document->UpdateSchemaAssociation();
  ASSERT_TRUE(windowtest::PumpUntil(
      [&] {
        return document->backgroundResults &&
               document->backgroundResults->runNumber ==
                   static_cast<std::int64_t>(document->ContentVersion());
      },
      300));
  EXPECT_TRUE(document->backgroundResults->valid) << "the text should be valid as generated";
  windowtest::Pump(20);

  // One key, typed where the caret stands after the needle.
  const std::string text(component->Text());
  const std::size_t at = text.find(needle);
  ASSERT_NE(at, std::string::npos);
  const std::int64_t caret = static_cast<std::int64_t>(at + needle.size());
  const std::int64_t line = component->LineFromPosition(caret);
  document->GetActiveView()->GoToPosition(
      static_cast<int>(line + 1), static_cast<int>(caret - component->PositionFromLine(line) + 1),
      0, 0);
  component->SetSelection(caret, caret);
  app.MainFrame()->Raise();
  wxWindow* control = view.Control();
  control->SetFocus();
  ASSERT_TRUE(windowtest::PumpUntil([&] { return wxWindow::FindFocus() == control; }, 10));
  windowtest::Pump(10);
  const std::uint64_t version = document->ContentVersion();
  const double checked = ResidentMB();
  stalls.Begin();
  const auto typed = Clock::now();
  wxUIActionSimulator keys;
  keys.Char('x');
  const auto marked = [&] {
    if (document->ContentVersion() == version) return false;
    for (const auto& [position, finding] : view.Findings())
      if (component->LineFromPosition(position) == line) return true;
    return false;
  };
  const bool ended = windowtest::PumpUntil(marked, 120);
  const auto markedAt = Clock::now();
  const double stall = stalls.End();
  EXPECT_TRUE(ended) << "no mark on the edited line";
  EXPECT_EQ(document->ContentVersion(), version + 1) << "one key, one edit";
  windowtest::SaveScreenshot("background-validation-mark");
  std::printf("step background-mark %.3f %.3f %.0f%s\n", Seconds(typed, markedAt), stall, PeakMB(),
              ended ? "" : " (not done)");

  app.CloseDocument(document, true);
  windowtest::Pump(50);
  std::printf("memory %.0f %.0f %.0f %.0f %.0f %.0f\n", treeMegabytes, base, opened, checked,
              PeakMB(), ResidentMB());
}

TEST(WindowChecksBench, ExplorerStreamingValidation) {
  const std::string file = Environment("TESLOOM_BENCH_FILE");
  const std::string schema = Environment("TESLOOM_BENCH_SCHEMA");
  ASSERT_FALSE(file.empty() || schema.empty());
  QuorriAppApp& app = windowtest::AppWithFrame();
  CMainFrame* frame = app.MainFrame();
  frame->ShowPane(kPaneFileExplorer);
  LQuorriFileExplorerParentWnd* explorer = frame->FileExplorer();
  ASSERT_NE(explorer, nullptr);
  LQuorriFileExplorerList* list = explorer->List();
  const std::u16string folder = Utf8ToUtf16(fs::path(file).parent_path().string());
  explorer->ShowFolder(&folder, true);
  ASSERT_TRUE(
      windowtest::PumpUntil([&] { return !list->IsListing() && list->GetItemCount() > 1; }));
  const long row = list->FindItem(-1, wxString::FromUTF8(fs::path(file).filename().string()));
  ASSERT_GE(row, 0);
  frame->Raise();
  list->SetFocus();
  windowtest::Pump();
  wxRect rect;
  list->GetItemRect(row, rect);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
  windowtest::Pump();
  mouse.MouseClick();
  windowtest::Pump(10);
  ASSERT_EQ(list->GetSelectedItemCount(), 1);

  // The report is modal: it is read and closed from a timer.
  bool reported = false;
  bool sawRunning = false;
  std::string firstFinding;
  Clock::time_point reportedAt;
  double stall = 0;
  LStallMeter stalls;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      if (auto* running = dynamic_cast<LCancelTaskDlg*>(window); running && running->IsShown()) {
        if (!sawRunning) windowtest::SaveScreenshot("explorer-streaming-running");
        sawRunning = true;
      }
      auto* dialog = dynamic_cast<QuorriMirrowaxReportDlg*>(window);
      if (!dialog || !dialog->IsShown() || !dialog->IsModal() || reported) continue;
      reportedAt = Clock::now();
      stall = stalls.End();
      reported = true;
      if (!dialog->Results().empty() && !dialog->Results().front()->findings.empty())
        firstFinding = Utf16ToUtf8(dialog->Results().front()->findings.front()->description);
      dialog->EndModal(wxID_CANCEL);
    }
  });
  watch.Start(20);
  windowtest::Dialogs().openPaths.push_back(Utf8ToUtf16(schema));
  stalls.Begin();
  const auto start = Clock::now();
  wxCommandEvent run(wxEVT_MENU, ToToolkitId(kCmdRunStreamingValidator));
  frame->ProcessWindowEvent(run);
  const bool ended = windowtest::PumpUntil([&] { return reported; }, 900);
  watch.Stop();
  EXPECT_TRUE(ended);
  std::printf("step explorer-streaming %.3f %.3f %.0f%s%s (%s)\n", Seconds(start, reportedAt),
              stall, PeakMB(), ended ? "" : " (not done)", sawRunning ? "" : " (no running dialog)",
              firstFinding.c_str());
}

}  // namespace
