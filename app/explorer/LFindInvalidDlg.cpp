/*
 * Builds the small dialog that asks what a folder check should cover, and turns its controls back
 * into a plain struct. The constructor copies the given choice into the controls and changes
 * nothing outside the dialog. After the dialog is accepted the caller reads Choice(), which asks
 * the controls afresh, so it has to be called while the dialog still exists.
 */
#include "app/explorer/LFindInvalidDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/controls/WxText.h"

LFindInvalidDlg::LFindInvalidDlg(wxWindow* parent, bool showReports, bool wellFormedMode,
                                 const LFindInvalidChoice& choice)
    : wxDialog(parent, wxID_ANY,
               wellFormedMode ? "Checking for XML well-formed" : "Find invalid XML") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "File extensions:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  extensions_ = new wxTextCtrl(this, kExtensionsId, ToWx(choice.extensions), wxDefaultPosition,
                               wxSize(FromDIP(260), -1));
  top->Add(extensions_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  auto* hint =
      new wxStaticText(this, wxID_ANY, "Separate extensions by commas, e.g.: xml, xsd, xhtml");
  hint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  top->Add(hint, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  subfolders_ = new wxCheckBox(this, kSubfoldersId, "Search in subfolders");
  subfolders_->SetValue(choice.searchSubfolders);
  top->Add(subfolders_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  noSchemaReference_ =
      new wxCheckBox(this, kNoSchemaReferenceId, "Report files without a schema reference");
  noSchemaReference_->SetValue(choice.reportNoSchemaReference);
  // Hidden but still holding its value, so Choice() hands reportNoSchemaReference back as it came
  // in.
  noSchemaReference_->Hide();
  top->Add(noSchemaReference_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  fillReports_ = new wxCheckBox(this, kFillReportsId, "Fill Reports tab with results");
  fillReports_->SetValue(choice.fillReports);
  // Without showReports the box is hidden and keeps the caller's value, which Choice() then
  // returns unchanged.
  fillReports_->Show(showReports);
  top->Add(fillReports_, 0, wxLEFT | wxRIGHT | wxTOP, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // The stock ids wxID_OK and wxID_CANCEL let wxDialog close itself, so no button handler is bound
  // here.
  find_ = new wxButton(this, wxID_OK, wellFormedMode ? "Check" : "Find");
  find_->SetDefault();
  buttons->Add(find_, 0);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  extensions_->SelectAll();
  extensions_->SetFocus();
}

LFindInvalidChoice LFindInvalidDlg::Choice() const {
  LFindInvalidChoice choice;
  choice.extensions = FromWx(extensions_->GetValue());
  choice.searchSubfolders = subfolders_->GetValue();
  choice.reportNoSchemaReference = noSchemaReference_->GetValue();
  choice.fillReports = fillReports_->GetValue();
  return choice;
}
