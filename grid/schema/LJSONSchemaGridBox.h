#pragma once
// One box of the schema diagram: a schema node (a schema, a keyword group, a
// member or item of a group) with its label, types, simple keywords and,
// while a profiling or coverage run is shown, its figure. The boxes of a
// node's children stand either to the right of its header (a schema and its
// keyword groups) or inside a rounded frame under it (the members of a
// group). The diagram is read-only: boxes are laid out, painted and hit,
// never edited.

#include <cstdint>
#include <string>

#include "grid/engine/LGridBox.h"
#include "grid/schema/LSchemaDiagramCanvas.h"

class LJSONSchemaNode;
class LMemChunkBuffer;

// The class tag of schema boxes (LGridBox::classTag).
inline constexpr int kSchemaBoxClass = 2;

// Parts the hit test reports.
inline constexpr int kSchemaPartBox = 0;
inline constexpr int kSchemaPartName = 1;
inline constexpr int kSchemaPartArrow = 2;
inline constexpr int kSchemaPartValue = 3;
inline constexpr int kSchemaPartHeader = 5;
inline constexpr int kSchemaPartKeywordName = 6;
inline constexpr int kSchemaPartKeywordValue = 7;

// What one layout or paint pass hands every box.
struct LSchemaPaintPass {
  LSchemaDiagramCanvas* canvas = nullptr;  // null or a measuring canvas: no drawing
  int visibilityWidth = 0;
  int rightEdge = 0;     // client width, for culling
  int rowHeight = 20;    // R
  int columnUnit = 320;  // U
  bool layoutOnly = true;
  int scrollX = 0;
  int scrollY = 0;
  int clientHeight = 0;
  // Selection colour of the grid (design colour, mapped when used).
  std::uint32_t selectionColor = 0;
};

class LJSONSchemaGridBox : public LGridBox {
public:
  explicit LJSONSchemaGridBox(LGridViewBase* owner);
  ~LJSONSchemaGridBox() override;

  // Takes only schema nodes (accessor kind 1); anything else is ignored.
  void SetAccessor(LGridBoxDataAccessorInterface* accessor) override;
  LJSONSchemaNode* GetSchemaNode() const;
  bool ShowsTypeGrid() const;
  bool IsExpandedWithChildren() const { return !collapsed && HasChildren(); }

  // Header height H for row height R; 0 without a node.
  int MeasureSchemaHeight(int rowHeight) const;
  // Lays out (and unless layoutOnly, paints) the box and its visible subtree
  // with its drawing origin at content point (x, y); raises `rightMost` to
  // its right edge; returns its height.
  int Paint(const LSchemaPaintPass& pass, int x, int y, int& rightMost, bool storePosition);
  // The box under a content point, the part and the keyword row (-1).
  LJSONSchemaGridBox* HitTestSchema(int x, int y, int rowHeight, int& part, int& row);
  // The first box whose header lies right of and below (x, y), depth first.
  LJSONSchemaGridBox* FindFirstBoxInView(int x, int y);

  // The box's JSON Pointer token: its index below an array-valued node,
  // else its keyword name escaped ("~" as "~0", "/" as "~1").
  std::u16string SchemaPointerToken() const;
  // Its step of a dotted path: "name[3]" below an array-valued node.
  std::u16string SchemaPathStep() const;
  // The node's keyword name (its name for group 0); empty without a node.
  std::u16string SchemaNodeName() const;
  void WriteSchemaJSON(LMemChunkBuffer& buffer, int indent) const;

  LJSONSchemaNode* schemaNode = nullptr;
  int headerOffset = 0;
  int cellHeight = 16;
  int keywordRowHeight = 18;
  int valueInset = 14;
  LGridRect boxRect;
  LGridRect headerRect;
  LGridRect arrowRect;
  LGridRect keywordRect;

private:
  void ComputeRects(int X, int Y, int U, int m, int v, int u, int H, int& childX, int& childY);
  void DrawBackground(const LSchemaPaintPass& pass);
  void DrawHeader(const LSchemaPaintPass& pass);
  void DrawValueArea(LSchemaDiagramCanvas& canvas, int x, int y, int w, int bottom, int R,
                     std::uint32_t color, bool withArrow, bool upToTop);
  void DrawExpandArrow(LSchemaDiagramCanvas* canvas, int x, int y, int w, int bottom);
  void DrawTypeCell(LSchemaDiagramCanvas& canvas, std::uint32_t flag, int x, int y, int cw, int e);
  void DrawKeywordRow(LSchemaDiagramCanvas& canvas, int x, int y, int w, int h,
                      std::u16string_view name, std::u16string_view value);
  void DrawProfileFigure(const LSchemaPaintPass& pass, LGridRect rect);
  // True while the manager shows figures and this box draws one (boxes of
  // an "enum" group draw none).
  bool ShowsProfileFigure() const;
  LGridViewManager* GridManager() const;
};

// The colour of a keyword group's header and its label; the container
// groups count their members in the header.
std::uint32_t SchemaGroupHeaderColor(int group, int jsonKind);
std::u16string_view SchemaGroupLabel(int group);
bool SchemaGroupShowsCount(int group);
// The groups whose members stand inside a frame under the header.
bool IsSchemaContainerGroup(int group);
