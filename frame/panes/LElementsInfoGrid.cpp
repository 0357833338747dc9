/*
 * Draws and hit-tests a flat list of element records on top of the grid engine. SetElements wraps
 * a copy of each record in a row box under one root box, and painting, mouse handling and Rows all
 * read the records back through those boxes. Rows have one common height, so a position follows
 * from the scroll offset by division alone and OnPaint and RowAt must use the same arithmetic.
 * Clicks are passed to the events receiver, which decides what they mean.
 */
#include "frame/panes/LElementsInfoGrid.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "dialogs/controls/WxText.h"
#include "frame/panes/ElementsPaneRules.h"
#include "grid/engine/GridColors.h"

namespace {

constexpr int kMinimumRowHeight = 20;

// The lowest byte is red, then green, then blue: 0xFA0000 gives the colour (0, 0, 250).
wxColour FromColorRef(std::uint32_t color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Text in a rectangle on one line, cut with an ellipsis at the end.
void DrawCutText(wxDC& dc, const std::u16string& text, const wxRect& rect, bool alignRight) {
  // Columns in a narrow window can come out with no width or a negative one; nothing is drawn
  // then.
  if (rect.width <= 0) return;
  // Ellipsize measures with the font now set in the DC, so callers must choose the font before the
  // call.
  const wxString shown =
      wxControl::Ellipsize(ToWx(text), dc, wxELLIPSIZE_END, rect.width, wxELLIPSIZE_FLAGS_NONE);
  dc.DrawLabel(shown, rect, (alignRight ? wxALIGN_RIGHT : wxALIGN_LEFT) | wxALIGN_CENTER_VERTICAL);
}

}  // namespace

// A null or a record of another kind is refused and node stays as it was. The unchecked cast in
// Row() relies on this test.
void LElementsInfoGridBox::SetAccessor(LGridBoxDataAccessorInterface* accessor) {
  if (accessor == nullptr || accessor->GetAccessorKind() != 2) return;
  node = accessor;
  node->AttachBox(this);
}

LElementsInfoGrid::LElementsInfoGrid(wxWindow* parent, wxWindowID id)
    : LGridWindow(parent, id, 0, "GridView", nullptr) {
  // No redraw, as there are no rows yet, but the row height has to be set because RowAt divides by
  // it.
  SetGridFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), false);
  Bind(wxEVT_PAINT, &LElementsInfoGrid::OnPaint, this);
  Bind(wxEVT_MOTION, &LElementsInfoGrid::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &LElementsInfoGrid::OnLeftUp, this);
}

void LElementsInfoGrid::SetGridFont(const wxFont& font, bool redraw) {
  font_ = font;
  boldFont_ = font.Bold();
  linkFont_ = font.Underlined();
  // A text height of 15 gives 15 + 3 = 18, raised to 20; a text height of 25 gives 25 + 5 = 30.
  const int textHeight = TextHeightOf(font_);
  SetTextHeight(textHeight);
  // The list's own rule: a fifth more than the text, at least 20 pixels.
  SetRowHeight(std::max(kMinimumRowHeight, textHeight + textHeight / 5));
  if (redraw) {
    Relayout();
    Redraw();
  }
}

LGridBox* LElementsInfoGrid::CreateBox(bool /*direct*/) {
  return new LElementsInfoGridBox(this);
}

void LElementsInfoGrid::SetElements(const std::vector<LElementsInfoData>& rows) {
  LGridBox* root = CreateBox(true);
  if (root == nullptr) return;
  root->kind = kElementsRootBox;
  for (const LElementsInfoData& row : rows) {
    LGridBox* box = CreateBox(true);
    box->kind = kElementsRowBox;
    // The box gets its own copy, marked by ownsNode, so the caller may change or drop its vector
    // afterwards.
    box->SetAccessor(new LElementsInfoData(row));
    box->ownsNode = true;
    box->parent = root;
    root->children.push_back(box);
  }
  SetRoot(root);
  Redraw();
}

void LElementsInfoGrid::ClearElements() {
  ClearSelection();
  SetRoot(nullptr);
  Relayout();
  Redraw();
}

// The pointers lead into the boxes' own records, so they must not be kept across SetElements or
// ClearElements.
std::vector<const LElementsInfoData*> LElementsInfoGrid::Rows() const {
  std::vector<const LElementsInfoData*> rows;
  if (GetRoot() != nullptr)
    for (LGridBox* box : GetRoot()->children)
      rows.push_back(static_cast<LElementsInfoGridBox*>(box)->Row());
  return rows;
}

LElementsInfoGridBox* LElementsInfoGrid::RowAt(const wxPoint& point) const {
  // A point above the window is refused first, as integer division would round a small negative
  // value to row 0.
  if (GetRoot() == nullptr || point.y < 0) return nullptr;
  // With row height 20 and scroll offset 50, y = 30 gives 80 / 20 = 4, the fifth row. The x
  // position plays no part, so a whole row reacts.
  const std::size_t index = static_cast<std::size_t>((point.y + ScrollY()) / RowHeight());
  if (index >= GetRoot()->children.size()) return nullptr;
  return static_cast<LElementsInfoGridBox*>(GetRoot()->children[index]);
}

void LElementsInfoGrid::Relayout() {
  const std::size_t count = GetRoot() ? GetRoot()->children.size() : 0;
  int width = 0, height = 0;
  // Ten rows of height 20 make a display height of 220; an empty list still gets one row's height.
  GetClientSize(width, height);
  // One row more than the rows, so the last one never sits on the edge.
  scroll_.SetDisplaySize(width, static_cast<int>(count + 1) * RowHeight());
}

void LElementsInfoGrid::OnMotion(wxMouseEvent& event) {
  LElementsInfoGridBox* box = RowAt(event.GetPosition());
  const bool link = box != nullptr && !box->Row()->schemaPointer.empty();
  SetCursor(link ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void LElementsInfoGrid::OnLeftUp(wxMouseEvent& event) {
  LElementsInfoGridBox* box = RowAt(event.GetPosition());
  if (box == nullptr) {
    SetFocus();
    return;
  }
  // Stays the last statement: the receiver may refill the list, after which box may no longer
  // exist.
  if (events_ != nullptr) events_->OnRowActivated(*box, event.GetPosition());
}

void LElementsInfoGrid::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(
      wxBrush(window_.IsOk() ? window_ : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  if (GetRoot() == nullptr) return;
  int width = 0, height = 0;
  GetClientSize(width, height);
  const LGridColorTable& colors = GridColors();
  const int rowHeight = RowHeight();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Scrolled by 50 with rows of 20, the tops are -50, -30, -10 and so on. The first two rows are
  // skipped and the third is drawn in part, but index counts them all so that a row keeps its
  // background while scrolling.
  int top = -ScrollY();
  int index = 0;
  for (LGridBox* box : GetRoot()->children) {
    if (top >= height) break;
    if (top + rowHeight > 0) {
      const LElementsInfoData& row = *static_cast<LElementsInfoGridBox*>(box)->Row();
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(
          wxBrush(FromColorRef(ElementsRowBackground(index, colors.valueLight, colors.valueDark))));
      dc.DrawRectangle(0, top, width, rowHeight);
      dc.SetTextForeground(FromColorRef(colors.nameText));
      // The bold name gets two pixels more height than a plain one.
      const int inset = row.required ? 1 : 2;
      dc.SetFont(row.required ? boldFont_ : font_);
      DrawCutText(dc, row.name, wxRect(2, top + inset, width / 2 - 4 - 2, rowHeight - 2 * inset),
                  false);
      int typesRight = width - 2;
      dc.SetFont(font_);
      if (!row.schemaPointer.empty() && !row.ownerName.empty()) {
        dc.SetFont(linkFont_);
        // Must be measured after linkFont_ is set, or the link's left edge would not fit the drawn
        // text.
        const int linkWidth = dc.GetTextExtent(ToWx(row.ownerName)).GetWidth();
        // At width 300 a link of 60 starts at 238 and leaves the types 151 to 236. A link of 200
        // is held at 151, inside the right half; the types' width becomes -2 and DrawCutText
        // leaves them out.
        const int linkLeft = std::max(width / 2 + 1, width - 2 - linkWidth);
        dc.SetTextForeground(wxColour(0, 0, 250));
        DrawCutText(dc, row.ownerName,
                    wxRect(linkLeft, top + 2, width - 2 - linkLeft, rowHeight - 4), true);
        typesRight = linkLeft - 2;
        dc.SetFont(font_);
        dc.SetTextForeground(FromColorRef(colors.nameText));
      }
      DrawCutText(dc, ElementsRowTypeText(row),
                  wxRect(width / 2 + 1, top + 1, typesRight - width / 2 - 1, rowHeight - 2), false);
    }
    top += rowHeight;
    ++index;
  }
}
