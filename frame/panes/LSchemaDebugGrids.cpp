/*
 * Draws two list grids for schema debugging on a shared base: the steps of a validation path, and
 * the dynamic anchors and scope. The setters copy the caller's rows into heap records and hand
 * them to ReplaceRows, which wraps each record in a box under a new root. Layout, hit testing and
 * painting all walk those boxes from the top, adding RowLines times RowHeight for each, so these
 * walks have to agree on a row's height. The base clears the window and skips rows out of view,
 * and each derived grid draws a single row in PaintRow. Clicks are turned back into a box by RowAt
 * and reported through callbacks.
 */
#include "frame/panes/LSchemaDebugGrids.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "dialogs/controls/WxText.h"
#include "grid/engine/GridColors.h"

namespace {

// The lowest byte is red and the third is blue: 0x00FF8040 gives red 64, green 128, blue 255.
wxColour FromColorRef(std::uint32_t color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

const wxColour kPointerText(10, 10, 10);
const wxColour kLinkText(0, 0, 250);

// Text from `left` on one line within `right`, cut at its end (or, for a
// path, in its middle); the width drawn.
int DrawCut(wxDC& dc, const std::u16string& text, const wxRect& rect, int align,
            wxEllipsizeMode mode = wxELLIPSIZE_END) {
  // Callers subtract margins and already drawn text from the width, so it can reach zero or less;
  // nothing is drawn then and 0 is returned.
  if (rect.width <= 0 || text.empty()) return 0;
  // The text is measured with the font currently set in the DC, so callers must set the font
  // before calling.
  const wxString shown =
      wxControl::Ellipsize(ToWx(text), dc, mode, rect.width, wxELLIPSIZE_FLAGS_NONE);
  dc.DrawLabel(shown, rect, align | wxALIGN_CENTER_VERTICAL);
  return std::min(rect.width, dc.GetTextExtent(shown).GetWidth());
}

void FillRow(wxDC& dc, const wxRect& rect, std::uint32_t fill) {
  // Without a pen the rectangle gets no outline of its own; the separator comes from BottomLine,
  // which must run after the fill or be painted over.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(FromColorRef(fill)));
  dc.DrawRectangle(rect);
}

void BottomLine(wxDC& dc, const wxRect& rect) {
  dc.SetPen(wxPen(FromColorRef(GridColors().objectFrame)));
  dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight(), rect.GetBottom());
}

}  // namespace

// A null record or one of another kind is refused and leaves the box as it was. ReplaceRows checks
// GetAccessor afterwards to learn whether the record was taken, and the casts in the derived grids
// rely on this kind check.
void LSchemaDebugRowBox::SetAccessor(LGridBoxDataAccessorInterface* accessor) {
  if (accessor == nullptr || accessor->GetAccessorKind() != accessorKind_) return;
  node = accessor;
  node->AttachBox(this);
}

LSchemaDebugListGrid::LSchemaDebugListGrid(wxWindow* parent, wxWindowID id, int accessorKind)
    : LGridWindow(parent, id, 0, "GridView", nullptr), accessorKind_(accessorKind) {
  // Row height until SetGridFont derives one from the font.
  rowHeight_ = 20;
  Bind(wxEVT_PAINT, &LSchemaDebugListGrid::OnPaint, this);
}

// Derives all row metrics from the font. With a text height of 16 the rows become 16 + 4 = 20
// pixels high and the small font 12 pixels; with a text height of 12 the small font would be 9 and
// is raised to 10. Pass redraw as false only if a layout follows later, since the scroll range
// depends on the row height.
void LSchemaDebugListGrid::SetGridFont(const wxFont& font, bool redraw) {
  font_ = font;
  linkFont_ = font.Underlined();
  const int textHeight = TextHeightOf(font_);
  SetTextHeight(textHeight);
  SetRowHeight(textHeight + textHeight / 4);
  // The second lines: three quarters of the main font, at least 10 pixels.
  smallFont_ = font;
  smallFont_.SetPixelSize(wxSize(0, std::max(10, textHeight * 3 / 4)));
  if (redraw) {
    Relayout();
    Redraw();
  }
}

LGridBox* LSchemaDebugListGrid::CreateBox(bool /*direct*/) {
  return new LSchemaDebugRowBox(this, accessorKind_);
}

// Takes over the records: an accepted one is marked as owned by its box, a refused one is released
// here, so callers must not use or free them after the call. The row kind is stored on the box,
// because layout and hit testing read it there and not from the record.
void LSchemaDebugListGrid::ReplaceRows(
    const std::vector<std::pair<int, LGridBoxDataAccessorInterface*>>& rows) {
  // The selection refers to boxes of the old tree, so it is dropped before the root is replaced.
  ClearSelection();
  LGridBox* root = CreateBox(true);
  root->kind = kDebugListRoot;
  for (const auto& [kind, record] : rows) {
    LGridBox* box = CreateBox(true);
    box->kind = kind;
    box->SetAccessor(record);
    box->ownsNode = box->GetAccessor() != nullptr;
    if (!box->ownsNode && record != nullptr) record->Release();
    box->parent = root;
    root->children.push_back(box);
  }
  SetRoot(root);
  SetScrollY(0);
  Relayout();
  Redraw();
}

// Returns a copy of the pointer list, empty when there is no root, so the loops over rows need no
// check of their own.
std::vector<LGridBox*> LSchemaDebugListGrid::RowBoxes() const {
  return GetRoot() ? GetRoot()->children : std::vector<LGridBox*>();
}

// Offset in content coordinates, before scrolling. A box that is not among the rows yields the
// total height of all rows.
int LSchemaDebugListGrid::RowTop(const LGridBox* box) const {
  int top = 0;
  for (LGridBox* row : RowBoxes()) {
    if (row == box) return top;
    top += RowLines(*row) * RowHeight();
  }
  return top;
}

// Takes a point in window coordinates and adds the scroll offset. With rows 20 high and a scroll
// of 30, y = 15 becomes 45 and hits the third row, which covers 40 to 59. Above the window or
// below the last row the result is null.
LGridBox* LSchemaDebugListGrid::RowAt(const wxPoint& point) const {
  if (point.y < 0) return nullptr;
  const int y = point.y + ScrollY();
  int top = 0;
  for (LGridBox* row : RowBoxes()) {
    const int bottom = top + RowLines(*row) * RowHeight();
    if (y < bottom) return row;
    top = bottom;
  }
  return nullptr;
}

void LSchemaDebugListGrid::Relayout() {
  int height = 0;
  for (LGridBox* row : RowBoxes()) height += RowLines(*row) * RowHeight();
  int width = 0, clientHeight = 0;
  GetClientSize(width, clientHeight);
  // The scroll range extends one row height past the last row.
  scroll_.SetDisplaySize(width, height + RowHeight());
}

void LSchemaDebugListGrid::ScrollToBox(LGridBox* box, bool /*bottom*/, bool relayout) {
  if (box == nullptr) return;
  if (relayout) Relayout();
  int width = 0, height = 0;
  GetClientSize(width, height);
  const int top = RowTop(box);
  const int bottom = top + RowLines(*box) * RowHeight();
  // Scrolls only as far as needed. With a view 100 high at scroll 0, a row from 140 to 160 moves
  // the scroll to 60, which puts its bottom at the lower edge; a row that starts above the view is
  // aligned to the top instead.
  if (top < ScrollY())
    SetScrollY(top);
  else if (bottom > ScrollY() + height)
    SetScrollY(std::max(0, bottom - height));
}

void LSchemaDebugListGrid::PaintRows(wxDC& dc, const wxSize& size) {
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Starts at the negative scroll offset, so row positions are window coordinates. Rows that end
  // above the window are only counted, and the loop stops at the first one that starts below it.
  int top = -ScrollY();
  for (LGridBox* row : RowBoxes()) {
    const int height = RowLines(*row) * RowHeight();
    if (top >= size.y) break;
    if (top + height > 0) PaintRow(dc, *row, wxRect(0, top, size.x, height));
    top += height;
  }
}

void LSchemaDebugListGrid::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  PaintRows(dc, wxWindow::GetClientSize());
}

// The validation path ------------------------------------------------------

LSchemaValidationPathGrid::LSchemaValidationPathGrid(wxWindow* parent, wxWindowID id)
    : LSchemaDebugListGrid(parent, id, 4) {
  Bind(wxEVT_MOTION, &LSchemaValidationPathGrid::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &LSchemaValidationPathGrid::OnLeftUp, this);
  // The second press of a quick double click arrives as its own event and is treated like a
  // release; if the row is already the only selected one, SelectRow does nothing.
  Bind(wxEVT_LEFT_DCLICK, &LSchemaValidationPathGrid::OnLeftUp, this);
}

void LSchemaValidationPathGrid::SetPath(const std::vector<LSchemaValidationPathGridData>& rows) {
  std::vector<std::pair<int, LGridBoxDataAccessorInterface*>> records;
  for (const LSchemaValidationPathGridData& row : rows)
    records.emplace_back(kDebugPathRow, new LSchemaValidationPathGridData(row));
  ReplaceRows(records);
}

std::vector<const LSchemaValidationPathGridData*> LSchemaValidationPathGrid::Rows() const {
  std::vector<const LSchemaValidationPathGridData*> rows;
  for (LGridBox* box : RowBoxes())
    rows.push_back(static_cast<const LSchemaValidationPathGridData*>(box->GetAccessor()));
  return rows;
}

// Null unless exactly one path row is selected.
const LSchemaValidationPathGridData* LSchemaValidationPathGrid::SelectedRow() const {
  std::vector<LGridBox*> selected;
  GetSelection(selected);
  if (selected.size() != 1 || selected.front()->kind != kDebugPathRow) return nullptr;
  return static_cast<const LSchemaValidationPathGridData*>(selected.front()->GetAccessor());
}

bool LSchemaValidationPathGrid::SelectRow(std::size_t index) {
  const std::vector<LGridBox*> rows = RowBoxes();
  if (index >= rows.size()) return false;
  // Selecting the sole selected row again returns false without a callback, so listeners hear only
  // of real changes.
  if (SelectionSize() == 1 && IsSelected(rows[index])) return false;
  SelectBox(rows[index]);
  ScrollToBox(rows[index], false, true);
  Redraw();
  // Called last, so a listener that asks SelectedRow sees the new row.
  if (onSelectionChanged_) onSelectionChanged_();
  return true;
}

void LSchemaValidationPathGrid::PaintRow(wxDC& dc, const LGridBox& box, const wxRect& rect) {
  const auto* row = static_cast<const LSchemaValidationPathGridData*>(box.GetAccessor());
  if (row == nullptr) return;
  const LGridColorTable& colors = GridColors();
  // Selection takes precedence over the darker fill of a row that enters a new resource.
  const std::uint32_t fill = IsSelected(&box)   ? colors.array
                             : row->newResource ? colors.valueDark
                                                : colors.valueLight;
  FillRow(dc, rect, fill);
  BottomLine(dc, rect);
  const std::u16string pointer = DebugPathRowText(*row);
  if (pointer.empty()) return;
  dc.SetFont(font_);
  dc.SetTextForeground(kPointerText);
  const int width = DrawCut(
      dc, pointer, wxRect(rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 2), wxALIGN_LEFT);
  if (!row->newResource || row->context.schemaPath.empty()) return;
  // The file name gets what the pointer text leaves free. In a row 300 wide with a pointer 100
  // wide, left is 104 and 193 pixels remain; if the pointer fills its 296 pixels the remainder is
  // negative and DrawCut draws nothing.
  const int left = rect.x + 2 + width + 2;
  DrawCut(dc, DebugFileNameOf(row->context.schemaPath),
          wxRect(left, rect.y + 2, rect.GetRight() - 2 - left, rect.height - 2), wxALIGN_RIGHT);
}

void LSchemaValidationPathGrid::OnMotion(wxMouseEvent& event) {
  LGridBox* box = RowAt(event.GetPosition());
  SetCursor(box != nullptr && box->kind == kDebugPathRow ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void LSchemaValidationPathGrid::OnLeftUp(wxMouseEvent& event) {
  LGridBox* box = RowAt(event.GetPosition());
  if (box == nullptr) {
    SetFocus();
    return;
  }
  const std::vector<LGridBox*> rows = RowBoxes();
  const auto it = std::find(rows.begin(), rows.end(), box);
  SelectRow(static_cast<std::size_t>(it - rows.begin()));
}

// The dynamic anchors and scope ----------------------------------------------

LSchemaDynamicScopeGrid::LSchemaDynamicScopeGrid(wxWindow* parent, wxWindowID id)
    : LSchemaDebugListGrid(parent, id, 5) {
  Bind(wxEVT_MOTION, &LSchemaDynamicScopeGrid::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &LSchemaDynamicScopeGrid::OnLeftUp, this);
}

void LSchemaDynamicScopeGrid::SetScope(const std::vector<LSchemaDynamicScopeGridData>& rows) {
  // An empty scope removes the root altogether, whereas ReplaceRows would leave one without
  // children.
  if (rows.empty()) {
    ClearSelection();
    SetRoot(nullptr);
    Relayout();
    Redraw();
    return;
  }
  std::vector<std::pair<int, LGridBoxDataAccessorInterface*>> records;
  for (const LSchemaDynamicScopeGridData& row : rows)
    records.emplace_back(row.rowKind, new LSchemaDynamicScopeGridData(row));
  ReplaceRows(records);
}

std::vector<const LSchemaDynamicScopeGridData*> LSchemaDynamicScopeGrid::Rows() const {
  std::vector<const LSchemaDynamicScopeGridData*> rows;
  for (LGridBox* box : RowBoxes())
    rows.push_back(static_cast<const LSchemaDynamicScopeGridData*>(box->GetAccessor()));
  return rows;
}

// Must match PaintRow, which draws a second line for just these two kinds. It reads the box's kind
// while PaintRow reads the record's rowKind; SetScope sets both from the same value.
int LSchemaDynamicScopeGrid::RowLines(const LGridBox& box) const {
  return box.kind == kDebugAnchorRow || box.kind == kDebugScopeRow ? 2 : 1;
}

void LSchemaDynamicScopeGrid::PaintRow(wxDC& dc, const LGridBox& box, const wxRect& rect) {
  const auto* row = static_cast<const LSchemaDynamicScopeGridData*>(box.GetAccessor());
  if (row == nullptr) return;
  const LGridColorTable& colors = GridColors();
  const int h = RowHeight();
  const std::u16string text = DebugScopeRowText(*row);
  switch (row->rowKind) {
    case kDebugAnchorsHeader:
    case kDebugScopeHeader:
      BottomLine(dc, rect);
      dc.SetFont(font_);
      dc.SetTextForeground(FromColorRef(colors.array));
      DrawCut(dc, text, wxRect(rect.x + 2, rect.y + 2, rect.width - 4, h - 2), wxALIGN_LEFT);
      return;
    case kDebugDynamicRefRow:
      dc.SetFont(font_);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
      DrawCut(dc, text, wxRect(rect.x + 2, rect.y + 2, rect.width - 4, h - 2), wxALIGN_LEFT);
      return;
    default:
      break;
  }
  const bool anchor = row->rowKind == kDebugAnchorRow;
  // Only anchor rows show the selection; scope rows keep the light fill.
  FillRow(dc, rect, anchor && IsSelected(&box) ? colors.array : colors.valueLight);
  BottomLine(dc, rect);
  int width = 0;
  if (!text.empty()) {
    dc.SetFont(linkFont_);
    dc.SetTextForeground(kLinkText);
    width = DrawCut(dc, text, wxRect(rect.x + 2, rect.y + 4, rect.width - 4, h - 4), wxALIGN_LEFT);
  }
  dc.SetFont(smallFont_);
  dc.SetTextForeground(FromColorRef(colors.nameText));
  // The label is drawn only beside a first line that has text, right-aligned in the space after
  // it.
  if (!anchor && !text.empty()) {
    const int left = rect.x + 2 + width + 4;
    DrawCut(dc, row->scopeKind == kDebugScopeOutermost ? u"outermost" : u"bookending",
            wxRect(left, rect.y + 2, rect.GetRight() - 4 - left, h - 2), wxALIGN_RIGHT);
  }
  // The second line starts one row height down and is cut in the middle, which keeps both ends of
  // a long path readable.
  const std::u16string second = DebugScopeRowSecondLine(*row);
  DrawCut(dc, second, wxRect(rect.x + 2, rect.y + h + 2, rect.width - 6, h - 4), wxALIGN_LEFT,
          wxELLIPSIZE_MIDDLE);
}

void LSchemaDynamicScopeGrid::OnMotion(wxMouseEvent& event) {
  LGridBox* box = RowAt(event.GetPosition());
  const bool link = box != nullptr && (box->kind == kDebugAnchorRow || box->kind == kDebugScopeRow);
  SetCursor(link ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void LSchemaDynamicScopeGrid::OnLeftUp(wxMouseEvent& event) {
  LGridBox* box = RowAt(event.GetPosition());
  if (box == nullptr) {
    SetFocus();
    return;
  }
  const auto* row = static_cast<const LSchemaDynamicScopeGridData*>(box->GetAccessor());
  // The callback also receives header and dynamic reference rows, although the hand cursor appears
  // only over anchor and scope rows; a listener can tell them apart by rowKind. It gets a
  // reference to the grid's own record, not a copy.
  if (row != nullptr && onLocationClicked_) onLocationClicked_(*row);
}
