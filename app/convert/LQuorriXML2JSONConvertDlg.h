#pragma once
// The dialog "Convert XML to JSON": the options of the conversion, edited
// in the dialog's own record, which the caller fills before and reads after
// "Convert".

#include <wx/dialog.h>

#include "convert/LXML2JSONSettings.h"

class LFileChooser;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

class LQuorriXML2JSONConvertDlg : public wxDialog {
public:
  static constexpr int kKeepPrefixId = 1035;
  static constexpr int kColonReplacementId = 1036;
  static constexpr int kAddAttributePrefixId = 1037;
  static constexpr int kAttributePrefixId = 1038;
  static constexpr int kTransformFirstId = 1039;
  static constexpr int kStylesheetPathId = 1040;
  static constexpr int kBrowseStylesheetId = 1041;
  static constexpr int kAllStringsId = 1082;
  static constexpr int kAttributeStringsId = 1083;
  static constexpr int kPreserveWhitespaceId = 1094;
  static constexpr int kMinifyId = 1141;

  // `files` asks for the stylesheet of "...".
  LQuorriXML2JSONConvertDlg(wxWindow* parent, LFileChooser& files,
                            const LXML2JSONSettings& settings);

  // The record: as given until "Convert", then with the controls' values.
  const LXML2JSONSettings& Settings() const { return settings_; }

private:
  void UpdateControlStates();
  void OnBrowse(wxCommandEvent& event);
  void OnConvert(wxCommandEvent& event);

  LFileChooser& files_;
  LXML2JSONSettings settings_;
  wxCheckBox* transformFirst_ = nullptr;
  wxTextCtrl* stylesheetPath_ = nullptr;
  wxButton* browse_ = nullptr;
  wxCheckBox* keepPrefix_ = nullptr;
  wxTextCtrl* colonReplacement_ = nullptr;
  wxCheckBox* addAttributePrefix_ = nullptr;
  wxTextCtrl* attributePrefix_ = nullptr;
  wxCheckBox* allStrings_ = nullptr;
  wxCheckBox* attributeStrings_ = nullptr;
  wxCheckBox* preserveWhitespace_ = nullptr;
  wxCheckBox* minify_ = nullptr;
};
