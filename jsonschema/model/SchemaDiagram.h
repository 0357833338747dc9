#pragma once
// The schema diagram: a schema tree laid out as nested boxes and drawn as SVG
// elements. A schema is a box in a column 320 pixels wide with its keyword
// groups to the right of it; a group (properties, oneOf, anyOf, allOf,
// definitions, enum) is a coloured container that stacks its members
// downwards. Each box has a heading, a type grid, its value and one row per
// keyword. The elements are appended to a buffer; the caller wraps them in an
// svg element sized by the height returned and the right-most x reached.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "jsonschema/model/SchemaDiagramSvg.h"

class LJSONSchemaNode;
class LMemChunkBuffer;

// Layout measures, in pixels.
inline constexpr int32_t kDiagramColumnWidth = 320;
inline constexpr int32_t kDiagramTextWidth = 280;
inline constexpr int32_t kDiagramLineHeight = 20;
inline constexpr int32_t kDiagramKeywordRowHeight = 18;
inline constexpr int32_t kDiagramTypeRowHeight = 16;
inline constexpr int32_t kDiagramSiblingGap = 13;
inline constexpr int32_t kDiagramEnumSiblingGap = 1;

// Where one node goes: the box of the node with all its descendants, the box
// the node draws itself, the point its first child starts at, and the margin
// in effect.
struct LDiagramBoxGeometry {
  LDiagramRect outer;
  LDiagramRect node;
  int32_t childX = 0;
  int32_t childY = 0;
  int32_t margin = 0;
};

// The height and width of each subtree measured so far in one layout. Drawing
// a node measures its children, and each child measures its own again when it
// is drawn; the cache makes that one pass per subtree.
struct LDiagramMeasureCache {
  std::unordered_map<const LJSONSchemaNode*, std::pair<int32_t, int32_t>> extents;
};

// Lays out and (unless `measureOnly`) draws `root` and its subtree at (x, y);
// raises `rightMost` to the right-most edge reached and returns the height.
// A null root draws nothing and returns 0.
int32_t LayoutSchemaDiagram(const LJSONSchemaNode* root, LMemChunkBuffer& body, int32_t x,
                            int32_t y, bool measureOnly, int32_t& rightMost);

// Draws one node in its node box: group header or schema heading, body, value
// lines and keyword rows, inside a group element that carries the node's id
// (the root, whose location is empty, has none).
void WriteSchemaNodeDocumentation(const LJSONSchemaNode* node, const LDiagramRect& box,
                                  LMemChunkBuffer& body, int32_t lineHeight,
                                  int32_t keywordRowHeight, int32_t typeRowHeight,
                                  const std::u16string& location);

// A filled body with a shadow line along its bottom and right edges.
void DrawDiagramNodeBody(const LJSONSchemaNode* node, int32_t x, int32_t y, int32_t width,
                         int32_t height, uint32_t colour, LMemChunkBuffer& body);

// Whether the diagram marks the node as required: its own mark, or its name
// listed by the "required" group of the schema that owns its properties group.
bool IsRequiredInDiagram(const LJSONSchemaNode* node);

// A text of the schema tree as the diagram shows it: string texts with their
// JSON escapes decoded, and control characters that XML cannot carry replaced
// by U+FFFD.
std::u16string DiagramDisplayText(const std::u16string& text, bool isString);
