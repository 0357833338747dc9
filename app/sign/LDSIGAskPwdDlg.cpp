/*
 * Asks for the key of a signature verification and carries the answer into the verify task.
 * `choice_` is the lasting state: Prepare copies it into the controls at each opening, and the
 * control events copy it back through ReadControls and then let UpdateControlStates decide what is
 * enabled. SelectCertificate replaces the certificate record through the chooser dialog. After the
 * dialog closes, GiveVerifyKeyToTask turns the choice into the task's fields, and its result must
 * outlive the run.
 */
#include "app/sign/LDSIGAskPwdDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/sign/LCertificateSelectDlg.h"
#include "dialogs/controls/WxText.h"
#include "dsig/CertificateChoices.h"
#include "dsig/CertificateStores.h"
#include "dsig/LDSIGVerifyTask.h"

// Depends on its arguments alone, so the rules can be checked without a window. Password mode with
// an empty password gives an enabled edit but no "Verify"; a mode outside the three leaves
// everything disabled.
LVerifyKeyControlStates VerifyKeyControlStates(int keyMode, std::u16string_view password,
                                               const LCertificateID& certificate) {
  LVerifyKeyControlStates states;
  states.passwordEnabled = keyMode == kVerifyKeyFromPassword;
  states.selectEnabled = keyMode == kVerifyKeyFromCertificate;
  switch (keyMode) {
    case kVerifyKeyFromKeyInfo:
      states.verifyEnabled = true;
      break;
    case kVerifyKeyFromPassword:
      states.verifyEnabled = !password.empty();
      break;
    case kVerifyKeyFromCertificate:
      states.verifyEnabled = !certificate.Store.empty() && certificate.IDLen != 0;
      break;
    default:
      break;
  }
  return states;
}

std::unique_ptr<platform::CertificateContext> GiveVerifyKeyToTask(const LVerifyKeyChoice& choice,
                                                                  LDSIGVerifyTask& task) {
  // All three fields are reset first, so that a task used before keeps no key from another mode.
  task.certificate = nullptr;
  task.certificateName.clear();
  task.password.clear();
  std::unique_ptr<platform::CertificateContext> found;
  if (choice.keyMode == kVerifyKeyFromPassword) {
    task.password = choice.password;
  } else if (choice.keyMode == kVerifyKeyFromCertificate) {
    found = choice.certificate.FindCertificate();
    task.certificate = found.get();
    // The title goes along only with a certificate that was found; otherwise the pointer is null
    // and the name stays empty.
    if (found) task.certificateName = choice.certificate.Title;
  }
  return found;
}

LDSIGAskPwdDlg::LDSIGAskPwdDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Please set key", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // wxRB_GROUP opens the group, and the two later radio buttons join it as children of the same
  // parent. The array index is the key mode, so `modes_` must keep the order of the constants.
  modes_[0] = new wxRadioButton(this, kFromCertificateId, "Take key from certificate",
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  top->Add(modes_[0], 0, wxLEFT | wxRIGHT | wxTOP, 8);
  auto* certificate = new wxStaticBoxSizer(wxVERTICAL, this, "");
  wxWindow* box = certificate->GetStaticBox();
  auto* names = new wxFlexGridSizer(2, 4, 6);
  names->AddGrowableCol(1);
  names->Add(new wxStaticText(box, wxID_ANY, "Issued by:"));
  // A fixed width with an ellipsis keeps a long name from changing the layout when the label is
  // set later.
  issuer_ = new wxStaticText(box, kIssuerId, "", wxDefaultPosition, wxSize(300, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  names->Add(issuer_, 1, wxEXPAND);
  names->Add(new wxStaticText(box, wxID_ANY, "Issued for:"));
  subject_ = new wxStaticText(box, kSubjectId, "", wxDefaultPosition, wxSize(300, -1),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  names->Add(subject_, 1, wxEXPAND);
  certificate->Add(names, 0, wxEXPAND | wxALL, 4);
  select_ = new wxButton(box, kSelectId, "Select...");
  certificate->Add(select_, 0, wxALIGN_RIGHT | wxALL, 4);
  top->Add(certificate, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

  modes_[1] = new wxRadioButton(this, kFromPasswordId, "Use password (HMAC):");
  top->Add(modes_[1], 0, wxLEFT | wxRIGHT | wxTOP, 8);
  // Masked, and kept only in the dialog's values.
  password_ =
      new wxTextCtrl(this, kPasswordId, "", wxDefaultPosition, wxSize(300, -1), wxTE_PASSWORD);
  top->Add(password_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  modes_[2] = new wxRadioButton(this, kFromKeyInfoId, "Detect key from KeyInfo element");
  top->Add(modes_[2], 0, wxALL, 8);

  auto* buttons = new wxStdDialogButtonSizer;
  verify_ = new wxButton(this, wxID_OK, "Verify");
  verify_->SetDefault();
  buttons->AddButton(verify_);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  for (wxRadioButton* mode : modes_)
    mode->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      ReadControls();
      UpdateControlStates();
    });
  password_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    ReadControls();
    UpdateControlStates();
  });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SelectCertificate(); }, kSelectId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent& event) {
        // Takes the last state of the controls; Skip then lets wxDialog's own handling of OK close
        // the dialog, which would otherwise stay open.
        ReadControls();
        event.Skip();
      },
      wxID_OK);
}

wxRadioButton* LDSIGAskPwdDlg::ModeButton(int keyMode) const {
  return keyMode >= 0 && keyMode < 3 ? modes_[keyMode] : nullptr;
}

// Leaves the labels alone when the record yields no details, so a caller that wants them empty
// clears them first, as SelectCertificate does.
void LDSIGAskPwdDlg::ShowNames(const LCertificateID& record) {
  LCertificateChoice details;
  if (!CertificateDetailsOf(record, details)) return;
  issuer_->SetLabel(ToWx(details.issuer));
  subject_->SetLabel(ToWx(details.subject));
}

void LDSIGAskPwdDlg::Prepare() {
  ShowNames(choice_.certificate);
  // ModeButton serves as the range check before the mode indexes `modes_`: a stored mode of 7
  // gives null and falls back to 0, the certificate.
  if (ModeButton(choice_.keyMode) == nullptr) choice_.keyMode = kVerifyKeyFromCertificate;
  modes_[choice_.keyMode]->SetValue(true);
  // ChangeValue sends no wxEVT_TEXT, so filling the edit does not set off the handler that reads
  // the controls back.
  password_->ChangeValue(ToWx(choice_.password));
  UpdateControlStates();
}

// Prepares at every opening, since the same dialog object is shown repeatedly and its choice may
// have been set from outside meanwhile.
int LDSIGAskPwdDlg::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

// Copies mode and password only; the certificate has no control to read and changes through
// SelectCertificate.
void LDSIGAskPwdDlg::ReadControls() {
  for (int mode = 0; mode < 3; ++mode)
    if (modes_[mode]->GetValue()) choice_.keyMode = mode;
  choice_.password = FromWx(password_->GetValue());
}

void LDSIGAskPwdDlg::UpdateControlStates() {
  const LVerifyKeyControlStates states =
      VerifyKeyControlStates(choice_.keyMode, choice_.password, choice_.certificate);
  password_->Enable(states.passwordEnabled);
  verify_->Enable(states.verifyEnabled);
  select_->Enable(states.selectEnabled);
}

void LDSIGAskPwdDlg::SelectCertificate() {
  const std::vector<std::u16string> stores = ListCertificateStorePaths();
  if (stores.empty()) return;
  LCertificateSelectDlg dialog(this, stores, u"");
  const bool chosen = chooseCertificate ? chooseCertificate(dialog) : dialog.ShowModal() == wxID_OK;
  if (chosen) {
    // Cleared before the check, so names of an earlier certificate are not left beside a new
    // choice.
    issuer_->SetLabel("");
    subject_->SetLabel("");
    // Taken only when the chosen store still finds the certificate.
    if (dialog.Certificate().FindCertificate()) {
      choice_.certificate = dialog.Certificate();
      ShowNames(choice_.certificate);
    }
  }
  ReadControls();
  UpdateControlStates();
}

std::u16string LDSIGAskPwdDlg::IssuerText() const {
  return FromWx(issuer_->GetLabel());
}
std::u16string LDSIGAskPwdDlg::SubjectText() const {
  return FromWx(subject_->GetLabel());
}
