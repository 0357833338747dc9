#pragma once
// A push button with a tooltip, for buttons made at run time such as the
// File Explorer's row of external-tool buttons. The toolkit shows the tip
// itself; the button never stays the default button of its window.

#include <wx/button.h>

#include <string>

class CButtonWithTT : public wxButton {
public:
  CButtonWithTT(wxWindow* parent, int id, const std::u16string& text, const wxSize& size);
  bool AcceptsFocusFromKeyboard() const override { return true; }
};
