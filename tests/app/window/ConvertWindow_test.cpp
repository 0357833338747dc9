// The conversion commands in the real program, with real clicks on the
// File Explorer's rows: JSON to XML and JSON Patch files of selected files
// end in the report dialog and write beside their inputs; on the active
// document, JSON to XML and the pointer/value table open new documents and
// a JSON Patch file rewrites the text. The options dialogs follow their
// controls.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "app/QuorriAppApp.h"
#include "app/convert/LQuorriCSV2JSONDlg.h"
#include "app/convert/LQuorriJSON2CSVDlg.h"
#include "app/convert/LQuorriXML2JSONConvertDlg.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "grid/window/LGridView.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::SaveWindowPicture;

// Watches for a modal dialog of type T while a command runs and hands it to
// `act` once it is up (the command's own modal loop keeps the timer going).
template <typename T>
class ModalWatcher : public wxTimer {
public:
  // Polling starts in the constructor, every 100 ms, so the watcher has to exist before the
  // command that opens the dialog runs. Whatever `act` captures by reference must outlive the
  // watcher.
  explicit ModalWatcher(std::function<void(T&)> act) : act_(std::move(act)) { Start(100); }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<T*>(window);
      // A dialog that is built but not yet in its modal loop is passed over and looked at again on
      // the next tick. Input sent that early could arrive before the loop that is meant to handle
      // it.
      if (!dialog || !dialog->IsShown() || !dialog->IsModal()) continue;
      // The timer stops and `seen` is set before `act_` runs, because `act_` may pump events
      // itself: another tick would otherwise find the same dialog still modal and work it a second
      // time.
      Stop();
      seen = true;
      act_(*dialog);
      return;
    }
  }
  // Turns true when the dialog is found, not when the action has finished. A watcher serves one
  // dialog only, so a test makes a new one for each command.
  bool seen = false;

private:
  std::function<void(T&)> act_;
};

// What a report dialog showed: its title and, per entry, the path and the
// descriptions of its findings.
struct ShownReport {
  std::string title;
  struct Entry {
    std::string path;
    // Taken from the result set: the tests expect true for an input that was converted and false
    // for one that could not be parsed or patched.
    bool done = false;
    std::vector<std::string> findings;
  };
  // In the order of the dialog's results. The tests rely on it following the selection, with
  // a.json at 0 and b.json at 1.
  std::vector<Entry> entries;
};

// The watcher is returned as a temporary and built directly in the caller's variable, so the timer
// started in its constructor is the one the caller holds. `shown` is captured by reference and
// must be declared before the watcher.
ModalWatcher<QuorriMirrowaxReportDlg> ReportWatcher(ShownReport& shown) {
  return ModalWatcher<QuorriMirrowaxReportDlg>([&shown](QuorriMirrowaxReportDlg& dialog) {
    shown.title = dialog.GetTitle().utf8_string();
    // Everything is copied into plain strings while the dialog is up, so the test can check it
    // after the dialog and its result sets are gone.
    for (const std::shared_ptr<const LValidateResults>& set : dialog.Results()) {
      ShownReport::Entry entry;
      entry.path = Utf16ToUtf8(set->path);
      entry.done = set->done;
      for (const auto& finding : set->findings)
        entry.findings.push_back(Utf16ToUtf8(finding->description));
      shown.entries.push_back(entry);
    }
    dialog.Raise();
    // Simulated keys go to whichever window has the focus. The dialog is raised and focused, and
    // the events pumped, before Escape is sent to close it and end its modal loop.
    dialog.SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
  });
}

// A real click in the middle of `window`.
void ClickOn(wxWindow* window) {
  // In a void helper this assertion leaves only the helper, not the test. ClickConvert then
  // carries on and reports false.
  ASSERT_NE(window, nullptr);
  wxUIActionSimulator mouse;
  // The target is the window's screen position plus half its size: a window of 100 x 30 at (200,
  // 50) is clicked at (250, 65). The move is pumped before the click so that the toolkit knows
  // which window is under the pointer.
  mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
  Pump();
  mouse.MouseClick();
  Pump(10);
}

// Clicks the dialog's "Convert" (wxID_OK) button; true when the click reached it.
bool ClickConvert(wxDialog& dialog) {
  bool clicked = false;
  // Skip passes the event on, so the dialog's own "Convert" handler still runs after this one has
  // noted the click.
  const auto seen = [&clicked](wxCommandEvent& event) {
    clicked = true;
    event.Skip();
  };
  dialog.Bind(wxEVT_BUTTON, seen, wxID_OK);
  ClickOn(dialog.FindWindow(wxID_OK));
  // Unbind finds the handler by the function object it was bound with, which is why the lambda has
  // a name. It has to go before `clicked` leaves scope, since it writes to it.
  dialog.Unbind(wxEVT_BUTTON, seen, wxID_OK);
  return clicked;
}

// The application and its frame live on from test to test, so SetUp and TearDown both bring them
// back to no open documents. The folders belong to the fixture object, which is new for each test,
// and so start empty.
class ConvertWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // The frame is opened anew if an earlier test closed it, so the pointers to it and its panes
    // are fetched again for each test.
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    explorer_ = frame_->FileExplorer();
    ASSERT_NE(explorer_, nullptr);
    frame_->ShowPane(kPaneFileExplorer);
    // The reset of the dialogs at the start of a test comes before SetUp. Clearing again here
    // drops whatever opening the frame or closing leftover documents has recorded since.
    Dialogs().questions.clear();
    Dialogs().answers.clear();
    Dialogs().openPaths.clear();
    Dialogs().savePaths.clear();
    testsupport::WriteWholeFile(folder_ / "a.json", R"({"a": 1})");
    // The comma after the 2 makes this file malformed on purpose: it is the failing input beside
    // the good a.json.
    testsupport::WriteWholeFile(folder_ / "b.json", R"({"b": [1, 2,]})");
    const std::u16string path = Utf8ToUtf16(folder_.path().string());
    explorer_->ShowFolder(&path, true);
    // The folder is listed while events are handled, so rows can be looked up only once the
    // listing has ended and more than one row is there.
    ASSERT_TRUE(PumpUntil([&] { return !List()->IsListing() && List()->GetItemCount() > 1; }));
    // A fixed width keeps the point ClickRow aims at, 30 pixels from the row's left edge, inside
    // the first column.
    List()->SetColumnWidth(0, 140);
  }
  void TearDown() override {
    // The driver captures locals of the test body by reference, and those are gone by now. It is
    // dropped before documents are closed, so nothing can call it any more.
    Dialogs().conversionDriver = nullptr;
    Dialogs().answers.clear();
    Dialogs().openPaths.clear();
    // TearDown also runs after a failed SetUp or a test that closed the frame, so both pointers
    // are checked first.
    if (app_ && app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    // The first document is asked for again on each pass, because closing one changes the list
    // being walked.
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  LQuorriFileExplorerList* List() const { return explorer_->List(); }
  void ClickRow(const std::string& name, bool withControl = false) {
    // The row must already be listed. A test that writes more files first waits until the explorer
    // shows them, otherwise the lookup gives -1 and the assertion fails.
    const long row = List()->FindItem(-1, wxString::FromUTF8(name));
    ASSERT_GE(row, 0) << name;
    frame_->Raise();
    // The list needs the focus as well as the selection: ExplorerHasFocus is what the tests check
    // before a command that should work on the selected files.
    List()->SetFocus();
    Pump();
    wxRect rect;
    List()->GetItemRect(row, rect);
    wxUIActionSimulator mouse;
    // The row's rectangle is in the list's own coordinates and is converted for the mouse. A row
    // at (0, 40) with a height of 20 is clicked at (30, 50) within the list.
    mouse.MouseMove(List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
    Pump();
    // Control is held only around the click, which adds the row to the selection instead of
    // replacing it. Left down, it would change the meaning of every later key and click.
    if (withControl) mouse.KeyDown(WXK_CONTROL);
    mouse.MouseClick();
    if (withControl) mouse.KeyUp(WXK_CONTROL);
    Pump(10);
  }
  // Opens a document from `bytes` and gives its text the focus.
  LQuorriDocument* Open(const std::string& name, const std::string& bytes) {
    // Opened documents live outside the explorer's folder, so they add no rows to the list and
    // cannot be mistaken for converted output.
    const fs::path path = documents_ / name;
    testsupport::WriteWholeFile(path, bytes);
    // The document belongs to the editor window's list, so the pointer is good until the document
    // is closed. The tests check it for null before use.
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(path.string()), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  LQuorriDocument* Active() const { return app_->EditorWindow()->GetActiveDocument(); }
  // Gives the text as the editor holds it, including unsaved changes, not what is on disk.
  static std::string TextOf(LQuorriDocument& document) {
    std::u16string text;
    document.GetText(text);
    return Utf16ToUtf8(text);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriFileExplorerParentWnd* explorer_ = nullptr;
  testsupport::TempFolder folder_{"convert-window"};
  testsupport::TempFolder documents_{"convert-documents"};
};

TEST_F(ConvertWindow, ExplorerJSONToXMLWritesBesideEachFileAndReportsBoth) {
  ClickRow("a.json");
  ClickRow("b.json", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 2);
  ASSERT_TRUE(app_->ExplorerHasFocus());
  ShownReport shown;
  // The watcher is running before the command starts. The wait after the command covers a report
  // that only opens once ExecuteCommand has returned.
  auto watcher = ReportWatcher(shown);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToXML));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  EXPECT_EQ(shown.title, "JSON to XML conversion results");
  ASSERT_EQ(shown.entries.size(), 2u);
  EXPECT_TRUE(shown.entries[0].done);
  ASSERT_FALSE(shown.entries[1].findings.empty());
  EXPECT_EQ(shown.entries[1].findings.front(), "Parser error(s) on converting JSON to XML.");
  ASSERT_TRUE(fs::exists(folder_ / "a.xml"));
  EXPECT_NE(testsupport::ReadWholeFile(folder_ / "a.xml").find("<a>1</a>"), std::string::npos)
      << testsupport::ReadWholeFile(folder_ / "a.xml");
  EXPECT_FALSE(fs::exists(folder_ / "b.xml"));

  // Again: the existing output is kept and the report says so.
  testsupport::WriteWholeFile(folder_ / "a.xml", "<kept/>");
  // A plain click drops b.json from the selection, so the second report has a single entry.
  ClickRow("a.json");
  ShownReport again;
  auto second = ReportWatcher(again);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToXML));
  ASSERT_TRUE(PumpUntil([&] { return second.seen; }, 10));
  ASSERT_EQ(again.entries.size(), 1u);
  ASSERT_FALSE(again.entries[0].findings.empty());
  // `rfind(prefix, 0) == 0` asks whether the text starts with the prefix. The rest of the message
  // is left unchecked.
  EXPECT_EQ(again.entries[0].findings.front().rfind("Already existing ", 0), 0u);
  EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "a.xml"), "<kept/>");
}

TEST_F(ConvertWindow, ExplorerPatchWritesPatchedFilesAndNamesTheFailedOperation) {
  const fs::path patch = documents_ / "patch.json";
  testsupport::WriteWholeFile(patch, R"([{"op": "add", "path": "/z", "value": true}])");
  // An output with other content is put there beforehand, so finding the new member in it later
  // proves that the file was replaced.
  testsupport::WriteWholeFile(folder_ / "a-patched.json", "old");
  ClickRow("a.json");
  ClickRow("b.json", true);
  // The queued path answers the command's file dialog. With an empty queue the dialog would count
  // as cancelled and no report would follow.
  Dialogs().openPaths.push_back(Utf8ToUtf16(patch.string()));
  ShownReport shown;
  auto watcher = ReportWatcher(shown);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdApplyJSONPatch));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  EXPECT_EQ(shown.title, "Apply JSONPatch results");
  ASSERT_EQ(shown.entries.size(), 2u);
  EXPECT_TRUE(shown.entries[0].done);
  EXPECT_FALSE(shown.entries[1].done);
  ASSERT_EQ(shown.entries[1].findings.size(), 1u);
  EXPECT_EQ(shown.entries[1].findings[0],
            "The JSON data file can't be parsed. Maybe the JSON is not well-formed.");
  // The existing output was replaced without asking.
  const std::string patched = testsupport::ReadWholeFile(folder_ / "a-patched.json");
  EXPECT_NE(patched.find("\"z\": true"), std::string::npos) << patched;
  EXPECT_FALSE(fs::exists(folder_ / "b-patched.json"));
  EXPECT_TRUE(Dialogs().questions.empty());

  // A single operation object: one summary entry, nothing written.
  testsupport::WriteWholeFile(patch, R"({"op": "remove", "path": "/a"})");
  // The output of the first run is removed, so that its absence at the end shows the refused patch
  // wrote nothing.
  fs::remove(folder_ / "a-patched.json");
  ClickRow("a.json");
  Dialogs().openPaths.push_back(Utf8ToUtf16(patch.string()));
  ShownReport refused;
  auto second = ReportWatcher(refused);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdApplyJSONPatch));
  ASSERT_TRUE(PumpUntil([&] { return second.seen; }, 10));
  ASSERT_EQ(refused.entries.size(), 1u);
  // The path is empty because the entry is about the patch as a whole and not about one of the
  // selected files.
  EXPECT_EQ(refused.entries[0].path, "");
  ASSERT_EQ(refused.entries[0].findings.size(), 1u);
  EXPECT_EQ(refused.entries[0].findings[0],
            "The JSONPatch document can't be parsed successfully.\nMaybe the JSON is not "
            "well-formed or there is no top-level array.");
  EXPECT_FALSE(fs::exists(folder_ / "a-patched.json"));
}

TEST_F(ConvertWindow, DocumentConversionsOpenNewDocumentsAndPatchRewritesTheText) {
  LQuorriDocument* source = Open("data.json", R"({"a":[1,"x;y"]})");
  ASSERT_NE(source, nullptr);
  // With the focus in the text instead of the explorer, the conversion commands work on the active
  // document.
  static_cast<LQuorriTextView&>(source->TextView()).Control()->SetFocus();
  Pump();
  ASSERT_FALSE(app_->ExplorerHasFocus());

  // The pointer/value table opens as a new document.
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToPointerValuePairs));
  ASSERT_TRUE(PumpUntil([&] { return Active() != source; }, 5));
  EXPECT_EQ(Utf16ToUtf8(Active()->DisplayName()), "data-pointer-values.csv");
  // One line per node: pointer, tab, value. The root has an empty pointer, and the root and the
  // array have empty values, so the first line is a lone tab. "x;y" needs no quotes, since the
  // separator is a tab.
  EXPECT_EQ(TextOf(*Active()), "\t\n/a\t\n/a/0\t1\n/a/1\tx;y\n");
  EXPECT_TRUE(Active()->Path().empty());

  // JSON to XML: a new modified document without a path.
  app_->EditorWindow()->ActivateDocument(source, true);
  Pump();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToXML));
  ASSERT_TRUE(PumpUntil([&] { return Active() != source; }, 5));
  EXPECT_EQ(Utf16ToUtf8(Active()->DisplayName()), "data.xml");
  EXPECT_TRUE(Active()->IsModified(false));
  EXPECT_NE(TextOf(*Active()).find("<a>1</a>"), std::string::npos) << TextOf(*Active());

  // A patch whose operation 1 fails leaves the text as it was; the report
  // names the index.
  app_->EditorWindow()->ActivateDocument(source, true);
  Pump();
  const fs::path patch = documents_ / "patch.json";
  // Operation 0 would succeed on its own and add "b"; operation 1 fails because "/nope" does not
  // exist. The unchanged text at the end shows that a patch is applied as a whole or not at all,
  // and the report counts operations from 0.
  testsupport::WriteWholeFile(
      patch, R"([{"op": "add", "path": "/b", "value": 2}, {"op": "remove", "path": "/nope"}])");
  Dialogs().openPaths.push_back(Utf8ToUtf16(patch.string()));
  ShownReport shown;
  auto watcher = ReportWatcher(shown);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdApplyJSONPatch));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  ASSERT_EQ(shown.entries.size(), 1u);
  EXPECT_FALSE(shown.entries[0].done);
  ASSERT_EQ(shown.entries[0].findings.size(), 1u);
  EXPECT_EQ(shown.entries[0].findings[0].rfind("Unable to apply patch with index 1.\n", 0), 0u)
      << shown.entries[0].findings[0];
  EXPECT_EQ(TextOf(*source), R"({"a":[1,"x;y"]})");

  // A patch that is open in the editor is applied as the editor shows it.
  LQuorriDocument* patchDocument = Open("patch.json", "[]");
  ASSERT_NE(patchDocument, nullptr);
  // The file on disk holds the empty patch "[]" and only the editor's text has the operation. If
  // the command read the file, "b" would not turn up in the source.
  patchDocument->SetText(u"[{\"op\": \"add\", \"path\": \"/b\", \"value\": 2}]", false, false);
  app_->EditorWindow()->ActivateDocument(source, true);
  Pump();
  Dialogs().openPaths.push_back(Utf8ToUtf16((documents_ / "patch.json").string()));
  ShownReport applied;
  auto third = ReportWatcher(applied);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdApplyJSONPatch));
  ASSERT_TRUE(PumpUntil([&] { return third.seen; }, 10));
  ASSERT_EQ(applied.entries.size(), 1u);
  EXPECT_TRUE(applied.entries[0].done);
  // The compact text stays compact: only the new member is added.
  EXPECT_EQ(TextOf(*source), R"({"a":[1,"x;y"],"b":2})");
  EXPECT_TRUE(source->IsModified(false));
}

TEST_F(ConvertWindow, XMLToJSONAsksForItsOptionsAndConvertsFilesOrTheDocument) {
  testsupport::WriteWholeFile(folder_ / "x.xml", "<r><v>1</v></r>");
  testsupport::WriteWholeFile(folder_ / "y.txt", "<r><w>2</w></r>");
  // The explorer picks up files written after it was shown by itself, but not at once, so the test
  // waits for the last one written.
  ASSERT_TRUE(PumpUntil([&] { return List()->FindItem(-1, "y.txt") >= 0; }, 10));
  ClickRow("x.xml");
  ClickRow("y.txt", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 2);
  // The options dialog first: "Minify JSON output" ticked with a click.
  std::string title;
  // The driver runs in place of the dialog's modal loop, and its result says whether the dialog
  // was confirmed.
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    title = dialog.GetTitle().utf8_string();
    auto* minify =
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(LQuorriXML2JSONConvertDlg::kMinifyId));
    // An ASSERT returns without a value and cannot be used in a lambda that returns bool, so the
    // null check is an EXPECT followed by a plain return.
    EXPECT_NE(minify, nullptr);
    if (!minify) return false;
    ClickOn(minify);
    EXPECT_TRUE(minify->GetValue());
    return ClickConvert(dialog);
  };
  ShownReport shown;
  auto watcher = ReportWatcher(shown);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertXMLToJSON));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  EXPECT_EQ(title, "Convert XML to JSON");
  EXPECT_EQ(shown.title, "XML to JSON conversion results");
  ASSERT_EQ(shown.entries.size(), 2u);
  // The input's extension plays no part: both become .json beside it.
  EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "x.json"), R"({"r":{"v":1}})");
  EXPECT_TRUE(fs::exists(folder_ / "y.json"));
  EXPECT_TRUE(frame_->IsEnabled());

  // On a document the options of the last run come back; the JSON opens as
  // a new document named after the input.
  LQuorriDocument* source = Open("in.xml", "<r><v>1</v></r>");
  ASSERT_NE(source, nullptr);
  static_cast<LQuorriTextView&>(source->TextView()).Control()->SetFocus();
  Pump();
  bool minifiedAgain = false;
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    auto* minify =
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(LQuorriXML2JSONConvertDlg::kMinifyId));
    // The box is only read this time. Clicking it again would untick it and the output would no
    // longer be minified.
    minifiedAgain = minify && minify->GetValue();
    return ClickConvert(dialog);
  };
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertXMLToJSON));
  ASSERT_TRUE(PumpUntil([&] { return Active() != source; }, 5));
  EXPECT_TRUE(minifiedAgain);
  EXPECT_EQ(Utf16ToUtf8(Active()->DisplayName()), "in.json");
  EXPECT_EQ(TextOf(*Active()), R"({"r":{"v":1}})");

  // Cancel converts nothing.
  app_->EditorWindow()->ActivateDocument(source, true);
  Pump();
  // The count is taken just before the cancelled run, since the earlier conversion has already
  // added a document.
  const std::size_t open = app_->EditorWindow()->Documents().size();
  Dialogs().conversionDriver = [](wxDialog&) { return false; };
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertXMLToJSON));
  // There is no change to wait for when nothing should happen, so the events are simply pumped for
  // a fixed number of rounds.
  Pump(10);
  EXPECT_EQ(app_->EditorWindow()->Documents().size(), open);
}

// The options dialog alone: its check boxes enable their fields, "..." asks
// for the stylesheet, and "Convert" writes the controls back into its record.
TEST_F(ConvertWindow, XMLToJSONOptionsFollowTheirCheckBoxesAndWriteBackOnConvert) {
  using Dlg = LQuorriXML2JSONConvertDlg;
  const auto checked = [](wxDialog& dialog, int id) {
    return static_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue();
  };
  // Check boxes take clicks on their box at the left.
  const auto clickBox = [](wxWindow* box) {
    ASSERT_NE(box, nullptr);
    wxUIActionSimulator mouse;
    mouse.MouseMove(box->GetScreenPosition() + wxPoint(8, box->GetSize().y / 2));
    Pump();
    mouse.MouseClick();
    Pump(10);
  };
  // The values differ from what an untouched record is likely to hold, so a field that the dialog
  // lost or reset would show up in the checks at the end.
  LXML2JSONSettings settings;
  settings.StripNamespace = true;  // "Keep Namespace prefix" starts unchecked
  settings.ColonReplacement = u"-";
  settings.WellFormedCheckOutput = true;
  settings.Indentation = 7;
  // The dialog is built directly and shown without a modal loop, so the test keeps control between
  // clicks. It is given the scripted dialogs, which answer its "..." button.
  Dlg dialog(nullptr, Dialogs(), settings);
  dialog.Show();
  dialog.Raise();
  Pump(20);
  EXPECT_FALSE(checked(dialog, Dlg::kKeepPrefixId));
  // StripNamespace is the opposite of the "Keep" box: true leaves the box unticked, and so the
  // colon replacement is disabled.
  EXPECT_FALSE(dialog.FindWindow(Dlg::kColonReplacementId)->IsEnabled());
  EXPECT_FALSE(dialog.FindWindow(Dlg::kAttributePrefixId)->IsEnabled());
  EXPECT_FALSE(dialog.FindWindow(Dlg::kStylesheetPathId)->IsEnabled());
  EXPECT_FALSE(dialog.FindWindow(Dlg::kBrowseStylesheetId)->IsEnabled());

  // The stylesheet row opens with its check box; "..." fills the path.
  clickBox(dialog.FindWindow(Dlg::kTransformFirstId));
  ASSERT_TRUE(dialog.FindWindow(Dlg::kBrowseStylesheetId)->IsEnabled());
  Dialogs().openPaths.push_back(u"/data/to-json.xslt");
  ClickOn(dialog.FindWindow(Dlg::kBrowseStylesheetId));
  ASSERT_FALSE(Dialogs().openTitles.empty());
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openTitles.back()), "Select stylesheet");
  ASSERT_EQ(Dialogs().openFilters.back().size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(Dialogs().openFilters.back()[0].patterns), "*.xsl;*.xslt");
  EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(Dlg::kStylesheetPathId))->GetValue(),
            "/data/to-json.xslt");

  clickBox(dialog.FindWindow(Dlg::kAddAttributePrefixId));
  EXPECT_TRUE(dialog.FindWindow(Dlg::kAttributePrefixId)->IsEnabled());
  auto* prefix = static_cast<wxTextCtrl*>(dialog.FindWindow(Dlg::kAttributePrefixId));
  prefix->SetFocus();
  // Selecting the preset "@" first makes the typed text replace it; otherwise "at_" would be added
  // to it.
  prefix->SelectAll();
  Pump();
  wxUIActionSimulator keys;
  keys.Text("at_");
  Pump();
  clickBox(dialog.FindWindow(Dlg::kMinifyId));
  SaveWindowPicture(&dialog, "xml-to-json-options");
  EXPECT_EQ(dialog.Settings().AttributePrefix, u"@");  // nothing written before "Convert"

  ClickOn(dialog.FindWindow(wxID_OK));
  EXPECT_FALSE(dialog.IsShown());
  // This is a reference into the dialog. It stays valid after the dialog is hidden, because the
  // dialog is a local variable of the test.
  const LXML2JSONSettings& out = dialog.Settings();
  EXPECT_TRUE(out.StripNamespace);
  EXPECT_EQ(out.ColonReplacement, u"-");  // disabled, still written back
  EXPECT_TRUE(out.AddAttributePrefix);
  EXPECT_EQ(out.AttributePrefix, u"at_");
  EXPECT_TRUE(out.TransformFirst);
  EXPECT_EQ(out.StylesheetPath, u"/data/to-json.xslt");
  EXPECT_TRUE(out.MinifyOutput);
  EXPECT_FALSE(out.ForceStringType);
  // Fields the dialog does not show stay as they were.
  EXPECT_TRUE(out.WellFormedCheckOutput);
  EXPECT_EQ(out.Indentation, 7);
}

// The texts of a grid's rows in column `column`.
std::vector<std::string> GridColumn(CReportCtrl& grid, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < grid.GetRowCount(); ++row)
    texts.push_back(Utf16ToUtf8(grid.GetItemText(grid.GetItemOfRow(row), column)));
  return texts;
}

// A real click on a grid row's first cell.
void ClickGridRow(CReportCtrl& grid, int row) {
  LReportRect cell;
  ASSERT_TRUE(grid.GetItemRect(grid.GetItemOfRow(row), 0, cell, RCIR_BOUNDS));
  wxUIActionSimulator mouse;
  // The point lies 20 pixels in from the cell's left edge and halfway down: a cell from top 10 to
  // bottom 30 is clicked at 20.
  mouse.MouseMove(grid.ClientToScreen(wxPoint(cell.left + 20, (cell.top + cell.bottom) / 2)));
  Pump();
  mouse.MouseClick();
  Pump(10);
}

// Two records with the same two members, so a scan finds the pointers "/n" and "/s" and a
// conversion gives the rows 1;x and 2;y.
constexpr char kRows[] = R"([{"n": 1, "s": "x"}, {"n": 2, "s": "y"}])";

TEST_F(ConvertWindow, ExplorerJSONToCSVScansTheFirstFileAndReportsEveryFile) {
  testsupport::WriteWholeFile(folder_ / "r1.json", kRows);
  testsupport::WriteWholeFile(folder_ / "r2.json", R"([{"n": 3, "s": "z"}])");
  testsupport::WriteWholeFile(folder_ / "r2.csv", "old");
  ASSERT_TRUE(PumpUntil([&] { return List()->FindItem(-1, "r2.json") >= 0; }, 10));
  ClickRow("r1.json");
  ClickRow("r2.json", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 2);
  std::vector<std::string> scanned;
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    // A cast to a reference throws when the command brings up some other dialog, so the driver
    // cannot go on working the wrong one.
    auto& csv = dynamic_cast<LQuorriJSON2CSVDlg&>(dialog);
    ClickOn(dialog.FindWindow(LQuorriJSON2CSVDlg::kScanId));
    scanned = GridColumn(*csv.DefinitionsGrid(), 0);
    return ClickConvert(dialog);
  };
  ShownReport shown;
  auto watcher = ReportWatcher(shown);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToCSV));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  EXPECT_EQ(scanned, (std::vector<std::string>{"/n", "/s"}));
  EXPECT_EQ(shown.title, "JSON to CSV conversion results");
  ASSERT_EQ(shown.entries.size(), 2u);
  EXPECT_TRUE(shown.entries[0].done);
  EXPECT_TRUE(shown.entries[1].done);
  ASSERT_FALSE(shown.entries[1].findings.empty());
  EXPECT_EQ(shown.entries[1].findings.back().rfind("Output path: ", 0), 0u);
  const std::string first = testsupport::ReadWholeFile(folder_ / "r1.csv");
  EXPECT_NE(first.find("1;x"), std::string::npos) << first;
  EXPECT_NE(first.find("2;y"), std::string::npos) << first;
  // An existing output is replaced without asking.
  EXPECT_NE(testsupport::ReadWholeFile(folder_ / "r2.csv").find("3;z"), std::string::npos);
  // No temporary file may be left beside the outputs, whether the output was new or replaced an
  // old one.
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(ConvertWindow, JSONToCSVDialogScansTheDocumentAndEditsADefinitionInPlace) {
  LQuorriDocument* source = Open("data.json", kRows);
  ASSERT_NE(source, nullptr);
  static_cast<LQuorriTextView&>(source->TextView()).Control()->SetFocus();
  Pump();
  std::vector<std::string> initial, edited, preview;
  std::string configurationName, configuration;
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    auto& csv = dynamic_cast<LQuorriJSON2CSVDlg&>(dialog);
    CReportCtrl& definitions = *csv.DefinitionsGrid();
    // Opened on a document without definitions: scanned at once.
    initial = GridColumn(definitions, 0);
    // Without the two scanned rows the steps below have nothing to work on. Returning false
    // cancels the dialog, and the wait for data.csv then fails the test.
    if (initial.size() != 2) return false;
    // A typed text replaces the second definition; Enter stores it.
    ClickGridRow(definitions, 1);
    wxUIActionSimulator keys;
    keys.Text("/n");
    Pump(10);
    keys.Char(WXK_RETURN);
    PumpUntil([&] { return !definitions.IsEditing(); }, 5);
    edited = GridColumn(definitions, 0);
    EXPECT_EQ(Utf16ToUtf8(csv.Definitions()[1]), "/n");
    ClickOn(dialog.FindWindow(LQuorriJSON2CSVDlg::kUpdatePreviewId));
    // Column 1 of the preview belongs to the second definition. It was "/s" and is now "/n", so
    // the column shows 1 and 2 where x and y stood before.
    preview = GridColumn(*csv.PreviewGrid(), 1);
    SaveWindowPicture(&dialog, "json-to-csv-dialog");
    ClickOn(dialog.FindWindow(LQuorriJSON2CSVDlg::kSaveConfigurationId));
    // Saving the configuration opens it as a document while the dialog is still up. Its name and
    // text are noted here, and then the source becomes the active document again before the
    // conversion goes on.
    if (LQuorriDocument* opened = Active(); opened && opened != source) {
      configurationName = Utf16ToUtf8(opened->DisplayName());
      configuration = TextOf(*opened);
      app_->EditorWindow()->ActivateDocument(source, false);
    }
    dialog.Raise();
    Pump(10);
    return ClickConvert(dialog);
  };
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertJSONToCSV));
  ASSERT_TRUE(PumpUntil([&] { return Active() && Active()->DisplayName() == u"data.csv"; }, 10));
  EXPECT_EQ(initial, (std::vector<std::string>{"/n", "/s"}));
  EXPECT_EQ(edited, (std::vector<std::string>{"/n", "/n"}));
  EXPECT_EQ(preview, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(configurationName, "data-json2csv-config.json");
  // The keys in the order the console's configuration reader takes them.
  const std::vector<std::string> keys = {"\"json-pointer\"",      "\"collect-deep\"",
                                         "\"create-header-row\"", "\"encoding\"",
                                         "\"column-separator\"",  "\"column-definitions\""};
  std::size_t at = 0;
  // Each key must be found further on than the one before it. The first must lie beyond position
  // 0, which holds because the object's opening brace comes before it.
  for (const std::string& key : keys) {
    const std::size_t found = configuration.find(key);
    ASSERT_NE(found, std::string::npos) << key << "\n" << configuration;
    EXPECT_GT(found, at) << key;
    at = found;
  }
  // Both columns now read "/n", so the first record gives 1;1 and not 1;x.
  EXPECT_NE(TextOf(*Active()).find("1;1"), std::string::npos) << TextOf(*Active());
  EXPECT_TRUE(Active()->IsModified(false));
}

TEST_F(ConvertWindow, CSVImportDialogPreviewsTheFileAndConvertsWithItsChoices) {
  std::string csv = "first name;age\n";
  // With 25 records the file is longer than the 20 that a preview shows, so a preview and a full
  // conversion can be told apart.
  for (int i = 1; i <= 25; ++i) csv += "n" + std::to_string(i) + ";" + std::to_string(i) + "\n";
  testsupport::WriteWholeFile(folder_ / "sales.csv", csv);
  ASSERT_TRUE(PumpUntil([&] { return List()->FindItem(-1, "sales.csv") >= 0; }, 10));
  ClickRow("sales.csv");
  struct Seen {
    std::string encoding;
    // The -1 marks a count the driver never took, as distinct from a grid that was read and found
    // empty.
    int inputRowsBefore = -1, inputRows = -1;
    std::vector<std::string> labels, xmlLabels;
    std::string preview, previewWithoutAge;
  } seen;
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    auto& import = dynamic_cast<LQuorriCSV2JSONDlg&>(dialog);
    seen.encoding = dynamic_cast<wxChoice*>(dialog.FindWindow(LQuorriCSV2JSONDlg::kEncodingId))
                        ->GetStringSelection()
                        .utf8_string();
    seen.inputRowsBefore = import.InputGrid()->GetRowCount();
    // With the header box ticked, the first line supplies the labels and is no longer a record.
    ClickOn(dialog.FindWindow(LQuorriCSV2JSONDlg::kHeaderId));
    ClickOn(dialog.FindWindow(LQuorriCSV2JSONDlg::kUpdatePreviewId));
    seen.inputRows = import.InputGrid()->GetRowCount();
    seen.labels = GridColumn(*import.LabelsGrid(), 1);
    // An XML element name cannot contain a blank, so switching to XML has to change the label
    // "first name", while "age" can stay as it is.
    ClickOn(dialog.FindWindow(LQuorriCSV2JSONDlg::kXMLId));
    seen.xmlLabels = GridColumn(*import.LabelsGrid(), 1);
    seen.preview = import.OutputPreview()->GetText().utf8_string();
    SaveWindowPicture(&dialog, "csv-import-dialog");
    // Unticking "age" takes it out of the output.
    LReportRect box;
    import.LabelsGrid()->GetItemRect(import.LabelsGrid()->GetItemOfRow(1), 0, box, RCIR_BOUNDS);
    wxUIActionSimulator mouse;
    // The click goes 8 pixels into the cell, further left than ClickGridRow's 20, to hit the row's
    // check box. Row 1 is "age", as rows count from 0.
    mouse.MouseMove(
        import.LabelsGrid()->ClientToScreen(wxPoint(box.left + 8, (box.top + box.bottom) / 2)));
    Pump();
    mouse.MouseClick();
    Pump(10);
    // The preview is read without pressing the update button again: unticking a label refreshes it
    // by itself.
    seen.previewWithoutAge = import.OutputPreview()->GetText().utf8_string();
    return ClickConvert(dialog);
  };
  ASSERT_TRUE(app_->ExecuteCommand(kCmdConvertCSV));
  ASSERT_TRUE(PumpUntil([&] { return Active() && Active()->DisplayName() == u"sales.xml"; }, 10));
  EXPECT_EQ(seen.encoding, "ASCII US");
  EXPECT_EQ(seen.inputRowsBefore, 0) << "the previews stay empty until asked";
  EXPECT_EQ(seen.inputRows, 20);
  EXPECT_EQ(seen.labels, (std::vector<std::string>{"first name", "age"}));
  ASSERT_EQ(seen.xmlLabels.size(), 2u);
  EXPECT_EQ(seen.xmlLabels[0].find(' '), std::string::npos) << seen.xmlLabels[0];
  EXPECT_EQ(seen.xmlLabels[1], "age");
  // Ages run along with the record numbers, so 20 is the last one previewed and 21 must be
  // missing.
  EXPECT_NE(seen.preview.find("<age>20</age>"), std::string::npos) << seen.preview;
  EXPECT_EQ(seen.preview.find("<age>21</age>"), std::string::npos) << "at most 20 records";
  EXPECT_EQ(seen.previewWithoutAge.find("<age>"), std::string::npos) << seen.previewWithoutAge;
  // Every record converted with the choices made: XML, no "age".
  const std::string converted = TextOf(*Active());
  EXPECT_NE(converted.find("n25"), std::string::npos) << converted;
  EXPECT_EQ(converted.find("<age>"), std::string::npos) << converted;
  EXPECT_TRUE(Active()->IsModified(false));
}

// The box whose value text is `value`, depth first; null when none.
LGridBox* FindBoxWithValue(LGridBox* box, const std::u16string& value) {
  if (!box) return nullptr;
  // A box without data is not compared, but its children are still searched.
  if (LJSON_XMLGridBoxDataAccessorInterface* data = box->Data()) {
    std::u16string text;
    data->GetValueText(text);
    // The comparison is exact, blanks included, which is how the tests tell "  x  " from the
    // trimmed "x".
    if (text == value) return box;
  }
  for (LGridBox* child : box->children)
    if (LGridBox* found = FindBoxWithValue(child, value)) return found;
  return nullptr;
}

TEST_F(ConvertWindow, MinifyTrimsTheSelectedGridBoxesAndPrettyPrintKeepsTheCaretsMember) {
  LQuorriDocument* document = Open("grid.json", R"({"a": "  x  ", "b": " y "})");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(app_->ExecuteCommand(kCmdGridView));
  ASSERT_TRUE(PumpUntil([&] { return document->ViewKind() == kViewGrid; }, 5));
  auto* grid = dynamic_cast<LGridView*>(document->GetActiveView()->GetWindow());
  ASSERT_NE(grid, nullptr);
  LGridBox* box = FindBoxWithValue(grid->GetRoot(), u"  x  ");
  ASSERT_NE(box, nullptr);
  grid->SelectBox(box);
  // The shortcut is a real key press and reaches the grid only when the grid has the focus;
  // selecting the box alone is not enough.
  grid->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Char('R', wxMOD_CONTROL | wxMOD_SHIFT);
  // The tree is searched again from the root each time, since the edit may have replaced the
  // boxes; `box` is not used after the key press.
  ASSERT_TRUE(PumpUntil([&] { return FindBoxWithValue(grid->GetRoot(), u"x") != nullptr; }, 5));
  EXPECT_NE(FindBoxWithValue(grid->GetRoot(), u" y "), nullptr) << "an unselected box is kept";
  // One undo step brings it back.
  grid->Undo();
  EXPECT_NE(FindBoxWithValue(grid->GetRoot(), u"  x  "), nullptr);

  // Pretty-print in the text view: the caret stays on its member.
  LQuorriDocument* text = Open("caret.json", R"({"a":{"deep":1,"other":2},"z":3})");
  ASSERT_NE(text, nullptr);
  LQuorriStyledTextCtrl& control = *static_cast<LQuorriTextView&>(text->TextView()).Control();
  control.SetFocus();
  // In the compact text "deep" starts at position 7, so the caret goes to 8, inside the member's
  // name. A failed search gives -1 and is caught by the check for a position above 0.
  const int at = control.GetText().Find("deep");
  ASSERT_GT(at, 0);
  control.GotoPos(at + 1);
  // The current location follows the caret with a delay. Waiting for it makes sure the pointer is
  // known before the text is rewritten.
  ASSERT_TRUE(PumpUntil([&] { return text->CurrentLocation().pointer == u"/a/deep"; }, 5))
      << Utf16ToUtf8(text->CurrentLocation().pointer);
  keys.Char('P', wxMOD_CONTROL | wxMOD_SHIFT);
  // The source is a single line, so the first line break in it means that the pretty-printed text
  // has arrived.
  ASSERT_TRUE(PumpUntil([&] { return TextOf(*text).find('\n') != std::string::npos; }, 5));
  Pump(10);
  const int line = control.LineFromPosition(control.GetCurrentPos());
  EXPECT_NE(control.GetLine(line).Find("deep"), wxNOT_FOUND) << control.GetLine(line).utf8_string();
  EXPECT_TRUE(PumpUntil([&] { return text->CurrentLocation().pointer == u"/a/deep"; }, 5));
}

// Right-clicks the explorer row `name` (which keeps the selection it is in),
// then Down until the context menu highlights `command`, and Return.
bool RunFromExplorerContextMenu(CMainFrame* frame, LQuorriFileExplorerList* list,
                                const std::string& name, int command) {
  const long row = list->FindItem(-1, wxString::FromUTF8(name));
  if (row < 0) return false;
  // `opened` lets the keys begin, `done` ends them, and `chosen` is set only when Return was sent
  // on the wanted command. That last one is the result.
  bool opened = false, chosen = false, done = false;
  int highlighted = 0, downs = 0, ticks = 0;
  // Both handlers only listen; Skip leaves the events to the list's and the menu's own handling.
  auto onOpen = [&](wxMenuEvent& event) {
    event.Skip();
    opened = true;
  };
  auto onHighlight = [&](wxMenuEvent& event) {
    event.Skip();
    highlighted = event.GetMenuId();
  };
  list->Bind(wxEVT_MENU_OPEN, onOpen);
  list->Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
  // The toolkit's menu loop keeps the timer going; each key gets time.
  struct KeyTimer : wxTimer {
    std::function<void()> act;
    void Notify() override { act(); }
  } keys;
  keys.act = [&] {
    // Ticks are counted only once the menu is open. With a tick every 10 ms and a key on every
    // 20th, the menu gets about 200 ms to report its new highlight before the next decision.
    if (done || !opened || ++ticks % 20 != 0) return;
    wxUIActionSimulator sim;
    if (highlighted == ToToolkitId(command)) {
      sim.Char(WXK_RETURN);
      chosen = done = true;
    } else if (++downs > 30) {
      // After 30 steps down without a match, Escape closes the menu and the function returns
      // false, instead of circling through the menu for ever.
      sim.Char(WXK_ESCAPE);
      done = true;
    } else {
      sim.Char(WXK_DOWN);
    }
  };
  // The timer starts before the right click, because the menu may run its own loop inside the
  // click's handling and nothing after it would run until the menu closes.
  keys.Start(10);
  frame->Raise();
  list->SetFocus();
  Pump();
  wxRect rect;
  list->GetItemRect(row, rect);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
  Pump();
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  // The longest walk, 31 keys at about 200 ms, takes some 6 seconds, well inside the limit of 30.
  PumpUntil([&] { return done; }, 30);
  keys.Stop();
  Pump(10);
  // The handlers write to locals of this function, so they have to be removed before it returns.
  list->Unbind(wxEVT_MENU_OPEN, onOpen);
  list->Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
  return chosen;
}

TEST_F(ConvertWindow, XMLPrettyPrintRewritesTheDocumentOrWritesBesideExplorerFiles) {
  // The document, from the XML menu: the DOCTYPE, the reference to an
  // entity of a DTD that is not read and the mixed content stay as written.
  LQuorriDocument* document = Open(
      "doc.xml", "<!DOCTYPE r SYSTEM 'r.dtd'>\n<r><a>&ent;</a>   <p>mixed <b>text</b></p></r>");
  ASSERT_NE(document, nullptr);
  static_cast<LQuorriTextView&>(document->TextView()).Control()->SetFocus();
  Pump();
  wxMenuBar* bar = frame_->GetMenuBar();
  const int xmlMenu = bar->FindMenu("XML");
  ASSERT_NE(xmlMenu, wxNOT_FOUND);
  // The enabled state of a menu item is worked out when its menu opens. The menu is not opened
  // here, so the update is asked for by hand before the state is read.
  bar->GetMenu(xmlMenu)->UpdateUI(frame_);
  wxMenuItem* item = bar->GetMenu(xmlMenu)->FindItem(ToToolkitId(kCmdPrettyPrintXML));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText().utf8_string(), "Pretty-print XML");
  EXPECT_TRUE(item->IsEnabled());
  // Sends the frame the event that choosing the menu item would send, without opening the menu.
  const auto choose = [&] {
    wxCommandEvent click(wxEVT_MENU, ToToolkitId(kCmdPrettyPrintXML));
    click.SetEventObject(frame_);
    frame_->ProcessWindowEvent(click);
    Pump(10);
  };
  choose();
  // Only the blanks between elements turn into line breaks and indentation. Inside the mixed "p"
  // they are part of the text and stay.
  EXPECT_EQ(TextOf(*document),
            "<!DOCTYPE r SYSTEM 'r.dtd'>\n<r>\n  <a>&ent;</a>\n  <p>mixed <b>text</b></p>\n</r>\n");
  EXPECT_TRUE(document->IsModified(false));
  windowtest::SaveScreenshot("xml-pretty-print-document");

  // Not well-formed: the text stays, the findings go to the Results pane.
  LQuorriDocument* broken = Open("broken.xml", "<r><a></r>");
  ASSERT_NE(broken, nullptr);
  static_cast<LQuorriTextView&>(broken->TextView()).Control()->SetFocus();
  Pump();
  // Questions from the steps before are dropped, so the count of one below belongs to the broken
  // document alone.
  Dialogs().questions.clear();
  choose();
  EXPECT_EQ(TextOf(*broken), "<r><a></r>");
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_NE(Utf16ToUtf8(Dialogs().questions[0]).find("was not pretty-printed"), std::string::npos);
  ASSERT_NE(broken->lastCheckResults, nullptr);
  EXPECT_GT(broken->lastCheckResults->GetErrorCount(), 0);

  // Explorer files, from the context menu: each beside its input; an
  // existing output is kept and reported, a broken file reported.
  testsupport::WriteWholeFile(folder_ / "x.xml", "<r><v>1</v><w/></r>");
  testsupport::WriteWholeFile(folder_ / "y.xml", "<r><v></r>");
  testsupport::WriteWholeFile(folder_ / "z.xml", "<z/>");
  testsupport::WriteWholeFile(folder_ / "z pretty-print.xml", "kept");
  ASSERT_TRUE(PumpUntil([&] { return List()->FindItem(-1, "z pretty-print.xml") >= 0; }, 10));
  ClickRow("x.xml");
  ClickRow("y.xml", true);
  ClickRow("z.xml", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 3);
  ShownReport shown;
  auto watcher = ReportWatcher(shown);
  // The right click lands on z.xml, which is already selected, so the command applies to all three
  // files.
  ASSERT_TRUE(RunFromExplorerContextMenu(frame_, List(), "z.xml", kCmdPrettyPrintXML));
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
  EXPECT_EQ(shown.title, "XML pretty-print results");
  ASSERT_EQ(shown.entries.size(), 3u);
  // The written file starts with an XML declaration although its input had none, unlike the
  // document in the editor above.
  EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "x pretty-print.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <v>1</v>\n  <w/>\n</r>\n");
  EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "z pretty-print.xml"), "kept");
  for (const ShownReport::Entry& entry : shown.entries) {
    // Entries are recognised by the end of their path, not by position. What is neither y nor z is
    // x, the one that must name its target path.
    const bool isY = entry.path.ends_with("y.xml"), isZ = entry.path.ends_with("z.xml");
    ASSERT_FALSE(entry.findings.empty()) << entry.path;
    const std::string expected = isY   ? "Parser error on converting XML."
                                 : isZ ? "Already existing "
                                       : "Target path: ";
    EXPECT_EQ(entry.findings[0].rfind(expected, 0), 0u) << entry.findings[0];
  }
  EXPECT_TRUE(frame_->IsEnabled());
}

}  // namespace
