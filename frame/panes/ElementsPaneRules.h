#pragma once
// The window-free rules of the Elements and Schema Info panes: the type text
// of an Elements row, the zebra colour of a row, and where the Schema Info
// pane puts its text and its "Show definition" button.

#include <cstdint>
#include <string>

#include "grid/engine/LGridCanvas.h"

class LElementsInfoData;

// "enumeration" for an untyped property with an enumeration; otherwise the
// names of the set type flags (object, array, string, boolean, number,
// integer, null), joined by ", "; empty for flag 1 alone.
std::u16string ElementsRowTypeText(const LElementsInfoData& row);

// Rows alternate from the first (light) on.
std::uint32_t ElementsRowBackground(int rowIndex, std::uint32_t light, std::uint32_t dark);

// The text fills the pane above a 30-pixel strip; the button is 180 wide, or
// half the width less 4 in a narrow pane.
struct LSchemaInfoPaneLayout {
  LGridRect text;
  LGridRect button;
};
LSchemaInfoPaneLayout LayOutSchemaInfoPane(int clientWidth, int clientHeight);
