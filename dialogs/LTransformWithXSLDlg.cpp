/*
 * Collects the settings for an XSL transformation in the public `values`, which the controls
 * mirror. On opening, TransferDataToWindow adjusts some values and shows them; from then on
 * ReadControls copies the controls back before a handler relies on `values`. UpdateControlStates
 * enables controls from `values`, not from the controls, so reading must come first. "Transform"
 * reads once more, refuses incomplete input with a message, and otherwise ends with wxID_OK,
 * leaving the result in `values` for the caller.
 */
#include "dialogs/LTransformWithXSLDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/LFileChooser.h"
#include "dialogs/controls/WxText.h"
#include "dialogs/controls/model/StylesheetList.h"
#include "foundation/TextCase.h"

namespace {

// Used when the dialog was given no folder callback. `folder` is both the starting folder and the
// result, and stays unchanged on cancel.
bool AskFolderWithToolkit(wxWindow* parent, std::u16string& folder, std::u16string_view title) {
  wxDirDialog dialog(parent, ToWx(title), ToWx(folder), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = FromWx(dialog.GetPath());
  return true;
}

}  // namespace

LTransformWithXSLDlg::LTransformWithXSLDlg(wxWindow* parent, LFileChooser& files,
                                           LAskFolder askFolder)
    : wxDialog(parent, wxID_ANY, "Transform with XSL"),
      files_(files),
      askFolder_(std::move(askFolder)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, "XSL:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  stylesheet_ = new wxComboBox(this, kStylesheetId, "", wxDefaultPosition, wxSize(380, -1));
  row->Add(stylesheet_, 1);
  row->Add(new wxButton(this, kBrowseStylesheetId, "...", wxDefaultPosition, wxDefaultSize,
                        wxBU_EXACTFIT),
           0, wxLEFT, 4);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

  // wxRB_GROUP starts a new group, and radio buttons created after it without the flag join it.
  // The three pairs therefore depend on the flag on their first button and on the order of
  // creation; without it, choosing a folder mode would clear the output mode.
  askEach_ = new wxRadioButton(this, kAskEachId,
                               "Ask for output document destination separately on each input XML",
                               wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  automatic_ =
      new wxRadioButton(this, kAutomaticId, "Create and save output documents automatically");
  top->Add(askEach_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  top->Add(automatic_, 0, wxLEFT | wxRIGHT | wxTOP, 10);

  top->Add(new wxStaticText(this, wxID_ANY, "Destination folder:"), 0, wxLEFT | wxTOP, 28);
  row = new wxBoxSizer(wxHORIZONTAL);
  destination_ = new wxTextCtrl(this, kDestinationId);
  row->Add(destination_, 1);
  row->Add(
      new wxButton(this, kBrowseFolderId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
      0, wxLEFT, 4);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 28);
  allIntoFolder_ =
      new wxRadioButton(this, kAllIntoFolderId, "Save all output documents into destination folder",
                        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  folderPerInput_ =
      new wxRadioButton(this, kFolderPerInputId, "Automatically create folder for each input XML");
  top->Add(allIntoFolder_, 0, wxLEFT | wxTOP, 28);
  top->Add(folderPerInput_, 0, wxLEFT | wxTOP, 28);
  top->Add(new wxStaticText(this, kFileNameLabelId, "Filename:"), 0, wxLEFT | wxTOP, 28);
  sameName_ = new wxRadioButton(this, kSameNameId,
                                "Use the same name for all output documents:", wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
  fileName_ = new wxTextCtrl(this, kFileNameId);
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(sameName_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(fileName_, 1);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 28);
  inputName_ = new wxRadioButton(this, kInputNameId,
                                 "Take filename of input XML and replace extension with:");
  extension_ = new wxTextCtrl(this, kExtensionId, "", wxDefaultPosition, wxSize(80, -1));
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(inputName_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(extension_, 0);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 28);
  top->Add(new wxStaticText(this, kNoteId,
                            "Multiple output documents will be numbered (e.g. out0001, out0002)"),
           0, wxLEFT | wxTOP, 28);

  openStandard_ =
      new wxCheckBox(this, kOpenStandardId, "Open output document(s) in standard application");
  openEditor_ = new wxCheckBox(this, kOpenEditorId, "Open output document(s) in editor");
  top->Add(openStandard_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  top->Add(openEditor_, 0, wxLEFT | wxRIGHT | wxTOP, 10);

  auto* buttons = new wxStdDialogButtonSizer;
  auto* transform = new wxButton(this, wxID_OK, "Transform");
  transform->SetDefault();
  buttons->AddButton(transform);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  for (int id :
       {kAskEachId, kAutomaticId, kFolderPerInputId, kAllIntoFolderId, kSameNameId, kInputNameId})
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
          // The order matters: the enabling below looks at the modes in `values`, which would
          // still be the old ones.
          ReadControls();
          UpdateControlStates();
        },
        id);
  Bind(wxEVT_BUTTON, &LTransformWithXSLDlg::OnBrowseStylesheet, this, kBrowseStylesheetId);
  Bind(wxEVT_BUTTON, &LTransformWithXSLDlg::OnBrowseFolder, this, kBrowseFolderId);
  Bind(wxEVT_BUTTON, &LTransformWithXSLDlg::OnTransform, this, wxID_OK);
}

// wxWidgets calls this as the dialog is initialised for showing. What the caller set for the
// output mode, name mode, extension and opening in the standard application is overwritten;
// destination folder, folder mode, file name and opening in the editor are shown as given.
bool LTransformWithXSLDlg::TransferDataToWindow() {
  values.openInStandardApplication = false;
  RefillList();
  // An empty path is a prefix of every entry and would pick the first one, hence the check.
  if (!values.stylesheetPath.empty()) {
    // Takes the first entry that begins with the path, ignoring case, and adopts the entry's
    // spelling: "c:\a.xsl" matches "C:\A.xsl" and also "C:\A.xslt". Without a match the path stays
    // and is shown as it is.
    for (std::size_t i = 0; i < values.stylesheetList.size(); ++i) {
      if (LowerCaseText(values.stylesheetList[i])
              .starts_with(LowerCaseText(values.stylesheetPath))) {
        stylesheet_->SetSelection(static_cast<int>(i));
        values.stylesheetPath = values.stylesheetList[i];
        break;
      }
    }
  }
  // The dialog always opens in the automatic mode with the input's name.
  values.outputExtension = u"html";
  values.nameMode = 1;
  values.outputMode = 1;
  ShowValues();
  UpdateControlStates();
  return true;
}

// Clearing the combo box can drop its text along with the entries, so both callers set the text
// again afterwards.
void LTransformWithXSLDlg::RefillList() {
  stylesheet_->Clear();
  for (const std::u16string& entry : values.stylesheetList) stylesheet_->Append(ToWx(entry));
}

// Overwrites all of `values` except stylesheetList. One button of each radio pair is enough, as
// the other is its opposite. Disabled fields are read too, so their text is kept while another
// mode is chosen.
void LTransformWithXSLDlg::ReadControls() {
  values.stylesheetPath = FromWx(stylesheet_->GetValue());
  values.outputMode = automatic_->GetValue() ? 1 : 0;
  values.destinationFolder = FromWx(destination_->GetValue());
  values.folderMode = folderPerInput_->GetValue() ? 1 : 0;
  values.nameMode = inputName_->GetValue() ? 1 : 0;
  values.outputFileName = FromWx(fileName_->GetValue());
  values.outputExtension = FromWx(extension_->GetValue());
  values.openInStandardApplication = openStandard_->GetValue();
  values.openInEditor = openEditor_->GetValue();
}

// ChangeValue, unlike SetValue, sends no text event. Setting one radio button clears its partner;
// a mode other than 1 shows as the choice for 0.
void LTransformWithXSLDlg::ShowValues() {
  stylesheet_->ChangeValue(ToWx(values.stylesheetPath));
  (values.outputMode == 1 ? automatic_ : askEach_)->SetValue(true);
  destination_->ChangeValue(ToWx(values.destinationFolder));
  (values.folderMode == 1 ? folderPerInput_ : allIntoFolder_)->SetValue(true);
  (values.nameMode == 1 ? inputName_ : sameName_)->SetValue(true);
  fileName_->ChangeValue(ToWx(values.outputFileName));
  extension_->ChangeValue(ToWx(values.outputExtension));
  openStandard_->SetValue(values.openInStandardApplication);
  openEditor_->SetValue(values.openInEditor);
}

// With outputMode 0 everything about automatic saving is greyed out. With outputMode 1 and
// nameMode 1 the extension can be edited and the file name cannot; nameMode 0 swaps the two. The
// ids looked up must belong to controls the constructor made, since the result of FindWindow is
// used unchecked.
void LTransformWithXSLDlg::UpdateControlStates() {
  const bool automatic = values.outputMode == 1;
  for (int id :
       {int(kDestinationId), int(kBrowseFolderId), int(kFolderPerInputId), int(kAllIntoFolderId),
        int(kSameNameId), int(kInputNameId), int(kNoteId), int(kFileNameLabelId)})
    FindWindow(id)->Enable(automatic);
  fileName_->Enable(automatic && values.nameMode == 0);
  extension_->Enable(automatic && values.nameMode == 1);
}

void LTransformWithXSLDlg::OnBrowseStylesheet(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!files_.AskOpenPath(path, u"Please select XSL file",
                          {{u"Extensible Stylesheet Language (*.xsl; *.xslt)", u"*.xsl;*.xslt"},
                           {u"All files (*.*)", u"*.*"}}))
    return;
  // Saves the other controls' state first. Run after the assignment below, it would replace the
  // chosen path with the old text of the box.
  ReadControls();
  // The entries are rebuilt only when the call reports true.
  if (AddStylesheetToList(values.stylesheetList, path)) RefillList();
  values.stylesheetPath = path;
  stylesheet_->ChangeValue(ToWx(path));
  UpdateControlStates();
}

void LTransformWithXSLDlg::OnBrowseFolder(wxCommandEvent& /*event*/) {
  // Lets the folder browser start at what is typed now, not at the value last stored.
  ReadControls();
  // A copy, so that a cancelled browser cannot alter the stored folder.
  std::u16string folder = values.destinationFolder;
  const std::u16string_view title = u"Please select a destination folder:";
  if (!(askFolder_ ? askFolder_(folder, title) : AskFolderWithToolkit(this, folder, title))) return;
  values.destinationFolder = folder;
  destination_->ChangeValue(ToWx(folder));
}

void LTransformWithXSLDlg::ShowMessage(const std::u16string& text) {
  if (showMessage) {
    showMessage(text);
  } else {
    wxMessageBox(ToWx(text), GetTitle(), wxOK, this);
  }
}

void LTransformWithXSLDlg::OnTransform(wxCommandEvent& /*event*/) {
  ReadControls();
  // The extension is needed only when outputs take the input's name and share the destination
  // folder: folderMode 0 with nameMode 1 and no extension is refused, while folderMode 1 passes.
  if (values.folderMode == 0 && values.nameMode == 1 && values.outputExtension.empty()) {
    ShowMessage(u"Please provide a file extension for the output document(s).");
    return;
  }
  if (values.stylesheetPath.empty()) {
    ShowMessage(u"Please select a stylesheet.");
    return;
  }
  // Comes after the checks, so a refused try leaves the list alone. A path typed by hand reaches
  // the list here; the combo box needs no refill because the dialog closes.
  AddStylesheetToList(values.stylesheetList, values.stylesheetPath);
  SetReturnCode(wxID_OK);
  EndDialog(wxID_OK);
}
