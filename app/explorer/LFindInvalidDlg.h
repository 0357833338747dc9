#pragma once
// The dialog "Find invalid XML" of the folder checks: the file extensions to
// check, whether subfolders are searched and whether the results also go to
// the Reports tab. In well-formed mode it reads "Checking for XML
// well-formed" and its button "Check". The box "Report files without a
// schema reference" exists for the settings it carries and stays hidden.

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxTextCtrl;

// What the dialog shows and what the user chose.
struct LFindInvalidChoice {
  std::u16string extensions;
  bool searchSubfolders = true;
  bool reportNoSchemaReference = false;
  bool fillReports = true;
};

class LFindInvalidDlg : public wxDialog {
public:
  static constexpr int kExtensionsId = 6001;
  static constexpr int kSubfoldersId = 6002;
  static constexpr int kNoSchemaReferenceId = 6003;
  static constexpr int kFillReportsId = 1004;

  // `showReports`: whether the Reports box is offered.
  LFindInvalidDlg(wxWindow* parent, bool showReports, bool wellFormedMode,
                  const LFindInvalidChoice& choice);

  // The fields as they are now.
  LFindInvalidChoice Choice() const;

  wxTextCtrl* ExtensionsBox() const { return extensions_; }
  wxCheckBox* SubfoldersBox() const { return subfolders_; }
  wxCheckBox* FillReportsBox() const { return fillReports_; }
  wxButton* FindButton() const { return find_; }

private:
  wxTextCtrl* extensions_ = nullptr;
  wxCheckBox* subfolders_ = nullptr;
  wxCheckBox* noSchemaReference_ = nullptr;
  wxCheckBox* fillReports_ = nullptr;
  wxButton* find_ = nullptr;
};
