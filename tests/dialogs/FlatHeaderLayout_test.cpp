// The parts of a flat header item and the shapes the header draws.

#include "dialogs/controls/model/FlatHeaderLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
  const char* name;
  LFlatHeaderItemInput input;
  LReportRect image;
  LReportRect text;
  LReportRect arrow;
};

// An item from x 6 to 194 (200 wide, narrowed by the spacing), 20 high;
// a 16 x 16 image and a 40 pixel caption where asked.
LFlatHeaderItemInput Item(int alignment, bool image, bool sorted, int right = 194) {
  LFlatHeaderItemInput input;
  input.rect = {6, 0, right, 20};
  input.alignment = alignment;
  input.hasImage = image;
  input.imageWidth = input.imageHeight = image ? 16 : 0;
  input.hasText = true;
  input.textWidth = 40;
  input.sorted = sorted;
  return input;
}

TEST(FlatHeaderLayout, PlacesImageCaptionAndArrowByAlignment) {
  // Arrow top: (20 - 8 - 1) / 2 = 5.
  const LayoutCase cases[] = {
      {"left, plain", Item(RCCF_LEFT, false, false), {}, {6, 0, 46, 20}, {}},
      {"left, image and arrow after the caption",
       Item(RCCF_LEFT, true, true),
       {6, 2, 22, 18},
       {28, 0, 68, 20},
       {74, 5, 82, 13}},
      {"right: arrow at the edge, caption before it",
       Item(RCCF_RIGHT, false, true),
       {},
       {134, 0, 174, 20},
       {186, 5, 194, 13}},
      {"centre: caption centred in what the arrow leaves",
       Item(RCCF_CENTER, false, true),
       {},
       {70, 0, 110, 20},
       {186, 5, 194, 13}},
      // 30 pixels: the caption keeps room for the arrow and gets 16 of its 40.
      {"left, narrow: caption cut, arrow still fits",
       Item(RCCF_LEFT, false, true, 36),
       {},
       {6, 0, 22, 20},
       {28, 5, 36, 13}},
      {"image without room: nothing at all", Item(RCCF_LEFT, true, true, 6), {}, {}, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LFlatHeaderItemParts parts = LayoutFlatHeaderItem(c.input);
    EXPECT_EQ(parts.image, c.image);
    EXPECT_EQ(parts.text, c.text);
    EXPECT_EQ(parts.arrow, c.arrow);
  }
}

TEST(FlatHeaderLayout, ArrowPointsUpWhenAscendingAndDownWhenDescending) {
  const std::vector<LHeaderLine> up = FlatHeaderArrowLines(10, 5, true);
  ASSERT_EQ(up.size(), 3u);
  // Apex at the top, base along the bottom row.
  EXPECT_EQ(up[0], (LHeaderLine{{14, 5}, {17, 12}, true}));
  EXPECT_EQ(up[1], (LHeaderLine{{17, 12}, {10, 12}, true}));
  EXPECT_EQ(up[2], (LHeaderLine{{13, 5}, {10, 12}, false}));
  const std::vector<LHeaderLine> down = FlatHeaderArrowLines(10, 5, false);
  ASSERT_EQ(down.size(), 3u);
  // Apex at the bottom, base along the top row in the shadow colour.
  EXPECT_EQ(down[0], (LHeaderLine{{14, 12}, {17, 5}, true}));
  EXPECT_EQ(down[1], (LHeaderLine{{13, 12}, {10, 5}, false}));
  EXPECT_EQ(down[2], (LHeaderLine{{10, 5}, {18, 5}, false}));
}

TEST(FlatHeaderLayout, DropMarkerArrowsPointAtTheDividerFromAboveAndBelow) {
  const int height = FlatHeaderDropMarkerHeight(22);
  EXPECT_EQ(height, 42);
  const auto shape = FlatHeaderDropMarkerShape(height);
  // The top arrow's tip is 9 below the top, the bottom one's 10 above the
  // bottom: both at x 6, the middle of the 12 pixel window.
  EXPECT_EQ(shape[0][3], (LReportPoint{6, 9}));
  EXPECT_EQ(shape[1][3], (LReportPoint{6, height - 10}));
  for (const auto& arrow : shape)
    for (const LReportPoint& point : arrow) {
      EXPECT_GE(point.x, 0);
      EXPECT_LE(point.x, 12);
      EXPECT_GE(point.y, 0);
      EXPECT_LE(point.y, height);
    }
}

}  // namespace
