/*
 * Keeps total, page and position in units for both directions and turns them into scroll bar
 * settings and pixel shifts of the contents. Size and position changes go through
 * UpdateScrollBars, which works out the pages again; scroll requests and the wheel end in Scroll,
 * which uses the pages stored there. The bars therefore have to be updated after a resize before
 * requests are clamped correctly.
 */
#include "dialogs/controls/model/LScrollHelper.h"

#include <algorithm>
#include <cstdlib>

void LScrollHelper::SetDisplaySize(int cx, int cy) {
  totalX_ = cx;
  totalY_ = cy;
  if (window_) UpdateScrollBars();
}

void LScrollHelper::SetScrollPosition(int x, int y) {
  positionX_ = x;
  positionY_ = y;
  UpdateScrollBars();
}

void LScrollHelper::UpdateScrollBars() {
  if (!window_) return;
  int clientWidth = 0;
  int clientHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  window_->GetClientSize(clientWidth, clientHeight);
  window_->GetWindowSize(windowWidth, windowHeight);
  // The size the client area has without the bars that are showing.
  const int barWidth = window_->VerticalBarWidth();
  const int barHeight = window_->HorizontalBarHeight();
  // A window at least one bar wider than its client area counts as showing that bar: client 283
  // and bar 17 in a window of 300 give 300. The page then does not depend on whether the bar is
  // showing.
  if (windowWidth >= clientWidth + barWidth) clientWidth += barWidth;
  if (windowHeight >= clientHeight + barHeight) clientHeight += barHeight;
  const int unit = std::max(PixelsPerUnit, 1);

  int shift[2] = {0, 0};
  for (int vertical = 0; vertical < 2; ++vertical) {
    int& page = vertical ? pageY_ : pageX_;
    int& position = vertical ? positionY_ : positionX_;
    const int total = vertical ? totalY_ : totalX_;
    const int pageUnits = (vertical ? clientHeight : clientWidth) / unit;
    // The bar still holds the position last displayed, while SetScrollPosition may already have
    // changed the member; the shift is measured from the bar.
    const int before = window_->GetScrollBarPosition(vertical != 0);
    if (pageUnits < total) {
      // A changed page scales the position with it: position 40 goes to 20 when the page shrinks
      // from 20 to 10. Page 0 means there is no earlier page to scale from.
      if (page > 0 && position > 0)
        position = static_cast<int>(position * static_cast<double>(pageUnits) / page);
      page = pageUnits;
      position = std::max(std::min(position, total - page - 1), 0);
      window_->SetScrollBar(vertical != 0, total - 1, page, position);
    } else {
      // Everything fits: the empty range turns the bar off, and page 0 skips the scaling next
      // time.
      page = 0;
      position = 0;
      window_->SetScrollBar(vertical != 0, 0, 0, 0);
    }
    shift[vertical] = before - position;
  }
  if (shift[0] != 0 || shift[1] != 0) window_->ScrollContents(shift[0] * unit, shift[1] * unit);
}

void LScrollHelper::OnHScroll(int code, int trackPosition) {
  Scroll(false, code, trackPosition);
}

void LScrollHelper::OnVScroll(int code, int trackPosition) {
  Scroll(true, code, trackPosition);
}

void LScrollHelper::Scroll(bool vertical, int code, int trackPosition) {
  if (!window_ || code < kLineUp || code > kThumbTrack) return;
  int& position = vertical ? positionY_ : positionX_;
  const int page = vertical ? pageY_ : pageX_;
  const int total = vertical ? totalY_ : totalX_;
  const int line = vertical ? lineStep_ : kHorizontalLine;
  int step = 0;
  switch (code) {
    case kLineUp:
      step = -line;
      break;
    case kLineDown:
      step = line;
      break;
    case kPageUp:
      step = -page;
      break;
    case kPageDown:
      step = page;
      break;
    default:
      // Both thumb codes carry an absolute position, turned into a step here so that all codes
      // share the clamp below.
      step = trackPosition - position;
      break;
  }
  // With total 100 and page 20, a page down from 75 stops at 80. The inner max keeps the upper
  // bound from falling below 0, which std::clamp requires.
  const int target = std::clamp(position + step, 0, std::max(total - page, 0));
  if (target == position) return;
  const int change = target - position;
  position = target;
  window_->SetScrollBar(vertical, std::max(total - 1, 0), page, position);
  // Contents move against the position: scrolling down shifts them up.
  const int pixels = -change * std::max(PixelsPerUnit, 1);
  window_->ScrollContents(vertical ? 0 : pixels, vertical ? pixels : 0);
}

bool LScrollHelper::OnMouseWheel(unsigned /*keyFlags*/, int delta) {
  if (!window_ || window_->IsScrollRangeEmpty(true)) return false;
  const int lines = window_->WheelScrollLines();
  if (lines == -1) {
    OnVScroll(delta > 0 ? kPageUp : kPageDown, 0);
    return true;
  }
  // 3 lines and a delta of 240 give n = 6 and two steps; anything below 6 gives one step, even a
  // delta under 120.
  const int n = lines * (std::abs(delta) / 120);
  const int count = n < 6 ? 1 : n / 3;
  for (int i = 0; i < count; ++i) OnVScroll(delta > 0 ? kLineUp : kLineDown, 0);
  return true;
}
