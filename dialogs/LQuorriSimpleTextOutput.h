#pragma once
// The dialog "Output": a heading and a read-only text in an editing
// component, such as what an external tool wrote.

#include <wx/dialog.h>

#include <string>

class wxStyledTextCtrl;
class wxStaticText;

class LQuorriSimpleTextOutput : public wxDialog {
public:
  static constexpr int kHeadingId = 1018;
  static constexpr int kOutputId = 347;

  LQuorriSimpleTextOutput(wxWindow* parent, const std::u16string& heading,
                          const std::u16string& text);

  // Shows the text in the editor font (face and size in points) on every style.
  void ApplyEditorFont(const std::u16string& face, int points);

  wxStyledTextCtrl* Output() const { return output_; }

private:
  wxStyledTextCtrl* output_ = nullptr;
};
