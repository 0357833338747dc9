/*
 * Lets the user choose an XML Schema and a root element for a new document. Typing a path,
 * browsing for one and picking a recent row all lead to LoadSchema, which loads the file into the
 * dialog's own validator and fills the namespace and root element boxes from the resulting model.
 * The recent list box and recent_ must match row by row, because a selected row is used as an
 * index into recent_. OnCreate stores the chosen root element and closes the dialog, and Choice
 * then gathers the result for the caller.
 */
#include "app/QuorriCreateXMLFromSchemaDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/LUserDialogs.h"
#include "app/SchemaFileLists.h"
#include "dialogs/controls/PathRow.h"
#include "dialogs/controls/WxText.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "xml/validators/LXercesValidator.h"

namespace {

constexpr char16_t kNoNamespaceEntry[] = u"<no namespace>";
constexpr char16_t kNoNamespaceSet[] = u"no namespace set";

}  // namespace

QuorriCreateXMLFromSchemaDlg::QuorriCreateXMLFromSchemaDlg(
    wxWindow* parent, LXMLCatalog* catalog, LDocumentLoader* loader, LUserDialogs& dialogs,
    const std::vector<std::u16string>& recent)
    : wxDialog(parent, wxID_ANY, "Create XML from Schema", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      dialogs_(dialogs),
      validator_(std::make_unique<LXercesValidator>()),
      recent_(recent) {
  validator_->Initialize(catalog, loader, true);

  auto* top = new wxBoxSizer(wxVERTICAL);
  auto label = [&](const char* text) {
    top->Add(new wxStaticText(this, wxID_ANY, text), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  };
  label("Schema:");
  LPathRow path = MakePathRow(this, kPathEditId, kBrowseId, "", 420);
  pathEdit_ = path.edit;
  wxBoxSizer* pathRow = path.sizer;
  removeButton_ = new wxButton(this, kRemoveId, "Remove");
  pathRow->Add(removeButton_, 0, wxLEFT, 4);
  top->Add(pathRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  label("Recently used schema files:");
  // Several rows can be selected at once, which serves Remove; loading a schema from the list
  // needs exactly one.
  recentList_ = new wxListBox(this, kRecentListId, wxDefaultPosition, wxSize(-1, 120), 0, nullptr,
                              wxLB_EXTENDED | wxLB_HSCROLL | wxLB_ALWAYS_SB);
  top->Add(recentList_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  label("Target namespace:");
  targetNamespaceEdit_ =
      new wxTextCtrl(this, kTargetNamespaceId, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  top->Add(targetNamespaceEdit_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  label("Namespace:");
  namespaceBox_ = new wxChoice(this, kNamespaceId);
  top->Add(namespaceBox_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  label("Root element:");
  // The control sorts its entries, so row 0, which FillRootElements selects, is the first in sort
  // order and not the first one the schema model gave.
  rootBox_ =
      new wxChoice(this, kRootElementId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
  top->Add(rootBox_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxStdDialogButtonSizer;
  createButton_ = new wxButton(this, wxID_OK, "Create XML");
  createButton_->SetDefault();
  buttons->AddButton(createButton_);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // Typing only updates the buttons. Loading waits until the field loses the focus or OnCreate
  // runs, so half-typed paths are not tried at each key.
  Bind(
      wxEVT_TEXT, [this](wxCommandEvent&) { UpdateButtons(); }, kPathEditId);
  // Focus events do not travel up to the parent window, so this handler is bound to the field
  // itself. Skip lets the control do its own work on losing the focus.
  pathEdit_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    LoadSchema(FromWx(pathEdit_->GetValue()));
    event.Skip();
  });
  Bind(wxEVT_BUTTON, &QuorriCreateXMLFromSchemaDlg::OnBrowse, this, kBrowseId);
  Bind(wxEVT_BUTTON, &QuorriCreateXMLFromSchemaDlg::OnRemove, this, kRemoveId);
  Bind(wxEVT_BUTTON, &QuorriCreateXMLFromSchemaDlg::OnCreate, this, wxID_OK);
  Bind(wxEVT_LISTBOX, &QuorriCreateXMLFromSchemaDlg::OnListSelected, this, kRecentListId);
  Bind(wxEVT_LISTBOX_DCLICK, &QuorriCreateXMLFromSchemaDlg::OnListDoubleClick, this, kRecentListId);
  Bind(wxEVT_CHOICE, &QuorriCreateXMLFromSchemaDlg::OnNamespaceChosen, this, kNamespaceId);

  FillList();
  UpdateButtons();
}

QuorriCreateXMLFromSchemaDlg::~QuorriCreateXMLFromSchemaDlg() = default;

void QuorriCreateXMLFromSchemaDlg::FillList() {
  recentList_->Clear();
  for (const std::u16string& path : recent_) recentList_->Append(ToWx(path));
}

// Create needs only some text in the path field, not a loaded schema. Remove needs at least one
// selected row.
void QuorriCreateXMLFromSchemaDlg::UpdateButtons() {
  createButton_->Enable(!pathEdit_->GetValue().empty());
  wxArrayInt selected;
  removeButton_->Enable(recentList_->GetSelections(selected) > 0);
}

void QuorriCreateXMLFromSchemaDlg::LoadSchema(const std::u16string& path) {
  if (path.empty() || !PathExists(path)) return;
  wxBusyCursor wait;
  // The path is noted before the file is read, so OnCreate does not load it a second time even if
  // reading it fails.
  loadedPath_ = path;
  targetNamespaceEdit_->ChangeValue(ToWx(kNoNamespaceSet));
  // Without this the model could still contain namespaces and elements of the schema loaded
  // before.
  validator_->ClearGrammarCache();
  namespaceBox_->Clear();
  rootBox_->Clear();
  // This entry has to stay in row 0, because OnNamespaceChosen takes that row to mean the empty
  // namespace.
  namespaceBox_->Append(ToWx(kNoNamespaceEntry));
  namespaceBox_->SetSelection(0);
  LValidateRequest request;
  request.path = path;
  info_.Clear();
  if (ReadXMLInfo(nullptr, path, info_, nullptr, false)) {
    targetNamespaceEdit_->ChangeValue(ToWx(info_.targetNamespace));
    LXercesValidateResults results;
    if (validator_->LoadGrammar(request, &info_, &results, true) && validator_->GetXSModel()) {
      for (const std::u16string& ns : SchemaNamespaces(validator_->GetXSModel()))
        namespaceBox_->Append(ToWx(ns));
      // The schema's own namespace is preselected, compared with case. If "urn:a" stands in row 2,
      // that row is selected and its root elements are listed; without a target namespace row 0
      // stays selected and the elements without a namespace are listed.
      const int target = info_.targetNamespace.empty()
                             ? wxNOT_FOUND
                             : namespaceBox_->FindString(ToWx(info_.targetNamespace), true);
      if (target != wxNOT_FOUND) namespaceBox_->SetSelection(target);
      FillRootElements(target != wxNOT_FOUND ? info_.targetNamespace : std::u16string());
    }
  }
  UpdateButtons();
}

// An empty `ns` asks for the elements without a namespace. The box is disabled when there are
// none; otherwise the first is selected, so Create has a root element without further clicks.
void QuorriCreateXMLFromSchemaDlg::FillRootElements(const std::u16string& ns) {
  rootBox_->Clear();
  for (const std::u16string& name : SchemaRootElements(validator_->GetXSModel(), ns))
    rootBox_->Append(ToWx(name));
  rootBox_->Enable(!rootBox_->IsEmpty());
  if (!rootBox_->IsEmpty()) rootBox_->SetSelection(0);
}

// The root element is the one OnCreate stored, so it is empty before that. The namespace comes
// from the loaded schema's information and does not follow the namespace box.
LCreateXMLChoice QuorriCreateXMLFromSchemaDlg::Choice() const {
  LCreateXMLChoice choice;
  choice.recentSchemas = recent_;
  choice.schemaPath = FromWx(pathEdit_->GetValue());
  choice.rootElement = rootElement_;
  choice.targetNamespace = info_.targetNamespace;
  return choice;
}

void QuorriCreateXMLFromSchemaDlg::OnBrowse(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!dialogs_.AskOpenPath(path, u"Please select W3C schema",
                            {{u"W3C Schema (*.xsd)", u"*.xsd"}, {u"All files (*.*)", u"*.*"}}))
    return;
  // The history is changed first and the list box rebuilt from it, which keeps their rows in step.
  // ChangeValue sends no text event, so the load is started by hand.
  AddPathToHistory(path, recent_);
  FillList();
  pathEdit_->ChangeValue(ToWx(path));
  LoadSchema(path);
}

void QuorriCreateXMLFromSchemaDlg::OnRemove(wxCommandEvent& /*event*/) {
  wxArrayInt selected;
  recentList_->GetSelections(selected);
  // From the bottom, so the rows still to go keep their numbers.
  for (std::size_t i = selected.size(); i-- > 0;) {
    const int row = selected[i];
    // The row and its entry in recent_ go together, since OnListSelected looks the path up by row
    // number.
    recentList_->Delete(static_cast<unsigned>(row));
    recent_.erase(recent_.begin() + row);
  }
  // The toolkit may pass the selection on to a neighbour without telling.
  recentList_->DeselectAll();
  UpdateButtons();
}

void QuorriCreateXMLFromSchemaDlg::OnListSelected(wxCommandEvent& /*event*/) {
  wxArrayInt selected;
  // With several rows selected the path and the loaded schema stay as they are, so rows can be
  // gathered for Remove.
  if (recentList_->GetSelections(selected) == 1) {
    const std::u16string path = recent_[static_cast<std::size_t>(selected[0])];
    pathEdit_->ChangeValue(ToWx(path));
    LoadSchema(path);
  }
  UpdateButtons();
}

// Works like a selection followed by Create. For an existing file the selection has already set
// loadedPath_, so OnCreate does not load it again.
void QuorriCreateXMLFromSchemaDlg::OnListDoubleClick(wxCommandEvent& event) {
  wxArrayInt selected;
  if (recentList_->GetSelections(selected) != 1) return;
  OnListSelected(event);
  OnCreate(event);
}

void QuorriCreateXMLFromSchemaDlg::OnNamespaceChosen(wxCommandEvent& /*event*/) {
  const int row = namespaceBox_->GetSelection();
  if (row == wxNOT_FOUND) return;
  FillRootElements(row == 0 ? std::u16string() : FromWx(namespaceBox_->GetString(row)));
}

void QuorriCreateXMLFromSchemaDlg::OnCreate(wxCommandEvent& /*event*/) {
  // Enter in the path field gives no focus change: a path typed there is loaded now.
  const std::u16string path = FromWx(pathEdit_->GetValue());
  // This must come before the root element is read, because loading refills that box. An empty box
  // leaves the root element empty, and the dialog closes all the same.
  if (path != loadedPath_) LoadSchema(path);
  const int row = rootBox_->GetSelection();
  rootElement_ = row == wxNOT_FOUND ? std::u16string() : FromWx(rootBox_->GetString(row));
  EndDialog(wxID_OK);
}
