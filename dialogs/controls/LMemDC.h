#pragma once
// Off-screen device contexts for flicker-free painting. A paint handler wraps
// its paint DC in one, draws into it with the same logical coordinates, and
// the picture reaches the screen when the object goes out of scope. A
// printing DC is drawn on directly.

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "dialogs/controls/model/ReportCtrlTypes.h"

// Covers a given rectangle (the target's clip box when none is given) and
// fills it with a background colour first.
class LMemDC : public wxMemoryDC {
public:
  LMemDC(wxDC& target, const wxRect* rect, const wxColour& background);
  ~LMemDC() override;
  LMemDC(const LMemDC&) = delete;
  LMemDC& operator=(const LMemDC&) = delete;

  // The DC to draw on: this one, or the target itself when it prints.
  wxDC& Target() { return offScreen_ ? static_cast<wxDC&>(*this) : target_; }
  bool IsOffScreen() const { return offScreen_; }
  const wxRect& Area() const { return rect_; }

protected:
  // Covers the rectangle and fills nothing.
  LMemDC(wxDC& target, const wxRect* rect);

private:
  wxDC& target_;
  wxBitmap bitmap_;
  wxRect rect_;
  bool offScreen_ = false;
};

// The report grid's form: always the target's clip box, nothing filled.
class CReportCtrlMemDC : public LMemDC {
public:
  explicit CReportCtrlMemDC(wxDC& target) : LMemDC(target, nullptr) {}
};

// True for a DC that prints (no off-screen copy is made for it).
bool IsPrintingDC(const wxDC& dc);
