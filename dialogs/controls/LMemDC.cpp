/*
 * Gives painting code a bitmap-backed DC that shares the target's logical coordinates and copies
 * itself to the target on destruction. When the target prints or the bitmap cannot be created,
 * offScreen_ stays false and Target() returns the target itself, so callers must draw through
 * Target().
 */
#include "dialogs/controls/LMemDC.h"

#include <wx/brush.h>
#include <wx/dcprint.h>
#include <wx/pen.h>

namespace {

wxRect ClipBoxOf(wxDC& dc) {
  wxCoord x = 0;
  wxCoord y = 0;
  wxCoord width = 0;
  wxCoord height = 0;
  dc.GetClippingBox(&x, &y, &width, &height);
  // An empty clip box is taken as no clipping, and the whole DC is covered.
  if (width <= 0 || height <= 0) {
    const wxSize size = dc.GetSize();
    return wxRect(dc.DeviceToLogicalX(0), dc.DeviceToLogicalY(0), dc.DeviceToLogicalXRel(size.x),
                  dc.DeviceToLogicalYRel(size.y));
  }
  return wxRect(x, y, width, height);
}

// Makes the memory DC draw the rectangle of the target, in the target's
// logical coordinates.
bool PrepareOffScreen(wxMemoryDC& memory, wxDC& target, const wxRect& rect, wxBitmap& bitmap) {
  const int width = std::max(target.LogicalToDeviceXRel(rect.width), 1);
  const int height = std::max(target.LogicalToDeviceYRel(rect.height), 1);
  bitmap.Create(width, height);
  if (!bitmap.IsOk()) return false;
  memory.SelectObject(bitmap);
  double scaleX = 1;
  double scaleY = 1;
  target.GetUserScale(&scaleX, &scaleY);
  memory.SetUserScale(scaleX, scaleY);
  memory.SetMapMode(target.GetMapMode());
  // Shifts the rectangle's corner to the bitmap's first pixel: x = 40 at scale 2 gives an origin
  // of -80.
  memory.SetDeviceOrigin(-target.LogicalToDeviceXRel(rect.x), -target.LogicalToDeviceYRel(rect.y));
  return true;
}

}  // namespace

bool IsPrintingDC(const wxDC& dc) {
  return dc.IsKindOf(wxCLASSINFO(wxPrinterDC));
}

LMemDC::LMemDC(wxDC& target, const wxRect* rect)
    : wxMemoryDC(&target), target_(target), rect_(rect ? *rect : ClipBoxOf(target)) {
  offScreen_ = !IsPrintingDC(target) && PrepareOffScreen(*this, target, rect_, bitmap_);
}

LMemDC::LMemDC(wxDC& target, const wxRect* rect, const wxColour& background)
    : LMemDC(target, rect) {
  wxDC& dc = Target();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(background));
  dc.DrawRectangle(rect_);
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

LMemDC::~LMemDC() {
  if (!offScreen_) return;
  target_.Blit(rect_.x, rect_.y, rect_.width, rect_.height, this, rect_.x, rect_.y);
  // bitmap_ is destroyed before the wxMemoryDC base, so it must be deselected here.
  SelectObject(wxNullBitmap);
}
