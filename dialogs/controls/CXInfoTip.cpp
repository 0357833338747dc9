/*
 * Shows a balloon with marked-up text whose pointer touches a given screen point, after a delay,
 * and hides it once the mouse has left that point. Show only stores the text and point and starts
 * a one-shot timer; when it fires, the balloon is measured, placed, shaped and shown. A second
 * timer then polls the mouse position. Measuring and painting must use the same font and break
 * conversion, or the text would not fit its balloon.
 */
#include "dialogs/controls/CXInfoTip.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "dialogs/controls/DrawMarkupText.h"

namespace {

constexpr int kInsetX = 12;
constexpr int kInsetY = 10;
constexpr int kPointerHeight = 25;
constexpr int kCheckMs = 500;

std::u16string WithMarkupBreaks(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\n')
      out += u"<br/>";
    else
      out += c;
  }
  return out;
}

}  // namespace

CXInfoTip::CXInfoTip(wxWindow* parent)
    : wxPopupWindow(parent, wxBORDER_NONE | wxFRAME_SHAPED),
      font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)),
      showTimer_(this),
      checkTimer_(this) {
  // OnPaint draws the whole background itself, so the toolkit need not erase it first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CXInfoTip::OnPaint, this);
  Bind(wxEVT_TIMER, &CXInfoTip::OnShowTimer, this, showTimer_.GetId());
  Bind(wxEVT_TIMER, &CXInfoTip::OnCheckTimer, this, checkTimer_.GetId());
}

void CXInfoTip::Show(const std::u16string& text, const wxPoint& point) {
  text_ = text;
  point_ = point;
  // Both timers stop, so a tip still waiting for its delay cannot appear after the hide.
  if (text.empty()) {
    showTimer_.Stop();
    checkTimer_.Stop();
    Hide();
    return;
  }
  // Another call during the delay starts the wait afresh, with the newer text and point.
  showTimer_.StartOnce(delay_);
}

wxSize CXInfoTip::MeasureText() const {
  wxMemoryDC dc;
  wxBitmap scratch(1, 1);
  dc.SelectObject(scratch);
  dc.SetFont(font_);
  // The rectangle is the room offered to the text; the calculating call draws nothing and changes
  // it to the size needed.
  wxRect rect(0, 0, 2000, 2000);
  DrawMarkupText(&dc, WithMarkupBreaks(text_), &rect, kDrawTextCalcRect);
  return rect.GetSize();
}

wxSize CXInfoTip::BalloonSize() const {
  const wxSize text = MeasureText();
  // Text of 100 x 20 gives 124 x 65: insets on both sides, and the pointer's strip below.
  return wxSize(text.x + 2 * kInsetX, text.y + 2 * kInsetY + kPointerHeight);
}

wxRegion CXInfoTip::BalloonRegion(const wxSize& size) const {
  const int w = size.x;
  const int h = size.y - kPointerHeight;
  wxRegion region(0, 0, w, h);
  // Round the corners a little (a rounded rectangle of 12 x 10 corners).
  for (int y = 0; y < 3; ++y) {
    // Rows 0, 1 and 2 lose 3, 2 and 1 pixels at each end, mirrored at the bottom.
    const int cut = 3 - y;
    region.Subtract(wxRect(0, y, cut, 1));
    region.Subtract(wxRect(w - cut, y, cut, 1));
    region.Subtract(wxRect(0, h - 1 - y, cut, 1));
    region.Subtract(wxRect(w - cut, h - 1 - y, cut, 1));
  }
  const wxPoint pointer[] = {wxPoint(w - 12, h - 10), wxPoint(w - 12, h + 15),
                             wxPoint(w - 37, h - 10)};
  region.Union(wxRegion(3, pointer));
  return region;
}

void CXInfoTip::OnShowTimer(wxTimerEvent&) {
  const wxSize size = BalloonSize();
  const int h = size.y - kPointerHeight;
  // Puts the pointer's tip, at (width - 12, h + 15) in the window, on `point_`. For size 124 x 65
  // and point (500, 300) the window goes to (388, 245), and its tip at (112, 55) meets the point.
  SetSize(point_.x - size.x + 12, point_.y - (h + kPointerHeight) + 10, size.x, size.y);
  SetShape(BalloonRegion(size));
  wxPopupWindow::Show(true);
  Raise();
  Refresh();
  Update();
  checkTimer_.Start(kCheckMs);
}

void CXInfoTip::OnCheckTimer(wxTimerEvent&) {
  // Both positions are in screen coordinates; a move of a single pixel is enough to hide the tip
  // at the next check.
  if (wxGetMousePosition() != point_) {
    checkTimer_.Stop();
    Hide();
  }
}

void CXInfoTip::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  const int h = size.y - kPointerHeight;
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
  dc.DrawRoundedRectangle(0, 0, size.x, h, 4);
  const wxPoint pointer[] = {wxPoint(size.x - 12, h - 1), wxPoint(size.x - 12, h + 15),
                             wxPoint(size.x - 36, h - 1)};
  dc.DrawPolygon(3, pointer);
  // The pointer's top edge joins the balloon without a line.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.DrawLine(size.x - 35, h - 1, size.x - 12, h - 1);
  dc.SetFont(font_);
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  dc.SetBackgroundMode(wxTRANSPARENT);
  wxRect rect(kInsetX, kInsetY, size.x - kInsetX, h - kInsetY);
  DrawMarkupText(&dc, WithMarkupBreaks(text_), &rect, 0);
}
