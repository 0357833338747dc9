#pragma once
// The dialog "Transform with XSL": the stylesheet (from the recently used
// ones or a file dialog) and where the outputs of a transformation of
// explorer files go, named how, and whether they open afterwards. The dialog
// only collects values; the caller runs the transformations.

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LFileChooser;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

// Asks for a folder in the folder browser titled `title`, starting at
// `folder`; false when cancelled.
using LAskFolder = std::function<bool(std::u16string& folder, std::u16string_view title)>;

struct LTransformWithXSLValues {
  std::u16string stylesheetPath;
  std::vector<std::u16string> stylesheetList;  // most recent first
  int outputMode = 0;  // 0 ask for each output, 1 create and save automatically
  std::u16string destinationFolder;
  int folderMode = 0;  // 0 all into the destination folder, 1 a folder per input
  int nameMode = 0;    // 0 the same name for all, 1 the input's name with the extension
  std::u16string outputFileName;
  std::u16string outputExtension;
  bool openInStandardApplication = false;
  bool openInEditor = false;
};

class LTransformWithXSLDlg : public wxDialog {
public:
  enum : int {
    kStylesheetId = 1002,
    kAskEachId = 1003,
    kAutomaticId = 1004,
    kFileNameId = 1005,
    kDestinationId = 1006,
    kOpenStandardId = 1007,
    kFolderPerInputId = 1008,
    kAllIntoFolderId = 1009,
    kSameNameId = 1010,
    kInputNameId = 1011,
    kExtensionId = 1012,
    kNoteId = 1013,
    kFileNameLabelId = 1014,
    kOpenEditorId = 1015,
    kBrowseStylesheetId = 246,
    kBrowseFolderId = 247,
  };

  LTransformWithXSLDlg(wxWindow* parent, LFileChooser& files, LAskFolder askFolder);

  // Set before the dialog opens, read after "Transform".
  LTransformWithXSLValues values;
  // Shows a message of the dialog; without one the toolkit's message box.
  std::function<void(const std::u16string&)> showMessage;

  bool TransferDataToWindow() override;

private:
  void ReadControls();
  void ShowValues();
  void UpdateControlStates();
  void RefillList();
  void OnBrowseStylesheet(wxCommandEvent& event);
  void OnBrowseFolder(wxCommandEvent& event);
  void OnTransform(wxCommandEvent& event);
  void ShowMessage(const std::u16string& text);

  LFileChooser& files_;
  LAskFolder askFolder_;
  wxComboBox* stylesheet_ = nullptr;
  wxRadioButton* askEach_ = nullptr;
  wxRadioButton* automatic_ = nullptr;
  wxTextCtrl* destination_ = nullptr;
  wxRadioButton* allIntoFolder_ = nullptr;
  wxRadioButton* folderPerInput_ = nullptr;
  wxRadioButton* sameName_ = nullptr;
  wxRadioButton* inputName_ = nullptr;
  wxTextCtrl* fileName_ = nullptr;
  wxTextCtrl* extension_ = nullptr;
  wxCheckBox* openStandard_ = nullptr;
  wxCheckBox* openEditor_ = nullptr;
};
