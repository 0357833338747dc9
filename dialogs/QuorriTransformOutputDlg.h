#pragma once
// The dialog "Configure output file transformation": the stylesheet a batch
// run applies to its result log and the file the transformation writes.

#include <wx/dialog.h>

#include <string>

class LFileChooser;
class wxTextCtrl;

class QuorriTransformOutputDlg : public wxDialog {
public:
  static constexpr int kStylesheetPathId = 3530;
  static constexpr int kResultPathId = 3531;
  static constexpr int kBrowseStylesheetId = 3533;
  static constexpr int kBrowseResultId = 3534;

  // `files` asks for the paths of the "..." buttons.
  QuorriTransformOutputDlg(wxWindow* parent, LFileChooser& files,
                           const std::u16string& stylesheetPath, const std::u16string& resultPath);

  std::u16string StylesheetPath() const;
  std::u16string ResultPath() const;

private:
  void OnBrowseStylesheet(wxCommandEvent& event);
  void OnBrowseResult(wxCommandEvent& event);

  LFileChooser& files_;
  wxTextCtrl* stylesheetPath_ = nullptr;
  wxTextCtrl* resultPath_ = nullptr;
};
