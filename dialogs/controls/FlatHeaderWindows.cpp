/*
 * Implements two popups for dragging a header column. CFHDragWnd has the header paint one column's
 * item through an off-screen DC, while CFHDropWnd cuts its window to arrow shapes and fills it
 * with one colour. Both start disabled and first appear through CentreOn or MoveTo, which take
 * screen coordinates.
 */
#include "dialogs/controls/FlatHeaderWindows.h"

#include <wx/dcclient.h>
#include <wx/region.h>

#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/LMemDC.h"
#include "dialogs/controls/model/FlatHeaderLayout.h"

namespace {

constexpr int kMarkerWidth = 12;
const wxColour kMarkerColour(255, 0, 0);

}  // namespace

CFHDragWnd::CFHDragWnd(CReportCtrl* header, int column, const wxRect& screenRect)
    : wxPopupWindow(header, wxBORDER_NONE), header_(header), column_(column) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetSize(screenRect);
  Disable();
  Bind(wxEVT_PAINT, &CFHDragWnd::OnPaint, this);
}

void CFHDragWnd::CentreOn(const wxPoint& screenPoint) {
  const wxSize size = GetSize();
  Move(screenPoint.x - size.x / 2, screenPoint.y - size.y / 2);
  if (!IsShown()) Show();
  Refresh(false);
}

void CFHDragWnd::DrawContent(wxDC& dc) {
  const wxSize size = GetClientSize();
  header_->DrawHeaderItemFrame(dc, LReportRect{0, 0, size.x, size.y}, column_, false);
}

void CFHDragWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC paint(this);
  // The memory DC takes its area from the target's clip box, so the clip must be set before it is
  // built.
  paint.SetClippingRegion(wxRect(GetClientSize()));
  CReportCtrlMemDC memory(paint);
  DrawContent(memory.Target());
}

CFHDropWnd::CFHDropWnd(wxWindow* header, int headerHeight)
    : wxPopupWindow(header, wxBORDER_NONE | wxFRAME_SHAPED),
      height_(FlatHeaderDropMarkerHeight(headerHeight)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetSize(kMarkerWidth, height_);
  Disable();
  // The seven-point outlines are joined into one region; the plain rectangle filled in OnPaint
  // shows only inside it.
  wxRegion shape;
  for (const auto& arrow : FlatHeaderDropMarkerShape(height_)) {
    wxPoint points[7];
    for (int i = 0; i < 7; ++i) points[i] = wxPoint(arrow[i].x, arrow[i].y);
    shape.Union(wxRegion(7, points, wxODDEVEN_RULE));
  }
  SetShape(shape);
  Bind(wxEVT_PAINT, &CFHDropWnd::OnPaint, this);
}

void CFHDropWnd::MoveTo(int x, int y) {
  // A marker 40 high sent to (100, 50) gets its corner at (94, 30).
  Move(x - kMarkerWidth / 2, y - height_ / 2);
  if (!IsShown()) Show();
  Raise();
}

void CFHDropWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kMarkerColour));
  dc.DrawRectangle(0, 0, kMarkerWidth, height_);
}
