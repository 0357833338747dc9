#pragma once
// The two looks of the frame's docking bars, captions and toolbars. On this
// toolkit a look is the docking manager's art: the colours of bars, sashes and
// pane captions follow the rules of LookRules.h; the toolkit theme (light, or
// the desktop's dark variant chosen at start-up) draws the rest.

#include <wx/aui/dockart.h>

#include "frame/LookRules.h"

wxColour ToColour(LRGB c);
LRGB FromColour(const wxColour& c);

// The light look: bars in the window colour lowered by 12 per channel.
class CMFCVisualManagerCustom : public wxAuiDefaultDockArt {
public:
  CMFCVisualManagerCustom();
  // Recomputes the colours after the system colours changed.
  void OnUpdateSystemColors();
};

// The dark look: fixed colours (LDarkLook).
class CMFCVisualManagerCustomDark : public wxAuiDefaultDockArt {
public:
  CMFCVisualManagerCustomDark();
};
