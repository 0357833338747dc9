#pragma once
// "Select certificate": a store of the certificate stores, then one of its
// certificates from a list of subject, issuer and expiry. After OK the
// record holds the store path and the certificate's key identifier; its
// title is left as it was.

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "dsig/CertificateChoices.h"
#include "dsig/LCertificateID.h"

class wxButton;
class wxComboBox;
class wxListCtrl;
class wxStaticText;

class LCertificateSelectDlg : public wxDialog {
public:
  enum : int {
    kStoreId = 1010,
    kSelectId = 1001,
    kIssuerId = 1002,
    kSubjectId = 1004,
    kCaptionId = 1003,
    kListId = 1005,
  };

  // `stores` as ListCertificateStorePaths gives them; `caption` shown below
  // the names until a certificate is chosen.
  LCertificateSelectDlg(wxWindow* parent, const std::vector<std::u16string>& stores,
                        const std::u16string& caption);

  const LCertificateID& Certificate() const { return certificate_; }
  wxComboBox* Stores() const { return stores_; }
  wxListCtrl* List() const { return list_; }
  wxButton* OkButton() const { return ok_; }
  // The texts after "Issued by:", "Issued for:" and below them.
  std::u16string IssuerText() const;
  std::u16string SubjectText() const;
  std::u16string CaptionText() const;

  // Lists the certificates of the selected store ("Select certificate...").
  void ListSelectedStore();
  // Takes the listed certificate of the row as the choice.
  void ChooseRow(long row);

private:
  LCertificateID certificate_;
  std::vector<LCertificateChoice> listed_;
  std::u16string listedStore_;
  wxComboBox* stores_ = nullptr;
  wxListCtrl* list_ = nullptr;
  wxStaticText* issuer_ = nullptr;
  wxStaticText* subject_ = nullptr;
  wxStaticText* caption_ = nullptr;
  wxButton* ok_ = nullptr;
};
