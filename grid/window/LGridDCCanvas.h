#pragma once
// The grid's canvas over a toolkit device context: text in the three grid
// fonts, rectangles and lines in COLORREF colours.

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/window.h>

#include "grid/engine/LGridCanvas.h"

struct LGridFonts {
  wxFont normal;
  wxFont italic;
  wxFont small;
  // Italic two thirds and small three quarters of the grid font's height,
  // neither below 10 pixels.
  void DeriveFrom(const wxFont& font);
  const wxFont& Of(LGridFont font) const;
};

class LGridDCCanvas : public LGridCanvas {
public:
  // `hoverWindow` (may be null) gives the mouse position for hover colours.
  LGridDCCanvas(wxDC& dc, const LGridFonts& fonts, bool draw, wxWindow* hoverWindow);

  int MeasureWrappedHeight(std::u16string_view text, int width) override;
  int TextWidth(std::u16string_view text, LGridFont font) override;
  bool CanDraw() const override { return draw_; }
  void FillRect(int x, int y, int width, int height, std::uint32_t color) override;
  void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t color) override;
  void DrawFrame(int x, int y, int width, int height, std::uint32_t color, int penWidth) override;
  void DrawText(std::u16string_view text, const LGridRect& rect, LGridFont font,
                std::uint32_t color, bool wrap, bool alignRight) override;
  std::uint32_t WindowColor() const override;
  bool GetHoverPoint(int& x, int& y) const override;

private:
  // The text broken into lines that fit `width` in the grid font.
  std::vector<wxString> WrapLines(std::u16string_view text, int width);

  wxDC& dc_;
  const LGridFonts& fonts_;
  bool draw_;
  wxWindow* hoverWindow_;
};

wxColour GridColour(std::uint32_t colorref);
