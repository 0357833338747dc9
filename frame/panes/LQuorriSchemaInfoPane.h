#pragma once
// The docking pane "Schema Info": a read-only text of what the schema says
// at the caret (the matching definition, a keyword's help, an element's
// information) and the button "Show definition", which opens the schema at
// the definition the text came from.

#include <functional>
#include <string>

#include "frame/LQuorriDockPane.h"

class wxButton;
class wxStyledTextCtrl;
struct LFontSetting;

class LQuorriSchemaInfoPane : public LQuorriDockPane {
public:
  static constexpr int kTextId = 315;
  static constexpr int kShowDefinitionId = 316;
  using OpenDefinition = std::function<void(const std::u16string&, const std::u16string&)>;

  LQuorriSchemaInfoPane(wxWindow* parent, int windowId, const std::u16string& caption,
                        const wxFont& buttonFont);

  void SetOpenDefinition(OpenDefinition open) { openDefinition_ = std::move(open); }
  // The text (empty: none); the control stays read-only.
  void SetInfoText(std::u16string_view text);
  // The definition "Show definition" opens; enabled only with both.
  void SetDefinition(std::u16string_view schemaPath, std::u16string_view schemaPointer);
  // No text, no definition, caption "Schema Info".
  void ClearInfo();
  void SetEditorFont(const LFontSetting& font);
  // The colours of the look (text and background of every style).
  void ApplyLook(bool dark);

  std::u16string InfoText() const;
  const std::u16string& DefinitionPath() const { return definitionPath_; }
  const std::u16string& DefinitionPointer() const { return definitionPointer_; }
  wxButton* ShowDefinitionButton() const { return button_; }
  wxStyledTextCtrl* TextControl() const { return text_; }

private:
  void OnSize(wxSizeEvent& event);
  void OnShowDefinition(wxCommandEvent& event);

  wxStyledTextCtrl* text_ = nullptr;
  wxButton* button_ = nullptr;
  std::u16string definitionPath_;
  std::u16string definitionPointer_;
  OpenDefinition openDefinition_;
};
