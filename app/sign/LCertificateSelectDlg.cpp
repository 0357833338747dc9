/*
 * Builds a certificate chooser whose rows mirror `listed_`, entry i standing behind row i. Nothing
 * is listed at opening: the button runs ListSelectedStore, which reads the selected store into
 * `listed_` and the rows. Selecting or activating a row then runs ChooseRow, which fills
 * `certificate_` and the labels and enables OK. The caller reads Certificate() once the dialog has
 * ended with OK.
 */
#include "app/sign/LCertificateSelectDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "dialogs/controls/WxText.h"
#include "dsig/CertificateStores.h"
#include "frame/SharedRoutines.h"

LCertificateSelectDlg::LCertificateSelectDlg(wxWindow* parent,
                                             const std::vector<std::u16string>& stores,
                                             const std::u16string& caption)
    : wxDialog(parent, wxID_ANY, "Select certificate", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* storeRow = new wxBoxSizer(wxHORIZONTAL);
  storeRow->Add(new wxStaticText(this, wxID_ANY, "Store:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                6);
  // Sorted by the control, so an entry's index need not match its place in `stores`;
  // ListSelectedStore therefore reads the entry's text, which is the store path itself.
  stores_ = new wxComboBox(this, kStoreId, "", wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                           wxCB_READONLY | wxCB_SORT);
  for (const std::u16string& store : stores) stores_->Append(ToWx(store));
  storeRow->Add(stores_, 1, wxRIGHT, 6);
  storeRow->Add(new wxButton(this, kSelectId, "Select certificate..."));
  top->Add(storeRow, 0, wxEXPAND | wxALL, 8);
  list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(-1, 150),
                         wxLC_REPORT | wxLC_SINGLE_SEL);
  list_->InsertColumn(0, "Issued for", wxLIST_FORMAT_LEFT, 170);
  list_->InsertColumn(1, "Issued by", wxLIST_FORMAT_LEFT, 170);
  list_->InsertColumn(2, "Expiration date", wxLIST_FORMAT_LEFT, 150);
  top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Currently selected certificate");
  auto* names = new wxFlexGridSizer(2, 4, 6);
  names->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, "Issued by:"));
  issuer_ = new wxStaticText(group->GetStaticBox(), kIssuerId, "");
  names->Add(issuer_);
  names->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, "Issued for:"));
  subject_ = new wxStaticText(group->GetStaticBox(), kSubjectId, "");
  names->Add(subject_);
  group->Add(names, 0, wxALL, 4);
  caption_ = new wxStaticText(group->GetStaticBox(), kCaptionId, ToWx(caption), wxDefaultPosition,
                              wxSize(400, 40));
  group->Add(caption_, 0, wxEXPAND | wxALL, 4);
  top->Add(group, 0, wxEXPAND | wxALL, 8);
  auto* buttons = new wxStdDialogButtonSizer;
  ok_ = new wxButton(this, wxID_OK, "OK");
  ok_->SetDefault();
  buttons->AddButton(ok_);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // The user's personal store first, when there is one.
  const int personal = stores_->FindString(ToWx(std::u16string(kCurrentUserStorePrefix) + u"My"));
  // Without that store no entry is selected, and the button does nothing until the user picks one.
  if (personal != wxNOT_FOUND) stores_->SetSelection(personal);
  // Length 0 stands for a record without a key identifier; OK stays disabled until ChooseRow has
  // set one.
  certificate_.IDLen = 0;
  ok_->Enable(false);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { ListSelectedStore(); }, kSelectId);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED,
              [this](wxListEvent& event) { ChooseRow(event.GetIndex()); });
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    ChooseRow(event.GetIndex());
    // ChooseRow may refuse the row, so a double click closes the dialog only where OK could be
    // pressed too.
    if (ok_->IsEnabled()) EndModal(wxID_OK);
  });
}

void LCertificateSelectDlg::ListSelectedStore() {
  const int selected = stores_->GetSelection();
  if (selected == wxNOT_FOUND) return;
  const std::u16string store = FromWx(stores_->GetString(selected));
  std::unique_ptr<platform::CertificateStore> opened = OpenCertificateStoreByPath(store);
  // A store that does not open leaves the former rows, `listed_` and `listedStore_` together as
  // they were.
  if (!opened) return;
  listed_.clear();
  for (const auto& context : opened->Certificates())
    listed_.push_back(CertificateChoiceOf(context->Certificate()));
  // Remembered with the rows, because the combo box can move on without a new listing: with rows
  // from store A and the box now at B, a chosen row must still record A.
  listedStore_ = store;
  list_->DeleteAllItems();
  for (const LCertificateChoice& choice : listed_) {
    // Appending at the end keeps row numbers equal to the indexes of `listed_`, on which ChooseRow
    // relies.
    const long row = list_->InsertItem(list_->GetItemCount(), ToWx(choice.subject));
    list_->SetItem(row, 1, ToWx(choice.issuer));
    list_->SetItem(row, 2, ToWx(FormatLocalDateTime(choice.notAfter)));
  }
  list_->SetFocus();
}

void LCertificateSelectDlg::ChooseRow(long row) {
  if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
  const LCertificateChoice& choice = listed_[static_cast<std::size_t>(row)];
  // A key identifier the record does not take ends the choice here, before the store, the labels
  // or the OK button change.
  if (!certificate_.SetKeyIdentifier(choice.keyIdentifier)) return;
  certificate_.Store = listedStore_;
  issuer_->SetLabel(ToWx(choice.issuer));
  subject_->SetLabel(ToWx(choice.subject));
  caption_->SetLabel(ToWx(choice.friendlyName));
  ok_->Enable(true);
}

std::u16string LCertificateSelectDlg::IssuerText() const {
  return FromWx(issuer_->GetLabel());
}
std::u16string LCertificateSelectDlg::SubjectText() const {
  return FromWx(subject_->GetLabel());
}
// One control serves two texts: the caller's caption at first, then the friendly name of the
// chosen certificate.
std::u16string LCertificateSelectDlg::CaptionText() const {
  return FromWx(caption_->GetLabel());
}
