/*
 * Lays out, paints, scrolls and navigates the diagram, handing the work on single boxes to the
 * root box, which recurses. Relayout runs a pass that draws nothing and sets the scroll range;
 * PaintDiagram repeats the pass with a canvas and the scroll position. Clicks and mouse moves
 * become content coordinates by adding the scroll position and are then tested against the
 * rectangles those passes stored. After a fold changes, positions are stale until the next
 * relayout.
 */
#include "grid/schema/LJSONSchemaGridBase.h"

#include <algorithm>

#include "grid/engine/GridColors.h"
#include "grid/schema/SchemaDiagramRules.h"
#include "jsonschema/model/JSONSchemaNode.h"

// These defaults are what SetDiagramTextHeight(19) gives: 19 + 1 is a row of 20, and 16 rows make
// a column of 320.
LJSONSchemaGridBase::LJSONSchemaGridBase(LGridViewManager* manager) : LGridViewBase(manager) {
  rowHeight_ = 20;
  columnUnit_ = 320;
  indent_ = columnUnit_;
  scroll_.SetLineStep(20);
}

void LJSONSchemaGridBase::SetRoot(LGridBox* box) {
  // The hover state points at a box of the old tree, so it is cleared before that tree is
  // replaced.
  ForgetHover();
  LGridViewBase::SetRoot(box);
}

LGridBox* LJSONSchemaGridBase::CreateBox(bool /*direct*/) {
  return new LJSONSchemaGridBox(this);
}

LJSONSchemaGridBox* LJSONSchemaGridBase::SchemaRoot() const {
  LGridBox* root = GetRoot();
  return root && root->classTag == kSchemaBoxClass ? static_cast<LJSONSchemaGridBox*>(root)
                                                   : nullptr;
}

void LJSONSchemaGridBase::SetDiagramTextHeight(int textHeight) {
  // A tenth is added as spacing in whole pixels: 9 stays 9, 19 becomes 20 and 35 becomes 38. The
  // minimum of 1 keeps the row height and the scroll step above zero.
  rowHeight_ = std::max(1, textHeight + textHeight / 10);
  columnUnit_ = 16 * rowHeight_;
  indent_ = columnUnit_;
  scroll_.SetLineStep(rowHeight_);
}

void LJSONSchemaGridBase::ApplyZoom() {
  SetDiagramTextHeight(std::max(1, baseTextHeight_ * zoomPercent_ / 100));
  Relayout();
  Redraw();
}

void LJSONSchemaGridBase::Relayout() {
  LJSONSchemaGridBox* root = SchemaRoot();
  if (!root) return;
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  LSchemaPaintPass pass;
  pass.rowHeight = RowHeight();
  pass.columnUnit = columnUnit_;
  pass.clientHeight = height;
  pass.layoutOnly = true;
  // Starts at the client width, so the scroll range does not fall below the window when the tree
  // is narrow.
  int right = width;
  // Laid out where painting puts it, so that the rectangles a relayout
  // stores and those a paint stores agree for the hit test.
  const int total = root->Paint(pass, RowHeight(), RowHeight(), right, false);
  // Leaves one column free at the right and six rows at the bottom: 320 and 120 pixels with a row
  // of 20.
  scroll_.SetDisplaySize(right + columnUnit_, total + 6 * RowHeight());
}

void LJSONSchemaGridBase::PaintDiagram(LSchemaDiagramCanvas& canvas) {
  LJSONSchemaGridBox* root = SchemaRoot();
  if (!root || !root->HasChildren()) return;
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  LSchemaPaintPass pass;
  pass.canvas = &canvas;
  pass.visibilityWidth = GetNameColumnWidth();
  pass.rightEdge = width;
  pass.rowHeight = RowHeight();
  pass.columnUnit = columnUnit_;
  pass.layoutOnly = false;
  pass.scrollX = scroll_.PositionX();
  pass.scrollY = scroll_.PositionY();
  pass.clientHeight = height;
  pass.selectionColor = GridColors().selection;
  int right = width;
  root->Paint(pass, RowHeight(), RowHeight(), right, false);
}

void LJSONSchemaGridBase::ScrollToBox(LGridBox* box, bool toBottom, bool relayout) {
  if (!box) return;
  // Layout skips the boxes below a folded one, so the ancestors are opened first, and a relayout,
  // if asked for, runs before the positions are read.
  for (LGridBox* up = box->parent; up; up = up->parent) up->collapsed = false;
  if (relayout) Relayout();
  auto* schemaBox = static_cast<LJSONSchemaGridBox*>(box);
  const int H = schemaBox->ownHeight;
  const int sx = scroll_.PositionX();
  const int sy = scroll_.PositionY();
  int width = 0;
  int height = 0;
  GetClientSize(width, height);
  int y = box->y;
  if (toBottom) y += box->totalHeight;
  if (y < 0 || box->x < 0) return;
  int newX = sx;
  int newY = sy;
  // Scrolls vertically when the target row is out of view and leaves one header height above it: y
  // 900 with H 40 scrolls to 860, and y 30 scrolls to 0. The horizontal rule below leaves half a
  // column, so x 640 with a column of 320 gives 480.
  if (y < sy || y + H > sy + height) newY = y > H ? y - H : 0;
  if (box->x < sx || box->x + columnUnit_ > sx + width)
    newX = std::max(0, box->x - columnUnit_ / 2);
  scroll_.SetScrollPosition(newX, newY);
}

void LJSONSchemaGridBase::Zoom(bool zoomIn) {
  LJSONSchemaGridBox* root = SchemaRoot();
  // The anchor is looked up before ApplyZoom, while the stored rectangles and the scroll position
  // still share the old scale.
  LJSONSchemaGridBox* anchor =
      root ? root->FindFirstBoxInView(scroll_.PositionX(), scroll_.PositionY()) : nullptr;
  zoomPercent_ = NextDiagramZoom(zoomPercent_, zoomIn);
  ApplyZoom();
  if (anchor) ScrollToBox(anchor, false, false);
}

bool LJSONSchemaGridBase::OnDiagramClick(int clientX, int clientY, bool shift, bool control) {
  LJSONSchemaGridBox* root = SchemaRoot();
  if (!root) return false;
  int part = 0;
  int row = -1;
  LJSONSchemaGridBox* box = root->HitTestSchema(
      clientX + scroll_.PositionX(), clientY + scroll_.PositionY(), RowHeight(), part, row);
  if (box) {
    if (part == kSchemaPartArrow)
      box->collapsed = !box->collapsed;
    else if (shift)
      ExtendSelectionTo(box);
    else if (control)
      AddToSelection(box);
    else
      SelectBox(box);
    Relayout();
    Redraw();
  }
  return box != nullptr;
}

bool LJSONSchemaGridBase::SelectNextSchemaBox(LGridBox* box) {
  if (!box) return false;
  LGridBox* next = nullptr;
  if (box->HasChildren() && !box->collapsed) {
    next = box->children.front();
  } else {
    // Climbs until an ancestor has a following sibling. Reaching the root ends the search, so on
    // the last visible box the selection stays and the key counts as unused.
    for (LGridBox* at = box; at && !next; at = at->parent) {
      if (!at->parent) break;
      const int index = at->IndexInParent();
      if (index + 1 < static_cast<int>(at->parent->children.size()))
        next = at->parent->children[index + 1];
    }
  }
  if (!next) return false;
  SelectBox(next);
  ScrollToBox(next, false, true);
  Redraw();
  return true;
}

bool LJSONSchemaGridBase::SelectPreviousSchemaBox(LGridBox* box) {
  if (!box || !box->parent) return false;
  const int index = box->IndexInParent();
  // The parent is the answer for a first child. Otherwise the loop descends to the lowest open box
  // under the previous sibling, which makes this the reverse of SelectNextSchemaBox.
  LGridBox* previous = box->parent;
  if (index > 0) {
    previous = box->parent->children[index - 1];
    while (previous->HasChildren() && !previous->collapsed) previous = previous->children.back();
  }
  SelectBox(previous);
  ScrollToBox(previous, false, true);
  Redraw();
  return true;
}

bool LJSONSchemaGridBase::OnDiagramKeyUp(int key, bool control) {
  if (key == kKeyPageUp || key == kKeyPageDown) {
    scroll_.OnVScroll(key == kKeyPageUp ? LScrollHelper::kPageUp : LScrollHelper::kPageDown, 0);
    Redraw();
    return true;
  }
  if (key == kKeyHome && control) {
    ScrollToBox(GetRoot(), false, false);
    Redraw();
    return true;
  }
  std::vector<LGridBox*> selected;
  GetSelection(selected);
  LGridBox* box = selected.empty() ? nullptr : selected.front();
  if (!box) return false;
  switch (key) {
    case kKeyLeft:
      if (!box->parent) return false;
      BeginWait();
      SelectBox(box->parent);
      ScrollToBox(box->parent, false, true);
      Redraw();
      EndWait();
      return true;
    // A collapsed box accepts this key too: ScrollToBox opens it on the way to its child.
    case kKeyRight:
      if (!box->HasChildren()) return false;
      BeginWait();
      SelectBox(box->children.front());
      ScrollToBox(box->children.front(), false, true);
      Redraw();
      EndWait();
      return true;
    case kKeyUp:
      return SelectPreviousSchemaBox(box);
    case kKeyDown:
      return SelectNextSchemaBox(box);
    case kKeyAdd:
    case kKeyPlus:
    case kKeyEnter:
    case kKeySubtract:
    case kKeyMinus: {
      const bool expand = key == kKeyAdd || key == kKeyPlus || key == kKeyEnter;
      // The two flags are equal when there is something to change: a collapsed box with an expand
      // key, or an open box with a collapse key.
      if (box->collapsed != expand) return false;
      BeginWait();
      box->collapsed = !expand;
      Relayout();
      Redraw();
      ScrollToBox(box, false, false);
      EndWait();
      return true;
    }
    default:
      return false;
  }
}

void LJSONSchemaGridBase::ForgetHover() {
  hoveredBox_ = nullptr;
  hoveredPart_ = 0;
  hoveredRow_ = -1;
}

// The answer starts as Hide. Keep is given while the pointer stays on the same part and row, so
// the text is not fetched again. A spot whose text wants no popup clears the state, so returning
// to an earlier spot shows its text again.
LSchemaHoverAnswer LJSONSchemaGridBase::OnDiagramHover(int clientX, int clientY) {
  LSchemaHoverAnswer answer;
  LJSONSchemaGridBox* root = SchemaRoot();
  int part = 0;
  int row = -1;
  LJSONSchemaGridBox* box =
      root ? root->HitTestSchema(clientX + scroll_.PositionX(), clientY + scroll_.PositionY(),
                                 RowHeight(), part, row)
           : nullptr;
  if (!box) {
    ForgetHover();
    return answer;
  }
  if (box == hoveredBox_ && part == hoveredPart_ && row == hoveredRow_) {
    answer.action = LSchemaHoverAnswer::Keep;
    return answer;
  }
  const LJSONSchemaNode* node = box->GetSchemaNode();
  if (!node) {
    ForgetHover();
    return answer;
  }
  std::u16string text;
  LJSONSchemaKeywordValue value;
  switch (part) {
    case kSchemaPartKeywordValue:
      node->GetKeywordAt(static_cast<size_t>(std::max(0, row)), value);
      text = value.text;
      break;
    case kSchemaPartKeywordName:
      text = node->GetKeywordAt(static_cast<size_t>(std::max(0, row)), value);
      break;
    case kSchemaPartValue:
      text = node->GetValueText();
      break;
    case kSchemaPartName:
      text = node->GetName();
      break;
    default:
      break;
  }
  if (!DiagramTextWantsHover(text)) {
    ForgetHover();
    return answer;
  }
  hoveredBox_ = box;
  hoveredPart_ = part;
  hoveredRow_ = row;
  answer.action = LSchemaHoverAnswer::Show;
  answer.text = std::move(text);
  return answer;
}
