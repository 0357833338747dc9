#pragma once
// Where the parts of one header item go in the report grid's flat header:
// the image, the caption and the sort arrow, for each alignment, and the
// shapes the header draws (the sort arrow's lines, the drop marker's arrows).
// Window-free, so that the geometry is tested without painting.

#include <array>
#include <vector>

#include "dialogs/controls/model/ReportCtrlTypes.h"

// The gap between the parts of an item and the inner margin of every item.
inline constexpr int kFlatHeaderSpacing = 6;
// The sort arrow is a square of this size.
inline constexpr int kFlatHeaderArrowSize = 8;

struct LFlatHeaderItemInput {
  LReportRect rect;           // the item, already narrowed by the spacing on both sides
  int alignment = RCCF_LEFT;  // RCCF_LEFT, RCCF_RIGHT or RCCF_CENTER
  bool hasImage = false;      // HDF_IMAGE with an image in the list
  int imageWidth = 0;
  int imageHeight = 0;
  bool hasText = false;  // HDF_STRING
  int textWidth = 0;     // the caption's extent in the header's font
  bool sorted = false;   // the item of the sort marker
};

// A part is drawn when its rectangle is not empty.
struct LFlatHeaderItemParts {
  LReportRect image;  // where the image is drawn (clipped to the item)
  LReportRect text;   // where the caption is drawn (ellipsis when narrower than the text)
  LReportRect arrow;  // the sort arrow's 8 x 8 square
};

LFlatHeaderItemParts LayoutFlatHeaderItem(const LFlatHeaderItemInput& input);

struct LHeaderLine {
  LReportPoint from;
  LReportPoint to;
  bool highlight = true;  // the arrow highlight colour, else the arrow shadow colour
  bool operator==(const LHeaderLine&) const = default;
};
bool operator==(const LReportPoint& a, const LReportPoint& b);

// The lines of a sort arrow whose square starts at (x, top): ascending points
// up, descending down.
std::vector<LHeaderLine> FlatHeaderArrowLines(int x, int top, bool ascending);

// The two arrows of the drop marker, a window 12 pixels wide and `height`
// high: one at the top pointing down, one at the bottom pointing up.
std::array<std::array<LReportPoint, 7>, 2> FlatHeaderDropMarkerShape(int height);
// The marker's height: the header's client height plus 20.
inline int FlatHeaderDropMarkerHeight(int headerHeight) {
  return headerHeight + 20;
}
