// A path field with its "..." browse button beside it, the row several
// dialogs put under a label. The caller binds the button and may add more
// buttons to the row's sizer.
#pragma once

#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

struct LPathRow {
  wxBoxSizer* sizer = nullptr;
  wxTextCtrl* edit = nullptr;
};

LPathRow MakePathRow(wxWindow* parent, int editId, int browseId, const wxString& value,
                     int editWidth);
