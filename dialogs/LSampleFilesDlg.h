#pragma once
// The dialog "Example files", offered once at start-up: which of the three
// sample documents beside the program to open, and whether to offer them
// again at the next start.

#include <wx/dialog.h>

class wxCheckBox;

// The four check boxes; the defaults are the dialog's first values.
struct LSampleFilesChoice {
  bool libraryPool = true;     // the library sample with its schema pool
  bool invalidSchema = false;  // the JSON Schema with errors
  bool draft7Schema = false;   // the draft 7 meta-schema in the schema view
  bool dontShowAgain = false;
};

class LSampleFilesDlg : public wxDialog {
public:
  static constexpr int kLibraryPoolId = 1117;
  static constexpr int kLibraryPoolTextId = 1122;
  static constexpr int kInvalidSchemaId = 1124;
  static constexpr int kInvalidSchemaTextId = 1123;
  static constexpr int kDraft7SchemaId = 1126;
  static constexpr int kDraft7SchemaTextId = 1125;
  static constexpr int kDontShowAgainId = 1089;

  explicit LSampleFilesDlg(wxWindow* parent, const LSampleFilesChoice& values = {});

  // The check boxes as they are now.
  LSampleFilesChoice Values() const;

private:
  wxCheckBox* libraryPool_ = nullptr;
  wxCheckBox* invalidSchema_ = nullptr;
  wxCheckBox* draft7Schema_ = nullptr;
  wxCheckBox* dontShowAgain_ = nullptr;
};
