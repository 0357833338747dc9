/*
 * Sets the colours of the docking art for a light and a dark look. Both constructors set the bar
 * and border colours themselves and share one helper for the captions. The light look derives its
 * colours from the system's and can be recomputed; the dark one is set once, from fixed colours
 * except for the active caption's fill.
 */
#include "frame/VisualManagers.h"

#include <wx/settings.h>

wxColour ToColour(LRGB c) {
  return wxColour(c.r, c.g, c.b);
}

LRGB FromColour(const wxColour& c) {
  return {c.Red(), c.Green(), c.Blue()};
}

namespace {

void ApplyCaptionColours(wxAuiDockArt& art, LRGB barBase, bool dark) {
  // Active captions take the highlight colour with the highlighted text; the
  // inactive ones a lightened bar colour with a text that stays readable.
  art.SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR,
                wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  // The gradient's end colour is set as well, so that no default colour remains beside the chosen
  // one.
  art.SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR,
                wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  // The fill is the system highlight in both looks; only the text differs.
  art.SetColour(
      wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR,
      dark ? ToColour(LDarkLook::Bright) : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  const LCaptionColours inactive = InactiveCaptionColours(barBase, dark);
  art.SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, ToColour(inactive.fill));
  art.SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, ToColour(inactive.fill));
  art.SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, ToColour(inactive.text));
  art.SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_NONE);
}

}  // namespace

// Uses the same path as a later colour change, so both give equal results.
CMFCVisualManagerCustom::CMFCVisualManagerCustom() {
  OnUpdateSystemColors();
}

// The bar colour comes first, because the inactive captions are derived from it.
void CMFCVisualManagerCustom::OnUpdateSystemColors() {
  const LRGB bar = LightBarBackground(FromColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, ToColour(bar));
  SetColour(wxAUI_DOCKART_SASH_COLOUR, ToColour(bar));
  ApplyCaptionColours(*this, bar, false);
  SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
}

CMFCVisualManagerCustomDark::CMFCVisualManagerCustomDark() {
  SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, ToColour(LDarkLook::BarBackground));
  SetColour(wxAUI_DOCKART_SASH_COLOUR, ToColour(LDarkLook::BarBackground));
  // Border and bar share one colour, so no outline shows.
  SetColour(wxAUI_DOCKART_BORDER_COLOUR, ToColour(LDarkLook::BarBackground));
  SetColour(wxAUI_DOCKART_GRIPPER_COLOUR, ToColour(LDarkLook::BarLight));
  ApplyCaptionColours(*this, LDarkLook::BarBackground, true);
}
