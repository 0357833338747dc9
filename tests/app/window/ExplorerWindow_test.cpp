// The File Explorer, the Reports pane and the report dialog in the real
// program, used with real keys and clicks: a listed folder follows renames on
// disk, F10 on two selected files shows the report dialog and fills the
// Reports tab, "Open report" opens "reports.xml", Delete moves a file to the
// trash, the "Valid" cell shows its findings in an info tip, F10 on a large
// file shows its progress while the windows take no input, and the start-up
// validation run shows one dialog grouped per file.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "app/explorer/LFindInvalidDlg.h"
#include "commands/CommandIds.h"
#include "commands/FrameCommands.h"
#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/CXInfoTip.h"
#include "dialogs/controls/LSuggestionsBox.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/FileRecordStore.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/QuorriMirrowaxReportDlg.h"
#include "frame/panes/ExplorerListLock.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "frame/panes/LQuorriReportsParentWnd.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::SaveWindowPicture;

// Watches for a modal report dialog while a command runs, and hands it to
// `act` once it is up (the command's own modal loop keeps the timer going).
class DialogWatcher : public wxTimer {
public:
  explicit DialogWatcher(std::function<void(QuorriMirrowaxReportDlg&)> act) : act_(std::move(act)) {
    Start(100);
  }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<QuorriMirrowaxReportDlg*>(window);
      if (!dialog || !dialog->IsShown() || !dialog->IsModal()) continue;
      Stop();
      seen = true;
      act_(*dialog);
      return;
    }
  }
  bool seen = false;

private:
  std::function<void(QuorriMirrowaxReportDlg&)> act_;
};

class ExplorerWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    explorer_ = frame_->FileExplorer();
    ASSERT_NE(explorer_, nullptr);
    frame_->ShowPane(kPaneFileExplorer);
    testsupport::WriteWholeFile(folder_ / "a.json", R"({"a": 1})");
    testsupport::WriteWholeFile(folder_ / "b.json", R"({"b": [1, 2,]})");
    testsupport::WriteWholeFile(folder_ / "c.xml", "<c/>");
    fs::create_directory(folder_ / "sub");
    Show(folder_.path());
    // The pane is narrow at the first start: the "Valid" column in view.
    List()->SetColumnWidth(0, 140);
  }
  void TearDown() override {
    Dialogs().answers.clear();
    if (app_ && app_->MainFrame())
      while (!app_->EditorWindow()->Documents().empty())
        app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }

  void Show(const fs::path& folder) {
    const std::u16string path = Utf8ToUtf16(folder.string());
    explorer_->ShowFolder(&path, true);
    ASSERT_TRUE(PumpUntil([&] { return !List()->IsListing() && List()->GetItemCount() > 1; }));
  }
  LQuorriFileExplorerList* List() const { return explorer_->List(); }
  long RowOf(const std::string& name) const {
    return List()->FindItem(-1, wxString::FromUTF8(name));
  }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (long row = 0; row < List()->GetItemCount(); ++row)
      names.push_back(List()->GetItemText(row).utf8_string());
    return names;
  }
  void ClickRow(const std::string& name, bool withControl = false) {
    const long row = RowOf(name);
    ASSERT_GE(row, 0) << name;
    frame_->Raise();
    List()->SetFocus();
    Pump();
    wxRect rect;
    List()->GetItemRect(row, rect);
    const wxPoint point = List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(point);
    Pump();
    if (withControl) mouse.KeyDown(WXK_CONTROL);
    mouse.MouseClick();
    if (withControl) mouse.KeyUp(WXK_CONTROL);
    Pump(10);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriFileExplorerParentWnd* explorer_ = nullptr;
  testsupport::TempFolder folder_{"explorer-window"};
};

TEST_F(ExplorerWindow, ListsTheFolderAndFollowsARenameOnDisk) {
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"..", "sub", "a.json", "b.json", "c.xml"}));
  EXPECT_EQ(explorer_->AddressBox()->GetValue().utf8_string(), folder_.path().string());
  fs::rename(folder_ / "a.json", folder_ / "renamed.json");
  ASSERT_TRUE(PumpUntil([&] { return RowOf("renamed.json") >= 0 && RowOf("a.json") < 0; }))
      << "the folder watch brings the new name";
  EXPECT_GE(RowOf("b.json"), 0);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "explorer-dark" : "explorer");
}

TEST_F(ExplorerWindow, F10OnTwoFilesShowsTheReportDialogAndFillsTheReports) {
  LQuorriReportsParentWnd* reports = frame_->Reports();
  ASSERT_NE(reports, nullptr);
  reports->ClearAllReports();
  ClickRow("a.json");
  ClickRow("b.json", true);
  ASSERT_EQ(List()->GetSelectedItemCount(), 2);
  std::string title;
  std::size_t shown = 0;
  std::vector<std::shared_ptr<const LValidateResults>> dialogSets;
  DialogWatcher watcher([&](QuorriMirrowaxReportDlg& dialog) {
    title = dialog.GetTitle().utf8_string();
    shown = dialog.Results().size();
    dialogSets = dialog.Results();
    SaveWindowPicture(&dialog, "report-dialog");
    dialog.Raise();
    dialog.SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
  });
  wxUIActionSimulator keys;
  keys.Char(WXK_F10);
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen && reports->Reports().size() == 2; }, 20));
  Pump(10);
  EXPECT_EQ(title, "JSON well-formed results");
  EXPECT_EQ(shown, 2u);
  // The rows show their outcome: well-formed, and not.
  EXPECT_EQ(reports->Reports().size(), 2u);
  {
    TExplorerListLock lock(explorer_->ListAccess());
    ASSERT_NE(List()->RecordOfRow(RowOf("b.json"))->GetValidationResults(), nullptr);
    EXPECT_FALSE(List()->RecordOfRow(RowOf("b.json"))->GetValidationResults()->wellFormed);
    // One frozen set per file, shared by the record, the Reports pane and
    // the dialog.
    const std::shared_ptr<const LValidateResults>& b =
        List()->RecordOfRow(RowOf("b.json"))->GetValidationResults();
    EXPECT_EQ(reports->Reports()[1], b.get());
    ASSERT_EQ(dialogSets.size(), 2u);
    EXPECT_EQ(dialogSets[1], b);
  }

  // The info tip of the "Valid" cell of the file with findings.
  const std::u16string tip = explorer_->InfoTipTextAt(RowOf("b.json"), 1);
  EXPECT_FALSE(tip.empty());
  frame_->Raise();
  wxRect cell;
  List()->GetSubItemRect(RowOf("b.json"), 1, cell);
  wxUIActionSimulator mouse;
  mouse.MouseMove(
      List()->ClientToScreen(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
  ASSERT_TRUE(PumpUntil([&] { return explorer_->ValidationTip()->IsShown(); }, 5));
  EXPECT_EQ(explorer_->ValidationTip()->Text(), tip);
  frame_->Refresh();
  frame_->Update();
  Pump(20);
  windowtest::SaveScreenshot(windowtest::DarkRun() ? "explorer-info-tip-dark"
                                                   : "explorer-info-tip");

  // "Open report" with both reports selected.
  frame_->ShowPane(kPaneReports);
  Pump(10);
  CReportCtrl* files = reports->ValidatorWindow()->GetFilesReportCtrl();
  for (int item = 0; item < files->GetItemCount(); ++item)
    if (files->GetItemData(item) != 0) files->SelectItem(item, true);
  reports->OnFilesSelectionChanged();
  ASSERT_TRUE(reports->OpenReportButton()->IsEnabled());
  wxButton* open = reports->OpenReportButton();
  mouse.MouseMove(open->GetScreenRect().GetPosition() + wxPoint(8, open->GetSize().y / 2));
  Pump();
  mouse.MouseClick();
  ASSERT_TRUE(PumpUntil([&] {
    LQuorriDocument* document = app_->EditorWindow()->GetActiveDocument();
    return document && document->DisplayName() == u"reports.xml";
  }));
  std::u16string text;
  app_->EditorWindow()->GetActiveDocument()->GetText(text);
  const std::string xml = Utf16ToUtf8(text);
  std::size_t count = 0;
  for (std::size_t at = xml.find("<file"); at != std::string::npos; at = xml.find("<file", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << xml;
  EXPECT_NE(xml.find("<log"), std::string::npos);
}

// Saves what the screen shows of `window` now, without dispatching events (a
// picture taken while a command runs).
void SaveScreenNow(wxWindow* window, const std::string& name) {
  const char* folder = ::getenv("TESLOOM_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  const wxRect rect = window->GetScreenRect();
  wxBitmap bitmap(rect.width, rect.height);
  {
    wxScreenDC screen;
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

TEST_F(ExplorerWindow, F10OnALargeFileShowsItsProgressWithTheWindowsOutOfReach) {
  // The check reports every 200000 member names: enough of them for two lines.
  std::string large = "[{\"a\": 1}";
  for (int i = 1; i < 450000; ++i) large += ",{\"a\": 1}";
  large += "]";
  testsupport::WriteWholeFile(folder_ / "large.json", large);
  ASSERT_TRUE(PumpUntil([&] { return RowOf("large.json") >= 0; }));
  ClickRow("large.json");
  ASSERT_EQ(List()->GetSelectedItemCount(), 1);
  // Looks at the status line whenever the check lets events through.
  int progressSeen = 0;
  bool enabledDuringProgress = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const wxString text = frame_->GetStatusBar()->GetStatusText(kStatusMessageField);
    if (!text.StartsWith("Processing JSON input at position: Line 1; Pos ")) return;
    if (progressSeen++ == 0) SaveScreenNow(frame_, "explorer-f10-progress");
    enabledDuringProgress = enabledDuringProgress || frame_->IsEnabled();
  });
  watch.Start(1);
  const auto checked = [&] {
    TExplorerListLock lock(explorer_->ListAccess());
    const WSFileRecord* record = List()->RecordOfRow(RowOf("large.json"));
    return record && record->GetValidationResults() && record->GetValidationResults()->wellFormed;
  };
  wxUIActionSimulator keys;
  keys.Char(WXK_F10);
  ASSERT_TRUE(PumpUntil(checked, 60));
  watch.Stop();
  EXPECT_GT(progressSeen, 0) << "the status line followed the check";
  EXPECT_FALSE(enabledDuringProgress) << "the frame took input while the check ran";
  EXPECT_TRUE(frame_->IsEnabled());
  Pump(10);
  bool listFocused = false;
  for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
    listFocused = listFocused || window == List();
  EXPECT_TRUE(listFocused) << "the list has the focus again";
}

TEST_F(ExplorerWindow, CtrlShiftPAndRWriteTheSelectedFileReformattedUnderANewName) {
  // Temporary files left in the folder.
  const auto temporaryFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
    return names;
  };
  const fs::path pretty = folder_ / "a pretty-print.json";
  ASSERT_EQ(Utf16ToUtf8(ReformattedFileName(Utf8ToUtf16((folder_ / "a.json").string()), true)),
            pretty.string());
  ClickRow("a.json");
  Dialogs().savePaths.push_back(Utf8ToUtf16(pretty.string()));
  wxUIActionSimulator keys;
  keys.Char('P', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(pretty); }, 10));
  ASSERT_FALSE(Dialogs().saveTitles.empty());
  EXPECT_EQ(Utf16ToUtf8(Dialogs().saveTitles.back()), "Save JSON output");
  const std::string printed = testsupport::ReadWholeFile(pretty);
  EXPECT_NE(printed.find("\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"a\": 1"), std::string::npos) << printed;
  EXPECT_TRUE(frame_->IsEnabled()) << "the frame is enabled again after the run";

  // Minify: the proposed name, then the file without white space.
  // a.json is still selected (a second click on it would start a rename)
  // and the command gave the focus back to the list.
  const fs::path minified = folder_ / "a no whitespace.json";
  ASSERT_EQ(List()->GetSelectedItemCount(), 1);
  Dialogs().savePaths.push_back(Utf8ToUtf16(minified.string()));
  keys.Char('R', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(minified); }, 10));
  EXPECT_EQ(testsupport::ReadWholeFile(minified), R"({"a":1})");

  // A file that is not well-formed: the error, and nothing written.
  Dialogs().questions.clear();
  ClickRow("b.json");
  Dialogs().savePaths.push_back(Utf8ToUtf16((folder_ / "b no whitespace.json").string()));
  keys.Char('R', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return !Dialogs().questions.empty(); }, 10));
  EXPECT_EQ(Utf16ToUtf8(Dialogs().questions.back()),
            "Parser error on removing whitespace from JSON.");
  EXPECT_FALSE(fs::exists(folder_ / "b no whitespace.json"));
  Dialogs().savePaths.clear();
  EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(ExplorerWindow, TabKeysCycleThroughTheExplorersOwnOrder) {
  frame_->Raise();
  List()->SetFocus();
  Pump(5);
  // Which control holds the focus, by what the explorer calls it.
  auto focused = [&]() -> wxWindow* {
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
      if (window == explorer_->AddressBox() || window == explorer_->SearchBox() ||
          window == explorer_->FlatListBox() || window == List())
        return window;
    return wxWindow::FindFocus();
  };
  wxUIActionSimulator keys;
  // From the list forwards to the address box, its text selected.
  keys.Char(WXK_TAB);
  Pump(5);
  ASSERT_EQ(focused(), explorer_->AddressBox());
  long from = 0, to = 0;
  explorer_->AddressBox()->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, explorer_->AddressBox()->GetLastPosition()) << "the whole address selected";
  // Address -> "..." -> folder up -> folder of document -> check box.
  for (int i = 0; i < 4; ++i) {
    keys.Char(WXK_TAB);
    Pump(3);
  }
  EXPECT_EQ(focused(), explorer_->FlatListBox());
  keys.Char(WXK_TAB);
  Pump(3);
  EXPECT_EQ(focused(), explorer_->SearchBox());
  // Back again with Shift+Tab, then from the list backwards to the reset
  // button and on to the search box.
  keys.Char(WXK_TAB, wxMOD_SHIFT);
  Pump(3);
  EXPECT_EQ(focused(), explorer_->FlatListBox());
  List()->SetFocus();
  Pump(3);
  keys.Char(WXK_TAB, wxMOD_SHIFT);
  keys.Char(WXK_TAB, wxMOD_SHIFT);
  Pump(5);
  EXPECT_EQ(focused(), explorer_->SearchBox());
  EXPECT_FALSE(explorer_->Suggestions()->IsShown());
}

TEST_F(ExplorerWindow, AfterSaveAsTheWatchFollowsTheDocumentsNewFolder) {
  testsupport::WriteWholeFile(folder_ / "moved.json", "{\"a\": 1}\n");
  LQuorriDocument* document = app_->OpenDocument(Utf8ToUtf16((folder_ / "moved.json").string()),
                                                 nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  Pump(5);
  testsupport::TempFolder other("explorer-save-as");
  const fs::path target = other.path() / "moved.json";
  Dialogs().savePaths.push_back(Utf8ToUtf16(target.string()));
  ASSERT_TRUE(app_->ExecuteCommand(kCmdSaveAs));
  ASSERT_TRUE(fs::exists(target));
  Pump(5);
  // Another program changes the saved file: the watch of its new folder
  // notices, and the document offers to reload it.
  Dialogs().answers.push_back(LAnswer::Yes);
  testsupport::WriteWholeFile(target, "{\"a\": 2}\n");
  std::u16string text;
  ASSERT_TRUE(PumpUntil(
      [&] {
        document->GetText(text);
        return text.find(u"2") != std::u16string::npos;
      },
      10))
      << "the change in the new folder was not noticed";
}

TEST_F(ExplorerWindow, ANewFolderIsListedAndF5RefreshesTheListNotTheDocument) {
  LQuorriDocument* document = app_->OpenDocument(Utf8ToUtf16((folder_ / "a.json").string()),
                                                 nullptr, -1, kFormatUndetermined);
  ASSERT_NE(document, nullptr);
  document->SetText(u"{\"a\": 2}", kEmptyUndo, kNoSavePoint);
  ASSERT_TRUE(document->IsModified(false));
  ClickRow("b.json");
  ASSERT_TRUE(app_->ExecuteCommand(kCmdExplorerNewFolder));
  EXPECT_TRUE(fs::is_directory(folder_ / "New folder"));
  ASSERT_TRUE(PumpUntil([&] { return RowOf("New folder") >= 0; })) << "the list follows";

  // A file the list cannot have heard of, then F5 in the list: the folder is
  // listed again, and the modified document is neither reloaded nor asked about.
  app_->StopFolderWatch();
  testsupport::WriteWholeFile(folder_ / "late.json", "[]");
  Pump(10);
  ASSERT_LT(RowOf("late.json"), 0);
  Dialogs().questions.clear();
  ClickRow("b.json");
  wxUIActionSimulator keys;
  keys.Char(WXK_F5);
  ASSERT_TRUE(PumpUntil([&] { return RowOf("late.json") >= 0; }));
  EXPECT_GE(RowOf("New folder"), 0);
  EXPECT_TRUE(Dialogs().questions.empty());
  std::u16string text;
  document->GetText(text);
  EXPECT_EQ(text, u"{\"a\": 2}");
}

TEST_F(ExplorerWindow, FindInvalidXMLChecksTheSelectedFolderAndFillsTheReports) {
  fs::create_directories(folder_ / "sub" / "deeper");
  // Validation needs a schema: without one a file counts as not checked.
  testsupport::WriteWholeFile(folder_ / "sub" / "a.grammar",
                              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                              "<xs:element name=\"a\" type=\"xs:string\"/></xs:schema>");
  const std::string withSchema =
      "<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"" +
      (folder_ / "sub" / "a.grammar").string() + "\"";
  testsupport::WriteWholeFile(folder_ / "sub" / "good.xml", withSchema + ">text</a>");
  testsupport::WriteWholeFile(folder_ / "sub" / "deeper" / "bad.XML", withSchema + "><b/></a>");
  testsupport::WriteWholeFile(folder_ / "sub" / "notes.txt", "<a>");
  // Broken and without a schema: not validated, so never counted as valid.
  testsupport::WriteWholeFile(folder_ / "sub" / "loose.xml", "<a><b></a>");
  LQuorriReportsParentWnd* reports = frame_->Reports();
  reports->ClearAllReports();
  ClickRow("a.json");
  EXPECT_FALSE(app_->Commands().QueryState(kCmdFindInvalidXML).Enabled) << "a file, no folder";
  ClickRow("sub");
  ASSERT_TRUE(app_->Commands().QueryState(kCmdFindInvalidXML).Enabled);

  // The dialog with the stored choices; "Find" by a click.
  std::string caption;
  std::string extensions;
  bool reportsShown = false;
  Dialogs().conversionDriver = [&](wxDialog& shown) {
    auto* dialog = dynamic_cast<LFindInvalidDlg*>(&shown);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return false;
    caption = dialog->GetTitle().utf8_string();
    extensions = dialog->ExtensionsBox()->GetValue().utf8_string();
    reportsShown = dialog->FillReportsBox()->IsShown();
    EXPECT_TRUE(dialog->SubfoldersBox()->GetValue());
    SaveWindowPicture(dialog, "find-invalid-dialog");
    // Shown without its own modal loop here: the button's click is the answer.
    bool clicked = false;
    const auto seen = [&clicked](wxCommandEvent& event) {
      clicked = true;
      event.Skip();
    };
    dialog->Bind(wxEVT_BUTTON, seen, wxID_OK);
    wxUIActionSimulator mouse;
    mouse.MouseMove(dialog->FindButton()->GetScreenRect().GetPosition() + wxPoint(8, 8));
    Pump(3);
    mouse.MouseClick();
    PumpUntil([&] { return clicked && !dialog->IsShown(); }, 5);
    Pump(3);
    dialog->Unbind(wxEVT_BUTTON, seen, wxID_OK);
    return clicked;
  };
  std::string title;
  std::vector<std::shared_ptr<const LValidateResults>> listed;
  DialogWatcher watcher([&](QuorriMirrowaxReportDlg& dialog) {
    title = dialog.GetTitle().utf8_string();
    listed = dialog.Results();
    SaveWindowPicture(&dialog, "find-invalid-report");
    dialog.EndModal(wxID_CANCEL);
  });
  // Run from the event loop, as a menu choice is.
  app_->CallAfter([this] { app_->ExecuteCommand(kCmdFindInvalidXML); });
  ASSERT_TRUE(PumpUntil([&] { return watcher.seen && reports->Reports().size() == 2; }, 20));
  Dialogs().conversionDriver = nullptr;
  EXPECT_EQ(caption, "Find invalid XML");
  EXPECT_EQ(extensions, "xml");
  EXPECT_TRUE(reportsShown);
  ASSERT_TRUE(watcher.seen);
  EXPECT_EQ(title, "Find invalid XML");
  // The file that is not valid, found in the subfolder whatever its
  // extension's case, and the one that could not be validated; the text
  // file is not an XML file here.
  std::vector<std::u16string> paths;
  for (const auto& results : listed) paths.push_back(results->path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::u16string>{
                       Utf8ToUtf16((folder_ / "sub" / "deeper" / "bad.XML").string()),
                       Utf8ToUtf16((folder_ / "sub" / "loose.xml").string())}));
  EXPECT_EQ(reports->Reports().size(), 2u);

  // Well-formed mode over other extensions that no file has: told so.
  Dialogs().questions.clear();
  Dialogs().conversionDriver = [&](wxDialog& shown) {
    auto* dialog = dynamic_cast<LFindInvalidDlg*>(&shown);
    if (!dialog) return false;
    caption = dialog->GetTitle().utf8_string();
    dialog->ExtensionsBox()->ChangeValue("xsd, xhtml");
    return true;
  };
  ClickRow("sub");
  ASSERT_TRUE(app_->ExecuteCommand(kCmdCheckFolderWellFormed));
  Dialogs().conversionDriver = nullptr;
  EXPECT_EQ(caption, "Checking for XML well-formed");
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], u"No files found for well-formed check.");
  EXPECT_EQ(app_->Options().FindInvalidExtensions, u"xsd, xhtml");
  app_->Options().FindInvalidExtensions = u"xml";
}

TEST_F(ExplorerWindow, DeleteMovesTheFileToTheTrash) {
  testsupport::TempFolder data("explorer-trash");
  const testsupport::ScopedEnv trash("XDG_DATA_HOME", data.path().string());
  ClickRow("c.xml");
  Dialogs().answers.push_back(LAnswer::Yes);
  wxUIActionSimulator keys;
  keys.Char(WXK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return !fs::exists(folder_ / "c.xml"); }));
  EXPECT_TRUE(fs::exists(data.path() / "Trash" / "files" / "c.xml"));
  const std::string info =
      testsupport::ReadWholeFile(data.path() / "Trash" / "info" / "c.xml.trashinfo");
  EXPECT_NE(info.find("Path=" + (folder_ / "c.xml").string()), std::string::npos) << info;
  ASSERT_FALSE(Dialogs().questions.empty());
  EXPECT_NE(Utf16ToUtf8(Dialogs().questions.back()).find("trash"), std::string::npos);
  ASSERT_TRUE(PumpUntil([&] { return RowOf("c.xml") < 0; })) << "the row goes with the file";
}

TEST_F(ExplorerWindow, StartupValidationShowsOneDialogGroupedPerFile) {
  testsupport::WriteWholeFile(folder_ / "one.xml", "<one/>");
  testsupport::WriteWholeFile(folder_ / "two.xml", "<two><open></two>");
  std::size_t files = 0;
  bool filesShown = false;
  std::string title;
  DialogWatcher watcher([&](QuorriMirrowaxReportDlg& dialog) {
    title = dialog.GetTitle().utf8_string();
    files = dialog.Results().size();
    filesShown = dialog.ResultsWindow()->IsFilesListShown();
    SaveWindowPicture(&dialog, "startup-validation-dialog");
    dialog.Raise();
    dialog.SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
  });
  const int code = app_->RunStartupValidation(
      {Utf8ToUtf16((folder_ / "one.xml").string()), Utf8ToUtf16((folder_ / "two.xml").string())});
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(watcher.seen) << "the dialog closed by a real Escape";
  EXPECT_EQ(title, "Validation results");
  EXPECT_EQ(files, 2u);
  EXPECT_TRUE(filesShown);
}

}  // namespace
