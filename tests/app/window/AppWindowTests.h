#pragma once
// Helpers of the tests that run the program's application object and main
// frame in a real window (under a virtual X server).

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/QuorriCreateXMLFromSchemaDlg.h"
#include "app/options/LQuorriAppSettings.h"
#include "app/quickbatch/QuorriQuickBatchDlg.h"
#include "app/sign/LCertificateSelectDlg.h"
#include "dialogs/LQuorriFeedbackDlg.h"
#include "dialogs/LQuorriGotoLineDlg.h"
#include "dialogs/LSampleFilesDlg.h"
#include "foundation/StringConvert.h"

namespace windowtest {

// The temporary folder that holds the test run's settings, registry and runtime folder.
const std::string& RunFolder();
// True when the run shows the dark look.
bool DarkRun();

// Lets the toolkit handle what is waiting: events, posted messages, idle work.
inline void Pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Pumps until `done` holds or `seconds` have passed; the result of `done`.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(1);
  }
  return true;
}

// Answers the application's questions and file dialogs in place of modal
// boxes, which a headless run could never close. Every question is kept; the
// answer is the next queued one, else Cancel (Ok for a plain message); a file
// dialog without a queued path counts as cancelled.
class ScriptedDialogs : public LUserDialogs {
public:
  LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon) override {
    questions.emplace_back(text);
    std::fprintf(stderr, "question: %s\n", Utf16ToUtf8(text).c_str());
    if (!answers.empty()) {
      LAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return buttons == LQuestion::Ok ? LAnswer::Ok : LAnswer::Cancel;
  }
  bool AskSavePath(std::u16string& path, std::u16string_view, std::u16string_view) override {
    return Take(savePaths, path);
  }
  bool AskOpenPath(std::u16string& path, std::u16string_view title,
                   const std::vector<LFileFilter>& filters) override {
    openTitles.emplace_back(title);
    openFilters.push_back(filters);
    return Take(openPaths, path);
  }
  bool AskSaveFilePath(std::u16string& path, std::u16string_view title,
                       const std::vector<LFileFilter>& filters) override {
    saveTitles.emplace_back(title);
    proposedSavePaths.push_back(path);
    saveFilters.push_back(filters);
    return Take(savePaths, path);
  }

  // The recent list the dialog was given; the answer replaces the choice.
  bool ChooseXMLSchemaRoot(LCreateXMLChoice& choice, LXMLCatalog*, LDocumentLoader*) override {
    offeredSchemas = choice.recentSchemas;
    if (xmlChoices.empty()) return false;
    choice = xmlChoices.front();
    xmlChoices.pop_front();
    return true;
  }

  bool AskFolder(std::u16string& folder) override { return Take(folders, folder); }

  // The recent list the dialog was given; the next queued choice answers.
  bool ChooseValidationSchema(std::u16string& path, std::vector<std::u16string>& recent) override {
    offeredSchemas = recent;
    if (validationChoices.empty()) return false;
    path = validationChoices.front().schemaPath;
    recent = validationChoices.front().recentSchemas;
    validationChoices.pop_front();
    return true;
  }

  // The next queued choice answers; none queued: cancelled.
  bool ChooseSampleFiles(LSampleFilesChoice& choice) override {
    ++sampleDialogs;
    if (sampleChoices.empty()) return false;
    choice = sampleChoices.front();
    sampleChoices.pop_front();
    return true;
  }
  // Kept; with `realTextOutput` the program's own dialog is shown as well
  // (the test closes it).
  void ShowTextOutput(const std::u16string& heading, const std::u16string& text,
                      const LFontSetting& font) override {
    textOutputs.push_back({heading, text});
    if (realTextOutput) ShowTextOutputDialog(wxTheApp->GetTopWindow(), heading, text, font);
  }
  // The Options sheet and the certificate chooser are shown without a modal
  // loop of their own and handed to the test's driver, which works them with
  // real keys and clicks and answers whether they were confirmed. Without a
  // driver they count as cancelled.
  bool RunOptionsSheet(LQuorriAppSettings& sheet) override;
  bool RunCertificateSelection(LCertificateSelectDlg& dialog) override;
  std::function<bool(LQuorriAppSettings&)> optionsDriver;
  std::function<bool(LCertificateSelectDlg&)> certificateDriver;
  // The quick batch dialog, shown the same way; without a driver cancelled.
  bool RunQuickBatch(QuorriQuickBatchDlg& dialog) override;
  std::function<bool(QuorriQuickBatchDlg&)> quickBatchDriver;
  // The conversions' options dialogs, shown the same way; without a driver
  // cancelled.
  bool RunConversionDialog(wxDialog& dialog) override;
  std::function<bool(wxDialog&)> conversionDriver;
  // "Go to line", shown the same way; without a driver cancelled.
  bool RunGotoLine(LQuorriGotoLineDlg& dialog) override;
  std::function<bool(LQuorriGotoLineDlg&)> gotoLineDriver;
  // The feedback dialog: shown to the driver, which leaves it as it likes;
  // without one it is not shown.
  void RunFeedbackDialog(LQuorriFeedbackDlg& dialog) override;
  std::function<void(LQuorriFeedbackDlg&)> feedbackDriver;

  bool ShowLargeFileNotice() override {
    ++largeFileNotices;
    return largeFileDontShowAgain;
  }

  std::vector<std::u16string> questions;
  struct TextOutput {
    std::u16string heading;
    std::u16string text;
  };
  std::vector<TextOutput> textOutputs;
  bool realTextOutput = false;
  std::vector<std::u16string> offeredSchemas;
  int sampleDialogs = 0;
  std::deque<LSampleFilesChoice> sampleChoices;
  int largeFileNotices = 0;
  bool largeFileDontShowAgain = false;
  std::deque<LCreateXMLChoice> validationChoices;  // path and recent list
  std::deque<std::u16string> folders;
  std::deque<LCreateXMLChoice> xmlChoices;
  std::vector<std::u16string> openTitles;
  std::vector<std::u16string> saveTitles;
  std::vector<std::u16string> proposedSavePaths;  // the paths the save dialogs came up with
  std::vector<std::vector<LFileFilter>> saveFilters;
  std::vector<std::vector<LFileFilter>> openFilters;
  std::deque<LAnswer> answers;
  std::deque<std::u16string> savePaths;
  std::deque<std::u16string> openPaths;

private:
  static bool Take(std::deque<std::u16string>& queue, std::u16string& path) {
    if (queue.empty()) return false;
    path = queue.front();
    queue.pop_front();
    return true;
  }
};

inline bool ScriptedDialogs::RunOptionsSheet(LQuorriAppSettings& sheet) {
  if (!optionsDriver) return false;
  sheet.Show();
  sheet.Raise();
  Pump(10);
  const bool confirmed = optionsDriver(sheet);
  sheet.Hide();
  return confirmed;
}

inline bool ScriptedDialogs::RunGotoLine(LQuorriGotoLineDlg& dialog) {
  if (!gotoLineDriver) return false;
  dialog.Show();
  dialog.Raise();
  Pump(10);
  const bool confirmed = gotoLineDriver(dialog);
  dialog.Hide();
  return confirmed;
}

inline void ScriptedDialogs::RunFeedbackDialog(LQuorriFeedbackDlg& dialog) {
  if (!feedbackDriver) return;
  dialog.Show();
  dialog.Raise();
  Pump(10);
  feedbackDriver(dialog);
  dialog.Hide();
}

inline bool ScriptedDialogs::RunCertificateSelection(LCertificateSelectDlg& dialog) {
  if (!certificateDriver) return false;
  dialog.Show();
  dialog.Raise();
  Pump(10);
  const bool confirmed = certificateDriver(dialog);
  dialog.Hide();
  return confirmed;
}

inline bool ScriptedDialogs::RunQuickBatch(QuorriQuickBatchDlg& dialog) {
  if (!quickBatchDriver) return false;
  dialog.Show();
  dialog.Raise();
  Pump(10);
  const bool confirmed = quickBatchDriver(dialog);
  dialog.Hide();
  return confirmed;
}

inline bool ScriptedDialogs::RunConversionDialog(wxDialog& dialog) {
  if (!conversionDriver) return false;
  dialog.Show();
  dialog.Raise();
  Pump(10);
  const bool confirmed = conversionDriver(dialog);
  dialog.Hide();
  return confirmed;
}

// The dialogs the application of the test run answers with.
ScriptedDialogs& Dialogs();

// The application with an open main frame, opened anew when a test closed it.
QuorriAppApp& AppWithFrame();

// Saves a picture of the frame as it shows on the screen, when the run was
// asked for pictures (TESLOOM_SCREENSHOT_DIR).
void SaveScreenshot(const std::string& name);
// Saves a picture of one window (a dialog, a sheet) as it shows on the screen,
// named "<name>-dark" in the dark look, when the run was asked for pictures.
void SaveWindowPicture(wxWindow* window, const std::string& name);

}  // namespace windowtest
