/*
 * Hosts a styled text control and a button, placed by hand from LayOutSchemaInfoPane on each
 * resize rather than by a sizer. The text and the definition are set separately: SetInfoText fills
 * the control, while SetDefinition stores the target and enables the button. A click passes both
 * stored strings to the openDefinition_ callback.
 */
#include "frame/panes/LQuorriSchemaInfoPane.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/stc/stc.h>

#include "foundation/LFontSetting.h"
#include "foundation/StringConvert.h"
#include "frame/LookRules.h"
#include "frame/VisualManagers.h"
#include "frame/panes/ElementsPaneRules.h"

LQuorriSchemaInfoPane::LQuorriSchemaInfoPane(wxWindow* parent, int windowId,
                                             const std::u16string& caption,
                                             const wxFont& buttonFont)
    : LQuorriDockPane(parent, windowId, caption) {
  text_ = new wxStyledTextCtrl(this, kTextId);
  text_->SetCodePage(wxSTC_CP_UTF8);
  text_->SetWrapMode(wxSTC_WRAP_CHAR);
  text_->SetMarginWidth(0, 0);
  text_->SetMarginWidth(1, 0);
  text_->SetUseHorizontalScrollBar(false);
  text_->SetReadOnly(true);
  button_ = new wxButton(this, kShowDefinitionId, "Show definition", wxDefaultPosition,
                         wxDefaultSize, wxBU_EXACTFIT);
  if (buttonFont.IsOk()) button_->SetFont(buttonFont);
  button_->Disable();
  ApplyLook(false);
  Bind(wxEVT_SIZE, &LQuorriSchemaInfoPane::OnSize, this);
  button_->Bind(wxEVT_BUTTON, &LQuorriSchemaInfoPane::OnShowDefinition, this);
}

void LQuorriSchemaInfoPane::ApplyLook(bool dark) {
  const wxColour back =
      dark ? ToColour(LDarkLook::Face) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour fore =
      dark ? ToColour(LDarkLook::Text) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  SetBackgroundColour(back);
  // wxSTC_STYLE_DEFAULT is 32, so styles 0 to 32 are coloured, the default one included.
  for (int style = 0; style <= wxSTC_STYLE_DEFAULT; ++style) {
    text_->StyleSetBackground(style, back);
    text_->StyleSetForeground(style, fore);
  }
  text_->SetCaretForeground(fore);
  Refresh();
}

void LQuorriSchemaInfoPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize size = GetClientSize();
  const LSchemaInfoPaneLayout layout = LayOutSchemaInfoPane(size.x, size.y);
  auto place = [](wxWindow* window, const LGridRect& r) {
    // A right edge of 10 with a left edge of 14 gives width 0 here, not -4.
    window->SetSize(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
  };
  place(text_, layout.text);
  place(button_, layout.button);
}

void LQuorriSchemaInfoPane::SetInfoText(std::u16string_view text) {
  // The control refuses changes while it is read-only, even those made by the program, so the flag
  // is lifted for the update and set again at the end.
  text_->SetReadOnly(false);
  text_->BeginUndoAction();
  text_->ClearAll();
  if (!text.empty()) {
    const std::string utf8 = Utf16ToUtf8(text);
    text_->AppendTextRaw(utf8.c_str(), static_cast<int>(utf8.size()));
  }
  text_->EndUndoAction();
  // Drops the undo record, so that replaced texts do not pile up in the control.
  text_->EmptyUndoBuffer();
  text_->SetReadOnly(true);
}

void LQuorriSchemaInfoPane::SetDefinition(std::u16string_view schemaPath,
                                          std::u16string_view schemaPointer) {
  definitionPath_ = schemaPath;
  definitionPointer_ = schemaPointer;
  button_->Enable(!definitionPath_.empty() && !definitionPointer_.empty());
}

void LQuorriSchemaInfoPane::ClearInfo() {
  SetDefinition(u"", u"");
  SetInfoText(u"");
  SetCaption(u"Schema Info");
}

std::u16string LQuorriSchemaInfoPane::InfoText() const {
  return Utf8ToUtf16(std::string(text_->GetTextRaw().data()));
}

void LQuorriSchemaInfoPane::SetEditorFont(const LFontSetting& font) {
  // A setting without a face name or with a size of zero or less leaves the current font in place.
  if (font.Name.empty() || font.Size <= 0) return;
  const wxString face = wxString::FromUTF8(Utf16ToUtf8(font.Name));
  for (int style = 0; style < 128; ++style) {
    text_->StyleSetFaceName(style, face);
    text_->StyleSetSize(style, font.Size);
  }
}

void LQuorriSchemaInfoPane::OnShowDefinition(wxCommandEvent&) {
  if (definitionPath_.empty() || definitionPointer_.empty() || !openDefinition_) return;
  // The callback receives references, and what it does may lead back to SetDefinition; copies keep
  // its arguments unchanged while it runs.
  const std::u16string path = definitionPath_;
  const std::u16string pointer = definitionPointer_;
  openDefinition_(path, pointer);
}
