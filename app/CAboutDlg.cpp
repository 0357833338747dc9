/*
 * Lays the box out with nested sizers, an icon beside two lines of text and the button row below;
 * wxDialog closes itself on OK, so no handler is needed.
 */
#include "app/CAboutDlg.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, "About Tesloom") {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY,
                              wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
           0, wxALL, 10);
  auto* lines = new wxBoxSizer(wxVERTICAL);
  lines->Add(new wxStaticText(this, 1026, "Tesloom Desktop"), 0, wxBOTTOM, 6);
  lines->Add(new wxStaticText(this, wxID_ANY, "Version 7.4"));
  row->Add(lines, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 1, wxEXPAND);
  top->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  // Fitting comes before centring, which needs the final size.
  SetSizerAndFit(top);
  CentreOnParent();
}
