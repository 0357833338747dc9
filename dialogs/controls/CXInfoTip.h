#pragma once
// A borderless info tip shaped as a rounded speech balloon whose pointer
// touches a screen point. It shows after a delay, draws its text in the
// markup of DrawMarkupText (line feeds break lines) and hides itself once
// the mouse pointer has left that point.

#include <wx/font.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

#include <string>

class CXInfoTip : public wxPopupWindow {
public:
  static constexpr int kDefaultDelayMs = 500;

  explicit CXInfoTip(wxWindow* parent);

  // Replaces the font of the text (the explorer gives its user-interface font).
  void SetTipFont(const wxFont& font) { font_ = font; }
  // Shows `text` pointing at `point` (screen) after the delay; an empty text
  // hides the tip. A new Show while the tip is up restarts the delay.
  void Show(const std::u16string& text, const wxPoint& point);
  void SetDelay(int milliseconds) { delay_ = milliseconds; }
  const std::u16string& Text() const { return text_; }
  const wxPoint& Point() const { return point_; }

  // The balloon's size for the text: the measured text inflated by 12 and 10
  // on each side, and 25 more below for the pointer.
  wxSize BalloonSize() const;

private:
  void OnShowTimer(wxTimerEvent& event);
  void OnCheckTimer(wxTimerEvent& event);
  void OnPaint(wxPaintEvent& event);
  wxSize MeasureText() const;
  wxRegion BalloonRegion(const wxSize& text) const;

  std::u16string text_;
  wxPoint point_;
  wxFont font_;
  int delay_ = kDefaultDelayMs;
  wxTimer showTimer_;
  wxTimer checkTimer_;
};
