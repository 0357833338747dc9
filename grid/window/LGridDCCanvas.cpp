/*
 * Draws and measures text, lines and rectangles for the grid on a toolkit device context. With
 * draw_ false the painting methods return at once while the measuring ones still work, so the same
 * class serves layout and painting. Both share the context's selected font: WrapLines leaves the
 * normal font selected, so each method selects the font it needs before it measures or draws.
 */
#include "grid/window/LGridDCCanvas.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "foundation/StringConvert.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

}  // namespace

wxColour GridColour(std::uint32_t c) {
  // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. WindowColor packs
  // in the same order.
  return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void LGridFonts::DeriveFrom(const wxFont& font) {
  normal = font;
  const int height = std::max(1, font.GetPixelSize().GetHeight());
  italic = font;
  // Integer division rounds down before the floor applies: height 18 gives 12 here and 13 for
  // small, while height 12 gives 8 and 9, so both become 10.
  italic.SetPixelSize(wxSize(0, std::max(10, height * 2 / 3)));
  italic.SetStyle(wxFONTSTYLE_ITALIC);
  small = font;
  small.SetPixelSize(wxSize(0, std::max(10, height * 3 / 4)));
}

const wxFont& LGridFonts::Of(LGridFont font) const {
  switch (font) {
    case LGridFont::Italic:
      return italic;
    case LGridFont::Small:
      return small;
    default:
      return normal;
  }
}

LGridDCCanvas::LGridDCCanvas(wxDC& dc, const LGridFonts& fonts, bool draw, wxWindow* hoverWindow)
    : dc_(dc), fonts_(fonts), draw_(draw), hoverWindow_(hoverWindow) {}

std::vector<wxString> LGridDCCanvas::WrapLines(std::u16string_view text, int width) {
  dc_.SetFont(fonts_.normal);
  std::vector<wxString> lines;
  const wxString all = Wx(text);
  // The '\0' switches off wxSplit's escape character, which is a backslash by default, so a
  // backslash before a line break stays plain text.
  for (const wxString& paragraph : wxSplit(all, '\n', '\0')) {
    wxString line;
    wxString word;
    auto fits = [&](const wxString& candidate) {
      return dc_.GetTextExtent(candidate).GetWidth() <= width;
    };
    // A word is placed when the space after it is met, so the added space flushes the paragraph's
    // last word.
    const wxString words = paragraph + ' ';
    for (wxUniChar c : words) {
      if (c != ' ') {
        word += c;
        continue;
      }
      const wxString candidate = line.empty() ? word : line + ' ' + word;
      // A word wider than the width is never split: on an empty line it is taken whole, and the
      // caller's clipping cuts it.
      if (fits(candidate) || line.empty()) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
      word.clear();
    }
    lines.push_back(line);
  }
  return lines;
}

int LGridDCCanvas::MeasureWrappedHeight(std::u16string_view text, int width) {
  dc_.SetFont(fonts_.normal);
  const int lineHeight = dc_.GetCharHeight();
  return static_cast<int>(WrapLines(text, width).size()) * lineHeight;
}

int LGridDCCanvas::TextWidth(std::u16string_view text, LGridFont font) {
  dc_.SetFont(fonts_.Of(font));
  return dc_.GetTextExtent(Wx(text)).GetWidth();
}

void LGridDCCanvas::FillRect(int x, int y, int width, int height, std::uint32_t color) {
  if (!draw_ || width <= 0 || height <= 0) return;
  dc_.SetPen(*wxTRANSPARENT_PEN);
  dc_.SetBrush(wxBrush(GridColour(color)));
  dc_.DrawRectangle(x, y, width, height);
}

void LGridDCCanvas::DrawLine(int x1, int y1, int x2, int y2, std::uint32_t color) {
  if (!draw_) return;
  dc_.SetPen(wxPen(GridColour(color), 1));
  dc_.DrawLine(x1, y1, x2, y2);
}

void LGridDCCanvas::DrawFrame(int x, int y, int width, int height, std::uint32_t color,
                              int penWidth) {
  if (!draw_) return;
  dc_.SetPen(wxPen(GridColour(color), penWidth));
  dc_.SetBrush(*wxTRANSPARENT_BRUSH);
  dc_.DrawRectangle(x, y, width, height);
}

void LGridDCCanvas::DrawText(std::u16string_view text, const LGridRect& rect, LGridFont font,
                             std::uint32_t color, bool wrap, bool alignRight) {
  if (!draw_ || rect.right <= rect.left || rect.bottom <= rect.top) return;
  wxDCClipper clip(dc_,
                   wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  dc_.SetFont(fonts_.Of(font));
  dc_.SetTextForeground(GridColour(color));
  dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (wrap) {
    int y = rect.top;
    const int lineHeight = dc_.GetCharHeight();
    for (const wxString& line : WrapLines(text, rect.right - rect.left)) {
      // Lines that start below the rectangle are skipped; one that starts inside and runs over is
      // cut by the clipper.
      if (y >= rect.bottom) break;
      dc_.SetFont(fonts_.Of(font));
      dc_.DrawText(line, rect.left, y);
      y += lineHeight;
    }
    return;
  }
  wxString line = Wx(text);
  line.Replace("\n", " ");
  int x = rect.left;
  // Text wider than the rectangle loses its beginning: with left 100, right 160 and a text of 80
  // pixels, x is 80 and the first 20 pixels are clipped.
  if (alignRight) x = rect.right - dc_.GetTextExtent(line).GetWidth();
  dc_.DrawText(line, x, rect.top);
}

std::uint32_t LGridDCCanvas::WindowColor() const {
  const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  return static_cast<std::uint32_t>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
}

bool LGridDCCanvas::GetHoverPoint(int& x, int& y) const {
  if (!hoverWindow_ || !hoverWindow_->IsShownOnScreen()) return false;
  const wxPoint point = hoverWindow_->ScreenToClient(wxGetMousePosition());
  const wxSize size = hoverWindow_->GetClientSize();
  // Width and height are themselves outside. On false, x and y keep the caller's values.
  if (point.x < 0 || point.y < 0 || point.x >= size.x || point.y >= size.y) return false;
  x = point.x;
  y = point.y;
  return true;
}
