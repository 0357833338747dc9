#pragma once
// A toolkit window as the window of an LScrollHelper: its scroll bars, its
// sizes and the scrolling of its contents.

#include <wx/window.h>

#include "dialogs/controls/model/LScrollHelper.h"

class LWindowScroller : public LScrollWindow {
public:
  explicit LWindowScroller(wxWindow* window) : window_(window) {}

  void GetClientSize(int& width, int& height) const override;
  void GetWindowSize(int& width, int& height) const override;
  int VerticalBarWidth() const override;
  int HorizontalBarHeight() const override;
  void SetScrollBar(bool vertical, int maximum, int page, int position) override;
  int GetScrollBarPosition(bool vertical) const override;
  bool IsScrollRangeEmpty(bool vertical) const override;
  void ScrollContents(int dx, int dy) override;
  int WheelScrollLines() const override { return wheelLines_; }

  // The toolkit hands the desktop's lines per notch over with each wheel
  // event (wxMouseEvent::GetLinesPerAction, -1 for pages): the owner passes
  // them on before it forwards the event.
  void SetWheelScrollLines(int lines) { wheelLines_ = lines; }

private:
  wxWindow* window_;
  int wheelLines_ = 3;
};
