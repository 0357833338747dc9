/*
 * Shows the visible entries of an LSuggestionsList as rows of a rounded popup and passes mouse
 * positions back to that list. Measure sets the fonts and the row height that sizing, painting and
 * hit testing share, so a click meets the row that was drawn there. The box does not resize itself
 * when the entries change: AdjustSize has to be called, and the size change then leads to OnSize,
 * which cuts the window's outline anew.
 */
#include "dialogs/controls/LSuggestionsBox.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/region.h>
#include <wx/settings.h>

#include <algorithm>

#include "foundation/StringConvert.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// The sum runs from 0 to 765, so the limit sits near the middle: a grey of 127 gives 381 and is
// dark, 128 gives 384 and is light.
bool IsDark(const wxColour& c) {
  return c.Red() + c.Green() + c.Blue() < 384;
}

}  // namespace

LSuggestionsBox::LSuggestionsBox(wxWindow* parent, bool folderPaths)
    : wxPopupWindow(parent, wxBORDER_NONE | wxFRAME_SHAPED) {
  if (folderPaths)
    list_ = std::make_unique<LSuggestionsListFolderPaths>();
  else
    list_ = std::make_unique<LSuggestionsList>();
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Measure();
  Bind(wxEVT_PAINT, &LSuggestionsBox::OnPaint, this);
  Bind(wxEVT_MOTION, &LSuggestionsBox::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &LSuggestionsBox::OnLeave, this);
  Bind(wxEVT_LEFT_UP, &LSuggestionsBox::OnLeftUp, this);
  Bind(wxEVT_SIZE, &LSuggestionsBox::OnSize, this);
}

void LSuggestionsBox::Measure() {
  normal_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  semibold_ = normal_;
  semibold_.SetWeight(wxFONTWEIGHT_SEMIBOLD);
  margin_ = std::max(6, FromDIP(6));
  inset_ = std::max(4, FromDIP(4));
  wxClientDC dc(this);
  dc.SetFont(normal_);
  textHeight_ = dc.GetCharHeight();
  rowHeight_ = textHeight_ + 2 * inset_;
}

void LSuggestionsBox::AdjustSize() {
  // Measured again each time, so a changed system font or display scale is picked up.
  Measure();
  wxClientDC dc(this);
  // The matched part, which may be the whole text, is drawn semibold, so widths are taken in that
  // font.
  dc.SetFont(semibold_);
  int width = minWidth_;
  for (const LSuggestionEntry* entry : list_->VisibleItems())
    width = std::max(width, dc.GetTextExtent(Wx(entry->text)).GetWidth() + 2 * margin_);
  width += FromDIP(10);
  // Applied last, so the maximum beats the minimum: a limit of 100 gives 100 although minWidth_ is
  // 120. The initial -1 means no limit.
  if (maxWidth_ > 0 && maxWidth_ < width) width = maxWidth_;
  // The two 3-DIP strips match the pad above the first row in OnPaint.
  const int height = 2 * FromDIP(3) + static_cast<int>(list_->VisibleCount()) * rowHeight_;
  SetSize(width, height);
}

void LSuggestionsBox::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Rounded corners.
  const wxSize size = GetClientSize();
  const int radius = FromDIP(6);
  wxBitmap mask(size.x, size.y);
  {
    // The block destroys the DC, and so releases the bitmap, before the region is made from it.
    wxMemoryDC dc(mask);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRoundedRectangle(0, 0, size.x, size.y, radius);
  }
  // Black pixels are left out of the region, so only the white rounded rectangle remains as the
  // window.
  SetShape(wxRegion(mask, *wxBLACK));
}

void LSuggestionsBox::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const bool dark = IsDark(background);
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxColour secondary = dark ? wxColour(172, 172, 176) : wxColour(105, 105, 105);
  const wxColour match = dark ? wxColour(126, 202, 255) : wxColour(0, 96, 160);
  const wxColour hot = dark ? wxColour(54, 58, 66) : wxColour(229, 243, 255);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  const wxSize size = GetClientSize();
  dc.SetBrush(wxBrush(background));
  dc.SetPen(wxPen(dark ? wxColour(82, 82, 88) : wxColour(150, 150, 150)));
  dc.DrawRoundedRectangle(0, 0, size.x, size.y, FromDIP(6));
  const int pad = FromDIP(3);
  int top = pad;
  for (const LSuggestionEntry* entry : list_->VisibleItems()) {
    const wxRect row(pad, top, size.x - 2 * pad, rowHeight_);
    wxColour rowText = text;
    // The selected state is tested first, so a row that is also under the mouse keeps the
    // highlight colours.
    if (entry->selected) {
      dc.SetBrush(wxBrush(highlight));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(row);
      rowText = highlightText;
    } else if (entry->hot) {
      dc.SetBrush(wxBrush(hot));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(row);
    }
    // Cuts text that is too long for its row. The clip ends with each pass, so the next row starts
    // with its own.
    wxDCClipper clip(dc, row);
    int x = row.x + margin_;
    const int y = row.y + (rowHeight_ - textHeight_) / 2;
    const int at = list_->FindFilterPosition(entry->text);
    const std::u16string& all = entry->text;
    if (at < 0) {
      dc.SetFont(normal_);
      dc.SetTextForeground(rowText);
      dc.DrawText(Wx(all), x, y);
    } else {
      const size_t length = list_->FilterText().size();
      // Splits the text around the match: with position 7 and a filter of 3 units, "folder/report"
      // becomes "folder/", "rep" and "ort".
      const std::u16string before = all.substr(0, static_cast<size_t>(at));
      const std::u16string matched = all.substr(static_cast<size_t>(at), length);
      // The start is capped at the text's size because substr throws beyond it.
      const std::u16string rest =
          all.substr(std::min(all.size(), static_cast<size_t>(at) + length));
      dc.SetFont(normal_);
      // A long text shows its matching part: what comes before it is left out.
      if (dc.GetTextExtent(Wx(all)).GetWidth() < row.width - margin_) {
        dc.SetTextForeground(rowText);
        dc.DrawText(Wx(before), x, y);
        x += dc.GetTextExtent(Wx(before)).GetWidth();
      }
      dc.SetFont(semibold_);
      dc.SetTextForeground(entry->selected ? highlightText : match);
      dc.DrawText(Wx(matched), x, y);
      x += dc.GetTextExtent(Wx(matched)).GetWidth();
      dc.SetFont(normal_);
      dc.SetTextForeground(entry->selected ? highlightText : secondary);
      dc.DrawText(Wx(rest), x, y);
    }
    top += rowHeight_;
  }
}

void LSuggestionsBox::OnMotion(wxMouseEvent& event) {
  // Repaints only when SetHotRow returns true; Update then paints at once instead of waiting for
  // the next paint event.
  if (list_->SetHotRow(list_->RowAt(event.GetY(), rowHeight_))) {
    Refresh(false);
    Update();
  }
}

void LSuggestionsBox::OnLeave(wxMouseEvent&) {
  list_->SetHotRow(-1);
  Refresh(false);
}

void LSuggestionsBox::OnLeftUp(wxMouseEvent& event) {
  const int row = list_->RowAt(event.GetY(), rowHeight_);
  // The box is hidden whether or not a row was hit, and before the callback runs.
  Hide();
  const auto items = list_->VisibleItems();
  if (list_->Callback() && row >= 0 && row < static_cast<int>(items.size())) {
    // A copy, because items holds only pointers to entries and the callback may change the list
    // while it uses the chosen one.
    const LSuggestionEntry chosen = *items[static_cast<size_t>(row)];
    list_->Callback()->OnSuggestionChosen(chosen);
  }
}
