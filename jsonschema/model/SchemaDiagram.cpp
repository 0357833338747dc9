/*
 * Draws a schema tree as nested SVG boxes, with measuring and painting handled by one recursive
 * method. A node first measures its children at x 0, derives its own box from their sizes, then
 * paints itself and descends into the same children at their real positions. The height of a node
 * box comes from rows counted in advance, and the painting moves a y cursor down those rows, so
 * both sides must apply matching conditions. One cache of subtree sizes is shared through the
 * recursion. Names and values from the tree are converted to display text before they are counted
 * or drawn.
 */
#include "jsonschema/model/SchemaDiagram.h"

#include <algorithm>
#include <vector>

#include "foundation/JSONEscape.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"
#include "json/JSONNameUtils.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

constexpr uint32_t kWhite = DiagramRGB(255, 255, 255);
constexpr uint32_t kBlack = DiagramRGB(0, 0, 0);
// Marks a group without a colour of its own. It is compared against and replaced before painting:
// by white in general, and by the array colour for the header of an array.
constexpr uint32_t kNoColour = 0xFFFFFFFF;

// Header of a keyword group box: its label, its colour and whether it shows
// the number of its members.
struct GroupStyle {
  const char16_t* label;
  uint32_t colour;
  bool counted;
};

constexpr uint32_t kGreen = DiagramRGB(190, 250, 190);
constexpr uint32_t kTan = DiagramRGB(235, 210, 180);
constexpr uint32_t kYellow = DiagramRGB(245, 245, 180);

// Indexed directly by the keyword group code, so the order of the rows must match the kSchemaGroup
// constants, and a new group needs its row at the matching position.
const GroupStyle kGroupStyles[] = {
    {u"", kNoColour, false},
    {u"enum", DiagramRGB(180, 200, 245), true},
    {u"properties", kGreen, true},
    {u"items", kNoColour, false},
    {u"required", kNoColour, false},
    {u"additionalProperties", kGreen, false},
    {u"patternProperties", kNoColour, false},
    {u"oneOf", kTan, true},
    {u"anyOf", kTan, true},
    {u"allOf", kTan, true},
    {u"Definitions", kYellow, true},
    {u"Default", kNoColour, false},
    {u"Dependencies", kNoColour, false},
    {u"not", DiagramRGB(245, 180, 180), false},
    {u"additionalItems", kGreen, false},
    {u"examples", kNoColour, false},
    {u"propertyNames", kNoColour, false},
    {u"contains", kNoColour, false},
    {u"const value", kYellow, false},
    {u"if", kNoColour, false},
    {u"then", kNoColour, false},
    {u"else", kNoColour, false},
    {u"Vocabulary", kNoColour, false},
    {u"dependentSchemas", kNoColour, false},
    {u"dependentRequired", kNoColour, false},
    {u"unevaluatedItems", kNoColour, false},
    {u"unevaluatedProperties", kNoColour, false},
    {u"contentSchema", kNoColour, false},
    {u"prefixItems", kNoColour, false},
};

const GroupStyle& StyleOf(int32_t group) {
  // Codes out of range share row 0, which has no label, colour or counter. The upper bound is
  // kSchemaGroupLast and not the array size, so raising that constant without adding a row would
  // read past the table.
  if (group < 0 || group > kSchemaGroupLast) return kGroupStyles[0];
  return kGroupStyles[group];
}

// Groups drawn as containers that stack their members.
bool IsContainerGroup(int32_t group) {
  // A group listed here gets the stacked geometry in ComputeDiagramBoxGeometry, with its children
  // below its header; the others are placed like an array or with their children to the right.
  switch (group) {
    case kSchemaGroupEnum:
    case kSchemaGroupProperties:
    case kSchemaGroupOneOf:
    case kSchemaGroupAnyOf:
    case kSchemaGroupAllOf:
    case kSchemaGroupDefinitions:
      return true;
    default:
      return false;
  }
}

// Fill of the outer box that lies behind a node and its children. Coloured groups use a paler
// shade than their header so that the header stands out; the rest, plain schemas included, get
// grey.
uint32_t ContainerColour(int32_t group) {
  switch (group) {
    case kSchemaGroupProperties:
      return DiagramRGB(238, 255, 238);
    case kSchemaGroupDefinitions:
      return DiagramRGB(255, 255, 238);
    case kSchemaGroupEnum:
      return DiagramRGB(220, 238, 255);
    case kSchemaGroupOneOf:
    case kSchemaGroupAnyOf:
    case kSchemaGroupAllOf:
      return DiagramRGB(255, 230, 200);
    case kSchemaGroupNot:
      return DiagramRGB(255, 238, 238);
    default:
      return DiagramRGB(225, 225, 225);
  }
}

bool ParentIsArray(const LJSONSchemaNode& node) {
  return node.GetParent() && node.GetParent()->GetJSONKind() == kJSONNodeKindArray;
}

// Patterns are drawn in a monospace font, which is narrower per character.
int32_t KeywordCharWidth(const std::u16string& keyword) {
  // Returns 7 for "pattern" in any mix of ASCII case and 6 for other keywords. The larger width
  // gives fewer characters per line: at a width of 280 the value column wraps at (140 - 8) / 7 =
  // 18 characters for a pattern and at 132 / 6 = 22 otherwise.
  if (keyword.size() != 7) return 6;
  static const char16_t kPattern[] = u"pattern";
  for (size_t i = 0; i < 7; ++i) {
    char16_t c = keyword[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kPattern[i]) return 6;
  }
  return 7;
}

bool IsPatternKeyword(const std::u16string& keyword) {
  // The width doubles as the marker for a pattern, so giving another keyword a width of 7 would
  // also draw it as code.
  return KeywordCharWidth(keyword) == 7;
}

int32_t ValueLineLength(int32_t width) {
  // Characters per line at 7 pixels each after 8 pixels of padding, and at least 8 so that a
  // narrow box still gets a usable limit. A width of 280 gives 272 / 7 = 38.
  return std::max((width - 8) / 7, 8);
}

int32_t KeywordLineLength(int32_t width, const std::u16string& keyword) {
  // Keyword values occupy only the right half of the box, hence width / 2; the left half holds the
  // keyword.
  return std::max((width / 2 - 8) / KeywordCharWidth(keyword), 8);
}

std::u16string DisplayName(const LJSONSchemaNode& node) {
  return DiagramDisplayText(node.GetName(), true);
}

std::u16string DisplayValue(const LJSONSchemaNode& node) {
  // Only string values carry JSON escapes; numbers, literals and the like are shown as stored.
  return DiagramDisplayText(node.GetValueText(), node.GetValueSubtype() == kJSONValueString);
}

std::u16string DisplayKeywordValue(const LJSONSchemaKeywordValue& value) {
  return DiagramDisplayText(value.text, value.kind == kJSONValueString);
}

LDiagramRect TextAt(int32_t x, int32_t y) {
  return {x, y, 0, 0};
}

// The schema heading of a group 0 object or array: name, required badge and
// underline; long names are cut and kept whole in a title.
int32_t DrawSchemaHeading(const LJSONSchemaNode& node, const LDiagramRect& box,
                          LMemChunkBuffer& body, const std::u16string& id) {
  const int32_t S = box.left, U = box.top, V = box.right, X = box.Width();
  const bool isObject = node.GetJSONKind() == kJSONNodeKindObject;
  const std::u16string name = DisplayName(node);
  const std::u16string full = !name.empty() ? name : (isObject ? u"{ }" : u"[ ]");
  // An object gets an inset tab 20 pixels high and its body is painted later. An array has its
  // whole box filled here, because the caller paints no body for arrays.
  if (isObject)
    WriteSvgRect(&node, {S + 14, U, V - 14, U + 20}, DiagramRGB(210, 225, 255), body);
  else
    WriteSvgRect(&node, box, DiagramRGB(240, 170, 250), body);

  const bool required = IsRequiredInDiagram(&node);
  // A required heading gives up 100 pixels on the right for the badge, which starts 76 pixels from
  // the edge. In a box 300 wide that leaves 200 / 7 = 28 characters instead of 268 / 7 = 38.
  const int32_t textWidth = required ? X - 100 : X - 32;
  const std::u16string heading = AbbreviateMiddle(full, std::max(textWidth / 7, 8));
  const bool shortened = heading != full;
  if (shortened) {
    // The clip path is referenced by id, so the id is built from the node's own one. A node
    // without a location falls back to its name.
    const std::u16string base = !id.empty() ? id : MakeDiagramNodeId(name);
    const std::u16string clip = u"diagram-clip-" + base + u"-heading";
    const int32_t clipX = required ? S + 18 : S + 16;
    body.AppendString(u"<defs><clipPath id=\"" + clip + u"\"><rect x=\"" + IntToText(clipX) +
                      u"\" y=\"" + IntToText(U) + u"\" width=\"" + IntToText(textWidth) +
                      u"\" height=\"20\" /></clipPath></defs>\n");
    body.AppendString(u"<g clip-path=\"url(#" + clip + u")\">\n");
    std::u16string title = full;
    // The title is appended as raw markup, so the name must be escaped here.
    EscapeXMLText(title);
    body.AppendString(u"<title>" + title + u"</title>\n");
  }
  if (required)
    WriteSvgText(&node, heading, TextAt(S + 20, U + 15), 0, 14, kBlack, body);
  else
    WriteSvgText(&node, heading, TextAt(S + X / 2, U + 15), kDiagramAnchorMiddle, 14, kBlack, body);
  if (shortened) body.AppendString(u"</g>\n");
  if (required) {
    const LDiagramRect badge{V - 76, U + 1, V - 18, U + 14};
    WriteSvgRect(&node, badge, DiagramRGB(255, 241, 236), body);
    WriteSvgDashedRect(&node, badge, DiagramRGB(164, 65, 37), 1, 0, body);
    WriteSvgText(&node, u"required", TextAt(V - 47, U + 11), kDiagramAnchorMiddle, 9,
                 DiagramRGB(118, 45, 25), body);
    WriteSvgLine(&node, S + 14, U + 19, V - 14, U + 19, DiagramRGB(250, 150, 150), 2, body);
  }
  // The heading has a fixed height of 20, the one line that ComputeDocWeight reserves for it.
  return U + 20;
}

}  // namespace

std::u16string DiagramDisplayText(const std::u16string& text, bool isString) {
  std::u16string shown = text;
  if (isString) {
    int decoded = 0;
    UnescapeJSONString(shown, decoded);
  }
  for (char16_t& c : shown)
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') c = 0xFFFD;
  return shown;
}

bool IsRequiredInDiagram(const LJSONSchemaNode* node) {
  if (!node) return false;
  if (node->IsRequired()) return true;
  const LJSONSchemaNode* group = node->GetParent();
  // Only a direct member of a properties group can be listed by name. The lookup climbs from the
  // node to that group, then to the owning schema, and scans the names in its required group.
  if (!group || group->GetKeywordGroup() != kSchemaGroupProperties || !group->GetParent())
    return false;
  const LJSONSchemaNode* required = group->GetParent()->GetRequiredGroup();
  if (!required) return false;
  for (const LJSONSchemaNode* name : required->GetChildren())
    if (name && name->GetValueText() == node->GetName()) return true;
  return false;
}

// Tells whether the node has a type grid. ComputeDocWeight reserves two lines for it and
// WriteSchemaNodeDocumentation draws it for objects, so a group added to the list below loses both
// the space and the grid.
bool LJSONSchemaNode::GetDisplayFlag() const {
  if (!IsSchemaPosition()) return false;
  switch (keywordGroup) {
    case kSchemaGroupEnum:
    case kSchemaGroupProperties:
    case kSchemaGroupRequired:
    case kSchemaGroupOneOf:
    case kSchemaGroupAnyOf:
    case kSchemaGroupAllOf:
    case kSchemaGroupDefinitions:
    case kSchemaGroupExamples:
    case kSchemaGroupConst:
    case kSchemaGroupVocabulary:
      return false;
    default:
      return true;
  }
}

// Height of the node's own box, counted before anything is drawn. It must cover every row that
// WriteSchemaNodeDocumentation paints, or text would run out of the box. An object with a type
// grid and one keyword on a single line counts 20 + 40 + 20 = 80, while the painting uses 20 + 32
// + 18 = 70.
int32_t LJSONSchemaNode::ComputeDocWeight(int32_t textWidth, int32_t lineHeight) const {
  int32_t height = 0;
  if (keywordGroup != kSchemaGroupNone || jsonKind == kJSONNodeKindObject ||
      jsonKind == kJSONNodeKindArray)
    height += lineHeight;
  if (GetDisplayFlag()) height += 2 * lineHeight;
  if (jsonKind == kJSONNodeKindValue) {
    if (!ParentIsArray(*this) && keywordGroup == kSchemaGroupNone && !name.empty())
      height += lineHeight;
    // Lines are counted for a text width of 280, narrower than the node boxes that are drawn, so
    // the wrap limit used here is the tighter one.
    height += lineHeight * CountWrappedLines(DisplayValue(*this), ValueLineLength(textWidth));
  }
  for (const auto& [keyword, value] : keywords)
    height += lineHeight *
              CountWrappedLines(DisplayKeywordValue(value), KeywordLineLength(textWidth, keyword));
  return height;
}

// Places the node and its children from W (column width), d (margin), e (height of the node's own
// content) and cw by ch (size of the stacked children). The three branches differ in where the
// children go and how the margin is split; without children the margins drop out of the outer
// size.
void LJSONSchemaNode::ComputeDiagramBoxGeometry(int32_t x, int32_t y, int32_t W, int32_t d,
                                                int32_t e, int32_t cw, int32_t ch,
                                                LDiagramBoxGeometry& g) const {
  const bool hasChildren = !children.empty();
  g.margin = d;
  if (IsContainerGroup(keywordGroup)) {
    // Children go below the header with a full margin around them. With W 320, d 8, e 20, cw 400
    // and ch 100 the outer box is 416 by 136, and the children start at (8, 28) and end at 128,
    // leaving 8 at the bottom.
    const int32_t l = hasChildren ? 2 * d : 0;
    g.outer = {x, y, x + std::max(W, cw) + l, y + std::max(e, ch) + l + e};
    g.node = {x, y, g.outer.right, y + e};
    g.childX = x + d;
    g.childY = y + e + d;
  } else if (jsonKind == kJSONNodeKindArray) {
    // Same stacking with half the margin on each side: the numbers above give an outer box of 408
    // by 128 with the children starting at (4, 24).
    const int32_t dd = hasChildren ? d : 0;
    g.outer = {x, y, x + std::max(W, cw) + dd, y + std::max(e, ch) + dd + e};
    g.node = {x, y, g.outer.right, y + e};
    g.childX = x + d / 2;
    g.childY = y + e + d / 2;
  } else {
    // The node sits on the left and its children start one column width to the right, so the
    // height is the larger of the two and not their sum. With e 80, d 8, cw 400 and ch 100 the
    // outer box is 728 by 116 and the node spans x 4 to 316.
    const int32_t t = hasChildren ? d : 0;
    const int32_t l = hasChildren ? 2 * d : 0;
    g.outer = {x, y, x + W + cw + t, y + std::max(e, ch) + l};
    g.node = {x + d / 2, y + t, x + W - d / 2, y + e + t};
    g.childX = x + W;
    g.childY = y + d;
  }
}

int32_t LJSONSchemaNode::LayoutDiagramNode(LMemChunkBuffer& body, int32_t x, int32_t y,
                                           bool measureOnly, int32_t& rightMost,
                                           LDiagramMeasureCache* cache) const {
  // A subtree's size does not depend on its position, so a cached width only needs x added to give
  // the right edge. The drawing pass skips this shortcut because it has to emit elements.
  if (measureOnly && cache) {
    auto known = cache->extents.find(this);
    if (known != cache->extents.end()) {
      rightMost = std::max(rightMost, x + known->second.second);
      return known->second.first;
    }
  }
  const int32_t gap =
      keywordGroup == kSchemaGroupEnum ? kDiagramEnumSiblingGap : kDiagramSiblingGap;
  int32_t childrenWidth = 0;
  int32_t childrenHeight = 0;
  bool first = true;
  for (const LJSONSchemaNode* child : children) {
    if (!child) continue;
    if (!first) childrenHeight += gap;
    first = false;
    // Reset for each child and measured from x 0, so the right edge that comes back is the child's
    // width.
    int32_t childRight = 0;
    childrenHeight += child->LayoutDiagramNode(body, 0, childrenHeight, true, childRight, cache);
    childrenWidth = std::max(childrenWidth, childRight);
  }

  const int32_t content = ComputeDocWeight(kDiagramTextWidth, kDiagramLineHeight);
  // A node without measured children gets the wide margin of 20, which insets a plain schema box
  // by 10 on each side and makes it 300 wide.
  const int32_t margin = childrenHeight <= 0 ? 20 : 8;
  LDiagramBoxGeometry geometry;
  ComputeDiagramBoxGeometry(x, y, kDiagramColumnWidth, margin, content, childrenWidth,
                            childrenHeight, geometry);

  if (!measureOnly) {
    std::u16string location;
    BuildSchemaPointer(location);
    // SVG paints in document order, so the outer box must be written before the node and its
    // children or it would cover them.
    if (!children.empty()) {
      WriteSvgRect(this, geometry.outer, ContainerColour(keywordGroup), body);
      WriteSvgDashedRect(this, geometry.outer, DiagramRGB(120, 120, 120), 1, 0, body);
    }
    WriteSchemaNodeDocumentation(this, geometry.node, body, kDiagramLineHeight,
                                 kDiagramKeywordRowHeight, kDiagramTypeRowHeight, location);
    int32_t childY = geometry.childY;
    // The children's right edges are not needed here, as the outer box was already sized to
    // contain them.
    int32_t ignored = 0;
    first = true;
    for (const LJSONSchemaNode* child : children) {
      if (!child) continue;
      // The gaps and the skipping of null children repeat the measuring loop above; if the two
      // loops differed, the children would no longer fit the outer box.
      if (!first) childY += gap;
      first = false;
      childY += child->LayoutDiagramNode(body, geometry.childX, childY, false, ignored, cache);
    }
  }
  // Stored as height first, then width, which is the order the lookup at the top reads.
  if (cache) cache->extents[this] = {geometry.outer.Height(), geometry.outer.Width()};
  rightMost = std::max(rightMost, geometry.outer.right);
  return geometry.outer.Height();
}

// Draws a separator, the keyword on the left and its wrapped value on the right, and returns the y
// reached below the last value line.
int32_t LJSONSchemaNode::DrawDiagramKeywordRows(LMemChunkBuffer& body, int32_t x, int32_t y,
                                                int32_t width, int32_t rowHeight) const {
  for (const auto& [keyword, value] : keywords) {
    WriteSvgLine(this, x, y, x + width, y, DiagramRGB(210, 210, 210), 1, body);
    WriteSvgText(this, DiagramDisplayText(keyword, true), TextAt(x + 2, y + 12), 0, 12, kBlack,
                 body);
    const std::u16string text = DisplayKeywordValue(value);
    if (text.empty()) continue;
    const bool code = IsPatternKeyword(keyword);
    for (const std::u16string& line : WrapTextToLines(text, KeywordLineLength(width, keyword))) {
      // The cursor moves before the line is drawn. With a row height of 18 the first value line
      // has its baseline at y + 18 - 6 = y + 12, level with the keyword.
      y += rowHeight;
      if (code) body.AppendString(u"<g class=\"diagram-code-text\">\n");
      WriteSvgText(this, line, TextAt(x + width / 2 + 2, y - 6), 0, 12, kBlack, body);
      if (code) body.AppendString(u"</g>\n");
    }
  }
  return y;
}

void LJSONSchemaNode::DrawDiagramTypeGrid(LMemChunkBuffer& body, int32_t x, int32_t y,
                                          int32_t width, int32_t rowHeight) const {
  // Four columns in two rows; seven types leave the last cell of the second row empty. A box 300
  // wide has cells of 75.
  const int32_t c = width / 4;
  const uint32_t firstRow[] = {kSchemaTypeObject, kSchemaTypeArray, kSchemaTypeString,
                               kSchemaTypeInteger};
  const uint32_t secondRow[] = {kSchemaTypeNumber, kSchemaTypeBoolean, kSchemaTypeNull};
  for (int32_t i = 0; i < 4; ++i)
    DrawDiagramTypeCell(body, firstRow[i], x + i * c, y, c, rowHeight);
  for (int32_t i = 0; i < 3; ++i)
    DrawDiagramTypeCell(body, secondRow[i], x + i * c, y + rowHeight, c, rowHeight);
}

void LJSONSchemaNode::DrawDiagramTypeCell(LMemChunkBuffer& body, uint32_t typeFlag, int32_t x,
                                          int32_t y, int32_t c, int32_t h) const {
  // The flags are a bit set, so a schema that allows several types has several cells marked.
  const bool marked = (typeFlags & typeFlag) != 0;
  if (marked)
    WriteSvgRect(this, {x + 2, y + 2, x + c - 2, y + h - 2}, DiagramRGB(140, 120, 120), body);
  WriteSvgText(this, SchemaTypeFlagToName(typeFlag), TextAt(x + c / 2, y + h / 2 + 4),
               kDiagramAnchorMiddle, 10,
               marked ? DiagramRGB(240, 240, 240) : DiagramRGB(90, 90, 90), body);
}

void DrawDiagramNodeBody(const LJSONSchemaNode* node, int32_t x, int32_t y, int32_t width,
                         int32_t height, uint32_t colour, LMemChunkBuffer& body) {
  const uint32_t shadow = DiagramRGB(180, 180, 180);
  WriteSvgRect(node, {x, y, x + width, y + height}, colour, body);
  WriteSvgLine(node, x + 1, y + height + 1, x + width + 1, y + height + 1, shadow, 1, body);
  WriteSvgLine(node, x + width + 1, y + height + 1, x + width + 1, y, shadow, 1, body);
}

void WriteSchemaNodeDocumentation(const LJSONSchemaNode* node, const LDiagramRect& box,
                                  LMemChunkBuffer& body, int32_t lineHeight,
                                  int32_t keywordRowHeight, int32_t typeRowHeight,
                                  const std::u16string& location) {
  const int32_t S = box.left, U = box.top, V = box.right, X = box.Width();
  // The id is derived from the schema pointer, which lets a node's drawing be addressed from
  // outside the diagram.
  const std::u16string id = location.empty() ? std::u16string() : MakeDiagramNodeId(location);
  body.AppendString(id.empty() ? u"<g>\n" : u"<g id=\"" + id + u"\">\n");

  const int32_t group = node->GetKeywordGroup();
  const int32_t kind = node->GetJSONKind();
  const GroupStyle& style = StyleOf(group);
  const uint32_t groupColour = style.colour == kNoColour ? kWhite : style.colour;
  int32_t y = U;
  if (group != kSchemaGroupNone) {
    uint32_t header = groupColour;
    // Only the header takes the array colour; groupColour stays as it is for the body of an
    // object.
    if (style.colour == kNoColour && kind == kJSONNodeKindArray) header = DiagramRGB(240, 170, 250);
    WriteSvgRect(node, {S, U, V, U + 20}, header, body);
    WriteSvgLine(node, V + 1, U + 1, V + 1, U + 20, DiagramRGB(180, 180, 180), 1, body);
    if (style.label[0]) WriteSvgText(node, style.label, TextAt(S + 4, U + 15), 0, 14, kBlack, body);
    if (style.counted)
      WriteSvgText(node, IntToText(static_cast<int64_t>(node->GetChildCount())),
                   {S + X / 2, U + 15, V - 16, 0}, kDiagramAnchorEnd, 14, kBlack, body);
    y = U + 20;
  } else if (kind == kJSONNodeKindObject || kind == kJSONNodeKindArray) {
    y = DrawSchemaHeading(*node, box, body, id);
  }

  if (kind == kJSONNodeKindObject) {
    // The body runs from the cursor to the bottom of the box, so its height adapts to what the
    // heading has used.
    DrawDiagramNodeBody(node, S, y, X, box.bottom - y, groupColour, body);
    if (node->GetDisplayFlag()) {
      node->DrawDiagramTypeGrid(body, S, y, X, typeRowHeight);
      y += 2 * typeRowHeight;
    }
  } else if (kind == kJSONNodeKindValue) {
    DrawDiagramNodeBody(node, S, y, X, box.bottom - y, kWhite, body);
    // Same test as in ComputeDocWeight, which reserves a line for the name under exactly this
    // condition; change both together.
    if (!ParentIsArray(*node) && group == kSchemaGroupNone && !node->GetName().empty()) {
      y += lineHeight;
      WriteSvgText(node, u"\"" + DisplayName(*node) + u"\":", TextAt(S + 2, y - 4), 0, 12,
                   DiagramRGB(250, 50, 50), body);
    }
    const std::u16string value = DisplayValue(*node);
    if (value.empty()) {
      // An empty value still takes up one line, which keeps the keyword rows below from moving
      // into its place.
      y += lineHeight;
    } else {
      for (const std::u16string& line : WrapTextToLines(value, ValueLineLength(X))) {
        y += lineHeight;
        WriteSvgText(node, line, TextAt(S + 2, y - 4), 0, 14, kBlack, body);
      }
    }
  }
  node->DrawDiagramKeywordRows(body, S, y, X, keywordRowHeight);
  body.AppendString(u"</g>\n");
}

int32_t LayoutSchemaDiagram(const LJSONSchemaNode* root, LMemChunkBuffer& body, int32_t x,
                            int32_t y, bool measureOnly, int32_t& rightMost) {
  if (!root) return 0;
  // The cache is keyed by node address and lives for one call, so changes to the tree between
  // calls cannot leave stale sizes behind.
  LDiagramMeasureCache cache;
  return root->LayoutDiagramNode(body, x, y, measureOnly, rightMost, &cache);
}
