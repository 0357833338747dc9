/*
 * Asks for the schema file a document is to be validated against. The path is typed, browsed for
 * or taken from the recent list, and is only handed back: the dialog neither opens the schema nor
 * tests that it exists. recent_ fills the list box, and StoreListToArray copies the rows back
 * after a removal and before the dialog closes with Validate or a double click. The caller reads
 * SchemaPath once the dialog has ended.
 */
#include "app/QuorriValidateSelectSchemaDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/LUserDialogs.h"
#include "app/SchemaFileLists.h"
#include "dialogs/controls/PathRow.h"
#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"

QuorriValidateSelectSchemaDlg::QuorriValidateSelectSchemaDlg(
    wxWindow* parent, LUserDialogs& dialogs, const std::vector<std::u16string>& recent)
    : wxDialog(parent, wxID_ANY, "Validate against W3C (XSD) or RelaxNG schema", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      dialogs_(dialogs),
      recent_(recent) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "Schema:"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  LPathRow path = MakePathRow(this, kPathEditId, kBrowseId, "", 420);
  pathEdit_ = path.edit;
  wxBoxSizer* pathRow = path.sizer;
  removeButton_ = new wxButton(this, kRemoveId, "Remove");
  pathRow->Add(removeButton_, 0, wxLEFT, 4);
  top->Add(pathRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(new wxStaticText(this, wxID_ANY, "Recently used schema files:"), 0,
           wxLEFT | wxRIGHT | wxTOP, 8);
  // Extended selection lets Remove take several rows in one go, while the path field is filled
  // only from a single selected row.
  recentList_ = new wxListBox(this, kRecentListId, wxDefaultPosition, wxSize(-1, 180), 0, nullptr,
                              wxLB_EXTENDED | wxLB_HSCROLL | wxLB_ALWAYS_SB);
  top->Add(recentList_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxStdDialogButtonSizer;
  validateButton_ = new wxButton(this, wxID_OK, "Validate");
  validateButton_->SetDefault();
  buttons->AddButton(validateButton_);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  // Realize puts the buttons in the platform's order, so it has to follow the last AddButton.
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // This event comes from typing. The handlers below set the field with ChangeValue, which sends
  // no event, and so call UpdateButtons themselves.
  Bind(
      wxEVT_TEXT, [this](wxCommandEvent&) { UpdateButtons(); }, kPathEditId);
  Bind(wxEVT_BUTTON, &QuorriValidateSelectSchemaDlg::OnBrowse, this, kBrowseId);
  Bind(wxEVT_BUTTON, &QuorriValidateSelectSchemaDlg::OnRemove, this, kRemoveId);
  Bind(wxEVT_BUTTON, &QuorriValidateSelectSchemaDlg::OnValidate, this, wxID_OK);
  Bind(wxEVT_LISTBOX, &QuorriValidateSelectSchemaDlg::OnListSelected, this, kRecentListId);
  Bind(wxEVT_LISTBOX_DCLICK, &QuorriValidateSelectSchemaDlg::OnListDoubleClick, this,
       kRecentListId);

  FillList();
  UpdateButtons();
}

// Gives the text exactly as it stands in the field, whether it was typed or filled in by a
// handler.
std::u16string QuorriValidateSelectSchemaDlg::SchemaPath() const {
  return FromWx(pathEdit_->GetValue());
}

void QuorriValidateSelectSchemaDlg::FillList() {
  recentList_->Clear();
  for (const std::u16string& path : recent_) recentList_->Append(ToWx(path));
}

// Rebuilds recent_ from the rows in their present order, so the list box must be completely filled
// when this runs. Calling it with nothing changed does no harm.
void QuorriValidateSelectSchemaDlg::StoreListToArray() {
  recent_.clear();
  for (unsigned row = 0; row < recentList_->GetCount(); ++row)
    recent_.push_back(FromWx(recentList_->GetString(row)));
}

// Validate needs a non-empty path and Remove at least one selected row. Every handler that changes
// either and keeps the dialog open ends with this call.
void QuorriValidateSelectSchemaDlg::UpdateButtons() {
  validateButton_->Enable(!pathEdit_->GetValue().empty());
  wxArrayInt selected;
  removeButton_->Enable(recentList_->GetSelections(selected) > 0);
}

void QuorriValidateSelectSchemaDlg::OnBrowse(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!dialogs_.AskOpenPath(path, u"Please select W3C (XSD) or RelaxNG schema",
                            {{u"Supported Schema file (*.xsd; *.rng)", u"*.xsd;*.dtd;*.rng"},
                             {u"W3C Schema (*.xsd)", u"*.xsd"},
                             {u"RelaxNG Schema (*.rng)", u"*.rng"},
                             {u"All files (*.*)", u"*.*"}}))
    return;
  // Here recent_ leads and the list box follows. That works because OnRemove has already copied
  // its deletions back; otherwise FillList would bring removed rows up again. A cancelled file
  // dialog returns before anything changes.
  AddPathToHistory(path, recent_);
  FillList();
  pathEdit_->ChangeValue(ToWx(path));
  UpdateButtons();
}

void QuorriValidateSelectSchemaDlg::OnRemove(wxCommandEvent& /*event*/) {
  wxArrayInt selected;
  recentList_->GetSelections(selected);
  // From the bottom, so the rows still to go keep their numbers.
  for (std::size_t i = selected.size(); i-- > 0;)
    recentList_->Delete(static_cast<unsigned>(selected[i]));
  // The toolkit may pass the selection on to a neighbour without telling.
  recentList_->DeselectAll();
  // Only the list box has lost the rows so far, so recent_ is brought into line here. The path
  // field keeps its text even if that path was among those removed.
  StoreListToArray();
  UpdateButtons();
}

// With no row or several rows selected the path field stays as it is, and only the buttons are
// updated.
void QuorriValidateSelectSchemaDlg::OnListSelected(wxCommandEvent& /*event*/) {
  wxArrayInt selected;
  if (recentList_->GetSelections(selected) == 1)
    pathEdit_->ChangeValue(recentList_->GetString(static_cast<unsigned>(selected[0])));
  UpdateButtons();
}

// The selection handler runs first so that SchemaPath returns the clicked row. The dialog then
// ends with the same result code as Validate.
void QuorriValidateSelectSchemaDlg::OnListDoubleClick(wxCommandEvent& event) {
  wxArrayInt selected;
  if (recentList_->GetSelections(selected) != 1) return;
  OnListSelected(event);
  StoreListToArray();
  EndDialog(wxID_OK);
}

void QuorriValidateSelectSchemaDlg::OnValidate(wxCommandEvent& /*event*/) {
  // The rows are copied back before the dialog ends, so recent_ matches the list when the caller
  // regains control.
  StoreListToArray();
  EndDialog(wxID_OK);
}
