// The small dialogs in a real window, driven with clicks and keys: the
// example files, the large-file notice, the text output and the output
// transformation. Each picture is saved when the run
// asks for pictures (TESLOOM_SCREENSHOT_DIR); on a virtual screen without
// window manager only the first dialog of a run shows in its picture, so
// pictures are taken one test per run.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "dialogs/LFileChooser.h"
#include "dialogs/LLargeFileViewInfoDlg.h"
#include "dialogs/LQuorriSimpleTextOutput.h"
#include "dialogs/LSampleFilesDlg.h"
#include "dialogs/LTransformWithXSLDlg.h"
#include "dialogs/QuorriSchemaDocTargetDlg.h"
#include "dialogs/QuorriTransformOutputDlg.h"
#include "foundation/StringConvert.h"

namespace {

// Drives six small dialogs with simulated mouse and keyboard input and checks what they show, what
// they refuse and which values they hold afterwards. Simulated input reaches a window only while
// events are being handled, so the fixture's helpers follow their actions with rounds of this
// pump, and an expectation right after a click relies on that. The dialogs are opened modeless and
// live on the test's stack, so one thread can click, look and read the results even after the
// dialog has closed. Questions for files and folders are answered by objects and lambdas of the
// test, mostly from queues filled before the click.
void Pump(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Answers the "..." buttons with queued paths; none queued: cancelled.
class LScriptedFiles : public LFileChooser {
public:
  // Title and filters are recorded before the answer is looked up, so a cancelled question leaves
  // its traces too; the output transformation test reads the filters after a cancel.
  bool AskOpenPath(std::u16string& path, std::u16string_view title,
                   const std::vector<LFileFilter>& filters) override {
    titles.emplace_back(title);
    lastFilters = filters;
    return Take(path);
  }
  // The incoming path is the caller's proposal. It has to be stored before Take overwrites it with
  // the queued answer.
  bool AskSaveFilePath(std::u16string& path, std::u16string_view title,
                       const std::vector<LFileFilter>& filters) override {
    titles.emplace_back(title);
    lastFilters = filters;
    proposed.push_back(path);
    return Take(path);
  }

  // Open and save questions share this queue and each takes one entry from the front, so a test
  // queues its paths in the order of its clicks.
  std::deque<std::u16string> paths;
  std::vector<std::u16string> titles;
  std::vector<std::u16string> proposed;
  // Holds the filters of the latest question alone, while titles and proposed grow with the
  // questions asked.
  std::vector<LFileFilter> lastFilters;

private:
  // On an empty queue the path keeps the caller's value, as it would after a real cancel.
  bool Take(std::u16string& path) {
    if (paths.empty()) return false;
    path = paths.front();
    paths.pop_front();
    return true;
  }
};

// GoogleTest builds a new fixture object for each test, so files_ starts with empty queues and
// records every time.
class SmallDialogs : public ::testing::Test {
protected:
  // The dialog of the test before has left the screen.
  void TearDown() override { Pump(20); }
  // Show returns at once, where ShowModal would block the test before its first click. The 20
  // rounds sleep at least 200 ms in all, time for the window to appear and get the position that
  // Click reads.
  void Open(wxDialog& dialog) {
    dialog.Show();
    dialog.Raise();
    Pump(20);
  }
  void Click(wxWindow* window) {
    // A fatal assertion leaves this helper only; the calling test goes on with its next statement.
    ASSERT_NE(window, nullptr);
    wxUIActionSimulator mouse;
    const wxSize size = window->GetSize();
    // Check boxes take clicks on their box at the left.
    const int x = dynamic_cast<wxCheckBox*>(window) ? 8 : size.x / 2;
    // The simulator wants screen coordinates. An 80 by 30 button at (100, 200) is clicked at (140,
    // 215), a check box of that size at (108, 215).
    mouse.MouseMove(window->GetScreenPosition() + wxPoint(x, size.y / 2));
    Pump(3);
    mouse.MouseClick();
    Pump(10);
  }
  bool Checked(wxDialog& dialog, int id) {
    return static_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue();
  }
  // Selecting everything first makes the typed text replace the old content. An empty text types
  // nothing and leaves the old content standing, merely selected.
  void Type(wxTextCtrl* edit, const char* text) {
    edit->SetFocus();
    edit->SelectAll();
    Pump(3);
    wxUIActionSimulator keys;
    keys.Text(text);
    Pump(5);
  }
  void SavePicture(wxDialog& dialog, const std::string& name) {
    const char* folder = std::getenv("TESLOOM_SCREENSHOT_DIR");
    // A variable that is set but empty counts as not set.
    if (!folder || !*folder) return;
    Pump(20);
    const wxRect r = dialog.GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    {
      // The inner block ends the memory DC before the bitmap is saved; until then the bitmap is
      // still selected into it.
      wxScreenDC screen;
      wxMemoryDC memory(bitmap);
      // The pixels come from the screen and not from the dialog, so a window lying over it would
      // be in the picture.
      memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    bitmap.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
  // The label's text; the line breaks of wrapping read as blanks.
  std::string Label(wxDialog& dialog, int id) {
    std::string text = dialog.FindWindow(id)->GetLabel().utf8_string();
    for (char& c : text)
      if (c == '\n') c = ' ';
    return text;
  }

  LScriptedFiles files_;
};

TEST_F(SmallDialogs, ExampleFilesStartWithTheLibraryAndTakeClicks) {
  LSampleFilesDlg dialog(nullptr);
  Open(dialog);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Example files");
  EXPECT_TRUE(Checked(dialog, LSampleFilesDlg::kLibraryPoolId));
  EXPECT_FALSE(Checked(dialog, LSampleFilesDlg::kInvalidSchemaId));
  EXPECT_FALSE(Checked(dialog, LSampleFilesDlg::kDraft7SchemaId));
  EXPECT_FALSE(Checked(dialog, LSampleFilesDlg::kDontShowAgainId));
  EXPECT_EQ(Label(dialog, LSampleFilesDlg::kInvalidSchemaTextId),
            "A JSON schema with some errors to show the unique built-in JSON schema analyzer and "
            "validation in text view.");
  // The weight is a number, so a face heavier than bold passes as well.
  EXPECT_TRUE(dialog.FindWindow(LSampleFilesDlg::kDraft7SchemaId)->GetFont().GetWeight() >=
              wxFONTWEIGHT_BOLD);
  SavePicture(dialog, "example-files");

  // The three clicks turn one box off and two on and leave the invalid schema box alone, so a
  // mix-up of the boxes shows in the values.
  Click(dialog.FindWindow(LSampleFilesDlg::kLibraryPoolId));
  Click(dialog.FindWindow(LSampleFilesDlg::kDraft7SchemaId));
  Click(dialog.FindWindow(LSampleFilesDlg::kDontShowAgainId));
  // Read while the dialog is still open: the choice has to follow the boxes without waiting for
  // OK.
  const LSampleFilesChoice choice = dialog.Values();
  EXPECT_FALSE(choice.libraryPool);
  EXPECT_FALSE(choice.invalidSchema);
  EXPECT_TRUE(choice.draft7Schema);
  EXPECT_TRUE(choice.dontShowAgain);
  Click(dialog.FindWindow(wxID_OK));
  // For a modeless dialog OK hides the window; the object lives until the end of the test.
  EXPECT_FALSE(dialog.IsShown());
}

TEST_F(SmallDialogs, LargeFileNoticeSaysItsTextsAndKeepsTheCheckBox) {
  LLargeFileViewInfoDlg dialog(nullptr);
  Open(dialog);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Working with large files");
  EXPECT_EQ(Label(dialog, LLargeFileViewInfoDlg::kWellFormedHeadingId),
            "On open a large file, well-formed checks are turned off");
  // Only this fragment is looked for, so the rest of the wording may change.
  EXPECT_NE(Label(dialog, LLargeFileViewInfoDlg::kSizeLimitTextId).find("\"Editor\" page"),
            std::string::npos);
  SavePicture(dialog, "large-file-notice");
  EXPECT_FALSE(dialog.DontShowAgain());
  Click(dialog.FindWindow(LLargeFileViewInfoDlg::kDontShowAgainId));
  EXPECT_TRUE(dialog.DontShowAgain());
  Click(dialog.FindWindow(wxID_OK));
  EXPECT_FALSE(dialog.IsShown());
}

TEST_F(SmallDialogs, TextOutputShowsTheTextReadOnly) {
  LQuorriSimpleTextOutput dialog(nullptr, u"Output of xmllint --noout a.xml",
                                 u"a.xml:3: parser error : Opening and ending tag mismatch\n"
                                 u"caf\u00e9 \u2013 done\n");
  dialog.ApplyEditorFont(u"Monospace", 10);
  Open(dialog);
  EXPECT_EQ(Label(dialog, LQuorriSimpleTextOutput::kHeadingId), "Output of xmllint --noout a.xml");
  wxStyledTextCtrl* output = dialog.Output();
  EXPECT_TRUE(output->GetReadOnly());
  // The expected text is UTF-8: U+00E9 becomes C3 A9 and U+2013 becomes E2 80 93.
  EXPECT_EQ(
      output->GetText().utf8_string(),
      "a.xml:3: parser error : Opening and ending tag mismatch\ncaf\xc3\xa9 \xe2\x80\x93 done\n");
  // Face and size are read from two different styles, so a font applied to a single style would
  // not pass.
  EXPECT_EQ(output->StyleGetFaceName(0).utf8_string(), "Monospace");
  EXPECT_EQ(output->StyleGetSize(127), 10);
  EXPECT_EQ(output->GetWrapMode(), wxSTC_WRAP_WORD);
  SavePicture(dialog, "text-output");

  // Typing changes nothing.
  output->SetFocus();
  Pump();
  wxUIActionSimulator keys;
  keys.Text("xyz");
  Pump();
  EXPECT_EQ(output->GetText().utf8_string().find("xyz"), std::string::npos);

  // An empty output is an empty read-only editor.
  LQuorriSimpleTextOutput empty(nullptr, u"Output of true", u"");
  EXPECT_TRUE(empty.Output()->GetText().empty());
  EXPECT_TRUE(empty.Output()->GetReadOnly());
}

TEST_F(SmallDialogs, OutputTransformationTakesBothPaths) {
  QuorriTransformOutputDlg dialog(nullptr, files_, u"/data/log.xsl", u"/data/log.html");
  Open(dialog);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Configure output file transformation");
  EXPECT_EQ(Utf16ToUtf8(dialog.StylesheetPath()), "/data/log.xsl");

  // A cancelled browse changes nothing.
  Click(dialog.FindWindow(QuorriTransformOutputDlg::kBrowseStylesheetId));
  EXPECT_EQ(Utf16ToUtf8(dialog.StylesheetPath()), "/data/log.xsl");
  EXPECT_EQ(Utf16ToUtf8(files_.lastFilters[0].text), "Stylesheet files (*.xsl; *.xslt)");

  files_.paths.push_back(u"/data/report.xslt");
  Click(dialog.FindWindow(QuorriTransformOutputDlg::kBrowseStylesheetId));
  files_.paths.push_back(u"/data/out/report.html");
  Click(dialog.FindWindow(QuorriTransformOutputDlg::kBrowseResultId));
  EXPECT_EQ(Utf16ToUtf8(files_.titles.back()), "Output file");
  // Only a save question adds to proposed, so this also shows that the result button asks for a
  // file to save, starting from the current result path.
  EXPECT_EQ(Utf16ToUtf8(files_.proposed.back()), "/data/log.html");
  SavePicture(dialog, "output-transformation");
  Click(dialog.FindWindow(wxID_OK));
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_EQ(Utf16ToUtf8(dialog.StylesheetPath()), "/data/report.xslt");
  EXPECT_EQ(Utf16ToUtf8(dialog.ResultPath()), "/data/out/report.html");
}

TEST_F(SmallDialogs, TransformWithXSLOpensAutomaticAndChecksBeforeItEnds) {
  std::vector<std::u16string> messages;
  // Declared before the dialog, as messages is, because the lambdas hold references to both and
  // must not outlive them.
  std::deque<std::u16string> folders{u"/out/html"};
  LTransformWithXSLDlg dialog(nullptr, files_, [&](std::u16string& folder, std::u16string_view) {
    if (folders.empty()) return false;
    folder = folders.front();
    folders.pop_front();
    return true;
  });
  dialog.showMessage = [&](const std::u16string& text) { messages.push_back(text); };
  // Whatever the caller sets, the dialog opens automatic with the input's name and "html".
  dialog.values.outputMode = 0;
  dialog.values.nameMode = 0;
  dialog.values.outputExtension = u"txt";
  dialog.values.openInStandardApplication = true;
  // The second entry prepares the duplicate check below, where the same file comes back with other
  // letter case and forward slashes.
  dialog.values.stylesheetList = {u"/x/first.xsl", u"c:\\x\\A.XSL"};
  // A beginning of the first entry, which the dialog is expected to complete to "/x/first.xsl".
  dialog.values.stylesheetPath = u"/x/fir";
  Open(dialog);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Transform with XSL");
  auto* automatic =
      static_cast<wxRadioButton*>(dialog.FindWindow(LTransformWithXSLDlg::kAutomaticId));
  EXPECT_TRUE(automatic->GetValue());
  EXPECT_TRUE(static_cast<wxRadioButton*>(dialog.FindWindow(LTransformWithXSLDlg::kInputNameId))
                  ->GetValue());
  auto* extension = static_cast<wxTextCtrl*>(dialog.FindWindow(LTransformWithXSLDlg::kExtensionId));
  EXPECT_EQ(extension->GetValue(), "html");
  // The caller had set this option to true, so opening resets it too.
  EXPECT_FALSE(Checked(dialog, LTransformWithXSLDlg::kOpenStandardId));
  auto* stylesheet =
      static_cast<wxComboBox*>(dialog.FindWindow(LTransformWithXSLDlg::kStylesheetId));
  EXPECT_EQ(stylesheet->GetValue(), "/x/first.xsl") << "the first entry that begins with the path";
  EXPECT_FALSE(dialog.FindWindow(LTransformWithXSLDlg::kFileNameId)->IsEnabled());

  // "Ask ... separately" turns the automatic part off.
  Click(dialog.FindWindow(LTransformWithXSLDlg::kAskEachId));
  EXPECT_FALSE(dialog.FindWindow(LTransformWithXSLDlg::kDestinationId)->IsEnabled());
  EXPECT_FALSE(extension->IsEnabled());
  Click(automatic);
  EXPECT_TRUE(extension->IsEnabled());
  Click(dialog.FindWindow(LTransformWithXSLDlg::kBrowseFolderId));
  EXPECT_EQ(
      static_cast<wxTextCtrl*>(dialog.FindWindow(LTransformWithXSLDlg::kDestinationId))->GetValue(),
      "/out/html");

  // An empty extension is refused while all outputs go into one folder.
  Type(extension, "");
  // Type with an empty text only selected the content, so the field is emptied here.
  extension->Clear();
  Pump(3);
  Click(dialog.FindWindow(wxID_OK));
  // Fatal, because the next line reads messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Please provide a file extension for the output document(s).");
  EXPECT_TRUE(dialog.IsShown());
  // With a folder per input it is accepted; a typed stylesheet joins the list at the front,
  // one already listed in another spelling does not.
  Click(dialog.FindWindow(LTransformWithXSLDlg::kFolderPerInputId));
  wxUIActionSimulator keys;
  // The field is emptied first so that the typed path stands alone in it, and the click 20 pixels
  // from the left lands in the text part, away from the drop-down button.
  const auto typeStylesheet = [&] {
    stylesheet->SetValue("");
    keys.MouseMove(stylesheet->GetScreenPosition() + wxPoint(20, stylesheet->GetSize().y / 2));
    Pump(3);
    keys.MouseClick();
    Pump(5);
    keys.Text("/y/typed.xsl");
    Pump(5);
  };
  typeStylesheet();
  files_.paths.push_back(u"C:/x/a.xsl");
  Click(dialog.FindWindow(LTransformWithXSLDlg::kBrowseStylesheetId));
  EXPECT_EQ(Utf16ToUtf8(files_.titles.back()), "Please select XSL file");
  // Still two entries: the browsed path matches "c:\x\A.XSL", and the path typed before it has not
  // been added either, as that waits for OK.
  EXPECT_EQ(dialog.values.stylesheetList.size(), 2u);
  typeStylesheet();
  EXPECT_EQ(stylesheet->GetValue(), "/y/typed.xsl");
  SavePicture(dialog, "transform-with-xsl");
  Click(dialog.FindWindow(wxID_OK));
  // The one message is the earlier refusal; a second would mean that this OK was refused as well,
  // and its text is printed.
  EXPECT_EQ(messages.size(), 1u) << Utf16ToUtf8(messages.back());
  EXPECT_FALSE(dialog.IsShown());
  EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
  EXPECT_EQ(dialog.values.folderMode, 1);
  EXPECT_EQ(dialog.values.destinationFolder, u"/out/html");
  EXPECT_EQ(dialog.values.stylesheetPath, u"/y/typed.xsl");
  // Two entries from the start and the typed one, now in front.
  ASSERT_EQ(dialog.values.stylesheetList.size(), 3u);
  EXPECT_EQ(dialog.values.stylesheetList[0], u"/y/typed.xsl");
}

TEST_F(SmallDialogs, SchemaDocumentationTargetEnablesTheFolderForItsMode) {
  QuorriSchemaDocTargetDlg dialog(nullptr, [](std::u16string& folder, std::u16string_view title) {
    // Runs inside the dialog's browse handler, so a wrong title fails the test at the moment of
    // the click.
    EXPECT_EQ(title, u"Please select a target folder:");
    folder = u"/docs";
    return true;
  });
  dialog.targetFolder = u"/start";
  Open(dialog);
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "Generate Schema documentation");
  // The preset folder does not enable the field; only the mode does.
  EXPECT_FALSE(dialog.FindWindow(QuorriSchemaDocTargetDlg::kFolderId)->IsEnabled());
  Click(dialog.FindWindow(QuorriSchemaDocTargetDlg::kIntoFolderId));
  EXPECT_TRUE(dialog.FindWindow(QuorriSchemaDocTargetDlg::kFolderId)->IsEnabled());
  Click(dialog.FindWindow(QuorriSchemaDocTargetDlg::kBrowseFolderId));
  Click(dialog.FindWindow(wxID_OK));
  EXPECT_FALSE(dialog.IsShown());
  // Read after closing: the mode follows the clicked option, and the browsed folder has replaced
  // "/start".
  EXPECT_EQ(dialog.targetMode, 1);
  EXPECT_EQ(dialog.targetFolder, u"/docs");
}

}  // namespace
