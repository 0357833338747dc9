#pragma once
// The narrow window beside the large-file view's text that stands for the
// whole file: it shows the absolute numbers of the lines on screen (or, for
// a file shown in segments, the segment), scrolls through the file with its
// scroll bar, the wheel and the keys, selects a range of line numbers, and
// goes to a line whose number is typed. It knows nothing about the file:
// positions and scrolling go through its owner's LLineSelectorEvents.

#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>

#include "dialogs/controls/model/LLineSelectorModel.h"

class LLineSelectorEvents {
public:
  virtual ~LLineSelectorEvents() = default;
  // Make the 1-based line the first visible line.
  virtual void OnGoToLine(std::uint32_t line) = 0;
  // kind 0 one line, 1 one page, 2 the scroll bar's thumb at `line`, 3 go to
  // `line`; `forward` is down.
  virtual void OnScroll(int kind, bool forward, std::uint32_t line) = 0;
  virtual int GetLineHeight() = 0;
  virtual int GetRowHeight() = 0;
  virtual void OnSelectionChanged() = 0;
  // The top of the line's row in the selector's client coordinates; false
  // when the line is not shown.
  virtual bool GetLineTop(std::uint32_t line, int& y) = 0;
};

class LLineSelector : public wxWindow {
public:
  static constexpr int kDefaultRowHeight = 13;

  LLineSelector(wxWindow* parent, wxWindowID id);

  void SetEvents(LLineSelectorEvents* events) { events_ = events; }
  void SetLineCount(std::uint32_t lastLine);
  // With `sync` the scroll bar follows; otherwise the control is redrawn.
  void SetFirstLine(std::uint32_t line, bool sync);
  void SetSegmentCount(std::int64_t count) { segmentCount_ = count; }
  void SetSegmentInfo(std::int64_t current, std::int64_t startOffset) {
    currentSegment_ = current;
    segmentStart_ = startOffset;
  }
  void SetShowLines(bool show) { showLines_ = show; }
  void SetShowSegmentInfo(bool show) { showSegmentInfo_ = show; }
  void SyncScrollPosition();

  std::uint32_t FirstLine() const { return firstLine_; }
  std::uint32_t LastLine() const { return lastLine_; }
  const LLineSelectorModel& Model() const { return model_; }

private:
  int RowHeight() const;
  void EnsureFont(int rowHeight);
  // The row of a line as painted: top and bottom.
  bool RowOf(std::uint32_t line, int index, int& top, int& bottom) const;
  void OnPaint(wxPaintEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnScrollWin(wxScrollWinEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  LLineSelectorEvents* events_ = nullptr;
  LLineSelectorModel model_;
  std::uint32_t firstLine_ = 1;
  std::uint32_t lastLine_ = 1;
  bool showLines_ = true;
  bool showSegmentInfo_ = false;
  std::int64_t segmentCount_ = 0;
  std::int64_t currentSegment_ = 0;
  std::int64_t segmentStart_ = 0;
  wxTimer digitTimer_;
  wxFont font_;
  int fontSize_ = 0;
  int wheelRest_ = 0;
};
