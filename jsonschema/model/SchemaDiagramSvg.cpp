/*
 * Composes the SVG elements of a diagram as UTF-16 strings and appends them to the caller's chunk
 * buffer, one element and its line break per call. Colours pass through MapDiagramColour on their
 * way into the style text, so callers hand over the given colour, not the mapped one. The writers
 * keep no state between calls; the order of the calls becomes the order of the elements, and in
 * SVG later elements paint over earlier ones. Node ids and text measures depend on their arguments
 * alone.
 */
#include "jsonschema/model/SchemaDiagramSvg.h"

#include <utility>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNameUtils.h"

namespace {

// Pairs of given and written colour: black, given as (0, 0, 0), is written as (23, 32, 51).
constexpr std::pair<uint32_t, uint32_t> kColourTable[] = {
    {DiagramRGB(0, 0, 0), DiagramRGB(23, 32, 51)},
    {DiagramRGB(250, 50, 50), DiagramRGB(118, 45, 25)},
    {DiagramRGB(90, 90, 90), DiagramRGB(83, 101, 118)},
    {DiagramRGB(120, 120, 120), DiagramRGB(138, 161, 184)},
    {DiagramRGB(140, 120, 120), DiagramRGB(31, 93, 155)},
    {DiagramRGB(250, 150, 150), DiagramRGB(164, 65, 37)},
    {DiagramRGB(180, 180, 180), DiagramRGB(184, 200, 218)},
    {DiagramRGB(245, 180, 180), DiagramRGB(255, 218, 207)},
    {DiagramRGB(235, 210, 180), DiagramRGB(255, 232, 204)},
    {DiagramRGB(245, 245, 180), DiagramRGB(255, 244, 207)},
    {DiagramRGB(190, 250, 190), DiagramRGB(218, 233, 246)},
    {DiagramRGB(255, 230, 200), DiagramRGB(255, 244, 232)},
    {DiagramRGB(210, 210, 210), DiagramRGB(215, 225, 236)},
    {DiagramRGB(225, 225, 225), DiagramRGB(244, 247, 251)},
    {DiagramRGB(255, 238, 238), DiagramRGB(255, 241, 236)},
    {DiagramRGB(238, 255, 238), DiagramRGB(238, 244, 250)},
    {DiagramRGB(255, 255, 238), DiagramRGB(255, 250, 240)},
    {DiagramRGB(240, 240, 240), DiagramRGB(255, 255, 255)},
    {DiagramRGB(180, 200, 245), DiagramRGB(198, 219, 239)},
    {DiagramRGB(240, 170, 250), DiagramRGB(235, 226, 244)},
    {DiagramRGB(210, 225, 255), DiagramRGB(220, 235, 248)},
    {DiagramRGB(220, 238, 255), DiagramRGB(234, 243, 251)},
};

std::u16string Number(int64_t value) {
  return IntToText(value);
}

// "rgb(R, G, B)" of the mapped colour.
std::u16string RgbText(uint32_t colour) {
  // Red is the lowest byte: black maps to 0x332017, whose bytes 0x17, 0x20 and 0x33 give "rgb(23,
  // 32, 51)". Bits 24 to 31 do not reach the text, though they do count in the table lookup.
  const uint32_t c = MapDiagramColour(colour);
  return u"rgb(" + Number(c & 0xFF) + u", " + Number((c >> 8) & 0xFF) + u", " +
         Number((c >> 16) & 0xFF) + u")";
}

// x= y= width= height= of a rectangle, each with its leading blank.
std::u16string RectAttributes(const LDiagramRect& rect) {
  return u" x=\"" + Number(rect.left) + u"\" y=\"" + Number(rect.top) + u"\" width=\"" +
         Number(rect.Width()) + u"\" height=\"" + Number(rect.Height()) + u"\"";
}

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

uint32_t MapDiagramColour(uint32_t colour) {
  // The comparison covers all 32 bits, and the colour found is returned without a second lookup.
  for (const auto& [given, written] : kColourTable)
    if (given == colour) return written;
  return colour;
}

void WriteSvgRect(const LJSONSchemaNode*, const LDiagramRect& rect, uint32_t colour,
                  LMemChunkBuffer& buffer) {
  buffer.AppendString(u"<rect" + RectAttributes(rect) + u" style=\"fill:" + RgbText(colour) +
                      u"\" />\n");
}

void WriteSvgDashedRect(const LJSONSchemaNode*, const LDiagramRect& rect, uint32_t colour,
                        int32_t strokeWidth, int32_t lineStyle, LMemChunkBuffer& buffer) {
  std::u16string element = u"<rect" + RectAttributes(rect) + u" rx=\"5\" ry=\"5\"";
  // Other line styles leave the attribute out, which gives a solid outline.
  if (lineStyle == 2) element += u" stroke-dasharray=\"2, 2\"";
  element += u" style=\"fill: none; stroke-width: " + Number(strokeWidth) + u"; stroke:" +
             RgbText(colour) + u"\" />\n";
  buffer.AppendString(element);
}

void WriteSvgLine(const LJSONSchemaNode*, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t colour, int32_t strokeWidth, LMemChunkBuffer& buffer) {
  buffer.AppendString(u"<line x1=\"" + Number(x1) + u"\" y1=\"" + Number(y1) + u"\" x2=\"" +
                      Number(x2) + u"\" y2=\"" + Number(y2) + u"\" style=\"stroke-width: " +
                      Number(strokeWidth) + u"; stroke:" + RgbText(colour) + u"\" />\n");
}

void WriteSvgText(const LJSONSchemaNode*, std::u16string_view text, const LDiagramRect& rect,
                  uint32_t anchor, int32_t fontSize, uint32_t colour, LMemChunkBuffer& buffer) {
  std::u16string element =
      u"<text x=\"" + Number(rect.left) + u"\" y=\"" + Number(rect.top) + u"\"";
  if (rect.Width() > 0) element += u" width=\"" + Number(rect.Width()) + u"\"";
  element += u" style=\"fill: " + RgbText(colour) +
             u";font-family:system-ui,-apple-system,BlinkMacSystemFont,'Segoe UI',sans-serif;";
  if (fontSize > 0) element += u"font-size: " + Number(fontSize) + u"px;";
  // The middle flag wins when both flags are set.
  if (anchor & kDiagramAnchorMiddle)
    element += u"text-anchor: middle;";
  else if (anchor & kDiagramAnchorEnd)
    element += u"text-anchor: end;";
  // The view cannot be changed in place, so a copy is escaped. This has to happen before the copy
  // joins the markup, as escaping the whole element would turn its own tags into text.
  std::u16string content(text);
  EscapeXMLText(content);
  element += u"\">" + content + u"</text>\n";
  buffer.AppendString(element);
}

std::u16string MakeDiagramNodeId(std::u16string_view location) {
  constexpr size_t kMaxSlug = 40;
  std::u16string slug;
  bool separated = false;
  for (char16_t c : location) {
    if (!IsAsciiLetterOrDigit(c)) {
      separated = true;
      continue;
    }
    // The hyphen waits for the next letter or digit, so a run of other characters shrinks to one
    // hyphen and a leading run leaves none: "/properties/Name" becomes "properties-name".
    if (separated && !slug.empty() && slug.size() < kMaxSlug) slug += u'-';
    if (slug.size() < kMaxSlug) slug += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    separated = false;
  }
  // A separator that took the last free place stands at the end.
  while (!slug.empty() && slug.back() == u'-') slug.pop_back();
  if (slug.empty()) slug = u"location";

  // The hash takes in whole 16-bit code units of the full location, including what the slug
  // dropped. The multiplication relies on unsigned wrap-around at 64 bits. Changing either changes
  // the ids.
  uint64_t hash = 14695981039346656037ull;
  for (char16_t unit : location) {
    hash ^= unit;
    hash *= 1099511628211ull;
  }
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string hex(16, u'0');
  // Fills from the last digit backwards, so a small hash keeps its leading zeros and the id part
  // stays 16 digits long.
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[static_cast<size_t>(i)] = kDigits[hash & 0xF];
  return u"diagram-node-" + slug + u"-" + hex;
}

std::u16string AbbreviateMiddle(std::u16string_view text, int limit) {
  // Also keeps zero and negative limits away from the unsigned arithmetic below.
  if (limit <= 7 || text.size() <= static_cast<size_t>(limit)) return std::u16string(text);
  const size_t n = static_cast<size_t>(limit);
  // Head, three dots and tail add up to the limit, counted in UTF-16 code units. With limit 10 the
  // head is 4 and the tail 3, so "abcdefghijkl" becomes "abcd...jkl".
  const size_t head = (n - 2) / 2;
  const size_t tail = n - head - 3;
  return std::u16string(text.substr(0, head)) + u"..." +
         std::u16string(text.substr(text.size() - tail));
}

int CountWrappedLines(std::u16string_view text, int lineLength) {
  // Does the real wrapping and counts its lines, so the count follows any change to
  // WrapTextToLines.
  if (text.empty()) return 0;
  return static_cast<int>(WrapTextToLines(text, lineLength).size());
}
