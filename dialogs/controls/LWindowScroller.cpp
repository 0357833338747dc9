/*
 * Carries out the scroll helper's orders and answers its questions by forwarding them to one
 * toolkit window, held as a plain pointer that has to stay valid while this object is in use.
 */
#include "dialogs/controls/LWindowScroller.h"

#include <wx/settings.h>

void LWindowScroller::GetClientSize(int& width, int& height) const {
  window_->GetClientSize(&width, &height);
}

void LWindowScroller::GetWindowSize(int& width, int& height) const {
  window_->GetSize(&width, &height);
}

int LWindowScroller::VerticalBarWidth() const {
  return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, window_);
}

int LWindowScroller::HorizontalBarHeight() const {
  return wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, window_);
}

void LWindowScroller::SetScrollBar(bool vertical, int maximum, int page, int position) {
  // The toolkit counts the range as the number of units: maximum + 1.
  const int range = maximum > 0 ? maximum + 1 : 0;
  window_->SetScrollbar(vertical ? wxVERTICAL : wxHORIZONTAL, position, page, range, true);
}

int LWindowScroller::GetScrollBarPosition(bool vertical) const {
  return window_->GetScrollPos(vertical ? wxVERTICAL : wxHORIZONTAL);
}

bool LWindowScroller::IsScrollRangeEmpty(bool vertical) const {
  // The range counts units, so 1 means a maximum of 0 and leaves as little to scroll as a range of
  // 0.
  return window_->GetScrollRange(vertical ? wxVERTICAL : wxHORIZONTAL) <= 1;
}

void LWindowScroller::ScrollContents(int dx, int dy) {
  window_->ScrollWindow(dx, dy);
}
