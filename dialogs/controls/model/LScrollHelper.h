#pragma once
// The scroll state of a window that scrolls its content in units: total
// size, page size and position in both directions. It drives the window's
// scroll bars and scrolls the window's contents through LScrollWindow, so it
// needs no toolkit itself (LWindowScroller adapts a toolkit window).

// What LScrollHelper asks of its window. Sizes in pixels.
class LScrollWindow {
public:
  virtual ~LScrollWindow() = default;
  // The client area and the whole window, scroll bars included.
  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void GetWindowSize(int& width, int& height) const = 0;
  // The width of a vertical and the height of a horizontal scroll bar.
  virtual int VerticalBarWidth() const = 0;
  virtual int HorizontalBarHeight() const = 0;
  // Sets a bar to the range 0..maximum with the page and position, redrawn.
  virtual void SetScrollBar(bool vertical, int maximum, int page, int position) = 0;
  virtual int GetScrollBarPosition(bool vertical) const = 0;
  // True when the bar's range is empty (minimum equals maximum).
  virtual bool IsScrollRangeEmpty(bool vertical) const = 0;
  // Moves the window's contents by the pixels (positive: right and down).
  virtual void ScrollContents(int dx, int dy) = 0;
  // The lines per wheel notch of the desktop, -1 for page scrolling, 0 unknown.
  virtual int WheelScrollLines() const = 0;
};

class LScrollHelper {
public:
  // Scroll request codes of OnHScroll and OnVScroll.
  enum : int {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
  };
  // Horizontal line steps are always this many units.
  static constexpr int kHorizontalLine = 60;

  void Attach(LScrollWindow* window) { window_ = window; }
  void Detach() { window_ = nullptr; }
  LScrollWindow* Window() const { return window_; }

  void SetLineStep(int units) { lineStep_ = units; }
  // The total size in units; the bars follow when a window is attached.
  void SetDisplaySize(int cx, int cy);
  void SetScrollPosition(int x, int y);
  // Pages and positions from the window's size; also the owner's answer to a resize.
  void UpdateScrollBars();
  void OnSize() { UpdateScrollBars(); }
  // A scroll request; `trackPosition` is the bar's track position for the
  // thumb codes (the toolkit hands it over with the request).
  void OnHScroll(int code, int trackPosition);
  void OnVScroll(int code, int trackPosition);
  // True when the wheel event was used.
  bool OnMouseWheel(unsigned keyFlags, int delta);

  int PageX() const { return pageX_; }
  int PageY() const { return pageY_; }
  int TotalX() const { return totalX_; }
  int TotalY() const { return totalY_; }
  int PositionX() const { return positionX_; }
  int PositionY() const { return positionY_; }
  int LineStep() const { return lineStep_; }

  // Pixels per unit; an owner that scrolls by rows sets it to its row height.
  int PixelsPerUnit = 1;

private:
  void Scroll(bool vertical, int code, int trackPosition);

  LScrollWindow* window_ = nullptr;
  int pageX_ = 0;
  int pageY_ = 0;
  int totalX_ = 0;
  int totalY_ = 0;
  int positionX_ = 0;
  int positionY_ = 0;
  int lineStep_ = 1;
};
