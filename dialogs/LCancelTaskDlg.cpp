/*
 * Builds a small dialog whose button and close box do nothing but raise a flag for the running
 * work to poll. Nothing here lowers the flag again, so the owner calls ClearCancelled before
 * reusing the dialog.
 */
#include "dialogs/LCancelTaskDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "foundation/StringConvert.h"

LCancelTaskDlg::LCancelTaskDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Tesloom - Running", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  message_ = new wxStaticText(this, kMessageId, "Static", wxDefaultPosition, wxSize(360, -1),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  top->Add(message_, 0, wxEXPAND | wxALL, 10);
  cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
  top->Add(cancel_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  // The work goes on until it reads the flag; the dialog stays until its user hides it.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { cancelled_ = true; }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    cancelled_ = true;
    // The veto keeps the window alive for later use; a forced close cannot be vetoed and only sets
    // the flag.
    if (event.CanVeto()) event.Veto();
  });
}

void LCancelTaskDlg::SetMessage(const std::u16string& text) {
  // SetLabelText shows an "&" literally, where SetLabel would take it as a mnemonic mark.
  message_->SetLabelText(wxString::FromUTF8(Utf16ToUtf8(text)));
}

std::u16string LCancelTaskDlg::Message() const {
  return Utf8ToUtf16(message_->GetLabelText().utf8_string());
}

void LCancelTaskDlg::ShowCancelButton(bool show) {
  cancel_->Show(show);
  Layout();
}
