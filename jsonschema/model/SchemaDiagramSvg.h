#pragma once
// The SVG elements of the schema diagram: filled and outlined rectangles, lines
// and texts, each written as one element line into a UTF-16 chunk buffer; the
// colour table every element goes through; the ids of diagram nodes; and the
// text measures of the boxes (shortened names, wrapped line counts).
//
// The writers take the schema node being drawn for symmetry with the drawing
// code; what they write does not depend on it.

#include <cstdint>
#include <string>
#include <string_view>

class LJSONSchemaNode;
class LMemChunkBuffer;

// A rectangle in diagram pixels; width = right - left, height = bottom - top.
struct LDiagramRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// A colour value: red in bits 0-7, green in 8-15, blue in 16-23.
constexpr uint32_t DiagramRGB(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

// Anchor flags of WriteSvgText; without either the text starts at its point.
enum : uint32_t {
  kDiagramAnchorMiddle = 1,
  kDiagramAnchorEnd = 2,
};

// The drawing names colours of a classic palette; the table turns them into
// the page's palette. A colour not in the table is written as it is.
uint32_t MapDiagramColour(uint32_t colour);

// <rect x= y= width= height= style="fill:rgb(...)" />
void WriteSvgRect(const LJSONSchemaNode* node, const LDiagramRect& rect, uint32_t colour,
                  LMemChunkBuffer& buffer);
// An unfilled rectangle with corners of radius 5; line style 2 dashes it.
void WriteSvgDashedRect(const LJSONSchemaNode* node, const LDiagramRect& rect, uint32_t colour,
                        int32_t strokeWidth, int32_t lineStyle, LMemChunkBuffer& buffer);
void WriteSvgLine(const LJSONSchemaNode* node, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t colour, int32_t strokeWidth, LMemChunkBuffer& buffer);
// A text whose baseline starts at the rectangle's left and top; a width
// attribute only for a rectangle wider than 0, a font size only above 0. The
// text is XML-escaped.
void WriteSvgText(const LJSONSchemaNode* node, std::u16string_view text, const LDiagramRect& rect,
                  uint32_t anchor, int32_t fontSize, uint32_t colour, LMemChunkBuffer& buffer);

// "diagram-node-" + a slug of the location's letters and digits (at most 40,
// "location" when there are none) + "-" + the 64-bit FNV-1a hash of the
// location's code units in 16 hexadecimal digits. The hash keeps locations
// apart whose slugs are alike.
std::u16string MakeDiagramNodeId(std::u16string_view location);

// The text cut in the middle to `limit` characters with "..." in the cut;
// texts that fit, and limits of 7 or less, stay as they are.
std::u16string AbbreviateMiddle(std::u16string_view text, int limit);

// The number of lines WrapTextToLines makes of the text (0 for an empty text).
int CountWrappedLines(std::u16string_view text, int lineLength);
