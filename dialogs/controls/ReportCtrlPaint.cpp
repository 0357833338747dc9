// The report grid window: painting the header, the edit row, the rows and
// their cells, through one off-screen bitmap of the area to repaint.

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/renderer.h>

#include <algorithm>

#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/LMemDC.h"
#include "dialogs/controls/model/FlatHeaderLayout.h"

namespace {

wxColour ToColour(LColorRef color) {
  return wxColour(RedOf(color), GreenOf(color), BlueOf(color));
}

wxRect ToRect(const LReportRect& rect) {
  // Insets can turn a rectangle inside out, as when a narrow cell loses its spacing on both sides;
  // a negative size becomes 0 here.
  return wxRect(rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
}

void FillRect(wxDC& dc, const LReportRect& rect, LColorRef color) {
  if (rect.IsEmpty()) return;
  // DrawRectangle outlines with the current pen, so a transparent one leaves the fill colour
  // reaching right to the edges.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(color)));
  dc.DrawRectangle(ToRect(rect));
}

void FocusRect(wxDC& dc, const LReportRect& rect, LColorRef color) {
  if (rect.IsEmpty()) return;
  dc.SetPen(wxPen(ToColour(color), 1, wxPENSTYLE_DOT));
  // With a transparent brush, what is already painted inside the rectangle stays.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(ToRect(rect));
}

// A line one pixel wide from (x1, y1) to (x2, y2), the end excluded, as a
// filled rectangle: exact on every back end.
void Line(wxDC& dc, int x1, int y1, int x2, int y2, const wxColour& colour) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  if (y1 == y2)
    dc.DrawRectangle(std::min(x1, x2), y1, std::abs(x2 - x1), 1);
  else
    dc.DrawRectangle(x1, std::min(y1, y2), 1, std::abs(y2 - y1));
}

// A grid line in the pen of the grid line style.
void GridLine(wxDC& dc, const wxPen& pen, int x1, int y1, int x2, int y2) {
  // Solid lines go through Line and come out pixel exact; dotted and dashed ones need the pen
  // itself for their pattern.
  if (pen.GetStyle() == wxPENSTYLE_SOLID) {
    Line(dc, x1, y1, x2, y2, pen.GetColour());
    return;
  }
  dc.SetPen(pen);
  dc.DrawLine(x1, y1, x2, y2);
}

// The bitmap blended towards `colour` by `percent`.
wxBitmap Blend(const wxBitmap& bitmap, const wxColour& colour, int percent) {
  wxImage image = bitmap.ConvertToImage();
  unsigned char* data = image.GetData();
  const int pixels = image.GetWidth() * image.GetHeight();
  const unsigned char target[3] = {colour.Red(), colour.Green(), colour.Blue()};
  // The RGB bytes lie three to a pixel, so i % 3 picks the matching component of the target. At 25
  // percent a byte of 200 moves towards 100 as (200 * 75 + 100 * 25) / 100 = 175. wxImage holds
  // alpha apart from this data, so transparency is not blended.
  for (int i = 0; i < pixels * 3; ++i)
    data[i] =
        static_cast<unsigned char>((data[i] * (100 - percent) + target[i % 3] * percent) / 100);
  return wxBitmap(image);
}

// A line of whole pixels from `from` to `to`, the end excluded, as a Windows
// pen draws it: no smoothing, whatever the back end does with lines.
void PixelLine(wxDC& dc, LReportPoint from, LReportPoint to, const wxColour& colour) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  const int dx = std::abs(to.x - from.x);
  const int dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  // Bresenham's error term, with dy kept negative. From (0, 0) to (2, 1) it starts at 2 - 1 = 1:
  // the first pass paints (0, 0) and steps both ways, the second paints (1, 1) and steps x only,
  // and the loop ends on (2, 1) unpainted. Equal points paint nothing.
  int error = dx + dy;
  while (from.x != to.x || from.y != to.y) {
    dc.DrawRectangle(from.x, from.y, 1, 1);
    const int twice = 2 * error;
    if (twice >= dy) error += dy, from.x += sx;
    if (twice <= dx) error += dx, from.y += sy;
  }
}

wxColour Inverted(const wxColour& colour) {
  return wxColour(255 - colour.Red(), 255 - colour.Green(), 255 - colour.Blue());
}

// A 3-D frame: `light` along the top and left, `dark` along the bottom and right.
void Frame3D(wxDC& dc, const LReportRect& rect, const wxColour& light, const wxColour& dark) {
  if (rect.IsEmpty()) return;
  Line(dc, rect.left, rect.top, rect.right, rect.top, light);
  Line(dc, rect.left, rect.top, rect.left, rect.bottom, light);
  // The dark sides are drawn last and so take the top right and bottom left corner pixels.
  Line(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, dark);
  Line(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom, dark);
}

// Characters below 0x20, line breaks and tabs among them, become blanks one for one, so a text of
// several lines is measured and drawn as a single line.
wxString SingleLine(wxString text) {
  for (auto it = text.begin(); it != text.end(); ++it)
    if (*it < 0x20) *it = ' ';
  return text;
}

}  // namespace

void CReportCtrl::OnPaint(wxPaintEvent&) {
  // The toolkit requires a paint DC in every paint handler, so it is created before the early
  // return for an empty box.
  wxPaintDC paint(this);
  wxRect box = GetUpdateRegion().GetBox();
  box.Intersect(wxRect(GetClientSize()));
  if (box.IsEmpty()) return;
  paint.SetClippingRegion(box);
  CReportCtrlMemDC memory(paint);
  PaintTo(memory.Target(), LReportRect{box.x, box.y, box.x + box.width, box.y + box.height});
}

void CReportCtrl::PaintTo(wxDC& dc, const LReportRect& clip) {
  // The items come first because DrawItems fills the whole clip with the background, which would
  // wipe out a header painted before it.
  DrawItems(dc, clip);
  DrawHeader(dc);
}

bool CReportCtrl::DrawBackground(wxDC& dc, const LReportRect& rect, LColorRef color) {
  FillRect(dc, rect, color);
  return false;
}

void CReportCtrl::DrawHeader(wxDC& dc) {
  const LReportRect& header = GetHeaderRect();
  if ((GetStyle() & RCS_NOHEADER) || header.IsEmpty()) return;
  wxDCClipper clipHeader(dc, ToRect(header));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(headerFace_));
  dc.DrawRectangle(ToRect(header));
  const int count = GetActiveColumnCount();
  int total = 0;
  for (int position = 0; position < count; ++position) {
    const LReportRect item = GetHeaderItemRect(position);
    // Columns scrolled out of view are skipped below but still count here, since the closing frame
    // runs round the full width of the columns.
    total += item.Width();
    if (item.right <= header.left || item.left >= header.right) continue;
    const bool pressed = position == pressedHeader_;
    if (pressed) {
      // The pressed look: the item's colours inverted.
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(Inverted(headerFace_)));
      dc.DrawRectangle(ToRect(item));
    }
    DrawHeaderItemContent(dc,
                          LReportRect{item.left + kFlatHeaderSpacing, item.top,
                                      item.right - kFlatHeaderSpacing, item.bottom},
                          GetColumnAtPosition(position), pressed);
    if (position + 1 < count) {
      // A divider takes two pixels: shadow in the last pixel column of this item, highlight in the
      // first one of its neighbour. After the last item there is none, as the frame closes the row
      // there.
      Line(dc, item.right - 1, item.top + 2, item.right - 1, item.bottom - 2, headerShadow_);
      Line(dc, item.right, item.top + 2, item.right, item.bottom - 2, headerHighlight_);
    }
  }
  if (total > 0) {
    // The first item's left edge already has the horizontal scroll taken off, so the frame moves
    // along with the columns.
    const int left = count > 0 ? GetHeaderItemRect(0).left : header.left;
    Frame3D(dc, LReportRect{left, header.top, left + total, header.bottom}, headerHighlight_,
            headerShadow_);
  }
}

void CReportCtrl::DrawHeaderItemContent(wxDC& dc, const LReportRect& rect, int column,
                                        bool pressed) {
  if (column < 0 || column >= GetColumnCount()) return;
  const structSUBITEM& definition = GetColumnDefinition(column);
  const wxString caption = ToWx(definition.text);
  // The font has to be set before the layout input is filled, because the text width is measured
  // with it.
  dc.SetFont(font_);
  LFlatHeaderItemInput input;
  input.rect = rect;
  input.alignment = static_cast<int>(definition.flags & RCCF_ALIGNMASK);
  // The image index is checked against the list here, so the draw call further down can rely on it
  // whenever the layout grants the image a place.
  input.hasImage = (definition.flags & HDF_IMAGE) && images_ && definition.image >= 0 &&
                   definition.image < images_->GetImageCount();
  if (input.hasImage) {
    images_->GetSize(definition.image, input.imageWidth, input.imageHeight);
  }
  input.hasText = (definition.flags & HDF_STRING) && !caption.empty();
  if (input.hasText) input.textWidth = dc.GetTextExtent(SingleLine(caption)).x;
  input.sorted = GetSortColumn() == column;
  // The layout decides what fits; a part that comes back empty is not drawn.
  const LFlatHeaderItemParts parts = LayoutFlatHeaderItem(input);

  if (!parts.image.IsEmpty()) {
    wxDCClipper clipImage(dc, ToRect(parts.image));
    images_->Draw(definition.image, dc, parts.image.left, parts.image.top, wxIMAGELIST_DRAW_NORMAL,
                  true);
  }
  if (!parts.text.IsEmpty()) {
    dc.SetTextForeground(pressed ? Inverted(headerText_) : headerText_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The text is shortened to the width the layout granted, which can be less than the width
    // measured above.
    const wxString text = wxControl::Ellipsize(SingleLine(caption), dc, wxELLIPSIZE_END,
                                               parts.text.Width(), wxELLIPSIZE_FLAGS_NONE);
    const int alignment = input.alignment == RCCF_RIGHT    ? wxALIGN_RIGHT
                          : input.alignment == RCCF_CENTER ? wxALIGN_CENTER_HORIZONTAL
                                                           : wxALIGN_LEFT;
    wxDCClipper clipText(dc, ToRect(parts.text));
    dc.DrawLabel(text, ToRect(parts.text), alignment | wxALIGN_CENTER_VERTICAL);
  }
  if (!parts.arrow.IsEmpty()) {
    const wxColour highlight = pressed ? Inverted(headerHighlight_) : headerHighlight_;
    const wxColour shadow = pressed ? Inverted(headerShadow_) : headerShadow_;
    for (const LHeaderLine& line :
         FlatHeaderArrowLines(parts.arrow.left, parts.arrow.top, IsSortAscending())) {
      PixelLine(dc, line.from, line.to, line.highlight ? highlight : shadow);
    }
  }
}

// Draws one header item on its own, frame included, at any rectangle. Here `pressed` inverts just
// the text and arrow colours; the face stays as it is, unlike in DrawHeader.
void CReportCtrl::DrawHeaderItemFrame(wxDC& dc, const LReportRect& rect, int column, bool pressed) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(headerFace_));
  dc.DrawRectangle(ToRect(rect));
  Frame3D(dc, rect, headerHighlight_, headerShadow_);
  DrawHeaderItemContent(dc,
                        LReportRect{rect.left + kFlatHeaderSpacing, rect.top,
                                    rect.right - kFlatHeaderSpacing, rect.bottom},
                        column, pressed);
}

void CReportCtrl::DrawEditRow(wxDC& dc) {
  const LReportRect band = GetEditRowRect();
  if (band.IsEmpty()) return;
  const int frame = 2 * kDialogFrame;
  // Layout makes the band one row plus this strip high, so the strip separates the edit row from
  // the items below it.
  const LReportRect strip{band.left, band.bottom - frame, band.right, band.bottom};
  FillRect(dc, strip, FaceColor);
  Line(dc, strip.left, strip.top, strip.right, strip.top, ToColour(HighlightColor));
  Line(dc, strip.left, strip.top, strip.left, strip.bottom, ToColour(HighlightColor));
  Line(dc, strip.left, strip.bottom - 1, strip.right, strip.bottom - 1, ToColour(DarkShadowColor));
  Line(dc, strip.right - 1, strip.top, strip.right - 1, strip.bottom, ToColour(DarkShadowColor));
  const int left = GetItemArea().left - GetScrollX();
  const LReportRect rowRect{left, band.top, left + GetTotalWidth(), band.bottom - frame};
  structITEMINFO info;
  info.mask = RCIF_ALL;
  info.item = -1;
  // Item -1 is the edit row. Without active columns GetColumnAtPosition gives -1, and column 0 is
  // asked for instead.
  info.column = std::max(GetColumnAtPosition(0), 0);
  if (!GetItem(info)) info.state = 0;
  // The band serves as the clip, so the cells are tested against its full width and not against
  // the area being repainted.
  DrawRow(dc, rowRect, LReportRect{band.left, band.top, band.right, band.bottom}, -1, false, info);
  // With a focus column set, DrawRow marks that cell; this frame round the whole row is for the
  // case without one.
  if (HasFocus() && !IsEditing() && GetFocusRow() == -1 && GetFocusColumn() < 0)
    FocusRect(dc, rowRect, TextColor);
}

void CReportCtrl::DrawItems(wxDC& dc, const LReportRect& clip) {
  if (clip.IsEmpty()) return;
  const LColorRef back = IsEnabled() ? BackColor : FaceColor;
  DrawBackground(dc, clip, back);
  static const wxPenStyle styles[] = {wxPENSTYLE_DOT, wxPENSTYLE_SHORT_DASH, wxPENSTYLE_SOLID};
  // The property is clamped before it indexes the table, so an odd value still picks one of the
  // three pens.
  const wxPen gridPen(ToColour(GridColor), 1,
                      styles[std::clamp(static_cast<int>(GetProperty(RCP_GRIDSTYLE)), 0, 2)]);
  dc.SetFont(font_);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // The edit row has to be drawn before clipRows is set, as its band lies above the item area.
  if (GetStyle() & RCS_EDITROW) DrawEditRow(dc);

  const LReportRect& area = GetItemArea();
  const std::uint32_t style = GetStyle();
  const bool grid = (style & (RCS_HGRID | RCS_VGRID)) != 0;
  const bool previews = GetProperty(RCP_PREVIEWHEIGHTS) != 0;
  const int rowHeight = GetRowHeight();
  const int left = area.left - GetScrollX();
  const int right = left + GetTotalWidth();
  const int rows = GetRowCount();
  wxDCClipper clipRows(dc, ToRect(area));

  // An empty list shows its text, if there is one, centred over the columns or the visible width,
  // whichever is smaller. The return also leaves out the grid lines, even with RCS_FILLGRID.
  if (rows == 0) {
    const std::u16string& empty = GetEmptyText();
    if (!empty.empty() && GetActiveColumnCount() > 0) {
      const int width = std::min(area.Width(), GetTotalWidth());
      const wxRect rect(area.left, area.top + 2, width, rowHeight);
      dc.SetTextForeground(ToColour(TextColor));
      const wxString text = wxControl::Ellipsize(SingleLine(ToWx(empty)), dc, wxELLIPSIZE_END,
                                                 width, wxELLIPSIZE_FLAGS_NONE);
      dc.DrawLabel(text, rect, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    }
    return;
  }

  int top = area.top;
  int row = GetTopRow();
  // Rows can differ in height through their previews, so the walk starts at the top row and
  // measures those above the clip too, without drawing them. It ends at the bottom of the clip or
  // of the area.
  for (; row < rows && top < clip.bottom && top < area.bottom; ++row) {
    structITEMINFO info;
    info.mask = RCIF_ALL;
    info.item = GetItemOfRow(row);
    info.column = std::max(GetColumnAtPosition(0), 0);
    // A row whose data cannot be had is still drawn, with the state the grid keeps for it and
    // neither indentation nor preview.
    if (!GetItem(info)) {
      info.state = GetRowState(row);
      info.level = -1;
      info.previewHeight = 0;
    }
    const int preview = previews ? std::max(info.previewHeight, 0) : 0;
    const LReportRect rowRect{left, top, right, top + rowHeight + preview};
    top = rowRect.bottom;
    if (rowRect.bottom <= clip.top) continue;
    // The indentation is one row height per level: at level 2 with rows of 20 pixels the row
    // begins 40 pixels further right, but not beyond its right edge. rowRect stays unindented for
    // the grid lines and the focus.
    LReportRect indented = rowRect;
    if (info.level >= 0)
      indented.left = std::min(rowRect.left + info.level * rowHeight, rowRect.right);
    DrawRow(dc, indented, clip, row, (row % 2) == 1, info);
    if (preview > 0) {
      structNOTIFYPREVIEW paint;
      paint.code = RCN_PREVIEWPAINT;
      paint.item = info.item;
      paint.state = info.state;
      paint.dc = &dc;
      paint.rect =
          LReportRect{indented.left, rowRect.top + rowHeight, indented.right, rowRect.bottom};
      paint.data = info.data;
      SendNotify(paint);
      // The parent may have changed the font while painting the preview, so it is put back for the
      // rows that follow.
      dc.SetFont(font_);
    }
    if (style & RCS_HGRID)
      GridLine(dc, gridPen, rowRect.left, rowRect.bottom - 1, rowRect.right, rowRect.bottom - 1);
    // The row gets the focus frame unless a single cell has it, which DrawRow then marks. With a
    // grid the frame shrinks by a pixel on three sides to keep off the lines.
    if (HasFocus() && !IsEditing() && row == GetFocusRow() &&
        !((style & RCS_CELLFOCUS) && GetFocusColumn() >= 0)) {
      LReportRect focus = rowRect;
      if (grid) {
        ++focus.left;
        --focus.right;
        --focus.bottom;
      }
      FocusRect(dc, focus, TextColor);
    }
  }
  // False when the walk stopped before the last row; then no empty rows follow within the area to
  // repaint.
  const bool allDrawn = row >= rows;
  // The vertical lines end with the last row drawn, or at the bottom of the area when the grid
  // fills it.
  int bottom = std::min(top, area.bottom);
  if ((style & RCS_FILLGRID) && grid) bottom = area.bottom;
  if (grid && GetActiveColumnCount() > 0) {
    GridLine(dc, gridPen, left, area.top, left, bottom);
    GridLine(dc, gridPen, right - 1, area.top, right - 1, bottom);
  }
  if ((style & RCS_HGRID) && (style & RCS_FILLGRID) && allDrawn) {
    // Lines for empty rows continue the spacing: with the rows ending at 100 and a height of 20,
    // the first line is at 119, the last pixel row of the empty row from 100 to 120.
    for (int y = top + rowHeight; y - 1 < clip.bottom && y - 1 < area.bottom; y += rowHeight)
      GridLine(dc, gridPen, left, y - 1, right, y - 1);
  }
  if (style & RCS_VGRID) {
    for (int position = 0; position < GetActiveColumnCount(); ++position) {
      const int x = GetHeaderItemRect(position).right - 1;
      GridLine(dc, gridPen, x, area.top, x, bottom);
    }
  }
}

// Paints the background over the whole rowRect, preview included, and then the cells in its first
// row height. Row -1 is the edit row.
void CReportCtrl::DrawRow(wxDC& dc, const LReportRect& rowRect, const LReportRect& clip, int row,
                          bool /*odd*/, structITEMINFO& info) {
  const std::uint32_t style = GetStyle();
  LColorRef unselected = IsEnabled() ? BackColor : FaceColor;
  // For the edit row -1 % 2 is -1, not 1, so it does not take the alternate colour.
  if ((style & RCS_ALTERNATEROWS) && (row % 2) == 1 && GetColorCount() > 0)
    unselected = GetColor(0);
  // The row's own colour wins over the alternate one, and a visible selection wins over both. An
  // index outside the table leaves the colour as it was.
  if (info.backColor >= 0 && info.backColor < GetColorCount())
    unselected = GetColor(info.backColor);
  const bool selected = (info.state & RCIS_SELECTED) != 0;
  const bool focused = HasFocus();
  LColorRef back = unselected;
  // Without the focus a selection shows only under RCS_SHOWSELALWAYS; otherwise the row looks
  // unselected.
  if (selected) {
    if (focused)
      back = SelectedBackColor;
    else if (style & RCS_SHOWSELALWAYS)
      back = InactiveSelectedBackColor;
  }
  FillRect(dc, rowRect, back);
  // Text is drawn with a transparent background, so this colour is not painted behind it;
  // DrawCellImage reads it back as the colour to blend selected images towards.
  dc.SetTextBackground(ToColour(back));
  dc.SetFont((info.state & RCIS_BOLD) ? boldFont_ : font_);

  const int rowHeight = GetRowHeight();
  const int spacing = static_cast<int>(GetProperty(RCP_SPACING));
  const bool grid = (style & (RCS_HGRID | RCS_VGRID)) != 0;
  const structTREENODE* node = IsTreeMode() ? GetTreeItem(info.item) : nullptr;
  for (int position = 0; position < GetActiveColumnCount(); ++position) {
    const LReportRect header = GetHeaderItemRect(position);
    LReportRect cell{header.left, rowRect.top, header.right, rowRect.top + rowHeight};
    // The first cell starts at the indented edge, while the other cells keep to their header
    // items.
    if (position == 0) cell.left = rowRect.left;
    if (cell.left >= clip.right) break;
    // A tree node with a span column shows that column's cell across the whole row, and the loop
    // stops after it.
    const bool span = position == 0 && node && node->spanColumn >= 0 && !(style & RCS_OWNERDATA);
    if (span) cell.right = rowRect.right;
    if (cell.right <= clip.left) continue;

    structITEMINFO values;
    values.mask = RCIF_ALL;
    values.item = info.item;
    values.column = span ? node->spanColumn : GetColumnAtPosition(position);
    // The row background is already down, so a cell without data simply stays blank.
    if (!GetItem(values)) continue;
    const bool ownColour = values.textColor >= 0 && values.textColor < GetColorCount();
    LColorRef text = ownColour ? GetColor(values.textColor) : TextColor;
    // The selection's text colour replaces the cell's own unless RCS_KEEPCELLCOLORS is set and the
    // cell has one.
    if (selected && !(ownColour && (style & RCS_KEEPCELLCOLORS))) {
      if (focused)
        text = SelectedTextColor;
      else if (style & RCS_SHOWSELALWAYS)
        text = InactiveSelectedTextColor;
    }
    const bool focusCell = row == GetFocusRow() && position == GetFocusColumn() &&
                           (GetFocusRow() == -1 || (style & RCS_CELLFOCUS));
    if (focusCell) {
      // The focused cell is painted as if unselected, which makes it stand out in a selected row.
      FillRect(dc, cell, unselected);
      text = TextColor;
    }
    // The button goes into the last row height of the indentation, just left of the cell, and only
    // rows that are collapsed or expanded get one.
    if (position == 0 && info.level >= 0 && (info.state & (RCIS_COLLAPSED | RCIS_EXPANDED))) {
      DrawTreeButton(dc, LReportRect{cell.left - rowHeight, cell.top, cell.left, cell.bottom},
                     (info.state & RCIS_EXPANDED) != 0);
    }
    dc.SetTextForeground(ToColour(text));
    const LReportRect inner{cell.left + spacing, cell.top, cell.right - spacing, cell.bottom};
    DrawCell(dc, inner, values);
    dc.SetFont((info.state & RCIS_BOLD) ? boldFont_ : font_);
    if (focusCell && focused && !IsEditing()) {
      LReportRect focus = cell;
      if (grid) {
        ++focus.left;
        --focus.right;
        --focus.bottom;
      }
      FocusRect(dc, focus, TextColor);
    }
    if (span) break;
  }
  // Leaves the normal font set, so a preview painted next starts with it even after a bold row.
  if (info.state & RCIS_BOLD) dc.SetFont(font_);
}

// Lays out image, check and text from left to right, each taking its width and the spacing from
// what remains. An image of 16 pixels with a spacing of 4 moves the rest 20 pixels right.
void CReportCtrl::DrawCell(wxDC& dc, const LReportRect& rect, structITEMINFO& info) {
  if (info.state & RCIS_OWNERDRAW) {
    structNOTIFYDRAWCELL paint;
    paint.code = RCN_DRAWCELL;
    paint.info = &info;
    paint.dc = &dc;
    paint.rect = rect;
    // Colour and font are kept across the notification, so that when the parent declines, the
    // default drawing below still uses the row's own.
    const wxColour foreground = dc.GetTextForeground();
    const wxFont font = dc.GetFont();
    const bool painted = SendNotify(paint);
    dc.SetTextForeground(foreground);
    dc.SetFont(font);
    if (painted) return;
  }
  const int spacing = static_cast<int>(GetProperty(RCP_SPACING));
  LReportRect rest = rect;
  const int image = DrawCellImage(dc, rest, info);
  if (image > 0) rest.left += image + spacing;
  // An image that is due but got no room ends the cell: neither check nor text is drawn in its
  // place. The check below follows the same rule.
  if ((info.mask & RCIF_IMAGE) && image == 0) return;
  const int check = DrawCellCheck(dc, rest, info);
  if (check > 0) rest.left += check + spacing;
  if ((info.mask & RCIF_CHECK) && check == 0) return;
  DrawCellText(dc, rest, info);
}

int CReportCtrl::DrawCellImage(wxDC& dc, const LReportRect& rect, const structITEMINFO& info) {
  const bool room = (GetColumnDefinition(info.column).flags & RCCF_IMAGEROOM) != 0;
  // A column with RCCF_IMAGEROOM keeps the width free in cells without an image, so their texts
  // line up with those that have one.
  if (!(info.mask & RCIF_IMAGE)) return room ? GetImageWidth() : 0;
  if (rect.Width() <= 0 || !images_) return 0;
  const int y = (rect.top + rect.bottom) / 2 - GetImageHeight() / 2 + 1;
  wxDCClipper clipper(dc, ToRect(rect));
  // Image and overlay go through the same blending. An index outside the list draws nothing, yet
  // the width is still taken.
  auto draw = [&](int index) {
    if (index < 0 || index >= images_->GetImageCount()) return;
    int percent = 0;
    wxColour colour;
    const bool selected = (info.state & RCIS_SELECTED) != 0;
    const bool focusRow = (info.state & RCIS_FOCUSED) != 0;
    switch (GetProperty(RCP_IMAGEMODE)) {
      case 1:
        if (selected) percent = 50, colour = dc.GetTextBackground();
        break;
      case 2:
        if (focusRow) percent = 25, colour = ToColour(BackColor);
        break;
      case 3:
        if (selected)
          percent = 50, colour = dc.GetTextBackground();
        else if (focusRow)
          percent = 25, colour = ToColour(BackColor);
        break;
      default:
        // In this mode the item's own state bits set the strength, and the 25 percent bit wins if
        // both are set.
        colour = ToColour(static_cast<LColorRef>(GetProperty(RCP_BLENDCOLOR)));
        if (info.state & RCIS_BLEND25)
          percent = 25;
        else if (info.state & RCIS_BLEND50)
          percent = 50;
        break;
    }
    if (percent == 0)
      images_->Draw(index, dc, rect.left, y, wxIMAGELIST_DRAW_TRANSPARENT);
    else
      dc.DrawBitmap(Blend(images_->GetBitmap(index), colour, percent), rect.left, y, true);
  };
  draw(info.image);
  if (info.mask & RCIF_OVERLAY) draw(info.overlay);
  return GetImageWidth();
}

int CReportCtrl::DrawCellCheck(wxDC& dc, const LReportRect& rect, const structITEMINFO& info) {
  const bool room = (GetColumnDefinition(info.column).flags & RCCF_CHECKROOM) != 0;
  if (!(info.mask & RCIF_CHECK)) return room ? GetCheckWidth() : 0;
  const int width = GetCheckWidth();
  const int height = GetCheckHeight();
  // A check that would leave no width for anything else is not drawn, and the 0 makes DrawCell
  // stop there.
  if (width >= rect.Width()) return 0;
  const int top = (rect.top + rect.bottom) / 2 - height / 2;
  const wxRect box(rect.left, top, width, height);
  if (stateImages_) {
    // With state images the check value is itself the image index; the rules for 0 to 7 below
    // apply to the built-in marks.
    if (info.check >= 0 && info.check < stateImages_->GetImageCount())
      stateImages_->Draw(info.check, dc, box.x, box.y + 1, wxIMAGELIST_DRAW_TRANSPARENT);
    return width;
  }
  // Values from 4 up are radio buttons, odd ones are checked, and 2, 3, 6 and 7 are crossed. So 3
  // is a checked, crossed box and 6 an unchecked, crossed radio button; anything out of range
  // counts as 0.
  const int value = info.check >= 0 && info.check <= 7 ? info.check : 0;
  const bool radio = value >= 4;
  const bool checked = value == 1 || value == 3 || value == 5 || value == 7;
  const bool crossed = value == 2 || value == 3 || value == 6 || value == 7;
  const int look = static_cast<int>(GetProperty(RCP_CHECKLOOK));
  if (look == 2) {
    const int flags = checked ? int{wxCONTROL_CHECKED} : 0;
    if (radio)
      wxRendererNative::Get().DrawRadioBitmap(this, dc, box, flags);
    else
      wxRendererNative::Get().DrawCheckBox(this, dc, box, flags);
  } else {
    const wxColour frame = look == 1 ? *wxBLACK : ToColour(ShadowColor);
    dc.SetPen(wxPen(frame, 1));
    dc.SetBrush(wxBrush(ToColour(BackColor)));
    if (radio)
      dc.DrawEllipse(box);
    else
      dc.DrawRectangle(box);
    if (checked) {
      dc.SetPen(wxPen(ToColour(TextColor), 2));
      if (radio) {
        dc.SetBrush(wxBrush(ToColour(TextColor)));
        dc.DrawEllipse(wxRect(box).Deflate(std::max(width / 4, 2)));
      } else {
        const wxRect inner = wxRect(box).Deflate(std::max(width / 5, 2));
        const wxPoint mark[] = {{inner.x, inner.y + inner.height / 2},
                                {inner.x + inner.width / 3, inner.GetBottom()},
                                {inner.GetRight(), inner.y}};
        dc.DrawLines(3, mark);
      }
    }
  }
  // The red cross goes over the finished mark, whichever of the looks drew it.
  if (crossed) {
    wxRect inner = wxRect(box).Deflate(1);
    if (radio) inner.Offset(1, 0);
    dc.SetPen(wxPen(wxColour(255, 0, 0), 2));
    dc.DrawLine(inner.GetLeft(), inner.GetTop(), inner.GetRight(), inner.GetBottom());
    dc.DrawLine(inner.GetRight(), inner.GetTop(), inner.GetLeft(), inner.GetBottom());
  }
  return width;
}

// Returns the width the text takes, or 0 when nothing is drawn.
int CReportCtrl::DrawCellText(wxDC& dc, const LReportRect& rect, const structITEMINFO& info) {
  if (rect.Width() <= 0 || !(info.mask & RCIF_TEXT) || !info.text) return 0;
  const std::uint32_t alignment = GetColumnDefinition(info.column).flags & RCCF_ALIGNMASK;
  if (alignment == RCCF_NOTEXT) return 0;
  wxString text = SingleLine(ToWx(*info.text));
  int extent = dc.GetTextExtent(text).x;
  if (extent > rect.Width()) {
    text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, rect.Width(), wxELLIPSIZE_FLAGS_NONE);
    // The shortened text is measured again, since right and centre alignment need its real width.
    // In a cell from 10 to 110 an extent of 30 starts at 80 or at 45.
    extent = dc.GetTextExtent(text).x;
  }
  const int height = dc.GetCharHeight();
  int x = rect.left;
  if (alignment == RCCF_RIGHT)
    x = rect.right - extent;
  else if (alignment == RCCF_CENTER)
    x = rect.left + (rect.Width() - extent) / 2;
  const int y = (rect.top + rect.bottom - height) / 2;
  wxDCClipper clipper(dc, ToRect(rect));
  dc.DrawText(text, x, y);
  const int used = std::min(extent, rect.Width());
  return used < 1 ? 0 : used;
}

// The button sits in the middle of a square as wide as the row is high, and the result is the x
// just past that square.
int CReportCtrl::DrawTreeButton(wxDC& dc, const LReportRect& rect, bool expanded) {
  if (rect.right < rect.left) return rect.right;
  const int x = rect.left + (rect.bottom - rect.top) / 2;
  const int y = (rect.top + rect.bottom) / 2;
  // Nine pixels of shadow with seven of background on top leave a frame one pixel wide. The sign
  // is five pixels long, and the upright that makes it a plus is for collapsed nodes.
  FillRect(dc, LReportRect{x - 4, y - 4, x + 5, y + 5}, ShadowColor);
  FillRect(dc, LReportRect{x - 3, y - 3, x + 4, y + 4}, BackColor);
  const wxColour sign = ToColour(TextColor);
  Line(dc, x - 2, y, x + 3, y, sign);
  if (!expanded) Line(dc, x, y - 2, x, y + 3, sign);
  return rect.left + (rect.bottom - rect.top);
}
