/*
 * Edits the settings of an XML signature in `values_`, with two grids whose cells open in-place
 * editors. TransferDataToWindow copies the values into the controls at opening; afterwards events
 * run ReadControls and UpdateControlStates, while grid edits write straight into the references
 * and transforms. `currentReference_` names the reference whose transforms the second grid shows,
 * and TransformsInForce resolves it to the list being edited. Row numbers index the vectors
 * directly, so each change must be made to both sides. OnSign ends open edits, reads the controls
 * a last time and closes the dialog.
 */
#include "app/sign/LDSIGSignDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/sign/LCertificateSelectDlg.h"
#include "dialogs/controls/WxText.h"
#include "dsig/CertificateChoices.h"
#include "dsig/CertificateStores.h"
#include "dsig/CryptoProviders.h"
#include "frame/LUserQuestions.h"

// In-place editors ----------------------------------------------------------

bool LSignListCtrl::EditCell(int row, int column) {
  // Takes a row and a column index, while BeginEdit wants the column's position on screen. The row
  // is scrolled into view first because the editor is placed on the cell's rectangle. Key 0 is
  // below 32, so a text editor opens with the present text instead of a typed character.
  if (row < 0 || row >= GetRowCount()) return false;
  EnsureVisible(GetItemOfRow(row), true);
  return BeginEdit(row, GetColumnPosition(column), 0);
}

bool LSignListCtrl::BeginEdit(int row, int position, unsigned key) {
  // An edit still open is stored first; EndEdit resets `editRow_` and `editColumn_`, so it has to
  // run before they are set for the new cell.
  EndEdit(true);
  const int column = GetColumnAtPosition(position);
  const int item = GetItemOfRow(row);
  std::vector<std::u16string> choices;
  // canEdit both permits the edit and picks the editor: choices left empty mean a text field,
  // otherwise a drop-down list of them. Without a canEdit callback no cell can be edited.
  if (item < 0 || column < 0 || !canEdit || !canEdit(row, column, choices)) return false;
  LReportRect cell;
  if (!GetItemRect(item, column, cell, RCIR_BOUNDS)) return false;
  editRow_ = row;
  editColumn_ = column;
  const std::u16string text = GetItemText(item, column);
  if (choices.empty()) {
    textEditor_ = new wxTextCtrl(this, wxID_ANY, ToWx(text), wxPoint(cell.left, cell.top),
                                 wxSize(cell.Width(), cell.Height()), wxTE_PROCESS_ENTER);
    // A typed character starts the text anew, as in a spreadsheet.
    if (key >= 32) textEditor_->ChangeValue(wxString(wxUniChar(key)));
    textEditor_->SetInsertionPointEnd();
    textEditor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndEdit(true); });
    // The edit is ended after the event, since EndEdit hides the editor and schedules its
    // destruction. If the edit is over by then and no editor is open, the late call returns at
    // once.
    textEditor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      event.Skip();
      CallAfter([this] { EndEdit(true); });
    });
    // wxEVT_CHAR_HOOK comes before the dialog's own key handling, so Escape drops the edit here
    // instead of cancelling the whole dialog.
    textEditor_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_ESCAPE) {
        EndEdit(false);
        return;
      }
      event.Skip();
    });
    textEditor_->SetFocus();
    return true;
  }
  wxArrayString entries;
  for (const std::u16string& choice : choices) entries.Add(ToWx(choice));
  listEditor_ =
      new wxComboBox(this, LDSIGSignDlg::kKindEditorId, ToWx(text), wxPoint(cell.left, cell.top),
                     wxSize(cell.Width(), -1), entries, wxCB_READONLY);
  listEditor_->SetFont(GetFont());
  // Entry 0 is the fallback when the cell's text is not among the choices. With choices A, B, C
  // and the text C, the loop ends with 2.
  int selected = 0;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i] == text) selected = static_cast<int>(i);
  listEditor_->SetSelection(selected);
  // A choice in the open list ends the edit as the list closes; with the
  // list closed the arrow keys move through the entries, Enter takes the
  // entry and Escape leaves the cell as it was.
  listEditor_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) { listOpen_ = true; });
  listEditor_->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) {
    listOpen_ = false;
    CallAfter([this] { EndEdit(true); });
  });
  // Enter and Escape are kept from the dialog, where they would press the default button "Sign" or
  // cancel.
  listEditor_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
      EndEdit(true);
      return;
    }
    if (event.GetKeyCode() == WXK_ESCAPE) {
      EndEdit(false);
      return;
    }
    event.Skip();
  });
  listEditor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // Opening the list may take the focus from the box; the edit then goes on and the close-up
    // event ends it.
    if (!listOpen_) CallAfter([this] { EndEdit(true); });
  });
  listEditor_->SetFocus();
  return true;
}

// Closes whichever editor is open and, with `store`, writes its text into the cell and reports it
// through onEdited. `ending_` blocks a nested call, for example one started by the callback or by
// a change of focus, and without an open editor the call does nothing.
void LSignListCtrl::EndEdit(bool store) {
  if (ending_ || (!textEditor_ && !listEditor_)) return;
  ending_ = true;
  std::u16string text;
  // Stays -1 for a text edit, which tells onEdited that no list entry was taken; for a list it is
  // the entry's index.
  int choice = -1;
  wxWindow* editor = nullptr;
  if (textEditor_) {
    text = FromWx(textEditor_->GetValue());
    editor = textEditor_;
  } else {
    choice = listEditor_->GetSelection();
    if (choice != wxNOT_FOUND) text = FromWx(listEditor_->GetString(choice));
    editor = listEditor_;
    // No selected entry means there is no text to take, so the cell keeps what it had even when
    // storing was asked for.
    if (choice == wxNOT_FOUND) store = false;
  }
  // Forgotten before the editor is hidden, so that events caused by hiding it find no open edit.
  textEditor_ = nullptr;
  listEditor_ = nullptr;
  listOpen_ = false;
  // The editor may be the window whose event ends the edit: it goes later.
  editor->Hide();
  wxTheApp->ScheduleForDestruction(editor);
  // The cell is copied and the members reset before the callback runs, so the callback meets a
  // list with no edit in progress.
  const int row = editRow_;
  const int column = editColumn_;
  editRow_ = editColumn_ = -1;
  // The row is checked again, because rows may have been deleted since the edit began.
  if (store && row >= 0 && row < GetRowCount()) {
    SetItemText(GetItemOfRow(row), column, text);
    if (onEdited) onEdited(row, column, text, choice);
  }
  SetFocus();
  ending_ = false;
}

// The dialog -----------------------------------------------------------------

namespace {

// Creates one of the two-column grids. Sorting is off because a row number is used directly as an
// index into the references or transforms; a reordered grid would change the wrong entry. The wx
// parent owns the returned window.
LSignListCtrl* MakeList(wxWindow* parent, int id, const char16_t* first, const char16_t* second) {
  auto* list = new LSignListCtrl;
  list->Create(RCS_SHOWSELALWAYS | RCS_NOSORT | RCS_CELLFOCUS | RCS_HGRID | RCS_VGRID,
               wxRect(0, 0, 300, 96), parent, id, wxBORDER_SUNKEN);
  list->SetMinSize(wxSize(300, 96));
  list->DefineColumn(0, {HDF_STRING, 150, 0, 0, 0, first});
  list->DefineColumn(1, {HDF_STRING, 150, 0, 0, 0, second});
  list->ActivateColumn(0, 0);
  list->ActivateColumn(1, 1);
  // Entry 0 of the colour table: a light blue.
  list->SetColor(0, RGBColor(0xD2, 0xF0, 0xFF));
  return list;
}

wxStaticBoxSizer* Group(wxWindow* parent, const char* caption) {
  return new wxStaticBoxSizer(wxVERTICAL, parent, caption);
}

}  // namespace

// Builds the controls group by group, then fills the fixed lists and only then binds the events.
// The values are not shown here: TransferDataToWindow does that when the dialog is initialised.
// Controls inside a group are children of its static box, and their command events reach the
// dialog by propagation.
LDSIGSignDlg::LDSIGSignDlg(wxWindow* parent, LUserQuestions& questions,
                           std::function<bool(LCertificateSelectDlg&)> chooseCertificate)
    : wxDialog(parent, wxID_ANY, "Sign XML with Digital Signature", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      dialogs_(questions),
      chooseCertificate_(std::move(chooseCertificate)) {
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);

  // The key.
  wxStaticBoxSizer* key = Group(this, "Key");
  wxWindow* keyBox = key->GetStaticBox();
  useCertificate_ = new wxRadioButton(keyBox, kUseCertificateId, "Use certificate",
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  key->Add(useCertificate_, 0, wxALL, 3);
  auto* certificate = new wxStaticBoxSizer(wxVERTICAL, keyBox, "Currently selected certificate");
  wxWindow* certificateBox = certificate->GetStaticBox();
  auto* names = new wxFlexGridSizer(2, 4, 6);
  names->AddGrowableCol(1);
  names->Add(new wxStaticText(certificateBox, wxID_ANY, "Issued by:"));
  // Fixed width with an ellipsis, so a long issuer or subject does not widen the dialog when a
  // certificate is chosen.
  issuer_ = new wxStaticText(certificateBox, kIssuerId, "", wxDefaultPosition, wxSize(240, -1),
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  names->Add(issuer_, 1, wxEXPAND);
  names->Add(new wxStaticText(certificateBox, wxID_ANY, "Issued for:"));
  subject_ = new wxStaticText(certificateBox, kSubjectId, "", wxDefaultPosition, wxSize(240, -1),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  names->Add(subject_, 1, wxEXPAND);
  certificate->Add(names, 0, wxEXPAND | wxALL, 3);
  select_ = new wxButton(certificateBox, kSelectId, "Select...");
  certificate->Add(select_, 0, wxALIGN_RIGHT | wxALL, 3);
  key->Add(certificate, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
  useFile_ = new wxRadioButton(keyBox, kUseFileId, "Use file or password");
  key->Add(useFile_, 0, wxALL, 3);
  auto* keyFields = new wxFlexGridSizer(2, 4, 6);
  keyFields->AddGrowableCol(1);
  keyFields->Add(new wxStaticText(keyBox, wxID_ANY, "Key type:"), 0, wxALIGN_CENTER_VERTICAL);
  keyType_ = new wxChoice(keyBox, kKeyTypeId);
  keyFields->Add(keyType_, 1, wxEXPAND);
  keyFields->Add(new wxStaticText(keyBox, wxID_ANY, "Hash method:"), 0, wxALIGN_CENTER_VERTICAL);
  hash_ = new wxChoice(keyBox, kHashId);
  keyFields->Add(hash_, 1, wxEXPAND);
  keyFields->Add(new wxStaticText(keyBox, wxID_ANY, "File:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  pfxPath_ = new wxTextCtrl(keyBox, kPfxPathId);
  pfxPath_->SetHint("Set path to PFX key file");
  fileRow->Add(pfxPath_, 1, wxRIGHT, 4);
  browsePfx_ = new wxButton(keyBox, kBrowsePfxId, "...", wxDefaultPosition, wxSize(36, -1));
  fileRow->Add(browsePfx_);
  keyFields->Add(fileRow, 1, wxEXPAND);
  keyFields->Add(new wxStaticText(keyBox, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
  password_ =
      new wxTextCtrl(keyBox, kPasswordId, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  keyFields->Add(password_, 1, wxEXPAND);
  key->Add(keyFields, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
  pfxNote_ = new wxStaticText(keyBox, kPfxNoteId,
                              "Info: Provide password for private key in file if required.");
  key->Add(pfxNote_, 0, wxALL, 3);
  left->Add(key, 0, wxEXPAND | wxALL, 4);

  // What is signed.
  wxStaticBoxSizer* what = Group(this, "References");
  wxWindow* whatBox = what->GetStaticBox();
  wholeDocument_ = new wxRadioButton(whatBox, kWholeDocumentId, "Sign complete XML document",
                                     wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  what->Add(wholeDocument_, 0, wxALL, 3);
  byId_ = new wxRadioButton(whatBox, kByIdId, "Sign elements with the following IDs");
  what->Add(byId_, 0, wxALL, 3);
  auto* idRow = new wxBoxSizer(wxHORIZONTAL);
  idList_ = MakeList(whatBox, kIdListId, u"ID", u"Location");
  idRow->Add(idList_, 1, wxEXPAND | wxRIGHT, 4);
  auto* idButtons = new wxBoxSizer(wxVERTICAL);
  addId_ = new wxButton(whatBox, kAddIdId, "Add");
  removeId_ = new wxButton(whatBox, kRemoveIdId, "Remove");
  idButtons->Add(addId_, 0, wxBOTTOM, 4);
  idButtons->Add(removeId_);
  idRow->Add(idButtons);
  what->Add(idRow, 1, wxEXPAND | wxALL, 3);
  what->Add(new wxStaticText(whatBox, kTransformsLabelId, "Transformations:"), 0, wxALL, 3);
  auto* transformRow = new wxBoxSizer(wxHORIZONTAL);
  transformList_ = MakeList(whatBox, kTransformListId, u"Type", u"Value");
  transformRow->Add(transformList_, 1, wxEXPAND | wxRIGHT, 4);
  auto* transformButtons = new wxBoxSizer(wxVERTICAL);
  addTransform_ = new wxButton(whatBox, kAddTransformId, "Add");
  removeTransform_ = new wxButton(whatBox, kRemoveTransformId, "Remove");
  transformButtons->Add(addTransform_, 0, wxBOTTOM, 4);
  transformButtons->Add(removeTransform_);
  transformRow->Add(transformButtons);
  what->Add(transformRow, 1, wxEXPAND | wxALL, 3);
  left->Add(what, 1, wxEXPAND | wxALL, 4);

  // Canonicalization.
  wxStaticBoxSizer* c14n = Group(this, "Canonicalization");
  const char* c14nTexts[] = {"Canonical XML", "Canonical XML with comments",
                             "Canonical XML Exclusive", "Canonical XML Exclusive with comments"};
  // The loop index is the value kept in `values_.canonicalization` and also the offset from
  // kC14NId: index 2, "Canonical XML Exclusive", has the id kC14NId + 2. The order of the texts
  // must therefore match the stored values, and the three ids after kC14NId must stay free.
  for (int i = 0; i < 4; ++i) {
    canonicalization_[i] =
        new wxRadioButton(c14n->GetStaticBox(), kC14NId + i, c14nTexts[i], wxDefaultPosition,
                          wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    c14n->Add(canonicalization_[i], 0, wxALL, 3);
  }
  right->Add(c14n, 0, wxEXPAND | wxALL, 4);

  // KeyInfo.
  wxStaticBoxSizer* keyInfo = Group(this, "KeyInfo");
  wxWindow* keyInfoBox = keyInfo->GetStaticBox();
  addKeyInfo_ = new wxCheckBox(keyInfoBox, kAddKeyInfoId, "Add KeyInfo with public key");
  keyInfo->Add(addKeyInfo_, 0, wxALL, 3);
  addX509_ = new wxCheckBox(keyInfoBox, kAddX509Id, "Add X.509 Data element");
  keyInfo->Add(addX509_, 0, wxLEFT | wxALL, 3);
  auto* keyNameRow = new wxBoxSizer(wxHORIZONTAL);
  addKeyName_ = new wxCheckBox(keyInfoBox, kAddKeyNameId, "Add KeyName element");
  keyNameRow->Add(addKeyName_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  keyName_ = new wxTextCtrl(keyInfoBox, kKeyNameId);
  keyNameRow->Add(keyName_, 1);
  keyInfo->Add(keyNameRow, 0, wxEXPAND | wxALL, 3);
  right->Add(keyInfo, 0, wxEXPAND | wxALL, 4);

  // Where the Signature goes.
  wxStaticBoxSizer* type = Group(this, "Signature type");
  wxWindow* typeBox = type->GetStaticBox();
  enveloped_ = new wxRadioButton(typeBox, kEnvelopedId, "Enveloped", wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
  type->Add(enveloped_, 0, wxALL, 3);
  type->Add(new wxStaticText(typeBox, wxID_ANY,
                             "Signature element is inserted as last child of current root "
                             "element."),
            0, wxLEFT, 24);
  enveloping_ = new wxRadioButton(typeBox, kEnvelopingId, "Enveloping");
  type->Add(enveloping_, 0, wxALL, 3);
  type->Add(new wxStaticText(typeBox, wxID_ANY, "Signature becomes the new root element."), 0,
            wxLEFT, 24);
  createAt_ = new wxCheckBox(typeBox, kCreateAtId, "Instead of root, create at element with Id:");
  type->Add(createAt_, 0, wxALL, 3);
  createAtText_ = new wxTextCtrl(typeBox, kCreateAtTextId);
  type->Add(createAtText_, 0, wxEXPAND | wxLEFT | wxRIGHT, 24);
  objectId_ = new wxCheckBox(typeBox, kObjectIdId, "Use following Id for Object element");
  type->Add(objectId_, 0, wxALL, 3);
  objectIdText_ = new wxTextCtrl(typeBox, kObjectIdTextId);
  type->Add(objectIdText_, 0, wxEXPAND | wxLEFT | wxRIGHT, 24);
  auto* prefixRow = new wxBoxSizer(wxHORIZONTAL);
  prefixRow->Add(new wxStaticText(typeBox, wxID_ANY, "Namespace prefix"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  prefix_ = new wxTextCtrl(typeBox, kPrefixId);
  prefixRow->Add(prefix_, 1);
  type->Add(prefixRow, 0, wxEXPAND | wxALL, 3);
  right->Add(type, 0, wxEXPAND | wxALL, 4);

  // Naming of signed files.
  wxStaticBoxSizer* output = Group(this, "Output");
  wxWindow* outputBox = output->GetStaticBox();
  askOutput_ = new wxRadioButton(outputBox, kAskOutputId,
                                 "Ask for signed file destination separately for each file",
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  output->Add(askOutput_, 0, wxALL, 3);
  autoOutput_ = new wxRadioButton(outputBox, kAutoOutputId, "Save signed files automatically");
  output->Add(autoOutput_, 0, wxALL, 3);
  auto* postfixRow = new wxBoxSizer(wxHORIZONTAL);
  postfixRow->Add(new wxStaticText(outputBox, wxID_ANY, "Append to filename:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  postfix_ = new wxTextCtrl(outputBox, kPostfixId);
  postfixRow->Add(postfix_, 1);
  output->Add(postfixRow, 0, wxEXPAND | wxALL, 3);
  right->Add(output, 0, wxEXPAND | wxALL, 4);

  columns->Add(left, 1, wxEXPAND);
  columns->Add(right, 0, wxEXPAND);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(columns, 1, wxEXPAND | wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  showProviders_ = new wxButton(this, kShowProvidersId, "Show providers");
  buttons->Add(showProviders_);
  buttons->AddStretchSpacer();
  sign_ = new wxButton(this, wxID_OK, "Sign");
  sign_->SetDefault();
  buttons->Add(sign_, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // ShowValues and ReadControls use the list index as the stored key type or hash, so the order of
  // these text tables fixes the meaning of the values.
  for (const char16_t* text : kSignKeyTypeTexts) keyType_->Append(ToWx(text));
  for (const char16_t* text : kSignHashTexts) hash_->Append(ToWx(text));

  // The ID cells are edited as text, the Location column not at all; a
  // transform's Type from the list of kinds, its Value as text.
  idList_->canEdit = [](int, int column, std::vector<std::u16string>&) { return column == 0; };
  // Runs after an ID cell is stored, so the reference gets its new id and the Location cell is
  // looked up again.
  idList_->onEdited = [this](int row, int, const std::u16string& text, int) {
    LookUpReferenceId(row, text);
  };
  // Offers kinds from 0 upwards without gaps, which makes the index of an entry the kind itself;
  // the onEdited callback below stores it unconverted. Column 1 adds no choices and so gets a text
  // editor.
  transformList_->canEdit = [](int, int column, std::vector<std::u16string>& choices) {
    if (column == 0)
      for (int kind = 0; kind < kSignChoosableTransformKinds; ++kind)
        choices.emplace_back(SignTransformKindText(kind));
    return column == 0 || column == 1;
  };
  transformList_->onEdited = [this](int row, int column, const std::u16string& text, int choice) {
    LDSIGSignTransformList* transforms = TransformsInForce();
    // The list is resolved when the edit ends, not when it began, so there may be none by then, or
    // fewer entries than the row needs.
    if (!transforms || row < 0 || row >= static_cast<int>(transforms->size())) return;
    if (column == 0 && choice >= 0) (*transforms)[static_cast<std::size_t>(row)].kind = choice;
    if (column == 1) (*transforms)[static_cast<std::size_t>(row)].value = text;
  };

  const auto refresh = [this](wxCommandEvent&) {
    ReadControls();
    UpdateControlStates();
  };
  // Radio buttons and check boxes send different events, hence the choice by id. Controls without
  // a handler, such as the canonicalization buttons and most text fields, are picked up by the
  // next ReadControls, at the latest in OnSign.
  for (int id : {kAddKeyInfoId, kAskOutputId, kAutoOutputId, kAddKeyNameId, kCreateAtId,
                 kObjectIdId, kUseCertificateId, kUseFileId})
    Bind(id == kAskOutputId || id == kAutoOutputId || id == kUseCertificateId || id == kUseFileId
             ? wxEVT_RADIOBUTTON
             : wxEVT_CHECKBOX,
         refresh, id);
  Bind(wxEVT_CHOICE, refresh, kKeyTypeId);
  password_->Bind(wxEVT_TEXT, refresh);
  Bind(
      wxEVT_RADIOBUTTON,
      [this](wxCommandEvent&) {
        // The mode must be read first: TransformsInForce goes by `values_.referenceMode`, and
        // FillTransformList would otherwise show the transforms of the former mode.
        ReadControls();
        currentReference_ = -1;
        FillTransformList();
        UpdateControlStates();
      },
      kWholeDocumentId);
  Bind(
      wxEVT_RADIOBUTTON,
      [this](wxCommandEvent&) {
        // Read first for the same reason, as SelectReferenceFromList fills the transforms only in
        // by-ID mode. The first row is selected so that its transforms can be edited at once; with
        // an empty list there is no current reference.
        ReadControls();
        if (idList_->GetRowCount() > 0) {
          idList_->SelectRows(0, 0, true);
          idList_->EnsureVisible(idList_->GetItemOfRow(0), true);
        }
        SelectReferenceFromList();
      },
      kByIdId);
  // The grid tells its own parent, the group box, and nobody above it.
  idList_->GetParent()->Bind(
      EVT_REPORT_NOTIFY,
      [this](LReportNotifyEvent& event) {
        if (event.Code() == RCN_SELECTIONCHANGED) SelectReferenceFromList();
      },
      kIdListId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectCertificate(); }, kSelectId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowsePfx(); }, kBrowsePfxId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnShowProviders(); }, kShowProvidersId);
  // The handler does not skip the event, so wxDialog's own OK handling does not run and OnSign
  // closes the dialog itself.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSign(); }, wxID_OK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddId(); }, kAddIdId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveId(); }, kRemoveIdId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddTransform(); }, kAddTransformId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveTransform(); }, kRemoveTransformId);
}

// wxDialog calls this through its initialisation as it opens. The key source and the output naming
// are set anew here whatever the values held before, and an empty postfix becomes "_signed"; the
// other values are shown as they are.
bool LDSIGSignDlg::TransferDataToWindow() {
  values_.keySource = kSignKeyCertificate;
  if (values_.outputPostfix.empty()) values_.outputPostfix = u"_signed";
  ShowCertificateNames();
  // A single document gets its signed copy's name without asking.
  askOutput_->Enable(!values_.singleDocument);
  values_.outputNaming = values_.singleDocument ? kOutputNamingDerive : kOutputNamingAsk;
  // "Show providers" is there for whoever holds Ctrl while the dialog opens.
  showProviders_->Show(wxGetKeyState(WXK_CONTROL));
  ShowValues();
  // The lists are filled anew: the ids without their locations.
  idList_->DeleteAllItems();
  for (const LDSIGSignReference& reference : values_.references)
    idList_->AddItemText(reference.referenceId);
  currentReference_ = -1;
  if (values_.referenceMode == kSignElementsById && idList_->GetRowCount() > 0) {
    // The current reference is set by hand next to the selection, so it does not depend on a
    // notification from the grid.
    idList_->SelectRows(0, 0, true, false, false, false);
    currentReference_ = 0;
  }
  // Needs `currentReference_` and the mode to be final, since both decide whose transforms are
  // listed.
  FillTransformList();
  UpdateControlStates();
  // Showing or hiding the provider button and the PFX note changes the space they need, so the
  // sizers are run again.
  Layout();
  return true;
}

// Fills the controls from `values_` without starting the refresh handlers: ChangeValue, unlike
// SetValue on a text field, sends no wxEVT_TEXT. An event halfway through would make ReadControls
// overwrite values not yet shown with old control contents.
void LDSIGSignDlg::ShowValues() {
  useCertificate_->SetValue(values_.keySource == kSignKeyCertificate);
  useFile_->SetValue(values_.keySource == kSignKeyFileOrPassword);
  keyType_->SetSelection(values_.keyType);
  hash_->SetSelection(values_.hash);
  pfxPath_->ChangeValue(ToWx(values_.pfxPath));
  password_->ChangeValue(ToWx(values_.password));
  wholeDocument_->SetValue(values_.referenceMode == kSignWholeDocument);
  byId_->SetValue(values_.referenceMode == kSignElementsById);
  for (int i = 0; i < 4; ++i) canonicalization_[i]->SetValue(values_.canonicalization == i);
  addKeyInfo_->SetValue(values_.addKeyInfo);
  addX509_->SetValue(values_.addX509Data);
  addKeyName_->SetValue(values_.addKeyName);
  keyName_->ChangeValue(ToWx(values_.keyName));
  // Everything that is not enveloping counts as enveloped, so one of the two buttons is set for
  // any stored number.
  enveloped_->SetValue(values_.signatureType != kSignatureEnveloping);
  enveloping_->SetValue(values_.signatureType == kSignatureEnveloping);
  createAt_->SetValue(values_.createAtElement);
  createAtText_->ChangeValue(ToWx(values_.createAtId));
  objectId_->SetValue(values_.useObjectId);
  objectIdText_->ChangeValue(ToWx(values_.objectId));
  prefix_->ChangeValue(ToWx(values_.namespacePrefix));
  askOutput_->SetValue(values_.outputNaming == kOutputNamingAsk);
  autoOutput_->SetValue(values_.outputNaming == kOutputNamingDerive);
  postfix_->ChangeValue(ToWx(values_.outputPostfix));
}

// Copies the controls back into `values_`. The certificate, the references and the transforms are
// not touched, because their own handlers keep them current.
void LDSIGSignDlg::ReadControls() {
  values_.keySource = useFile_->GetValue() ? kSignKeyFileOrPassword : kSignKeyCertificate;
  values_.keyType = keyType_->GetSelection();
  values_.hash = hash_->GetSelection();
  values_.pfxPath = FromWx(pfxPath_->GetValue());
  values_.password = FromWx(password_->GetValue());
  values_.referenceMode = byId_->GetValue() ? kSignElementsById : kSignWholeDocument;
  for (int i = 0; i < 4; ++i)
    if (canonicalization_[i]->GetValue()) values_.canonicalization = i;
  values_.addKeyInfo = addKeyInfo_->GetValue();
  values_.addX509Data = addX509_->GetValue();
  values_.addKeyName = addKeyName_->GetValue();
  values_.keyName = FromWx(keyName_->GetValue());
  values_.signatureType = enveloping_->GetValue() ? kSignatureEnveloping : kSignatureEnveloped;
  values_.createAtElement = createAt_->GetValue();
  values_.createAtId = FromWx(createAtText_->GetValue());
  values_.useObjectId = objectId_->GetValue();
  values_.objectId = FromWx(objectIdText_->GetValue());
  values_.namespacePrefix = FromWx(prefix_->GetValue());
  values_.outputNaming = autoOutput_->GetValue() ? kOutputNamingDerive : kOutputNamingAsk;
  values_.outputPostfix = FromWx(postfix_->GetValue());
}

void LDSIGSignDlg::UpdateControlStates() {
  // SignDialogStates makes the decisions from the values and from whether a reference is current;
  // this method only applies them. `values_` must be up to date, which is why handlers call
  // ReadControls first after a control has changed.
  const LDSIGSignDlgStates states = SignDialogStates(values_, currentReference_ >= 0);
  postfix_->Enable(states.postfix);
  addX509_->Enable(states.addX509Data);
  addKeyName_->Enable(states.addKeyName);
  keyName_->Enable(states.keyName);
  keyType_->Enable(states.keyTypeList);
  hash_->Enable(states.hashList);
  pfxPath_->Enable(states.pfxPath);
  browsePfx_->Enable(states.pfxPath);
  // The note is hidden rather than disabled where it does not apply.
  pfxNote_->Show(states.pfxNoteShown);
  password_->Enable(states.password);
  select_->Enable(states.selectCertificate);
  sign_->Enable(states.sign);
  addId_->Enable(states.idButtons);
  removeId_->Enable(states.idButtons);
  idList_->Enable(states.idButtons);
  addTransform_->Enable(states.transformButtons);
  removeTransform_->Enable(states.transformButtons);
  createAtText_->Enable(states.createAtId);
  objectIdText_->Enable(states.objectId);
}

// Clears both labels first, so a record without details leaves them empty and not with the names
// of the certificate before it.
void LDSIGSignDlg::ShowCertificateNames() {
  issuer_->SetLabel("");
  subject_->SetLabel("");
  LCertificateChoice details;
  if (!CertificateDetailsOf(values_.certificate, details)) return;
  issuer_->SetLabel(ToWx(details.issuer));
  subject_->SetLabel(ToWx(details.subject));
}

std::u16string LDSIGSignDlg::IssuerText() const {
  return FromWx(issuer_->GetLabel());
}
std::u16string LDSIGSignDlg::SubjectText() const {
  return FromWx(subject_->GetLabel());
}

// References and transforms -------------------------------------------------

LDSIGSignTransformList* LDSIGSignDlg::TransformsInForce() {
  // Picks the list the transform grid stands for: the document's own in whole-document mode,
  // otherwise that of the current reference, or null without one. The pointer leads into
  // `values_`, and adding or removing references can invalidate it, so callers fetch it anew each
  // time.
  if (values_.referenceMode == kSignWholeDocument) return &values_.documentTransforms;
  if (currentReference_ >= 0 && currentReference_ < static_cast<int>(values_.references.size()))
    return &values_.references[static_cast<std::size_t>(currentReference_)].transforms;
  return nullptr;
}

void LDSIGSignDlg::FillTransformList() {
  // The open edit is dropped, not stored: the mode or current reference may already have changed,
  // and storing would write the text into the transforms of the newly chosen reference.
  transformList_->FinishEdit(false);
  transformList_->DeleteAllItems();
  const LDSIGSignTransformList* transforms = TransformsInForce();
  if (!transforms) return;
  for (const LDSIGSignTransform& transform : *transforms) {
    const int item = transformList_->AddItemText(SignTransformKindText(transform.kind));
    transformList_->SetItemText(item, 1, transform.value);
  }
}

int LDSIGSignDlg::SingleSelectedRow(LSignListCtrl& list) const {
  const int first = list.GetFirstSelectedItem();
  // A second selected item makes the answer -1, the same as no selection. With rows 1 and 3
  // selected there is no current reference, and the Remove buttons do nothing.
  if (first < 0 || list.GetNextSelectedItem(first) >= 0) return -1;
  return list.GetRowOfItem(first);
}

void LDSIGSignDlg::SelectReferenceFromList() {
  const int row = SingleSelectedRow(*idList_);
  // The row is also checked against the vector, since a grid notification may come while grid and
  // references differ in length.
  currentReference_ = row >= 0 && row < static_cast<int>(values_.references.size()) ? row : -1;
  // In whole-document mode the grid shows the document's transforms, which do not depend on the
  // selected ID.
  if (values_.referenceMode == kSignElementsById) FillTransformList();
  UpdateControlStates();
}

void LDSIGSignDlg::LookUpReferenceId(int row, const std::u16string& id) {
  if (row < 0 || row >= static_cast<int>(values_.references.size())) return;
  LDSIGSignReference& reference = values_.references[static_cast<std::size_t>(row)];
  // Stored before the lookup, so the id is kept even when no element has it.
  reference.referenceId = id;
  // Explorer files have no document to look in: only the id is kept.
  if (!document_) return;
  bool found = false;
  const std::u16string location = LookUpElementById(*document_, id, found);
  // The record gets a location only for an element that was found, while the grid cell shows the
  // returned text in either case.
  reference.location = found ? location : std::u16string();
  idList_->SetItemText(idList_->GetItemOfRow(row), 1, location);
}

void LDSIGSignDlg::OnAddId() {
  LDSIGSignReference reference;
  // The reference is added before its grid row, so that a selection notice for the new row already
  // finds an entry behind it; otherwise SelectReferenceFromList would take the row as out of
  // range.
  values_.references.push_back(reference);
  const int item = idList_->AddItemText(u"");
  const int row = idList_->GetRowOfItem(item);
  idList_->SelectRows(row, row, true);
  currentReference_ = row;
  // The new reference has become the current one, so the transforms of the reference shown before
  // must leave the grid.
  FillTransformList();
  UpdateControlStates();
  idList_->SetItemText(item, 1, u"");
  // The editor opens last, when row, reference and selection agree. Storing it leads through
  // onEdited to LookUpReferenceId; Escape leaves the new row with an empty id.
  idList_->EditCell(row, 0);
}

void LDSIGSignDlg::OnRemoveId() {
  // Finished while the row still exists, so the text reaches its own reference and not the one
  // that moves up into its place.
  idList_->FinishEdit(true);
  const int row = SingleSelectedRow(*idList_);
  if (row < 0 || row >= static_cast<int>(values_.references.size())) return;
  idList_->DeleteItem(idList_->GetItemOfRow(row));
  values_.references.erase(values_.references.begin() + row);
  // No reference is current after a removal, even if others remain; the transform grid is emptied
  // to match, and the user selects a row to go on.
  currentReference_ = -1;
  transformList_->DeleteAllItems();
  UpdateControlStates();
}

void LDSIGSignDlg::OnAddTransform() {
  LDSIGSignTransformList* transforms = TransformsInForce();
  // In by-ID mode without a current reference there is no list that could take the transform.
  if (!transforms) return;
  transformList_->FinishEdit(true);
  // The entry starts as kTransformC14N in the vector and the grid alike, so leaving the editor
  // with Escape still leaves a complete transform. The Type cell opens at once for another choice.
  transforms->push_back(LDSIGSignTransform{kTransformC14N, {}});
  const int item = transformList_->AddItemText(SignTransformKindText(kTransformC14N));
  transformList_->SetItemText(item, 1, u"");
  const int row = transformList_->GetRowOfItem(item);
  transformList_->SelectRows(row, row, true);
  transformList_->EditCell(row, 0);
}

void LDSIGSignDlg::OnRemoveTransform() {
  // Stored before the row is read and erased, so that a pending text cannot land in the transform
  // that follows.
  transformList_->FinishEdit(true);
  LDSIGSignTransformList* transforms = TransformsInForce();
  const int row = SingleSelectedRow(*transformList_);
  if (!transforms || row < 0 || row >= static_cast<int>(transforms->size())) return;
  transformList_->DeleteItem(transformList_->GetItemOfRow(row));
  transforms->erase(transforms->begin() + row);
}

// Buttons ---------------------------------------------------------------------

void LDSIGSignDlg::OnSelectCertificate() {
  // Without stores there is nothing to offer, and the method ends without a message.
  const std::vector<std::u16string> stores = ListCertificateStorePaths();
  if (stores.empty()) return;
  LCertificateSelectDlg dialog(this, stores, {});
  // The dialog does not show the chooser on its own: the callback given to the constructor runs it
  // and tells whether a certificate was taken. Without a callback, or after a cancel, nothing
  // changes.
  if (!chooseCertificate_ || !chooseCertificate_(dialog)) return;
  sign_->Enable(false);
  issuer_->SetLabel("");
  subject_->SetLabel("");
  // The choice counts only when its store still finds it.
  if (!dialog.Certificate().FindCertificate()) return;
  values_.certificate = dialog.Certificate();
  ShowCertificateNames();
  sign_->Enable(true);
}

void LDSIGSignDlg::OnBrowsePfx() {
  std::u16string path;
  if (!dialogs_.AskOpenPath(path, u"Select PFX file",
                            {{u"PFX files (*.pfx)", u"*.pfx"}, {u"All Files (*.*)", u"*.*"}}))
    return;
  values_.pfxPath = path;
  // The control has to receive the path as well, because the ReadControls call that follows copies
  // its text over `values_.pfxPath`; without this line the old path would come back.
  pfxPath_->ChangeValue(ToWx(path));
  ReadControls();
  UpdateControlStates();
}

void LDSIGSignDlg::OnShowProviders() {
  std::u16string text;
  std::u16string error;
  ListCryptoProviders(text, error);
  // An error is appended to the providers listed so far, so a listing that fails partway still
  // shows what it found.
  if (!error.empty()) text += u"\n" + error;
  dialogs_.Ask(text, LQuestion::Ok, LMessageIcon::Information);
}

void LDSIGSignDlg::OnSign() {
  // Edits still open are stored before the controls are read, since pressing Enter or "Sign" may
  // come before the editor's deferred end; their callbacks write directly into the references and
  // transforms.
  idList_->FinishEdit(true);
  transformList_->FinishEdit(true);
  ReadControls();
  // Tests show the dialog without a modal loop of its own.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}
