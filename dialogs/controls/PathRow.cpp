/*
 * Builds a text field that takes the spare width and a browse button beside it, and returns the
 * field with its sizer for the caller to place.
 */
#include "dialogs/controls/PathRow.h"

#include <wx/button.h>

LPathRow MakePathRow(wxWindow* parent, int editId, int browseId, const wxString& value,
                     int editWidth) {
  LPathRow row;
  row.sizer = new wxBoxSizer(wxHORIZONTAL);
  row.edit = new wxTextCtrl(parent, editId, value, wxDefaultPosition, wxSize(editWidth, -1));
  row.sizer->Add(row.edit, 1, wxALIGN_CENTER_VERTICAL);
  row.sizer->Add(
      new wxButton(parent, browseId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
      wxLEFT, 4);
  return row;
}
