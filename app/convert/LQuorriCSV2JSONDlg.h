#pragma once
// The dialog "Import CSV ...": separator, encoding, header row, the columns
// to take and their labels, output format and conversion method, with a
// preview of the first 20 CSV records and of the output. It works on the
// reader it is lent (which keeps every choice) and makes the output object
// the caller converts every file with after "Convert".

#include <wx/dialog.h>

#include <memory>
#include <string>

#include "convert/LCSV2Output.h"

class CReportCtrl;
class LColorScheme;
class LQuorriStyledTextCtrl;
class LReportNotifyEvent;
class LCSVReader;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class LQuorriCSV2JSONDlg : public wxDialog {
public:
  static constexpr int kPathId = 1044;
  static constexpr int kSemicolonId = 1050;
  static constexpr int kCommaId = 1028;
  static constexpr int kTabId = 1051;
  static constexpr int kEncodingId = 1052;
  static constexpr int kUpdatePreviewId = 1134;
  static constexpr int kHeaderId = 1047;
  static constexpr int kJSONId = 1057;
  static constexpr int kXMLId = 1058;
  static constexpr int kMethodId = 1054;
  static constexpr int kLabelsGridId = 1042;
  static constexpr int kInputGridId = 1043;
  static constexpr int kOutputId = 1055;

  // `colors` and `uiMode` colour the output preview.
  LQuorriCSV2JSONDlg(wxWindow* parent, LCSVReader& reader, const LColorScheme& colors, int uiMode);
  ~LQuorriCSV2JSONDlg() override;

  // The output object for the current choices; the caller takes it after
  // "Convert" (null: none).
  std::unique_ptr<LCSV2OutputBase> TakeOutput() { return std::move(output_); }

  CReportCtrl* LabelsGrid() const { return labels_; }
  CReportCtrl* InputGrid() const { return input_; }
  LQuorriStyledTextCtrl* OutputPreview() const { return preview_; }

  void UpdateInputPreview();
  void UpdateColumnLabels();
  void UpdateOutputPreview();

private:
  bool IsXML() const;
  void FillMethods();
  void OnLabelsNotify(LReportNotifyEvent& event);

  LCSVReader& reader_;
  const LColorScheme& colors_;
  int uiMode_;
  std::unique_ptr<LCSV2OutputBase> output_;
  wxCheckBox* header_ = nullptr;
  wxRadioButton* separators_[3] = {};
  wxRadioButton* json_ = nullptr;
  wxRadioButton* xml_ = nullptr;
  wxChoice* encoding_ = nullptr;
  wxChoice* method_ = nullptr;
  CReportCtrl* labels_ = nullptr;
  CReportCtrl* input_ = nullptr;
  LQuorriStyledTextCtrl* preview_ = nullptr;
};
