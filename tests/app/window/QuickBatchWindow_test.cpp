// The quick batch dialog in the real program, worked with real keys and
// clicks: the toolbar's batch button opens it, typed values show in the
// settings preview, "Test batch" runs a stand-in for the console program
// whose output (a character cut between two writes) appears while it runs
// and ends with its exit code, and "Run batch" hands the written settings
// to the program, whose private settings file is gone after the run; saving,
// loading, closing during a run, opening the log after an unwaited run and
// the parser-kind list.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "app/quickbatch/LQuickBatchHostInterface.h"
#include "app/quickbatch/QuorriQuickBatchDlg.h"
#include "batch/LBatchUnit.h"
#include "commands/CommandIds.h"
#include "dialogs/QuorriTransformOutputDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriFileExplorerList.h"
#include "frame/panes/LQuorriFileExplorerParentWnd.h"
#include "platform/UserRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;
using windowtest::PumpUntil;
using windowtest::SaveWindowPicture;

// Simulated input goes to whatever window lies under the pointer, so the top-level window is
// raised first. The default position stands for the middle of the window. The pumps let the raise
// and the pointer move be handled before the click, and the click before the caller looks at its
// effect.
void Click(wxWindow* window, wxPoint at = wxDefaultPosition) {
  wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
  if (top) top->Raise();
  Pump(3);
  if (at == wxDefaultPosition) at = wxPoint(window->GetSize().x / 2, window->GetSize().y / 2);
  wxUIActionSimulator mouse;
  // The simulator takes screen coordinates, while `at` is relative to the window's client area.
  mouse.MouseMove(window->ClientToScreen(at));
  Pump(3);
  mouse.MouseClick();
  Pump(5);
}

// Clicks into the field and types the text.
void Type(wxWindow* field, const std::string& text) {
  // Simulated keys reach the window that has the focus, which this click moves to the field. The
  // text is added to what the field holds, so callers that want an exact value empty it first.
  Click(field);
  wxUIActionSimulator keys;
  keys.Text(text.c_str());
  Pump(5);
}

// Each test installs a `quickBatchDriver`, opens the dialog and reads afterwards what the driver
// stored in the test's locals. The driver works the controls while the dialog is up, ends it by a
// button and returns whether it closed with OK. The temporary folder holds the data, the stub
// program and the files the stub writes.
class QuickBatchWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    // The start folder is nested one level down, so that files written beside it land in `data`,
    // inside the temporary folder.
    fs::create_directories(dir_ / "data" / "in");
    testsupport::WriteWholeFile(dir_ / "data" / "in" / "a.xml", "<a/>");
    fs::create_directories(dir_ / "bin");
    // Stands in for the console program: it tells the settings file's mode
    // and whether it asks for a test run, prints a character cut between two
    // writes, keeps a copy of the settings and ends with 3. Between the two
    // writes it waits while the file `hold_` exists (a test that looks at
    // the output of a running program removes it once it has looked).
    const fs::path stub = dir_ / "bin" / "Quorri";
    // The `grep -c` prints 1 for a test run and 0 otherwise. The `sed` line takes the log path out
    // of the settings, and just a real run writes that log, after 0.3 seconds. The wait for
    // `hold_` is bounded: 600 rounds of 0.05 seconds are about 30 seconds, so a test that fails
    // before removing the file does not leave the script running for good.
    testsupport::WriteWholeFile(
        stub,
        "#!/bin/sh\n"
        "cp \"$1\" \"" +
            (dir_ / "settings-copy.xml").string() +
            "\"\n"
            "echo \"settings $(stat -c %a \"$1\") $(grep -c 'run_as_test=\"true\"' \"$1\")\"\n"
            "log=$(sed -n 's/.*<log_document[^>]* path=\"\\([^\"]*\\)\".*/\\1/p' \"$1\")\n"
            "grep -q 'run_as_test=\"true\"' \"$1\" || { sleep 0.3; echo '<log/>' > \"$log\"; }\n"
            "printf 'caf\\303'\n"
            "n=0; while [ -e \"" +
            hold_.string() +
            "\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done\n"
            "printf '\\251 done\\n'\n"
            "exit 3\n");
    // The script is started as a program, which needs the execute permission that a freshly
    // written file lacks.
    fs::permissions(stub, fs::perms::owner_all);
    // Each test starts from the dialog's defaults, not from what the one
    // before left in the kept state.
    QuickBatchDialogState() = LQuickBatchDlgState();
    // The explorer test resets the state again without this flag, after deleting the stored key,
    // to see what the application proposes by itself.
    QuickBatchDialogState().loaded = true;
    // The stub's folder goes first, so the name `Quorri` finds the stub, while the old entries
    // stay for the tools the script calls: `cp`, `stat`, `grep`, `sed` and `sleep`.
    path_ = std::make_unique<testsupport::ScopedEnv>(
        "PATH", (dir_ / "bin").string() + ":" + std::string(::getenv("PATH")));
  }
  void TearDown() override {
    // The driver holds references to locals of the test body, which are gone by now, so it must
    // not stay installed for a later opening of the dialog.
    Dialogs().quickBatchDriver = nullptr;
    Dialogs().questions.clear();
    path_.reset();
    Pump();
  }
  // Clicks the main toolbar's batch button.
  void ClickBatchButton() {
    wxAuiToolBar* bar = frame_->MainToolbar();
    ASSERT_NE(bar, nullptr);
    // A tool that does not fit on the bar has no visible place to click, so this is checked before
    // its rectangle is used.
    ASSERT_TRUE(bar->GetToolFits(ToToolkitId(kCmdBatchTask)));
    const wxRect rect = bar->GetToolRect(ToToolkitId(kCmdBatchTask));
    Click(bar, rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
  }
  // Fills the start folder and the log path by typing.
  void FillFolderAndLog(QuorriQuickBatchDlg& dialog) {
    auto* folder = dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kFolderId));
    auto* log = dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kLogPathId));
    ASSERT_TRUE(folder && log);
    // Typing adds to the text, so a folder or log path already shown would mix with the typed one.
    folder->SetValue("");
    log->SetValue("");
    Type(folder, (dir_ / "data" / "in").string());
    // A relative name on purpose: with the start folder `data/in` it has to come out as
    // `data/log.xml`, which the tests look for in the settings.
    Type(log, "log.xml");
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  testsupport::TempFolder dir_;
  // Initialised from `dir_`, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  const fs::path hold_ = dir_ / "hold";
  std::unique_ptr<testsupport::ScopedEnv> path_;
};

}  // namespace

// The hold file splits the run in two. The driver looks at the output and the buttons while the
// script waits, then removes the file, lets the run end and looks again. The checks after the
// button click work on the values the driver stored.
TEST_F(QuickBatchWindow, TestBatchShowsTheConsoleOutputLiveAndEndsWithItsExitCode) {
  bool opened = false;
  std::u16string midRunOutput;
  std::u16string finalOutput;
  std::u16string status;
  std::u16string preview;
  bool buttonsDisabledWhileRunning = false;
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    opened = true;
    FillFolderAndLog(dialog);
    preview = dialog.PreviewText();
    // Must exist before the click. Otherwise the script could run to its end before the driver has
    // looked at the output.
    testsupport::WriteWholeFile(hold_, "");
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kTestBatchId));
    // The first piece shows while the program still runs.
    EXPECT_TRUE(PumpUntil(
        [&] { return dialog.TestOutputText().find(u"caf") != std::u16string::npos; }, 10));
    // Taken while the script waits between its two writes, so the line with the exit code cannot
    // be part of it yet.
    midRunOutput = dialog.TestOutputText();
    // Neither OK nor Cancel may end the dialog while the test run is going.
    buttonsDisabledWhileRunning = dialog.IsTestRunning() &&
                                  !dialog.FindWindow(wxID_OK)->IsEnabled() &&
                                  !dialog.FindWindow(wxID_CANCEL)->IsEnabled();
    // The script's loop sees this within about 0.05 seconds, prints the second byte of the cut
    // character and exits.
    fs::remove(hold_);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.IsTestRunning(); }, 15));
    Pump(10);
    finalOutput = dialog.TestOutputText();
    status = dialog.StatusText();
    SaveWindowPicture(&dialog, "quick-batch-dialog");
    // Works just because the run is over: the button was disabled until then, and a click on a
    // disabled button would leave the dialog open.
    Click(dialog.FindWindow(wxID_CANCEL));
    return dialog.GetReturnCode() == wxID_OK;
  };
  ClickBatchButton();
  ASSERT_TRUE(opened);
  EXPECT_NE(preview.find(u"<batch_settings"), std::u16string::npos) << Utf16ToUtf8(preview);
  EXPECT_NE(preview.find(Utf8ToUtf16((dir_ / "data" / "in").string())), std::u16string::npos);
  EXPECT_NE(preview.find(u"log.xml"), std::u16string::npos);
  EXPECT_EQ(midRunOutput.find(u"finished with exit code"), std::u16string::npos)
      << Utf16ToUtf8(midRunOutput);
  EXPECT_TRUE(buttonsDisabledWhileRunning);
  // The private settings file: only the user's, asking for a test run.
  EXPECT_NE(finalOutput.find(u"settings 600 1\n"), std::u16string::npos)
      << Utf16ToUtf8(finalOutput);
  // The script writes byte 303 (octal) at the end of its first write and 251 at the start of the
  // second. Together they are the UTF-8 form of é, so the decoder has to keep the first byte until
  // the other arrives. Decoding each piece alone would spoil the character.
  EXPECT_NE(finalOutput.find(u"café done\n"), std::u16string::npos) << Utf16ToUtf8(finalOutput);
  // The 3 is the stub's exit code. Comparing the end of the text also shows that no program output
  // comes after the closing line.
  EXPECT_TRUE(finalOutput.ends_with(u"\r\nTest batch finished with exit code 3.\r\n"))
      << Utf16ToUtf8(finalOutput);
  // Any test run of this stub ends with a code other than zero, which the status line reports as
  // errors.
  EXPECT_EQ(status, u"Test batch finished with errors.");
  // The relative log lands beside the start folder.
  const std::string copy = testsupport::ReadWholeFile(dir_ / "settings-copy.xml");
  // The copy made by the script is read, since the file that was handed over does not outlive the
  // run.
  EXPECT_NE(copy.find((dir_ / "data" / "log.xml").string()), std::string::npos) << copy;
  // The settings file named in the output is gone.
  const std::size_t at = finalOutput.find(u"Saving temporary settings: ");
  ASSERT_NE(at, std::u16string::npos);
  // The path runs from the end of the label to the next line break.
  const std::size_t begin = at + std::u16string_view(u"Saving temporary settings: ").size();
  const std::u16string file = finalOutput.substr(begin, finalOutput.find(u"\r\n", begin) - begin);
  EXPECT_FALSE(fs::exists(Utf16ToUtf8(file))) << Utf16ToUtf8(file);
}

// Follows a waited run from the OK button to the message at its end. What the console program
// received is judged by the copy the stub made, and the cleaning up by a look into the private
// folders.
TEST_F(QuickBatchWindow, RunBatchHandsTheSettingsToTheConsoleProgramAndRemovesThem) {
  fs::remove(dir_ / "settings-copy.xml");
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    FillFolderAndLog(dialog);
    // "Notify when finished": the run is waited for, and the file handed
    // over does not ask the console program to notify.
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kNotifyId));
    // OK ends the dialog and starts the run with the settings it holds.
    Click(dialog.FindWindow(wxID_OK));
    return dialog.GetReturnCode() == wxID_OK;
  };
  ClickBatchButton();
  // Can be read without pumping, because the run was waited for and the stub makes its copy as its
  // first step.
  const std::string copy = testsupport::ReadWholeFile(dir_ / "settings-copy.xml");
  EXPECT_NE(copy.find("notify_finish=\"false\""), std::string::npos) << copy;
  EXPECT_EQ(copy.find("run_as_test=\"true\""), std::string::npos) << copy;
  EXPECT_NE(copy.find((dir_ / "data" / "log.xml").string()), std::string::npos) << copy;
  // Stops the test here if no message was shown, as `back()` on an empty list is undefined.
  ASSERT_FALSE(Dialogs().questions.empty());
  EXPECT_EQ(Dialogs().questions.back(), u"The batch run writing the log file " +
                                            Utf8ToUtf16((dir_ / "data" / "log.xml").string()) +
                                            u" has finished.");
  // No settings file of ours is left in the private folders.
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = ::getenv(variable);
    // A variable that is not set, or a base folder without our subfolder, holds nothing to look
    // for.
    if (!value || !fs::exists(fs::path(value) / "tesloom")) continue;
    // `rfind` with position 0 matches just at the start of the name, so `npos` means that the name
    // does not begin with the prefix.
    for (const auto& entry : fs::directory_iterator(fs::path(value) / "tesloom"))
      EXPECT_EQ(entry.path().filename().string().rfind("quorri_tmp_settings_", 0),
                std::string::npos)
          << entry.path();
  }
}

// One dialog does it all: it saves the typed settings, loads a valid file over them and then tries
// a file of another kind. The values are stored between the two loads, so that the second can be
// compared with the first.
TEST_F(QuickBatchWindow, SaveSettingsWritesBesideTheStartFolderAndLoadSettingsShowsAFile) {
  const fs::path other = dir_ / "other.xml";
  // The loaded values differ from what was typed before, so seeing them in the controls proves
  // that they came from this file. The test-run flag is set to see that loading does not carry it
  // into the preview.
  testsupport::WriteWholeFile(
      other,
      "<batch_settings><batch_units><log_document path=\"/l/log.md\" format=\"markdown\"/>"
      "<options error_limit=\"12\" run_as_test=\"true\"/>"
      "<batch_unit type=\"validation\" validator=\"JSONSchema\" external_schema=\"/s.json\">"
      "<folder_settings folder=\"/x/json\" subfolders=\"false\"/></batch_unit>"
      "</batch_units></batch_settings>");
  testsupport::WriteWholeFile(dir_ / "not-settings.xml", "<other/>");
  // The two clicks on the load button are answered from this list in order: first the valid file,
  // then the other one.
  Dialogs().openPaths = {Utf8ToUtf16(other.string()),
                         Utf8ToUtf16((dir_ / "not-settings.xml").string())};
  std::string written;
  int type = -1;
  wxString folderShown;
  wxString limitShown;
  bool limitChecked = false;
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    FillFolderAndLog(dialog);
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kSaveSettingsXMLId));
    auto* settings =
        dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kSettingsPathId));
    // Emptied first because typing adds to the text. The relative name is resolved as the log's
    // is, so the file is expected at `data/batch.xml`.
    settings->SetValue("");
    Type(settings, "batch.xml");
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kSaveSettingsId));
    // Read while the dialog is still open: the save happens at the click and does not wait for OK.
    written = testsupport::ReadWholeFile(dir_ / "data" / "batch.xml");

    Click(dialog.FindWindow(QuorriQuickBatchDlg::kLoadSettingsId));
    type = dynamic_cast<wxChoice*>(dialog.FindWindow(QuorriQuickBatchDlg::kTypeId))->GetSelection();
    folderShown =
        dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kFolderId))->GetValue();
    limitShown = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(QuorriQuickBatchDlg::kErrorLimitId))
                     ->GetValue();
    limitChecked =
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kUseErrorLimitId))
            ->GetValue();
    // A file that is no batch settings file leaves the dialog as it was.
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kLoadSettingsId));
    EXPECT_EQ(
        dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kFolderId))->GetValue(),
        folderShown);
    // The preview still shows the first loaded file, so the refused one changed neither the
    // controls nor the settings behind them.
    EXPECT_NE(dialog.PreviewText().find(u"JSONSchema"), std::u16string::npos);
    // The loaded file had this flag set to true. It belongs to the way a run is started and is not
    // taken over as a setting.
    EXPECT_EQ(dialog.PreviewText().find(u"run_as_test=\"true\""), std::u16string::npos);
    Click(dialog.FindWindow(wxID_CANCEL));
    return dialog.GetReturnCode() == wxID_OK;
  };
  ClickBatchButton();
  EXPECT_NE(written.find("<batch_settings"), std::string::npos) << written;
  EXPECT_NE(written.find((dir_ / "data" / "in").string()), std::string::npos) << written;
  // The unit's type `validation` together with its validator `JSONSchema` selects this entry of
  // the type list.
  EXPECT_EQ(type, kQuickBatchJSONSchema);
  EXPECT_EQ(folderShown, "/x/json");
  EXPECT_TRUE(limitChecked);
  EXPECT_EQ(limitShown, "12");
  ASSERT_FALSE(Dialogs().openTitles.empty());
  EXPECT_EQ(Dialogs().openTitles.back(), u"Please select XML settings file");
  ASSERT_FALSE(Dialogs().questions.empty());
  // The message comes from the second load, as the last one shown.
  EXPECT_EQ(Dialogs().questions.back(),
            u"The selected file could not be loaded as batch settings XML.");
}

// Cancel is disabled during a run, which leaves the window's close box as a way out. The dialog
// has to refuse that too, say why, and close normally once the run is over.
TEST_F(QuickBatchWindow, ClosingDuringATestRunAsksToWait) {
  bool stillShown = false;
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    FillFolderAndLog(dialog);
    // Keeps the script running until the close attempt has been checked.
    testsupport::WriteWholeFile(hold_, "");
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kTestBatchId));
    EXPECT_TRUE(dialog.IsTestRunning());
    // Emptied so that the first entry read at the end is the one caused by the close attempt.
    Dialogs().questions.clear();
    dialog.Close();  // the window manager's close box
    Pump(5);
    stillShown = dialog.IsShown();
    // Lets the script end. Cancel works again just after that, and the dialog must be closed for
    // the test to go on.
    fs::remove(hold_);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.IsTestRunning(); }, 15));
    Click(dialog.FindWindow(wxID_CANCEL));
    return dialog.GetReturnCode() == wxID_OK;
  };
  ClickBatchButton();
  EXPECT_TRUE(stillShown);
  ASSERT_FALSE(Dialogs().questions.empty());
  EXPECT_EQ(Dialogs().questions.front(), u"Please wait until the test batch has finished.");
}

// Notifying is off here, so nothing but the wish to open the log makes the program wait. The stub
// writes the log 0.3 seconds after its start, so opening it without waiting would find no file.
TEST_F(QuickBatchWindow, OpenLogFileWaitsForTheUnwaitedRunAndOpensItsLog) {
  const fs::path log = dir_ / "data" / "log.xml";
  // The log must come from this run, so that its presence afterwards proves something.
  fs::remove(log);
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    FillFolderAndLog(dialog);
    auto* notify = dynamic_cast<wxCheckBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kNotifyId));
    // A click toggles the box, so it is made just when the box is in the wrong state. The same
    // holds for the next one.
    if (notify->GetValue()) Click(notify);
    auto* open = dynamic_cast<wxCheckBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kOpenLogFileId));
    if (!open->GetValue()) Click(open);
    Click(dialog.FindWindow(wxID_OK));
    return dialog.GetReturnCode() == wxID_OK;
  };
  ClickBatchButton();
  // On failure the last message the program showed is printed, as it may tell why no log was
  // written.
  ASSERT_TRUE(fs::exists(log)) << (Dialogs().questions.empty()
                                       ? std::string()
                                       : Utf16ToUtf8(Dialogs().questions.back()));
  LQuorriEditorParentWnd* editor = app_->EditorWindow();
  ASSERT_NE(editor, nullptr);
  LQuorriDocument* document = editor->FindDocumentByPath(Utf8ToUtf16(log.string()));
  ASSERT_NE(document, nullptr) << "the log the run wrote is open";
  // The log must be the document in front, besides being open.
  EXPECT_EQ(editor->GetActiveDocument(), document);
}

// Checks both directions between list rows and parser kinds, including no selection and a kind
// that has no row.
TEST_F(QuickBatchWindow, ParserKindListMapsRowsToKinds) {
  auto* list = new wxChoice(frame_, wxID_ANY);
  app_->FillParserKindList(*list);
  ASSERT_EQ(list->GetCount(), 7u);
  EXPECT_EQ(list->GetString(0), "MSXML");
  EXPECT_EQ(list->GetString(6), "JSONSchema");
  // A freshly filled list has no selection, which reads as no kind.
  EXPECT_EQ(app_->GetSelectedParserKind(*list), kParserKindNone);
  app_->SelectParserKind(*list, kValidatorSchematron);
  // Rows count from 0, so this is the fifth of the seven.
  EXPECT_EQ(list->GetSelection(), 4);
  app_->SelectParserKind(*list, kValidatorSaxon);  // no row: the selection stays
  EXPECT_EQ(list->GetSelection(), 4);
  LValidationBatchUnit unit;
  // Returns the selected kind and also writes it into the unit.
  EXPECT_EQ(app_->ApplySelectedParserKind(*list, unit), kValidatorSchematron);
  EXPECT_EQ(unit.validatorKind, kValidatorSchematron);
  // The list is a child of the frame, which outlives this test, so it is removed here and does not
  // stay in the window.
  list->Destroy();
}

namespace {

// Hands a modal dialog of type T to `act` once it is up, from a timer that
// the dialog's own modal loop keeps going.
template <class T>
class ModalWatcher : public wxTimer {
public:
  // Ticks every 100 milliseconds until the dialog is found. The object must live as long as the
  // dialog may still appear, because destroying a timer stops it.
  explicit ModalWatcher(std::function<void(T&)> act) : act_(std::move(act)) { Start(100); }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<T*>(window);
      // A dialog that exists but has not entered its modal loop is left for a later tick, since
      // ending it that early would come before there is a loop to end.
      if (!dialog || !dialog->IsShown() || !dialog->IsModal()) continue;
      // Comes before the call: `act_` pumps events, and a further tick would enter here again and
      // work the same dialog twice.
      Stop();
      seen = true;
      act_(*dialog);
      return;
    }
  }
  bool seen = false;

private:
  std::function<void(T&)> act_;
};

}  // namespace

// Each case selects rows in the explorer with real clicks, opens the dialog and reads the start
// folder it proposes. A single settings file is loaded, so its own folder shows; otherwise a
// selected subfolder wins over the folder the explorer shows.
TEST_F(QuickBatchWindow, TheExplorerSelectionGivesTheStartFolderOrTheSettingsToLoad) {
  const fs::path shown = dir_ / "explorer";
  fs::create_directories(shown / "sub");
  testsupport::WriteWholeFile(shown / "a.xml", "<a/>");
  testsupport::WriteWholeFile(
      shown / "batch.xml",
      "<batch_settings><batch_units><log_document path=\"/l/log.xml\"/>"
      "<batch_unit type=\"well_formed_check\"><folder_settings folder=\"/from/settings\"/>"
      "</batch_unit></batch_units></batch_settings>");
  LQuorriFileExplorerParentWnd* explorer = frame_->FileExplorer();
  ASSERT_NE(explorer, nullptr);
  frame_->ShowPane(kPaneFileExplorer);
  const std::u16string path = Utf8ToUtf16(shown.string());
  explorer->ShowFolder(&path, true);
  LQuorriFileExplorerList* list = explorer->List();
  // Four rows are expected: the parent entry, `sub`, `a.xml` and `batch.xml`. The clicks need the
  // finished list, since rows may move while it is being filled.
  ASSERT_TRUE(PumpUntil([&] { return !list->IsListing() && list->GetItemCount() > 3; }));

  const struct {
    const char* name;
    std::vector<std::string> rows;  // clicked, the later ones with Ctrl
    std::string folder;             // the start folder the dialog shows
  } cases[] = {
      {"a subfolder", {"sub"}, (shown / "sub").string()},
      {"one settings file: loaded", {"batch.xml"}, "/from/settings"},
      {"two files: the explorer's folder", {"a.xml", "batch.xml"}, shown.string()},
      {"a file and a subfolder", {"a.xml", "sub"}, (shown / "sub").string()},
      {"the parent entry is no start folder", {".."}, shown.string()},
      {"nothing selected", {}, shown.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No kept state: the dialog shows what the application proposes.
    platform::UserRegistry::ForCurrentUser().DeleteKey(app_->QuickBatchStateKey());
    // Both the stored key and the state in memory have to go, or the folder of the case before
    // would show again.
    QuickBatchDialogState() = LQuickBatchDlgState();
    // Sets the state to 0 under the selection mask, row by row. The case without clicks depends on
    // this, as no click replaces the selection left by the one before.
    for (long row = 0; row < list->GetItemCount(); ++row)
      list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    Pump();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // Searches from the first row and gives -1 when no row has this text, which the next check
      // turns into a failure.
      const long row = list->FindItem(-1, wxString::FromUTF8(c.rows[i]));
      ASSERT_GE(row, 0) << c.rows[i];
      wxRect rect;
      list->GetItemRect(row, rect);
      frame_->Raise();
      Pump();
      wxUIActionSimulator mouse;
      mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
      Pump();
      // A plain click replaces the selection, so the first row is clicked without Ctrl and later
      // ones with it to add to the selection. The key must be released again, or it would change
      // the clicks that follow.
      if (i > 0) mouse.KeyDown(WXK_CONTROL);
      mouse.MouseClick();
      if (i > 0) mouse.KeyUp(WXK_CONTROL);
      Pump(10);
    }
    // Makes sure the clicks selected what the case describes before the dialog's answer is judged.
    ASSERT_EQ(list->GetSelectedItemCount(), static_cast<int>(c.rows.size()));
    std::string folderShown;
    // Set anew for each case, as it refers to a variable that lives for one round of the loop.
    Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
      folderShown = dynamic_cast<wxComboBox*>(dialog.FindWindow(QuorriQuickBatchDlg::kFolderId))
                        ->GetValue()
                        .utf8_string();
      Click(dialog.FindWindow(wxID_CANCEL));
      return false;
    };
    ASSERT_TRUE(app_->ExecuteCommand(kCmdBatchTask));
    EXPECT_EQ(folderShown, c.folder);
  }
}

// Ticking the transformation enables the configure button, which opens a second modal dialog on
// top of the first. The paths typed there must show in the preview of the first dialog once the
// second is closed.
TEST_F(QuickBatchWindow, ConfigureSetsTheTransformationOfTheFinishedLog) {
  std::u16string preview;
  // Both flags start with the opposite of the expected value, so the test fails if the driver does
  // not run.
  bool configureEnabledBefore = true;
  bool configureEnabledAfter = false;
  Dialogs().quickBatchDriver = [&](QuorriQuickBatchDlg& dialog) {
    FillFolderAndLog(dialog);
    wxWindow* configure = dialog.FindWindow(QuorriQuickBatchDlg::kConfigureTransformId);
    configureEnabledBefore = configure->IsEnabled();
    Click(dialog.FindWindow(QuorriQuickBatchDlg::kTransformOutputId));
    configureEnabledAfter = configure->IsEnabled();
    // Has to be set up before the configure click: the second dialog runs its own modal loop, and
    // the driver does not get on until that dialog closes. The timer fires inside that loop and
    // does the typing.
    ModalWatcher<QuorriTransformOutputDlg> watcher([&](QuorriTransformOutputDlg& transform) {
      auto* stylesheet = dynamic_cast<wxTextCtrl*>(
          transform.FindWindow(QuorriTransformOutputDlg::kStylesheetPathId));
      auto* result =
          dynamic_cast<wxTextCtrl*>(transform.FindWindow(QuorriTransformOutputDlg::kResultPathId));
      stylesheet->SetValue("");
      result->SetValue("");
      Type(stylesheet, "/xsl/report.xsl");
      Type(result, "/out/report.html");
      // Ends the inner dialog, so that control can return to the driver.
      Click(transform.FindWindow(wxID_OK));
    });
    Click(configure);
    EXPECT_TRUE(PumpUntil([&] { return watcher.seen; }, 10));
    Pump(10);
    preview = dialog.PreviewText();
    Click(dialog.FindWindow(wxID_CANCEL));
    return false;
  };
  ClickBatchButton();
  EXPECT_FALSE(configureEnabledBefore);
  EXPECT_TRUE(configureEnabledAfter);
  EXPECT_NE(preview.find(u"/xsl/report.xsl"), std::u16string::npos) << Utf16ToUtf8(preview);
  EXPECT_NE(preview.find(u"/out/report.html"), std::u16string::npos) << Utf16ToUtf8(preview);
  EXPECT_NE(preview.find(u"transformxsl"), std::u16string::npos) << Utf16ToUtf8(preview);
}
