#pragma once
// The dialog "Generate Schema documentation": whether the documentation of
// each XML Schema of a folder is saved next to the schema or into one folder.

#include <wx/dialog.h>

#include <string>

#include "dialogs/LTransformWithXSLDlg.h"

class wxRadioButton;
class wxTextCtrl;

class QuorriSchemaDocTargetDlg : public wxDialog {
public:
  enum : int {
    kNextToSchemaId = 1008,
    kFolderId = 1009,
    kBrowseFolderId = 1010,
    kIntoFolderId = 1011,
  };

  QuorriSchemaDocTargetDlg(wxWindow* parent, LAskFolder askFolder);

  // 0 next to each schema, 1 into the target folder.
  int targetMode = 0;
  std::u16string targetFolder;

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

private:
  void UpdateControlStates();

  LAskFolder askFolder_;
  wxRadioButton* nextToSchema_ = nullptr;
  wxRadioButton* intoFolder_ = nullptr;
  wxTextCtrl* folder_ = nullptr;
  wxWindow* browse_ = nullptr;
};
