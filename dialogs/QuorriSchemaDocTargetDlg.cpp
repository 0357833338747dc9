/*
 * Lets the user choose whether generated documentation goes beside each schema or into one folder.
 * The public targetMode and targetFolder carry the choice: the caller fills them before the dialog
 * is shown, and the two Transfer methods copy them to and from the controls. The radio and browse
 * handlers read the controls back before acting, so that the fields match the screen.
 */
#include "dialogs/QuorriSchemaDocTargetDlg.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/controls/WxText.h"

QuorriSchemaDocTargetDlg::QuorriSchemaDocTargetDlg(wxWindow* parent, LAskFolder askFolder)
    : wxDialog(parent, wxID_ANY, "Generate Schema documentation"),
      askFolder_(std::move(askFolder)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  nextToSchema_ =
      new wxRadioButton(this, kNextToSchemaId, "Save generated documentation next to schema file",
                        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  intoFolder_ =
      new wxRadioButton(this, kIntoFolderId, "Save all generated documentation to folder:");
  top->Add(nextToSchema_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  top->Add(intoFolder_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  folder_ = new wxTextCtrl(this, kFolderId, "", wxDefaultPosition, wxSize(340, -1));
  row->Add(folder_, 1);
  browse_ =
      new wxButton(this, kBrowseFolderId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  row->Add(browse_, 0, wxLEFT, 4);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  for (int id : {int(kNextToSchemaId), int(kIntoFolderId)})
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
          // Order matters: UpdateControlStates goes by targetMode, which is stale until the
          // controls have been read back.
          TransferDataFromWindow();
          UpdateControlStates();
        },
        id);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        TransferDataFromWindow();
        // A copy is handed to the picker, so cancelling leaves targetFolder as it was just read.
        std::u16string folder = targetFolder;
        const std::u16string_view title = u"Please select a target folder:";
        bool chosen = false;
        if (askFolder_) {
          chosen = askFolder_(folder, title);
        } else {
          wxDirDialog dialog(this, ToWx(title), ToWx(folder),
                             wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
          chosen = dialog.ShowModal() == wxID_OK;
          if (chosen) folder = FromWx(dialog.GetPath());
        }
        if (!chosen) return;
        targetFolder = folder;
        folder_->ChangeValue(ToWx(folder));
      },
      kBrowseFolderId);
}

// wxDialog calls this through InitDialog as the dialog opens. A mode other than 1 selects the
// first button and is read back as 0.
bool QuorriSchemaDocTargetDlg::TransferDataToWindow() {
  (targetMode == 1 ? intoFolder_ : nextToSchema_)->SetValue(true);
  folder_->ChangeValue(ToWx(targetFolder));
  UpdateControlStates();
  return true;
}

// Runs on OK as well as from the handlers. The folder text is kept in mode 0 too, so switching
// back finds it again.
bool QuorriSchemaDocTargetDlg::TransferDataFromWindow() {
  targetMode = intoFolder_->GetValue() ? 1 : 0;
  targetFolder = FromWx(folder_->GetValue());
  return true;
}

void QuorriSchemaDocTargetDlg::UpdateControlStates() {
  folder_->Enable(targetMode == 1);
  browse_->Enable(targetMode == 1);
}
