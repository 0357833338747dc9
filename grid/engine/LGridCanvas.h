#pragma once
// What a grid's layout and painting ask of the device they draw on: text
// measuring and a few drawing primitives. The window paints through the
// toolkit's device context; layout passes and tests measure through a canvas
// that draws nothing, so the box model needs no window.

#include <cstdint>
#include <string_view>

enum class LGridFont { Normal, Italic, Small };

struct LGridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class LGridCanvas {
public:
  virtual ~LGridCanvas() = default;

  // Height of `text` broken into lines at word boundaries inside `width`
  // pixels, in the grid font.
  virtual int MeasureWrappedHeight(std::u16string_view text, int width) = 0;
  // Width of `text` on one line.
  virtual int TextWidth(std::u16string_view text, LGridFont font) = 0;

  // False for a canvas that only measures: painting then lays out only.
  virtual bool CanDraw() const { return false; }
  virtual void FillRect(int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                        std::uint32_t /*color*/) {}
  virtual void DrawLine(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, std::uint32_t /*color*/) {}
  // An unfilled rectangle with a pen `penWidth` pixels wide.
  virtual void DrawFrame(int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                         std::uint32_t /*color*/, int /*penWidth*/) {}
  // Text in the rectangle, transparent; `wrap` breaks lines at words, else
  // one line; `alignRight` ends the text at the rectangle's right edge.
  virtual void DrawText(std::u16string_view /*text*/, const LGridRect& /*rect*/, LGridFont /*font*/,
                        std::uint32_t /*color*/, bool /*wrap*/, bool /*alignRight*/) {}
  // The window colour of the current look.
  virtual std::uint32_t WindowColor() const { return 0xFFFFFF; }
  // The mouse in the grid's client coordinates, when it is over the grid.
  virtual bool GetHoverPoint(int& /*x*/, int& /*y*/) const { return false; }
};
