#pragma once
// The dialog "Convert JSON to CSV": the array to take rows from (a JSON
// Pointer), the columns (JSON paths, scanned from the input, loaded from a
// definitions file or edited in place), child collection, separator,
// encoding and header row, with a preview of the first lines. It edits the
// settings it is lent; they are read from the controls on the way and a
// last time on "Convert". The definitions live in a list of their own, which
// the grid only shows (its cells keep 255 characters).

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/LCSVOutputFromJSON.h"
#include "convert/LJSON2CSVSettings.h"

class CReportCtrl;
class LReportNotifyEvent;
class LUserQuestions;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

// What the dialog converts and what it may ask of the application.
struct LJSON2CSVDialogInput {
  std::u16string path;                   // a JSON file, or
  const std::u16string* text = nullptr;  // a document's text (lent)
  std::u16string documentPath;           // that document's path, may be empty
  // The JSON Pointer at the document's caret; unset without a document.
  std::function<std::u16string()> pointerAtCaret;
  // Opens a new modified editor document (the command-line configuration).
  std::function<void(const std::u16string& name, const std::u16string& text)> openDocument;
};

class LQuorriJSON2CSVDlg : public wxDialog, public LCSVOutputFromJSONCallbackInterface {
public:
  static constexpr int kPointerId = 1060;
  static constexpr int kScanId = 1146;
  static constexpr int kFromSelectionId = 1073;
  static constexpr int kLimitOnId = 1089;
  static constexpr int kLimitId = 1145;
  static constexpr int kCollectDeepId = 1048;
  static constexpr int kUpdatePreviewId = 1067;
  static constexpr int kLoadId = 1151;
  static constexpr int kSaveId = 1152;
  static constexpr int kAddId = 1069;
  static constexpr int kRemoveId = 1072;
  static constexpr int kUpId = 1070;
  static constexpr int kDownId = 1071;
  static constexpr int kSemicolonId = 1074;
  static constexpr int kCommaId = 1075;
  static constexpr int kTabId = 1076;
  static constexpr int kEncodingId = 1077;
  static constexpr int kHeaderRowId = 1078;
  static constexpr int kSaveConfigurationId = 1162;
  static constexpr int kDefinitionsGridId = 2068;
  static constexpr int kPreviewGridId = 2069;

  LQuorriJSON2CSVDlg(wxWindow* parent, LJSON2CSVSettings& settings, LUserQuestions& dialogs,
                     LJSON2CSVDialogInput input);

  CReportCtrl* DefinitionsGrid() const { return definitionsGrid_; }
  CReportCtrl* PreviewGrid() const { return previewGrid_; }
  const std::vector<std::u16string>& Definitions() const { return definitions_; }

  // The steps behind the buttons.
  void Scan(bool initial);
  void UpdatePreview();
  void SetPointerFromSelection();
  void LoadDefinitions();
  void SaveDefinitions();
  void AddDefinition();
  void RemoveDefinitions();
  void MoveDefinition(bool up);
  void SaveConfiguration();
  // Copies the controls into the settings (only once initialised).
  void ReadControls();

  // LCSVOutputFromJSONCallbackInterface
  void OnRowWritten(std::int32_t rowsBefore) override;
  void OnOutputGrown(LMemChunkBuffer&) override {}

private:
  void WriteControls();
  void FillDefinitionsGrid();
  void UpdateStates();
  // Converts the input with the settings; false when there was nothing to
  // read or the converter failed.
  bool RunConversion(int rowLimit, LMemChunkBuffer& output, std::vector<std::u16string>* labels);
  void OnGridNotify(LReportNotifyEvent& event);
  std::vector<int> SelectedRows() const;

  LJSON2CSVSettings& settings_;
  LUserQuestions& dialogs_;
  LJSON2CSVDialogInput input_;
  std::vector<std::u16string> definitions_;
  wxString title_;
  bool initialised_ = false;
  bool scanning_ = false;
  wxTextCtrl* pointer_ = nullptr;
  wxButton* fromSelection_ = nullptr;
  wxCheckBox* limitOn_ = nullptr;
  wxTextCtrl* limit_ = nullptr;
  wxCheckBox* collectDeep_ = nullptr;
  wxButton* up_ = nullptr;
  wxButton* down_ = nullptr;
  wxRadioButton* separators_[3] = {};
  wxChoice* encoding_ = nullptr;
  wxCheckBox* headerRow_ = nullptr;
  CReportCtrl* definitionsGrid_ = nullptr;
  CReportCtrl* previewGrid_ = nullptr;
};
