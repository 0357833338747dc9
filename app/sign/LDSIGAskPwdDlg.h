#pragma once
// "Please set key": before a signature is verified the user picks the key:
// a configured certificate, a password for HMAC, or whatever the
// signature's KeyInfo element brings. The dialog is kept between
// verifications, so its choices stay from one to the next.

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dsig/LCertificateID.h"

class LCertificateSelectDlg;
class LDSIGVerifyTask;
class wxButton;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The key modes, in the order of the dialog's radio buttons.
inline constexpr int kVerifyKeyFromCertificate = 0;
inline constexpr int kVerifyKeyFromPassword = 1;
inline constexpr int kVerifyKeyFromKeyInfo = 2;

// Which controls the dialog enables for its values.
struct LVerifyKeyControlStates {
  bool passwordEnabled = false;
  bool verifyEnabled = false;
  bool selectEnabled = false;
  bool operator==(const LVerifyKeyControlStates&) const = default;
};
// The password edit in password mode; "Verify" for KeyInfo, for a password
// that is not empty and for a certificate with a store and a key identifier;
// "Select..." in certificate mode.
LVerifyKeyControlStates VerifyKeyControlStates(int keyMode, std::u16string_view password,
                                               const LCertificateID& certificate);

// The user's choice, as the dialog holds it after "Verify".
struct LVerifyKeyChoice {
  int keyMode = kVerifyKeyFromCertificate;
  std::u16string password;
  LCertificateID certificate;
};
// Puts the choice into the task: the password in password mode, the
// certificate found from the record in certificate mode (none when it is no
// longer found), nothing for KeyInfo, so that the signature's own key
// information is used. The task borrows the returned certificate, which the
// caller keeps until the run ends.
std::unique_ptr<platform::CertificateContext> GiveVerifyKeyToTask(const LVerifyKeyChoice& choice,
                                                                  LDSIGVerifyTask& task);

class LDSIGAskPwdDlg : public wxDialog {
public:
  enum : int {
    kFromCertificateId = 1025,
    kFromPasswordId = 1026,
    kFromKeyInfoId = 1027,
    kPasswordId = 1022,
    kSelectId = 1004,
    kIssuerId = 1005,
    kSubjectId = 1006,
  };

  explicit LDSIGAskPwdDlg(wxWindow* parent);

  // The values; the controls show them once the dialog opens.
  LVerifyKeyChoice& Choice() { return choice_; }
  const LVerifyKeyChoice& Choice() const { return choice_; }

  // Shows the names of the record's certificate and the values, and sets the
  // control states: what opening the dialog does. ShowModal calls it.
  void Prepare();
  int ShowModal() override;

  // Runs the certificate chooser of "Select..."; true after OK. Unset, the
  // chooser is shown modally.
  std::function<bool(LCertificateSelectDlg&)> chooseCertificate;
  // "Select..." (1004): a certificate of the stores through the chooser.
  void SelectCertificate();

  wxRadioButton* ModeButton(int keyMode) const;
  wxTextCtrl* PasswordEdit() const { return password_; }
  wxButton* SelectButton() const { return select_; }
  wxButton* VerifyButton() const { return verify_; }
  std::u16string IssuerText() const;
  std::u16string SubjectText() const;

private:
  void ReadControls();
  void UpdateControlStates();
  void ShowNames(const LCertificateID& record);

  LVerifyKeyChoice choice_;
  wxRadioButton* modes_[3] = {};
  wxTextCtrl* password_ = nullptr;
  wxButton* select_ = nullptr;
  wxButton* verify_ = nullptr;
  wxStaticText* issuer_ = nullptr;
  wxStaticText* subject_ = nullptr;
};
