#pragma once
// The two floating windows of the report grid's header drag: the image of
// the dragged column that follows the cursor, and the red marker that points
// at the divider where the column will land. Both are popups that take no
// focus and no mouse input (the header keeps the capture while dragging).

#include <wx/popupwin.h>

class CReportCtrl;

class CFHDragWnd : public wxPopupWindow {
public:
  // Covers `screenRect` and shows the header item of `column` of `header`.
  CFHDragWnd(CReportCtrl* header, int column, const wxRect& screenRect);

  // Shown, without activation, with its centre at the screen point.
  void CentreOn(const wxPoint& screenPoint);
  int Column() const { return column_; }

  virtual void DrawContent(wxDC& dc);

private:
  void OnPaint(wxPaintEvent& event);

  CReportCtrl* header_;
  int column_;
};

class CFHDropWnd : public wxPopupWindow {
public:
  // A marker 12 pixels wide and the header's height plus 20 high, shaped as
  // two arrows that stand 10 pixels above and below the header.
  CFHDropWnd(wxWindow* header, int headerHeight);

  // Shown with its left edge at x - 6 and its top at y - height / 2 (screen).
  void MoveTo(int x, int y);
  int MarkerHeight() const { return height_; }

private:
  void OnPaint(wxPaintEvent& event);

  int height_;
};
