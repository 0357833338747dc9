#include "dialogs/controls/model/FlatHeaderLayout.h"

#include <algorithm>

bool operator==(const LReportPoint& a, const LReportPoint& b) {
  return a.x == b.x && a.y == b.y;
}

namespace {

// The part of the item still free for the parts not yet placed.
struct LFreeArea {
  int left;
  int right;
  int Width() const { return right - left; }
};

int ArrowTop(const LReportRect& rect) {
  return rect.top + (rect.Height() - kFlatHeaderArrowSize - 1) / 2;
}

// The sort arrow at the right of the free area; the area's right edge moves
// left past it and two gaps.
void PlaceArrowRight(const LFlatHeaderItemInput& input, LFreeArea& free,
                     LFlatHeaderItemParts& parts) {
  if (!input.sorted || free.Width() < kFlatHeaderArrowSize) return;
  const int top = ArrowTop(input.rect);
  parts.arrow = {free.right - kFlatHeaderArrowSize, top, free.right, top + kFlatHeaderArrowSize};
  free.right -= kFlatHeaderArrowSize + 2 * kFlatHeaderSpacing;
}

}  // namespace

LFlatHeaderItemParts LayoutFlatHeaderItem(const LFlatHeaderItemInput& input) {
  LFlatHeaderItemParts parts;
  const LReportRect& rect = input.rect;
  LFreeArea free{rect.left, rect.right};
  if (input.hasImage) {
    // An image that finds no room ends the item: nothing else is drawn.
    if (free.Width() <= 0) return parts;
    const int top = rect.top + rect.Height() / 2 - input.imageHeight / 2;
    parts.image = {free.left, top, std::min(free.left + input.imageWidth, free.right),
                   top + input.imageHeight};
    free.left += input.imageWidth + kFlatHeaderSpacing;
  }
  const int alignment = input.alignment & RCCF_ALIGNMASK;
  if (alignment != RCCF_LEFT) PlaceArrowRight(input, free, parts);

  // The caption reports the smaller of its extent and its room.
  int room = free.Width();
  if (alignment == RCCF_LEFT && input.sorted) room -= kFlatHeaderArrowSize + kFlatHeaderSpacing;
  const int width = input.hasText && room > 0 ? std::min(input.textWidth, room) : 0;
  if (width > 0) {
    int left = free.left;
    if (alignment == RCCF_RIGHT) left = free.right - width;
    if (alignment == RCCF_CENTER) left = free.left + (free.Width() - width) / 2;
    parts.text = {left, rect.top, left + width, rect.bottom};
    if (alignment == RCCF_LEFT) free.left += width + kFlatHeaderSpacing;
  }

  // Left alignment: the arrow follows the caption.
  if (alignment == RCCF_LEFT && input.sorted && free.Width() >= kFlatHeaderArrowSize) {
    const int top = ArrowTop(rect);
    parts.arrow = {free.left, top, free.left + kFlatHeaderArrowSize, top + kFlatHeaderArrowSize};
  }
  return parts;
}

std::vector<LHeaderLine> FlatHeaderArrowLines(int x, int top, bool ascending) {
  const int m = (kFlatHeaderArrowSize - 1) / 2;
  const int last = kFlatHeaderArrowSize - 1;
  if (ascending)
    return {{{x + m + 1, top}, {x + last, top + last}, true},
            {{x + last, top + last}, {x, top + last}, true},
            {{x + m, top}, {x, top + last}, false}};
  return {{{x + m + 1, top + last}, {x + last, top}, true},
          {{x + m, top + last}, {x, top}, false},
          {{x, top}, {x + kFlatHeaderArrowSize, top}, false}};
}

std::array<std::array<LReportPoint, 7>, 2> FlatHeaderDropMarkerShape(int height) {
  const int h = height;
  return {{{{{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}}},
           {{{4, h}, {4, h - 4}, {0, h - 4}, {6, h - 10}, {12, h - 4}, {8, h - 4}, {8, h}}}}};
}
