// The File Explorer's commands for JSON files of any size in the real
// program, reached as a user reaches them: rows clicked in the explorer, a
// right click, and the context menu worked with the keyboard. The streaming
// validation shows its report (at most 500 failing locations, a broken file's
// parse error at its line), the schema generation opens one schema that fits
// every selected file, and Cancel keeps what was merged. While the files are
// read the other windows take no input and the frame refuses to close.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "app/LargeDataRules.h"
#include "commands/CommandIds.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONValidation.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::SaveWindowPicture;

constexpr char kStringItems[] = R"({"items": {"type": "string"}})";

// An array of `count` numbers, each a failing location for kStringItems.
std::string Numbers(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? ",\n" : "") + std::to_string(i);
  return text + "]\n";
}

// Calls `act` every few milliseconds while it answers false; the toolkit's
// nested loops (the menu, the running dialog's pumps, a modal report) keep
// it going.
class Poller : public wxTimer {
public:
  explicit Poller(std::function<bool()> act) : act_(std::move(act)) { Start(10); }
  void Notify() override {
    if (busy_) return;
    busy_ = true;
    if (act_()) Stop();
    busy_ = false;
  }

private:
  std::function<bool()> act_;
  bool busy_ = false;
};

template <typename T>
T* ShownTopLevel() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* found = dynamic_cast<T*>(window); found && found->IsShown()) return found;
  return nullptr;
}

// What the report dialog showed.
struct ShownReport {
  bool seen = false;
  std::string title;
  std::vector<std::shared_ptr<const LValidateResults>> sets;
};

// Takes what the modal report shows, then closes it with a real Escape.
Poller ReportReader(ShownReport& shown, const std::string& picture = {}) {
  return Poller([&shown, picture] {
    auto* dialog = ShownTopLevel<QuorriMirrowaxReportDlg>();
    if (!dialog || !dialog->IsModal()) return false;
    shown.seen = true;
    shown.title = dialog->GetTitle().utf8_string();
    shown.sets = dialog->Results();  // shared: they outlive the dialog
    if (!picture.empty()) SaveWindowPicture(dialog, picture);
    dialog->Raise();
    dialog->SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    return true;
  });
}

// A real click on the running dialog's "Cancel" once it tells of a file
// being read; `clicked` tells that it came.
Poller CancelOnceReading(bool& clicked) {
  return Poller([&clicked] {
    LCancelTaskDlg* dialog = ShownTopLevel<LCancelTaskDlg>();
    if (dialog == nullptr || dialog->Message().rfind(u"Processing: ", 0) != 0) return false;
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
    if (button == nullptr || !button->IsShown()) return false;
    wxUIActionSimulator mouse;
    mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
    mouse.MouseClick();
    clicked = true;
    return true;
  });
}

// The program's streaming validation of `file` against `schemaText`.
std::unique_ptr<LValidateResults> Validate(const fs::path& file, const std::u16string& schemaText) {
  class Quiet : public LLargeDataProgress {
    bool OnProgress(const std::u16string&, const std::u16string&) override { return false; }
  } quiet;
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(schemaText, u"generated.json", setup.sets, error);
  if (!setup.schema) {
    ADD_FAILURE() << Utf16ToUtf8(error);
    return nullptr;
  }
  return ValidateLargeDataFile(Utf8ToUtf16(file.string()), setup, quiet);
}

class LargeDataWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    explorer_ = frame_->FileExplorer();
    ASSERT_NE(explorer_, nullptr);
    frame_->ShowPane(kPaneFileExplorer);
    schema_ = schemas_ / "strings.json";
    testsupport::WriteWholeFile(schema_, kStringItems);
  }
  void TearDown() override {
    Dialogs().openPaths.clear();
    if (app_ && app_->MainFrame())
      while (!app_->EditorWindow()->Documents().empty())
        app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }

  void Show() {
    const std::u16string path = Utf8ToUtf16(folder_.path().string());
    explorer_->ShowFolder(&path, true);
    ASSERT_TRUE(PumpUntil([&] { return !List()->IsListing() && List()->GetItemCount() > 1; }));
    List()->SetColumnWidth(0, 160);
  }
  LQuorriFileExplorerList* List() const { return explorer_->List(); }
  long RowOf(const std::string& name) const {
    return List()->FindItem(-1, wxString::FromUTF8(name));
  }
  wxPoint RowPoint(const std::string& name) const {
    wxRect rect;
    List()->GetItemRect(RowOf(name), rect);
    return List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
  }
  void ClickRow(const std::string& name, bool withControl = false) {
    ASSERT_GE(RowOf(name), 0) << name;
    frame_->Raise();
    List()->SetFocus();
    Pump();
    wxUIActionSimulator mouse;
    mouse.MouseMove(RowPoint(name));
    Pump();
    if (withControl) mouse.KeyDown(WXK_CONTROL);
    mouse.MouseClick();
    if (withControl) mouse.KeyUp(WXK_CONTROL);
    Pump(10);
  }

  // A right click on the row `name` (which keeps a selection it is part
  // of), then Down until the context menu highlights the item of `command`,
  // and Return: the command runs from the menu.
  void RunFromContextMenu(const std::string& name, int command) {
    ASSERT_GE(RowOf(name), 0) << name;
    bool opened = false;
    int highlighted = 0;
    auto onOpen = [&](wxMenuEvent& event) {
      event.Skip();
      opened = true;
    };
    auto onHighlight = [&](wxMenuEvent& event) {
      event.Skip();
      highlighted = event.GetMenuId();
    };
    List()->Bind(wxEVT_MENU_OPEN, onOpen);
    List()->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    bool chosen = false, done = false;
    int downs = 0, ticks = 0, waited = 0;
    auto rightClick = [&] {
      wxUIActionSimulator mouse;
      mouse.MouseMove(RowPoint(name));
      Pump();
      mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    };
    Poller keys([&] {
      // A loaded X server can drop the click: it is given again after a
      // few seconds without a menu (a click outside a menu that opened late
      // closes that one first).
      if (!opened) {
        if (++waited % 500 == 0 && waited <= 1500) rightClick();
        return false;
      }
      // The menu takes the keyboard once it is mapped; each key is given
      // time to be seen.
      if (++ticks % 20 != 0) return false;
      wxUIActionSimulator sim;
      if (highlighted == ToToolkitId(command)) {
        sim.Char(WXK_RETURN);
        chosen = done = true;
      } else if (++downs > 30) {
        sim.Char(WXK_ESCAPE);
        done = true;
      } else {
        sim.Char(WXK_DOWN);
      }
      return done;
    });
    frame_->Raise();
    List()->SetFocus();
    Pump();
    rightClick();
    const bool ended = PumpUntil([&] { return done; }, 30);
    EXPECT_TRUE(ended) << "the context menu did not open";
    // A menu that opened too late for the test would take the next test's
    // clicks: it is closed here.
    if (!ended) wxUIActionSimulator().Char(WXK_ESCAPE);
    Pump(10);
    List()->Unbind(wxEVT_MENU_OPEN, onOpen);
    List()->Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
    EXPECT_TRUE(chosen) << "the menu never reached the item of " << command;
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriFileExplorerParentWnd* explorer_ = nullptr;
  testsupport::TempFolder folder_{"large-data-window"};
  testsupport::TempFolder schemas_{"large-data-schemas"};
  fs::path schema_;
};

TEST_F(LargeDataWindow, StreamingValidationReportsFiveHundredLocationsWhileTheFrameWaits) {
  // Enough numbers that the running dialog is painted many times.
  testsupport::WriteWholeFile(folder_ / "numbers.json", Numbers(200000));
  Show();
  ClickRow("numbers.json");
  Dialogs().openPaths.push_back(Utf8ToUtf16(schema_.string()));
  Dialogs().openTitles.clear();
  Dialogs().openFilters.clear();

  // While the file is read: the frame takes no input and refuses to close.
  bool running = false, frameEnabled = true, closed = true;
  Poller whileRunning([&] {
    LCancelTaskDlg* dialog = ShownTopLevel<LCancelTaskDlg>();
    if (dialog == nullptr) return false;
    // The worker's progress: the file and where the validation is.
    if (dialog->Message().rfind(u"Processing: ", 0) != 0) return false;
    windowtest::SaveScreenshot("streaming-validation-running");
    running = true;
    frameEnabled = frame_->IsEnabled();
    closed = frame_->Close();
    return true;
  });
  ShownReport shown;
  Poller report = ReportReader(shown, "streaming-validation-report");
  RunFromContextMenu("numbers.json", kCmdRunStreamingValidator);
  ASSERT_TRUE(PumpUntil([&] { return shown.seen; }, 120)) << "no report";
  Pump(10);

  ASSERT_EQ(Dialogs().openTitles.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openTitles.front()), "Select JSON Schema file for validation");
  ASSERT_EQ(Dialogs().openFilters.front().size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openFilters.front()[0].patterns), "*.json");
  EXPECT_TRUE(running) << "the running dialog was not seen";
  EXPECT_FALSE(frameEnabled) << "the frame took input while the file was read";
  EXPECT_FALSE(closed) << "the frame agreed to close in the middle of the work";
  ASSERT_EQ(app_->MainFrame(), frame_);
  EXPECT_TRUE(frame_->IsEnabled());

  EXPECT_EQ(shown.title, "JSON streaming validation results");
  ASSERT_EQ(shown.sets.size(), 1u);
  const LValidateResults& set = *shown.sets.front();
  EXPECT_EQ(Utf16ToUtf8(set.path), (folder_ / "numbers.json").string());
  EXPECT_TRUE(set.done);
  EXPECT_FALSE(set.valid);
  ASSERT_GE(set.findings.size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(set.findings[0]->description).rfind("Duration: ", 0), 0u);
  EXPECT_EQ(Utf16ToUtf8(set.findings[1]->description),
            "Number of results exceeds size limit. Reporting stopped after limit.");
  std::vector<std::string> pointers;
  for (const auto& finding : set.findings)
    if (finding->kind == kValidateResultError)
      pointers.push_back(Utf16ToUtf8(finding->jsonpointerInstance));
  ASSERT_EQ(pointers.size(), kStreamingResultLimit);
  EXPECT_EQ(pointers.front(), "#/0");
  EXPECT_EQ(pointers.back(), "#/499") << "the first 500 locations, in order";
}

TEST_F(LargeDataWindow, StreamingValidationGivesABrokenFilesParseErrorAtItsLine) {
  struct Case {
    const char* name;
    const char* text;
    bool valid;
    int parseErrorLine;  // 0: none
  };
  const Case cases[] = {
      {"good.json", "[\"a\",\n \"b\"]\n", true, 0},
      {"broken.json", "[\"a\",\n \"b\",\n \"c\" \"d\",\n \"e\"]\n", false, 3},
      {"cut.json", "[\"a\",\n \"b\",\n", false, 3},
  };
  for (const Case& c : cases) testsupport::WriteWholeFile(folder_ / c.name, c.text);
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickRow(c.name);
    Dialogs().openPaths.push_back(Utf8ToUtf16(schema_.string()));
    ShownReport shown;
    Poller report = ReportReader(shown);
    RunFromContextMenu(c.name, kCmdRunStreamingValidator);
    ASSERT_TRUE(PumpUntil([&] { return shown.seen; }, 60)) << "no report";
    Pump(10);
    ASSERT_EQ(shown.sets.size(), 1u);
    const LValidateResults& set = *shown.sets.front();
    EXPECT_EQ(set.valid, c.valid);
    ASSERT_FALSE(set.findings.empty());
    const LValidateResult& first = *set.findings.front();
    if (c.parseErrorLine == 0) {
      EXPECT_EQ(Utf16ToUtf8(first.description).rfind("Duration: ", 0), 0u);
      continue;
    }
    EXPECT_EQ(first.kind, kValidateResultError);
    EXPECT_EQ(Utf16ToUtf8(first.description),
              "A JSON parsing error occurred during validation. Please check for well-formed "
              "errors.");
    EXPECT_EQ(first.line, c.parseErrorLine);
  }
}

TEST_F(LargeDataWindow, SchemaGenerationOverTwoFilesOpensOneSchemaThatFitsBoth) {
  testsupport::WriteWholeFile(folder_ / "data.json",
                              R"([{"id": 1, "name": "a", "tags": ["x"]}, {"id": 2, "name": "b"}])");
  testsupport::WriteWholeFile(folder_ / "more.json",
                              R"([{"id": 3, "price": 1.5, "tags": []}, {"id": 4, "name": "d"}])");
  Show();
  ClickRow("data.json");
  ClickRow("more.json", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 2);
  RunFromContextMenu("more.json", kCmdGenerateSchemaFromLargeInput);
  LQuorriDocument* document = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        document = app_->EditorWindow()->GetActiveDocument();
        return document && document->DisplayName() == u"data-generated-schema.json";
      },
      30));
  EXPECT_TRUE(document->Associations().isJSONSchema);
  ASSERT_NE(document->GetActiveView(), nullptr);
  // The caret after the first character of line 2.
  std::u16string status;
  document->GetActiveView()->GetStatusText(status);
  EXPECT_EQ(Utf16ToUtf8(status).rfind("Ln 2 ", 0), 0u) << Utf16ToUtf8(status);
  EXPECT_NE(Utf16ToUtf8(status).find("Ch 2"), std::string::npos) << Utf16ToUtf8(status);

  // The schema accepts both files and still says something: a record whose
  // "id" is a text fails it.
  std::u16string text;
  document->GetText(text);
  EXPECT_NE(Utf16ToUtf8(text).find("draft-07"), std::string::npos) << Utf16ToUtf8(text);
  testsupport::WriteWholeFile(schemas_ / "wrong.json", R"([{"id": "one"}])");
  for (const auto& [file, valid] :
       std::vector<std::pair<fs::path, bool>>{{folder_ / "data.json", true},
                                              {folder_ / "more.json", true},
                                              {schemas_ / "wrong.json", false}}) {
    std::unique_ptr<LValidateResults> results = Validate(file, text);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->valid, valid) << file << "\n" << Utf16ToUtf8(text);
  }
}

TEST_F(LargeDataWindow, CancelDuringSchemaGenerationKeepsThePartialSchema) {
  // Every record has a member of its own, so that every thousand or so
  // members are one batch merged into the schema.
  constexpr int kRecords = 60000;
  std::string big = "[";
  for (int i = 0; i < kRecords; ++i)
    big += (i ? ",\n" : "") + std::string("{\"m") + std::to_string(i) + "\": 1}";
  big += "]\n";
  testsupport::WriteWholeFile(folder_ / "big.json", big);
  Show();
  ClickRow("big.json");

  bool clicked = false;
  Poller cancel = CancelOnceReading(clicked);
  RunFromContextMenu("big.json", kCmdGenerateSchemaFromLargeInput);
  LQuorriDocument* document = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        document = app_->EditorWindow()->GetActiveDocument();
        return document && document->DisplayName() == u"big-generated-schema.json";
      },
      120))
      << "no partial schema";
  ASSERT_TRUE(clicked);
  std::u16string text;
  document->GetText(text);
  const std::string schema = Utf16ToUtf8(text);
  // The members the parse left pending at its end are merged; those of the
  // batches after the stop are not.
  EXPECT_NE(schema.find("\"m" + std::to_string(kRecords - 1) + "\""), std::string::npos)
      << schema.substr(0, 2000);
  EXPECT_EQ(schema.find("\"m" + std::to_string(kRecords / 2) + "\""), std::string::npos)
      << "a batch after the stop was merged";
}

TEST_F(LargeDataWindow, CancelStopsTheStreamingValidationAndTheReportSaysSo) {
  testsupport::WriteWholeFile(folder_ / "numbers.json", Numbers(200000));
  Show();
  ClickRow("numbers.json");
  Dialogs().openPaths.push_back(Utf8ToUtf16(schema_.string()));
  bool clicked = false;
  Poller cancel = CancelOnceReading(clicked);
  ShownReport shown;
  Poller report = ReportReader(shown);
  RunFromContextMenu("numbers.json", kCmdRunStreamingValidator);
  ASSERT_TRUE(PumpUntil([&] { return shown.seen; }, 120)) << "no report";
  ASSERT_TRUE(clicked);
  ASSERT_EQ(shown.sets.size(), 1u);
  const LValidateResults& set = *shown.sets.front();
  EXPECT_FALSE(set.valid);
  ASSERT_GE(set.findings.size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(set.findings[0]->description),
            "Validation was terminated by user request.\nResults collected until termination "
            "are shown.");
  EXPECT_EQ(Utf16ToUtf8(set.findings[1]->description).rfind("Duration: ", 0), 0u);
  // What was collected before the stop is shown.
  EXPECT_NE(std::find_if(set.findings.begin(), set.findings.end(),
                         [](const auto& finding) { return finding->kind == kValidateResultError; }),
            set.findings.end());
}

TEST_F(LargeDataWindow, StreamingValidationWithoutASchemaEndsWithoutAReport) {
  testsupport::WriteWholeFile(folder_ / "good.json", "[\"a\"]\n");
  testsupport::WriteWholeFile(schemas_ / "broken-schema.json", "{\"items\": ");
  Show();
  struct Case {
    const char* what;
    std::u16string schema;  // empty: the file dialog is cancelled
  };
  const Case cases[] = {
      {"file dialog cancelled", u""},
      {"schema not well-formed", Utf8ToUtf16((schemas_ / "broken-schema.json").string())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickRow("good.json");
    Dialogs().openPaths.clear();
    if (!c.schema.empty()) Dialogs().openPaths.push_back(c.schema);
    const std::size_t asked = Dialogs().openTitles.size();
    bool running = false;
    Poller watch([&] {
      running = running || ShownTopLevel<LCancelTaskDlg>() != nullptr;
      return false;
    });
    ShownReport shown;
    Poller report = ReportReader(shown);
    // The command runs from the menu item and has ended when the menu is
    // gone.
    RunFromContextMenu("good.json", kCmdRunStreamingValidator);
    EXPECT_EQ(Dialogs().openTitles.size(), asked + 1) << "the schema was not asked for";
    EXPECT_FALSE(running);
    EXPECT_FALSE(shown.seen);
    EXPECT_TRUE(frame_->IsEnabled());
  }
}

}  // namespace
