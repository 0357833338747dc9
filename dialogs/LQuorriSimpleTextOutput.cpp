/*
 * Shows a heading above a text in a read-only Scintilla control. The constructor converts both
 * from UTF-16 to UTF-8 and fills the control; ApplyEditorFont can restyle it afterwards.
 */
#include "dialogs/LQuorriSimpleTextOutput.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "foundation/StringConvert.h"

namespace {

// The styles an editing component knows of.
constexpr int kStyleCount = 128;

}  // namespace

LQuorriSimpleTextOutput::LQuorriSimpleTextOutput(wxWindow* parent, const std::u16string& heading,
                                                 const std::u16string& text)
    : wxDialog(parent, wxID_ANY, "Output", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, kHeadingId, wxString::FromUTF8(Utf16ToUtf8(heading))), 0,
           wxLEFT | wxRIGHT | wxTOP, 10);
  output_ = new wxStyledTextCtrl(this, kOutputId, wxDefaultPosition, wxSize(560, 300));
  output_->SetCodePage(wxSTC_CP_UTF8);
  output_->SetWrapMode(wxSTC_WRAP_WORD);
  output_->SetMarginWidth(0, 0);
  output_->SetMarginWidth(1, 0);
  output_->SetUseHorizontalScrollBar(false);
  // A read-only control ignores changes, so the text must go in before SetReadOnly(true).
  output_->SetReadOnly(false);
  output_->BeginUndoAction();
  output_->ClearAll();
  const std::string utf8 = Utf16ToUtf8(text);
  // The length counts UTF-8 bytes, not characters ("é" is 2), and being passed explicitly it keeps
  // a zero byte in the text from ending it early.
  output_->AppendTextRaw(utf8.c_str(), static_cast<int>(utf8.size()));
  output_->EndUndoAction();
  output_->SetReadOnly(true);
  top->Add(output_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
}

// Face and size apply independently: an empty face or a size of 0 or less leaves that part as it
// was. Styles 0 to 127 are set.
void LQuorriSimpleTextOutput::ApplyEditorFont(const std::u16string& face, int points) {
  const wxString name = wxString::FromUTF8(Utf16ToUtf8(face));
  for (int style = 0; style < kStyleCount; ++style) {
    if (!name.empty()) output_->StyleSetFaceName(style, name);
    if (points > 0) output_->StyleSetSize(style, points);
  }
}
