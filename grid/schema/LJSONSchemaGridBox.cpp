/*
 * Measures, places, paints and hit-tests one schema box and, by recursion, the boxes below it.
 * Paint serves several passes: it measures the children, computes the frame and header, draws if
 * the pass has a canvas, and then places the children. Drawing the header also records where the
 * arrow and the keyword rows lie, and HitTestSchema later reads those rectangles. Positions are
 * kept in content coordinates, while drawing uses client coordinates. The helpers at the end turn
 * a box into a pointer token or a path step.
 */
#include "grid/schema/LJSONSchemaGridBox.h"

#include <algorithm>

#include "foundation/TextFormat.h"
#include "grid/engine/LGridViewBase.h"
#include "grid/engine/LGridViewManager.h"
#include "grid/schema/SchemaDiagramRules.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

constexpr std::uint32_t kTextColor = DiagramRGB(23, 32, 51);
constexpr std::uint32_t kMutedTextColor = DiagramRGB(83, 101, 118);
constexpr std::uint32_t kLineColor = DiagramRGB(215, 225, 236);
constexpr std::uint32_t kTypeColor = DiagramRGB(31, 93, 155);
constexpr std::uint32_t kWhite = DiagramRGB(255, 255, 255);

bool Contains(const LGridRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void Move(LGridRect& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

std::u16string Number(std::uint64_t value) {
  return UIntToText(value);
}

LDiagramTextFlags LabelFlags() {
  LDiagramTextFlags flags;
  flags.verticalCentre = true;
  flags.endEllipsis = true;
  return flags;
}

}  // namespace

std::uint32_t SchemaGroupHeaderColor(int group, int jsonKind) {
  switch (group) {
    case kSchemaGroupEnum:
      return DiagramRGB(180, 200, 245);
    case kSchemaGroupProperties:
    case kSchemaGroupAdditionalProperties:
    case kSchemaGroupAdditionalItems:
      return DiagramRGB(190, 250, 190);
    case kSchemaGroupOneOf:
    case kSchemaGroupAnyOf:
    case kSchemaGroupAllOf:
      return DiagramRGB(235, 210, 180);
    case kSchemaGroupDefinitions:
      return DiagramRGB(245, 245, 180);
    case kSchemaGroupNot:
      return DiagramRGB(245, 180, 180);
    default:
      return jsonKind == kJSONNodeKindArray ? DiagramRGB(240, 170, 250) : DiagramRGB(250, 250, 250);
  }
}

std::u16string_view SchemaGroupLabel(int group) {
  // Indexed by the group number, so the order has to follow the group constants up to
  // kSchemaGroupLast; a new group needs its label at the same position.
  static constexpr std::u16string_view kLabels[] = {u"",
                                                    u"enum",
                                                    u"properties",
                                                    u"items",
                                                    u"required",
                                                    u"additionalProperties",
                                                    u"patternProperties",
                                                    u"oneOf",
                                                    u"anyOf",
                                                    u"allOf",
                                                    u"Definitions",
                                                    u"Default",
                                                    u"Dependencies",
                                                    u"not",
                                                    u"additionalItems",
                                                    u"examples",
                                                    u"propertyNames",
                                                    u"contains",
                                                    u"const",
                                                    u"if",
                                                    u"then",
                                                    u"else",
                                                    u"Vocabulary",
                                                    u"dependentSchemas",
                                                    u"dependentRequired",
                                                    u"unevaluatedItems",
                                                    u"unevaluatedProperties",
                                                    u"contentSchema",
                                                    u"prefixItems"};
  if (group < 0 || group > kSchemaGroupLast) return u"";
  return kLabels[group];
}

bool SchemaGroupShowsCount(int group) {
  return group == kSchemaGroupEnum || group == kSchemaGroupProperties ||
         group == kSchemaGroupOneOf || group == kSchemaGroupAnyOf || group == kSchemaGroupAllOf ||
         group == kSchemaGroupDefinitions;
}

// Groups that show a count are the same ones that hold their children in a wide margin under the
// header, so changing that set changes the layout in ComputeRects as well.
bool IsSchemaContainerGroup(int group) {
  return SchemaGroupShowsCount(group);
}

LJSONSchemaGridBox::LJSONSchemaGridBox(LGridViewBase* owner) : LGridBox(owner) {
  // Code that walks the box tree checks this tag before casting to this class.
  classTag = kSchemaBoxClass;
}

// The base destructor releases the node when the box owns it.
LJSONSchemaGridBox::~LJSONSchemaGridBox() = default;

// An accessor of another kind or type is ignored, and the box keeps what it had. node and
// schemaNode are set together and refer to the same object. Ownership does not pass here; the
// builder sets ownsNode separately.
void LJSONSchemaGridBox::SetAccessor(LGridBoxDataAccessorInterface* accessor) {
  if (!accessor || accessor->GetAccessorKind() != 1) return;
  auto* schema = dynamic_cast<LJSONSchemaNode*>(accessor);
  if (!schema) return;
  node = accessor;
  schemaNode = schema;
  node->AttachBox(this);
}

LJSONSchemaNode* LJSONSchemaGridBox::GetSchemaNode() const {
  return node && node->GetAccessorKind() == 1 ? schemaNode : nullptr;
}

bool LJSONSchemaGridBox::ShowsTypeGrid() const {
  return schemaNode && schemaNode->GetDisplayFlag();
}

LGridViewManager* LJSONSchemaGridBox::GridManager() const {
  return ownerGrid ? ownerGrid->Manager() : nullptr;
}

// The height of the box's own part, without its children. With R = 20, an object without a group
// that has the type grid and three keywords takes 20 for the title, 2 * 21 for the grid and 3 * 21
// for the rows, 125 in total.
int LJSONSchemaGridBox::MeasureSchemaHeight(int R) const {
  const LJSONSchemaNode* n = GetSchemaNode();
  if (!n) return 0;
  // These have to match cellHeight and keywordRowHeight as Paint sets them, or the drawn rows
  // would not fit the measured height.
  const int e = R + 1;
  const int k = R + 1;
  const int group = n->GetKeywordGroup();
  const int kind = n->GetJSONKind();
  int height = 0;
  if (group == kSchemaGroupNone) {
    if (kind == kJSONNodeKindObject)
      height = ShowsTypeGrid() || n->GetKeywordCount() > 0 ? R : 2 * R;
    else if (kind == kJSONNodeKindArray || kind == kJSONNodeKindValue)
      height = R;
  } else if (IsSchemaContainerGroup(group)) {
    // A collapsed or childless container keeps a second row; an open one needs just its title,
    // because the children fill the space below.
    height = IsExpandedWithChildren() ? R : 2 * R;
  } else {
    height = 2 * R;
  }
  if (ShowsTypeGrid()) height += 2 * e;
  height += static_cast<int>(n->GetKeywordCount()) * k;
  return height;
}

// Places the frame, the header and the first child from the client position X, Y. v and u are the
// width and height of the stacked children, zero when collapsed, and H is the box's own height.
// Containers, and arrays with a group, put the children under the header inside the frame; other
// boxes put them one column to the right.
void LJSONSchemaGridBox::ComputeRects(int X, int Y, int U, int m, int v, int u, int H, int& childX,
                                      int& childY) {
  const bool open = IsExpandedWithChildren();
  const int group = schemaNode ? schemaNode->GetKeywordGroup() : 0;
  const int kind = schemaNode ? schemaNode->GetJSONKind() : 0;
  const int T = std::max(u, H);
  headerOffset = open ? m : 0;
  if (IsSchemaContainerGroup(group) || (group != kSchemaGroupNone && kind == kJSONNodeKindArray)) {
    const bool container = IsSchemaContainerGroup(group);
    const int p = open ? (container ? 2 * m : m) : 0;
    const int V = std::max(v, U);
    // With X = Y = 0, m = 20, U = 320, H = 20 and children of 200 by 100 in an open container, p
    // is 40 and the frame is 360 by 140, then 160 high once the header is added. The children
    // start at 20, 40 and end at 140, which leaves a margin of m below them.
    boxRect = {X, Y, X + V + p, Y + T + p};
    // When collapsed, T is already H, so adding the header again would leave an empty row.
    if (!collapsed) boxRect.bottom += H;
    headerRect = {X, Y, boxRect.right, Y + H};
    childX = container ? X + m : X + m / 2;
    childY = container ? Y + H + m : Y + H + m / 2;
    return;
  }
  const int p = open ? m : 0;
  const int q = open ? 2 * m : 0;
  // With X = Y = 0, m = 20, U = 320, H = 40 and children of 320 by 60, the open frame is 660 by
  // 100, the header spans 10 to 310 from y 20, and the children start at 320, 20. Closed, p and q
  // are 0 and the frame is U by H.
  boxRect = {X, Y, X + U + v + p, Y + T + q};
  headerRect = {X + m / 2, Y + headerOffset, X + U - m / 2, Y + headerOffset + H};
  childX = X + U;
  childY = Y + m;
}

// Takes x and y in content coordinates and returns the full height. A call without storePosition
// measures the subtree first. A call with it relies on the parent having just measured this box,
// which the child loops below ensure. rightMost is raised to the right edge in client coordinates.
int LJSONSchemaGridBox::Paint(const LSchemaPaintPass& pass, int x, int y, int& rightMost,
                              bool storePosition) {
  if (!ownerGrid) return 0;
  // The root is painted without storePosition, so this sets the positions of child boxes, which
  // ScrollToBox reads.
  if (pass.layoutOnly && storePosition) {
    this->x = x;
    this->y = y;
  }
  const int R = pass.rowHeight;
  const int U = pass.columnUnit;
  const int X = x - pass.scrollX;
  const int Y = y - pass.scrollY;
  cellHeight = keywordRowHeight = R + 1;
  const int m = std::max(R, 4);
  const bool inEnum = schemaNode && schemaNode->GetKeywordGroup() == kSchemaGroupEnum;
  // Stacked children are two thirds of the margin apart, 13 for m = 20; enum entries get a single
  // pixel.
  const int s = inEnum ? 1 : 2 * m / 3;

  // The extent of the children: stored from the previous pass when this is a
  // positioned pass, else measured now.
  int u = 0;
  int v = 0;
  if (!collapsed) {
    int top = 0;
    for (LGridBox* child : children) {
      auto* box = static_cast<LJSONSchemaGridBox*>(child);
      int height = 0;
      int width = 0;
      // The sizes are still fresh from the parent's measuring call. Measuring again here would
      // double the work with each level of depth.
      if (storePosition) {
        height = box->boxRect.bottom - box->boxRect.top;
        width = box->boxRect.right - box->boxRect.left;
      } else {
        // The child is measured at x = 0 without scrolling, so the right edge it reports is its
        // width.
        LSchemaPaintPass measure = pass;
        measure.layoutOnly = true;
        measure.scrollX = measure.scrollY = 0;
        height = box->Paint(measure, 0, top, width, false);
      }
      // u leaves out the gap after the last child: heights 40 and 60 with s = 13 give 40, then 53
      // + 60 = 113.
      u = top + height;
      v = std::max(v, width);
      top = u + s;
    }
  }
  if (pass.layoutOnly || ownHeight == 0) ownHeight = MeasureSchemaHeight(R);
  const int H = ownHeight;
  nameWidth = pass.visibilityWidth;

  int childX = 0;
  int childY = 0;
  ComputeRects(X, Y, U, m, v, u, H, childX, childY);
  // While figures show, a box ends in a strip of one row that holds its
  // figure, where neither its header nor its neighbours paint over it.
  if (ShowsProfileFigure()) boxRect.bottom += R;

  // A layout pass skips the drawing but still places the children below. The frame is drawn first,
  // so that the header and the children paint on top of it.
  const bool drawing = pass.canvas && pass.canvas->CanDraw() && !pass.layoutOnly && schemaNode;
  if (drawing) {
    const bool outside = (X > pass.rightEdge || boxRect.right <= 0) &&
                         (Y > pass.clientHeight || boxRect.bottom <= 0);
    if (!outside) DrawBackground(pass);
    const bool headerSeen =
        (X >= 0 && X <= pass.rightEdge) ||
        (X + pass.visibilityWidth > 0 && X + pass.visibilityWidth <= pass.rightEdge) ||
        (Y >= 0 && Y <= pass.clientHeight) || (Y + H > 0 && Y + H <= pass.clientHeight);
    if (headerSeen) {
      DrawHeader(pass);
      LGridViewManager* manager = GridManager();
      if (manager && manager->IsBoxSelected(this))
        pass.canvas->FrameRoundRect(headerRect, MapDiagramColor(pass.selectionColor), 2, 6);
    }
  }
  rightMost = std::max(rightMost, boxRect.right);
  totalHeight = boxRect.bottom - boxRect.top;
  // boxRect and headerRect were computed in client coordinates. Adding the scroll position turns
  // them into content coordinates, which HitTestSchema and FindFirstBoxInView work in.
  if (!pass.layoutOnly && (pass.scrollX != 0 || pass.scrollY != 0)) {
    Move(boxRect, pass.scrollX, pass.scrollY);
    Move(headerRect, pass.scrollX, pass.scrollY);
    Move(arrowRect, pass.scrollX, pass.scrollY);
    Move(keywordRect, pass.scrollX, pass.scrollY);
  }
  if (!collapsed) {
    // childX and childY are client coordinates, while Paint takes content coordinates.
    int cy = childY + pass.scrollY;
    const int cx = childX + pass.scrollX;
    for (LGridBox* child : children) {
      auto* box = static_cast<LJSONSchemaGridBox*>(child);
      // A copy, because this box's own right edge already takes in its children.
      int right = rightMost;
      const int height = box->Paint(pass, cx, cy, right, true);
      cy += height + s;
    }
  }
  return totalHeight;
}

void LJSONSchemaGridBox::DrawBackground(const LSchemaPaintPass& pass) {
  LSchemaDiagramCanvas& canvas = *pass.canvas;
  LGridViewManager* manager = GridManager();
  const bool selected = manager && manager->IsBoxSelected(this);
  if (manager && manager->profileMode != kProfileOff) {
    DrawProfileFigure(pass, boxRect);
  } else if (IsExpandedWithChildren()) {
    std::uint32_t color = DiagramRGB(225, 225, 225);
    switch (schemaNode->GetKeywordGroup()) {
      case kSchemaGroupProperties:
        color = DiagramRGB(238, 255, 238);
        break;
      case kSchemaGroupDefinitions:
        color = DiagramRGB(255, 255, 238);
        break;
      case kSchemaGroupEnum:
        color = DiagramRGB(220, 238, 255);
        break;
      case kSchemaGroupOneOf:
      case kSchemaGroupAnyOf:
      case kSchemaGroupAllOf:
        color = DiagramRGB(255, 230, 200);
        break;
      case kSchemaGroupNot:
        color = DiagramRGB(255, 238, 238);
        break;
      default:
        break;
    }
    canvas.FillRoundRect(boxRect, MapDiagramColor(color), 6);
  }
  // A closed box gets no frame here; its selection shows as the frame Paint draws round the
  // header.
  if (IsExpandedWithChildren()) {
    const std::uint32_t frame = selected ? pass.selectionColor : DiagramRGB(120, 120, 120);
    canvas.FrameRoundRect(boxRect, MapDiagramColor(frame), selected ? 2 : 1, 6);
  }
}

// y runs down the header: title row, type grid or value, keyword rows. The header's size was fixed
// earlier by MeasureSchemaHeight, so a row added here needs its height added there.
void LJSONSchemaGridBox::DrawHeader(const LSchemaPaintPass& pass) {
  LSchemaDiagramCanvas& canvas = *pass.canvas;
  const LJSONSchemaNode& n = *schemaNode;
  const int R = pass.rowHeight;
  const int e = cellHeight;
  const int k = keywordRowHeight;
  const int H = ownHeight;
  const int left = headerRect.left;
  const int top = headerRect.top;
  const int right = headerRect.right;
  const int w = right - left;
  const int group = n.GetKeywordGroup();
  const int kind = n.GetJSONKind();
  int y = top;
  std::uint32_t areaColor = DiagramRGB(250, 250, 250);

  if (group != kSchemaGroupNone) {
    areaColor = SchemaGroupHeaderColor(group, kind);
    canvas.FillRect({left, top, right, top + H}, MapDiagramColor(areaColor));
    canvas.DrawText(SchemaGroupLabel(group), {left + 6, top, right - 6, top + R},
                    LDiagramFont::Semibold, kTextColor, LabelFlags());
    if (SchemaGroupShowsCount(group)) {
      LDiagramTextFlags flags = LabelFlags();
      flags.endEllipsis = false;
      flags.alignRight = true;
      canvas.DrawText(Number(children.size()), {left + 6, top, right - e - 4, top + R},
                      LDiagramFont::Small, kMutedTextColor, flags);
    }
    y = top + R;
  } else if (kind == kJSONNodeKindObject || kind == kJSONNodeKindArray) {
    const bool array = kind == kJSONNodeKindArray;
    std::u16string text = n.GetName();
    if (text.empty()) text = array ? u"[ ]" : u"{ }";
    LGridRect strip = array ? LGridRect{left, top, right, top + H}
                            : LGridRect{left + valueInset, top, right - valueInset, top + R};
    canvas.FillRect(strip,
                    MapDiagramColor(array ? DiagramRGB(240, 170, 250) : DiagramRGB(210, 225, 255)));
    int textRight = strip.right - 6;
    if (IsRequiredProperty(&n)) {
      // Three rows wide but at least 52: R = 20 gives 60, R = 10 gives 52. The name then ends 4
      // pixels left of the badge.
      const int b = std::max(3 * R, 52);
      textRight = strip.right - b - 8;
      const LGridRect badge{strip.right - b - 4, top + 2, strip.right - 4, top + R - 2};
      canvas.FillRoundRect(badge, MapDiagramColor(DiagramRGB(255, 238, 238)), 5);
      canvas.FrameRoundRect(badge, MapDiagramColor(DiagramRGB(250, 150, 150)), 1, 6);
      LDiagramTextFlags flags = LabelFlags();
      flags.endEllipsis = false;
      flags.horizontalCentre = true;
      canvas.DrawText(u"required", badge, LDiagramFont::Small, DiagramRGB(118, 45, 25), flags);
    }
    canvas.DrawText(text, {strip.left + 6, top + 1, textRight, top + R}, LDiagramFont::Semibold,
                    kTextColor, LabelFlags());
    y = top + R;
  }

  // Properties and definitions are tested first, so with children they get an arrow over the full
  // header height and skip the value area and the type grid.
  if ((group == kSchemaGroupProperties || group == kSchemaGroupDefinitions) && HasChildren()) {
    DrawExpandArrow(&canvas, right - e / 2, top + 1, e / 2, top + H);
  } else if (kind == kJSONNodeKindArray && HasChildren()) {
    DrawExpandArrow(&canvas, right - e / 2, top, e / 2, y);
  } else if (kind == kJSONNodeKindObject) {
    DrawValueArea(canvas, left, y, w, top + H, R, areaColor, true, group == kSchemaGroupNone);
    if (ShowsTypeGrid()) {
      // Rows under 7 pixels leave the type names out, but y still moves on by both rows, so that
      // the keywords stay at their measured place.
      if (e >= 7) {
        // Nine pixels are set aside for the arrow: w = 300 gives cells of 291 / 4 = 72 with
        // children and 75 without.
        const int cw = (HasChildren() ? w - 9 : w) / 4;
        DrawTypeCell(canvas, kSchemaTypeObject, left, y, cw, e);
        DrawTypeCell(canvas, kSchemaTypeArray, left + cw, y, cw, e);
        DrawTypeCell(canvas, kSchemaTypeString, left + 2 * cw, y, cw, e);
        DrawTypeCell(canvas, kSchemaTypeInteger, left + 3 * cw, y, cw, e);
        DrawTypeCell(canvas, kSchemaTypeNumber, left, y + e, cw, e);
        DrawTypeCell(canvas, kSchemaTypeBoolean, left + cw, y + e, cw, e);
        DrawTypeCell(canvas, kSchemaTypeNull, left + 2 * cw, y + e, cw, e);
      }
      y += 2 * e;
    }
  } else if (kind == kJSONNodeKindValue) {
    const LJSONSchemaNode* parentNode = n.GetParent();
    const bool inArray = parentNode && parentNode->GetJSONKind() == kJSONNodeKindArray;
    // An array item has no name to show, so its value takes the full width. A named value without
    // a group splits the width in halves, the boundary HitTestSchema uses to tell name from value.
    const bool split = !inArray && group == kSchemaGroupNone;
    const int nw = split ? w / 2 : w;
    const int rows = std::max(H, R);
    DrawValueArea(canvas, left, y, w, top + rows, R, DiagramRGB(250, 250, 250), false,
                  group == kSchemaGroupNone);
    int vx = left + 1;
    if (split) {
      canvas.DrawLine(left + nw + 1, y, left + nw + 1, y + rows, DiagramRGB(184, 200, 218), 1);
      LDiagramTextFlags flags;
      flags.endEllipsis = true;
      canvas.DrawText(n.GetName(), {left + 2, y + 1, left + nw - 2, y + rows}, LDiagramFont::Normal,
                      kTextColor, flags);
      vx = left + nw + 2;
    }
    if (!n.GetValueText().empty()) {
      LDiagramTextFlags flags;
      flags.singleLine = false;
      canvas.DrawText(n.GetValueText(), {vx + 1, y + 1, vx + nw - 2, y + rows},
                      LDiagramFont::Normal, kTextColor, flags);
    }
    y += rows;
  }

  // Has to follow the arrow drawing above, which sets arrowRect; the rows are narrowed by its
  // width so that they do not run under it.
  const int kw = HasChildren() ? w - (arrowRect.right - arrowRect.left) : w;
  const int count = static_cast<int>(n.GetKeywordCount());
  // HitTestSchema finds the row by dividing the distance from this top edge, so the rectangle has
  // to match the rows drawn below.
  keywordRect = {left, y, left + kw, y + count * k};
  for (const auto& [name, value] : n.GetKeywords()) {
    DrawKeywordRow(canvas, left, y, kw, k, name, value.text);
    y += k;
  }
}

// bottom is a y coordinate, not a height. Without upToTop the right line reaches one row higher,
// beside the title row of a grouped box.
void LJSONSchemaGridBox::DrawValueArea(LSchemaDiagramCanvas& canvas, int x, int y, int w,
                                       int bottom, int R, std::uint32_t color, bool withArrow,
                                       bool upToTop) {
  canvas.FillRect({x, y, x + w, bottom}, MapDiagramColor(color));
  if (withArrow && HasChildren())
    DrawExpandArrow(&canvas, x + w - cellHeight / 2, y + 1, cellHeight / 2, bottom);
  canvas.DrawLine(x + 3, bottom + 1, x + w + 1, bottom + 1, kLineColor, 1);
  canvas.DrawLine(x + w + 1, bottom + 1, x + w + 1, upToTop ? y : y - R, kLineColor, 1);
}

void LJSONSchemaGridBox::DrawExpandArrow(LSchemaDiagramCanvas* canvas, int x, int y, int w,
                                         int bottom) {
  // Stored before the canvas check, so the click area is set even without drawing.
  arrowRect = {x, y, x + w, bottom};
  if (!canvas) return;
  canvas->FillRoundRect(arrowRect, MapDiagramColor(DiagramRGB(180, 180, 180)), 4);
  const int pen = w >= 12 ? w / 6 : 2;
  const int mid = y + (bottom - y) / 2;
  // The tip points right when collapsed and left when open.
  if (collapsed) {
    canvas->DrawLine(x + 2, mid - 5, x + w - 2, mid, kWhite, pen);
    canvas->DrawLine(x + w - 2, mid, x + 2, mid + 5, kWhite, pen);
  } else {
    canvas->DrawLine(x + w - 2, mid - 5, x + 2, mid, kWhite, pen);
    canvas->DrawLine(x + 2, mid, x + w - 2, mid + 5, kWhite, pen);
  }
}

void LJSONSchemaGridBox::DrawTypeCell(LSchemaDiagramCanvas& canvas, std::uint32_t flag, int x,
                                      int y, int cw, int e) {
  const bool set = (schemaNode->GetTypeFlags() & flag) != 0;
  if (set) {
    const LGridRect cell{x + 2, y + 2, x + cw - 2, y + e - 2};
    canvas.FillRoundRect(cell, kTypeColor, 3);
  }
  const std::u16string name = SchemaTypeFlagToName(flag);
  int tw = 0;
  int th = 0;
  canvas.MeasureText(name, LDiagramFont::Small, 0, tw, th);
  // Clamped so that centring cannot start left of the cell: cw = 72 and a text width of 100 give
  // 70, and drawing starts at x + 1.
  tw = std::min(tw, cw - 2);
  LDiagramTextFlags flags;
  flags.endEllipsis = true;
  canvas.DrawText(name, {x + cw / 2 - tw / 2, y + e / 2 - th / 2, x + cw, y + e},
                  LDiagramFont::Small, set ? kWhite : kMutedTextColor, flags);
}

void LJSONSchemaGridBox::DrawKeywordRow(LSchemaDiagramCanvas& canvas, int x, int y, int w, int h,
                                        std::u16string_view name, std::u16string_view value) {
  canvas.DrawLine(x, y, x + w, y, kLineColor, 1);
  if (h < 7) return;
  // Name and value split at the middle, the same boundary HitTestSchema uses for the two keyword
  // parts.
  const int half = w / 2;
  int tw = 0;
  int th = 0;
  canvas.MeasureText(name, LDiagramFont::Small, 0, tw, th);
  th = std::min(th, h);
  LDiagramTextFlags flags;
  flags.endEllipsis = true;
  canvas.DrawText(name, {x + 4, y + (h - th) / 2, x + half - 4, y + h}, LDiagramFont::Small,
                  kTextColor, flags);
  canvas.DrawText(value, {x + half + 4, y + (h - th) / 2, x + 2 * half - 4, y + h},
                  LDiagramFont::Small, kTextColor, flags);
}

// Entries directly under an enum get no figure and hence no strip. Paint asks this in layout
// passes too, so the strip is part of the measured height.
bool LJSONSchemaGridBox::ShowsProfileFigure() const {
  const LGridViewManager* manager = GridManager();
  if (!manager || manager->profileMode == kProfileOff || !schemaNode) return false;
  const LJSONSchemaNode* parentNode = schemaNode->GetParent();
  return !parentNode || parentNode->GetKeywordGroup() != kSchemaGroupEnum;
}

void LJSONSchemaGridBox::DrawProfileFigure(const LSchemaPaintPass& pass, LGridRect rect) {
  LGridViewManager* manager = GridManager();
  if (!manager) return;
  const int mode = manager->profileMode;
  std::uint64_t f = ProfileFigureOf(*schemaNode, mode);
  // A box without a figure of its own shows the largest among its direct children: 3 and 7 give 7.
  if (f == 0 && HasChildren()) {
    for (LGridBox* child : children) {
      const LJSONSchemaNode* childNode = static_cast<LJSONSchemaGridBox*>(child)->GetSchemaNode();
      if (childNode) f = std::max(f, ProfileFigureOf(*childNode, mode));
    }
  }
  // The maximum is shared through the manager and grows while boxes are painted; a colour is taken
  // relative to the maximum known at that moment.
  if (f > manager->largestProfileFigure) manager->largestProfileFigure = f;
  const std::uint32_t color = ProfileFigureColor(f, manager->largestProfileFigure);
  // Taken before the rectangle grows, so that the text stays in the strip Paint reserved.
  const int stripBottom = rect.bottom;
  if (!HasChildren() || collapsed) {
    rect.left -= valueInset / 2;
    rect.top -= valueInset / 2;
    rect.right += valueInset / 2;
    rect.bottom += valueInset / 2;
  }
  const LJSONSchemaNode* parentNode = schemaNode->GetParent();
  if (parentNode && parentNode->GetKeywordGroup() == kSchemaGroupEnum) return;
  const std::u16string text = Number(f) + std::u16string(ProfileFigureSuffix(mode));
  int tw = 0;
  int th = 0;
  pass.canvas->MeasureText(text, LDiagramFont::Small, 0, tw, th);
  tw = std::min(tw, (rect.right - rect.left) / 2);
  pass.canvas->FillRect(rect, color);
  LDiagramTextFlags flags;
  flags.endEllipsis = true;
  pass.canvas->DrawText(
      text,
      {rect.left + 2, stripBottom - th, std::max(rect.left + 2 + tw, rect.right), stripBottom + 2},
      LDiagramFont::Small, DiagramRGB(20, 20, 20), flags);
}

// Takes content coordinates and narrows down: the frame, then the header, then the arrow, the
// keyword rows and the rest. Outside the header the children of an open box are asked first, and
// the space between them counts as this box. row is set for the keyword parts and is -1 otherwise.
LJSONSchemaGridBox* LJSONSchemaGridBox::HitTestSchema(int x, int y, int R, int& part, int& row) {
  part = kSchemaPartBox;
  row = -1;
  if (!Contains(boxRect, x, y)) return nullptr;
  if (!Contains(headerRect, x, y)) {
    if (!collapsed) {
      for (LGridBox* child : children) {
        if (child->classTag != kSchemaBoxClass) continue;
        LJSONSchemaGridBox* hit =
            static_cast<LJSONSchemaGridBox*>(child)->HitTestSchema(x, y, R, part, row);
        if (hit) return hit;
      }
    }
    part = kSchemaPartBox;
    row = -1;
    return this;
  }
  if (Contains(arrowRect, x, y)) {
    part = kSchemaPartArrow;
    return this;
  }
  if (Contains(keywordRect, x, y)) {
    part = x > keywordRect.left + (keywordRect.right - keywordRect.left) / 2
               ? kSchemaPartKeywordValue
               : kSchemaPartKeywordName;
    // A point 50 pixels below the top with rows of 21 is in row 2. The check keeps a zero row
    // height out of the division.
    row = keywordRowHeight > 0 ? (y - keywordRect.top) / keywordRowHeight : 0;
    return this;
  }
  if (y > headerRect.top + R) {
    part = kSchemaPartHeader;
    return this;
  }
  if (schemaNode && schemaNode->GetKeywordGroup() == kSchemaGroupNone &&
      schemaNode->GetJSONKind() == kJSONNodeKindValue) {
    part = x < headerRect.left + (headerRect.right - headerRect.left) / 2 ? kSchemaPartName
                                                                          : kSchemaPartValue;
    return this;
  }
  part = y < headerRect.top + R ? kSchemaPartName : kSchemaPartValue;
  return this;
}

// A parent is tested before its children, so a match higher in the tree hides those below it.
LJSONSchemaGridBox* LJSONSchemaGridBox::FindFirstBoxInView(int x, int y) {
  if (headerRect.left > x && headerRect.top > y) return this;
  for (LGridBox* child : children) {
    if (child->classTag != kSchemaBoxClass) continue;
    if (LJSONSchemaGridBox* found =
            static_cast<LJSONSchemaGridBox*>(child)->FindFirstBoxInView(x, y))
      return found;
  }
  return nullptr;
}

std::u16string LJSONSchemaGridBox::SchemaNodeName() const {
  return schemaNode ? schemaNode->GetKeywordName() : std::u16string();
}

// Under an array the token is the position in it. Otherwise it is the name with JSON Pointer
// escapes: a/b~c becomes a~1b~0c. Going character by character keeps the tilde of an inserted
// escape from being escaped again.
std::u16string LJSONSchemaGridBox::SchemaPointerToken() const {
  const auto* up = static_cast<const LJSONSchemaGridBox*>(parent);
  if (up && up->classTag == kSchemaBoxClass && up->schemaNode &&
      up->schemaNode->GetJSONKind() == kJSONNodeKindArray)
    return Number(static_cast<std::uint64_t>(std::max(0, IndexInParent())));
  std::u16string token;
  for (char16_t c : SchemaNodeName()) {
    if (c == u'~')
      token += u"~0";
    else if (c == u'/')
      token += u"~1";
    else
      token += c;
  }
  return token;
}

// For the third entry of an array named oneOf this gives oneOf[2]; elsewhere it equals the pointer
// token.
std::u16string LJSONSchemaGridBox::SchemaPathStep() const {
  const auto* up = static_cast<const LJSONSchemaGridBox*>(parent);
  if (up && up->classTag == kSchemaBoxClass && up->schemaNode &&
      up->schemaNode->GetJSONKind() == kJSONNodeKindArray)
    return up->SchemaNodeName() + u"[" +
           Number(static_cast<std::uint64_t>(std::max(0, IndexInParent()))) + u"]";
  return SchemaPointerToken();
}

// Writes from the node alone and does not visit the child boxes. CopySelectionAsJSON in the
// diagram model writes a clone rebuilt from the boxes instead.
void LJSONSchemaGridBox::WriteSchemaJSON(LMemChunkBuffer& buffer, int indent) const {
  if (schemaNode) schemaNode->WriteJSON(buffer, indent);
}
