#pragma once
// What the schema diagram's layout and painting ask of the device they draw
// on. The diagram window paints through the toolkit's graphics context
// (rounded frames); layout passes and tests measure through a canvas that
// draws nothing. Colours are COLORREF values (0x00BBGGRR); the canvas shows
// them as they come, the boxes map them to the diagram palette first.

#include <cstdint>
#include <string_view>

#include "grid/engine/LGridCanvas.h"

enum class LDiagramFont { Normal, Semibold, Small };

// How a text is put into its rectangle.
struct LDiagramTextFlags {
  bool singleLine = true;
  bool verticalCentre = false;
  bool horizontalCentre = false;
  bool alignRight = false;
  bool endEllipsis = false;
  // Without singleLine: lines break only at the text's own line breaks.
};

class LSchemaDiagramCanvas {
public:
  virtual ~LSchemaDiagramCanvas() = default;

  // Width and height of `text` on one line (or, `wrapWidth` above 0, broken
  // at words inside that width).
  virtual void MeasureText(std::u16string_view text, LDiagramFont font, int wrapWidth, int& width,
                           int& height) = 0;
  // False for a canvas that only measures.
  virtual bool CanDraw() const { return false; }
  virtual void FillRect(const LGridRect& /*rect*/, std::uint32_t /*color*/) {}
  virtual void FillRoundRect(const LGridRect& /*rect*/, std::uint32_t /*color*/, int /*corner*/) {}
  virtual void FrameRoundRect(const LGridRect& /*rect*/, std::uint32_t /*color*/, int /*penWidth*/,
                              int /*corner*/) {}
  virtual void DrawLine(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, std::uint32_t /*color*/,
                        int /*penWidth*/) {}
  virtual void DrawText(std::u16string_view /*text*/, const LGridRect& /*rect*/,
                        LDiagramFont /*font*/, std::uint32_t /*color*/,
                        const LDiagramTextFlags& /*flags*/) {}
};
