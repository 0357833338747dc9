#pragma once
// The About box: the program icon, the product line and the version.

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
  explicit CAboutDlg(wxWindow* parent);
};
