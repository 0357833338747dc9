#pragma once
// The dialog "Batch settings": one batch unit over a start folder, the
// options and log document of the batch, an optional transformation of the
// finished log, the settings XML shown as it would be written, and a dry
// test run through the console program with its output shown live.

#include <wx/dialog.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/quickbatch/QuickBatchModel.h"
#include "batch/LBatchSettings.h"
#include "platform/NewFile.h"

class LQuickBatchHostInterface;
class LUserQuestions;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxGauge;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;
class wxThreadEvent;

class QuorriQuickBatchDlg : public wxDialog {
public:
  // Control ids.
  enum : int {
    kTestBatchId = 3500,
    kFolderId = 3501,
    kBrowseFolderId = 3502,
    kSkipSubfoldersId = 3503,
    kLoadSettingsId = 3504,
    kSaveSettingsId = 3505,
    kReportOnlyInvalidId = 3507,
    kOmitTimeId = 3508,
    kOmitResultsId = 3509,
    kLogPathId = 3510,
    kBrowseLogId = 3511,
    kUseErrorLimitId = 3512,
    kErrorLimitId = 3513,
    kUseXIncludeId = 3514,
    kExtensionsId = 3515,
    kSaveSettingsXMLId = 3516,
    kSettingsPathId = 3517,
    kBrowseSettingsId = 3518,
    kOpenLogFileId = 3519,
    kTransformOutputId = 3521,
    kSchematronReferencedId = 3523,
    kCacheGrammarsId = 3525,
    kNotifyId = 3526,
    kConfigureTransformId = 3527,
    kUseExternalSchemaId = 3535,
    kExternalSchemaId = 3536,
    kBrowseSchemaId = 3537,
    kPreviewId = 3538,
    kNoteId = 3539,
    kLogFormatId = 3540,
    kTestOutputId = 3541,
    kStatusId = 3542,
    kProgressId = 3543,
    kTypeId = 1005,
    kDateFormatId = 1010,
  };

  // `host` may be null (no console program, nothing written); `stateKey` is
  // the registry key of the kept state (empty: none is read or written).
  QuorriQuickBatchDlg(LQuickBatchHostInterface* host, wxWindow* parent, LUserQuestions& dialogs,
                      std::u16string stateKey);
  ~QuorriQuickBatchDlg() override;

  // Before the dialog opens: the proposed start folder and a settings file
  // to show (passed over when it does not load).
  void SetStartFolder(const std::u16string& folder) { values_.startFolder = folder; }
  void SetSettingsPathToLoad(const std::u16string& path) { pathToLoad_ = path; }
  // Fills the controls from the kept state and the file to load; the
  // toolkit calls it as the dialog opens.
  bool TransferDataToWindow() override;

  // After "Run batch": the values, the settings and the unit (which the
  // caller may take over).
  const LQuickBatchValues& Values() const { return values_; }
  LBatchSettings& Settings() { return settings_; }
  std::unique_ptr<LBatchUnit> TakeBatchUnit() { return std::move(unit_); }
  LBatchUnit* BatchUnit() const { return unit_.get(); }

  // Reads the controls and rebuilds the unit and the settings; false (with
  // a message) when the error limit is out of range.
  bool BuildBatchFromControls();
  bool LoadBatchSettingsFile(const std::u16string& path);
  void UpdateSettingsPreview();
  void UpdateControlStates();
  void RunTestBatch();
  bool IsTestRunning() const { return testRunning_; }
  // The preview's and the test output's texts.
  std::u16string PreviewText() const;
  std::u16string TestOutputText() const;
  std::u16string StatusText() const;

private:
  struct LWorkerChannel;

  void ReadControls();
  void ShowValues();
  void RefillHistories();
  void OnValueChanged();
  void LoadState();
  void SaveState();
  bool CheckConsoleProgram();
  void SetTestStatus(const std::u16string& text, bool busy);
  void SetTestRunning(bool running);
  void AppendTestOutput(const std::u16string& text);
  void FinishWorker();
  void SetPreviewText(const std::u16string& text);
  void Finish(int code);

  void OnRunBatch(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSaveSettings(wxCommandEvent& event);
  void OnLoadSettings(wxCommandEvent& event);
  void OnBrowseFolder(wxCommandEvent& event);
  void OnBrowseSchema(wxCommandEvent& event);
  void OnBrowseLog(wxCommandEvent& event);
  void OnBrowseSettings(wxCommandEvent& event);
  void OnConfigureTransform(wxCommandEvent& event);
  void OnWorkerOutput(wxThreadEvent& event);
  void OnWorkerFinished(wxThreadEvent& event);

  LQuickBatchHostInterface* host_;
  LUserQuestions& dialogs_;
  std::u16string stateKey_;
  LQuickBatchValues values_;
  std::vector<std::u16string> folderHistory_;
  std::vector<std::u16string> logPathHistory_;
  std::vector<std::u16string> settingsPathHistory_;
  std::vector<std::u16string> externalSchemaHistory_;
  std::u16string pathToLoad_;
  std::unique_ptr<LBatchUnit> unit_;
  LBatchSettings settings_;
  bool errorLimitValid_ = true;
  bool testRunning_ = false;
  bool updating_ = false;

  // The test run: its settings file, its worker and the channel through
  // which the worker reaches this window while it exists.
  platform::PrivateTemporaryFile testSettingsFile_;
  std::shared_ptr<LWorkerChannel> channel_;
  std::atomic<bool> stopWorker_{false};
  std::thread worker_;

  wxComboBox* folder_ = nullptr;
  wxCheckBox* skipSubfolders_ = nullptr;
  wxChoice* type_ = nullptr;
  wxTextCtrl* extensions_ = nullptr;
  wxCheckBox* reportOnlyInvalid_ = nullptr;
  wxCheckBox* omitTime_ = nullptr;
  wxChoice* dateFormat_ = nullptr;
  wxCheckBox* omitResults_ = nullptr;
  wxCheckBox* useErrorLimit_ = nullptr;
  wxTextCtrl* errorLimit_ = nullptr;
  wxCheckBox* cacheGrammars_ = nullptr;
  wxCheckBox* useExternalSchema_ = nullptr;
  wxComboBox* externalSchema_ = nullptr;
  wxButton* browseSchema_ = nullptr;
  wxCheckBox* schematronReferenced_ = nullptr;
  wxComboBox* logPath_ = nullptr;
  wxCheckBox* useXInclude_ = nullptr;
  wxChoice* logFormat_ = nullptr;
  wxCheckBox* transformOutput_ = nullptr;
  wxButton* configureTransform_ = nullptr;
  wxCheckBox* saveSettingsXML_ = nullptr;
  wxComboBox* settingsPath_ = nullptr;
  wxButton* browseSettings_ = nullptr;
  wxButton* saveSettings_ = nullptr;
  wxCheckBox* openLogFile_ = nullptr;
  wxCheckBox* notify_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxButton* loadSettings_ = nullptr;
  wxButton* testBatch_ = nullptr;
  wxButton* runBatch_ = nullptr;
  wxStyledTextCtrl* preview_ = nullptr;
  wxStaticText* note_ = nullptr;
  wxStyledTextCtrl* testOutput_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxGauge* progress_ = nullptr;
};
