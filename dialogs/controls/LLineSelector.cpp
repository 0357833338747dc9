/*
 * Paints a column of line numbers or a segment summary, and turns keys, wheel, scroll bar and
 * clicks into calls on LLineSelectorEvents. Only SetFirstLine changes firstLine_, so the input
 * handlers ask the owner to scroll and then set the bar to whatever firstLine_ holds by then. The
 * selection and the typed digits live in model_, with digitTimer_ deciding when the digits are
 * collected. Painting and hit testing both take row edges from RowOf, so they agree on where a
 * line lies.
 */
#include "dialogs/controls/LLineSelector.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <chrono>

#include "dialogs/controls/WxText.h"
#include "foundation/TextFormat.h"

namespace {

const wxColour kBackground(0xF0, 0xF0, 0xF0);
const wxColour kSelectedRow(0xC8, 0xC8, 0xFA);

// The light grey with black numbers, or in the dark look its own colours.
bool DarkLook() {
  return wxSystemSettings::GetAppearance().IsDark();
}

// Cutting the steady clock to 32 bits makes the value wrap about every 49.7 days, so it is of use
// for differences, not as an absolute time.
std::uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

LLineSelector::LLineSelector(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               wxBORDER_SUNKEN | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      digitTimer_(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &LLineSelector::OnPaint, this);
  Bind(wxEVT_KEY_DOWN, &LLineSelector::OnKeyDown, this);
  Bind(wxEVT_CHAR, [](wxKeyEvent&) {});  // digits are taken on key down
  Bind(wxEVT_TIMER, &LLineSelector::OnTimer, this);
  Bind(wxEVT_LEFT_UP, &LLineSelector::OnLeftUp, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    SetFocus();
    event.Skip();
  });
  Bind(wxEVT_MOUSEWHEEL, &LLineSelector::OnMouseWheel, this);
  Bind(wxEVT_SIZE, &LLineSelector::OnSize, this);
  for (const auto& type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
        wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
        wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &LLineSelector::OnScrollWin, this);
  EnsureFont(kDefaultRowHeight);
}

// The default also replaces a zero or negative height from the owner, because SyncScrollPosition
// and OnLeftUp divide by the result.
int LLineSelector::RowHeight() const {
  const int height = events_ ? events_->GetRowHeight() : kDefaultRowHeight;
  return height > 0 ? height : kDefaultRowHeight;
}

// Rebuilds the font only when the size changes, as this runs on every paint. A row height of 13
// gives a 12-pixel font; heights below 9 give 8, and 73 or more stops at 72.
void LLineSelector::EnsureFont(int rowHeight) {
  const int size = rowHeight < 9 ? 8 : std::min(rowHeight - 1, 72);
  if (size == fontSize_ && font_.IsOk()) return;
  fontSize_ = size;
  font_ = wxFont(wxFontInfo(wxSize(0, size)).Family(wxFONTFAMILY_TELETYPE));
}

void LLineSelector::SetLineCount(std::uint32_t lastLine) {
  lastLine_ = std::max<std::uint32_t>(1, lastLine);
  SyncScrollPosition();
}

void LLineSelector::SetFirstLine(std::uint32_t line, bool sync) {
  firstLine_ = std::max<std::uint32_t>(1, line);
  if (sync)
    SyncScrollPosition();
  else
    Refresh();
}

void LLineSelector::SyncScrollPosition() {
  if (!showLines_) {
    // A range of 0 removes the bar, as there is no line position to show without line numbers.
    SetScrollbar(wxVERTICAL, 0, 0, 0);
    Refresh();
    return;
  }
  // At least one row is assumed, so a window lower than a row still gets a valid thumb.
  const int rows = std::max(1, GetClientSize().GetHeight() / RowHeight());
  // The bar's range is the file's lines; its thumb a page of them.
  const int range = static_cast<int>(std::min<std::uint32_t>(lastLine_, INT32_MAX - 1)) + rows - 1;
  SetScrollbar(wxVERTICAL, static_cast<int>(firstLine_ - 1), rows, range);
  Refresh();
}

// Sets both edges even when it returns false, then from the index alone: with 13-pixel rows, index
// 0 spans 2 to 15. If the owner knows the line's top, the row reaches down to the next line's top,
// so rows may differ in height. It falls back to one row height when the next line is not shown or
// does not lie below.
bool LLineSelector::RowOf(std::uint32_t line, int index, int& top, int& bottom) const {
  const int height = RowHeight();
  top = height * index + 2;
  bottom = height * (index + 1) + 2;
  int y = 0;
  if (events_ && events_->GetLineTop(line, y)) {
    top = y + 2;
    int next = 0;
    bottom = events_->GetLineTop(line + 1, next) && next + 2 > top ? next + 2 : top + height;
    return true;
  }
  return false;
}

void LLineSelector::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize client = GetClientSize();
  const bool dark = DarkLook();
  const wxColour text = dark ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT) : *wxBLACK;
  dc.SetBackground(wxBrush(dark ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE) : kBackground));
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (showLines_) {
    const int height = RowHeight();
    EnsureFont(height);
    dc.SetFont(font_);
    int index = 0;
    // The 64-bit counter lets the loop end when lastLine_ is the largest 32-bit value; a 32-bit
    // one would wrap to 0 and go on.
    for (std::uint64_t i = firstLine_; i <= lastLine_; ++i, ++index) {
      int top = 0, bottom = 0;
      RowOf(static_cast<std::uint32_t>(i), index, top, bottom);
      const wxRect row(1, top, client.GetWidth() - 2, bottom - top);
      const bool selected = model_.IsSelected(static_cast<std::uint32_t>(i));
      if (selected) {
        dc.SetBrush(wxBrush(kSelectedRow));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(row);
      }
      dc.SetTextForeground(selected ? *wxWHITE : text);
      dc.DrawLabel(ToWx(FormatThousands(i)), row.Deflate(2, 0),
                   wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
      // Stops once a row starts below the window, so the cost depends on the visible rows and not
      // on the file's length.
      if (top > client.GetHeight()) break;
    }
  } else if (showSegmentInfo_) {
    EnsureFont(kDefaultRowHeight);
    dc.SetFont(font_);
    dc.SetTextForeground(text);
    const wxString segment = ToWx(FormatText(u"Segment:\n%ld/%ld", currentSegment_, segmentCount_));
    const wxString start = ToWx(FormatText(u"Segment start:\n%ld", segmentStart_));
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(segment, &w, &h);
    dc.DrawText(segment, 2, 2);
    dc.DrawText(start, 2, 2 + h + 8);
  }
}

void LLineSelector::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if ((key >= '0' && key <= '9') || (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)) {
    // The numpad codes lie above those of the plain digits, so one comparison tells the two groups
    // apart.
    const char digit = static_cast<char>(key >= WXK_NUMPAD0 ? '0' + (key - WXK_NUMPAD0) : key);
    model_.OnDigit(digit, NowMs());
    // Each digit restarts the one-shot timer, so it fires once typing has paused. The extra 10 ms
    // make sure that the model's pause has run out by then.
    digitTimer_.StartOnce(static_cast<int>(LLineSelectorModel::kDigitPauseMs) + 10);
    return;
  }
  if (events_) {
    switch (key) {
      case WXK_PAGEUP:
        events_->OnScroll(1, false, 0);
        break;
      case WXK_PAGEDOWN:
        events_->OnScroll(1, true, 0);
        break;
      case WXK_UP:
        // With Shift the arrows resize the selection without scrolling, and the owner hears of it
        // only when the model reports a change.
        if (!event.ShiftDown()) {
          events_->OnScroll(0, false, 0);
        } else if (model_.ShrinkSelection()) {
          events_->OnSelectionChanged();
          Refresh();
        }
        break;
      case WXK_DOWN:
        if (!event.ShiftDown()) {
          events_->OnScroll(0, true, 0);
        } else if (model_.GrowSelection()) {
          events_->OnSelectionChanged();
          Refresh();
        }
        break;
      default:
        event.Skip();
        return;
    }
  }
  SyncScrollPosition();
}

void LLineSelector::OnTimer(wxTimerEvent&) {
  if (!events_ || !model_.HasPendingDigits()) return;
  const std::uint32_t line = model_.TakeTypedLine(NowMs());
  // Digits still pending after the call mean that it was too early to take them, so the timer is
  // set again.
  if (model_.HasPendingDigits()) {
    digitTimer_.StartOnce(static_cast<int>(LLineSelectorModel::kDigitPauseMs) + 10);
    return;
  }
  if (line != 0) events_->OnGoToLine(line);
  SyncScrollPosition();
}

void LLineSelector::OnLeftUp(wxMouseEvent& event) {
  SetFocus();
  const int y = event.GetY();
  // An estimate from equal rows, kept when the owner cannot place the lines: y = 30 with 13-pixel
  // rows gives 30 / 13 = 2, the third line shown.
  std::uint32_t line = firstLine_ + static_cast<std::uint32_t>(std::max(0, y) / RowHeight());
  if (events_) {
    int index = 0;
    for (std::uint64_t i = firstLine_; i <= lastLine_; ++i, ++index) {
      int top = 0, bottom = 0;
      if (!RowOf(static_cast<std::uint32_t>(i), index, top, bottom)) break;
      // The first row ending below the pointer wins, so a click above the first row selects that
      // row.
      if (bottom > y) {
        line = static_cast<std::uint32_t>(i);
        break;
      }
    }
  }
  model_.Click(line, event.ShiftDown());
  if (events_) events_->OnSelectionChanged();
  Refresh();
}

void LLineSelector::OnScrollWin(wxScrollWinEvent& event) {
  if (!events_ || event.GetOrientation() != wxVERTICAL) return;
  const wxEventType type = event.GetEventType();
  const std::uint32_t position = static_cast<std::uint32_t>(std::max(0, event.GetPosition()));
  if (type == wxEVT_SCROLLWIN_LINEUP)
    events_->OnScroll(0, false, 0);
  else if (type == wxEVT_SCROLLWIN_LINEDOWN)
    events_->OnScroll(0, true, 0);
  else if (type == wxEVT_SCROLLWIN_PAGEUP)
    events_->OnScroll(1, false, 0);
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
    events_->OnScroll(1, true, 0);
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
    events_->OnScroll(2, true, position + 1);
  else if (type == wxEVT_SCROLLWIN_TOP)
    events_->OnScroll(3, false, 1);
  else if (type == wxEVT_SCROLLWIN_BOTTOM)
    events_->OnScroll(3, true, lastLine_);
  // While the thumb is dragged the bar keeps its own position.
  if (type != wxEVT_SCROLLWIN_THUMBTRACK) SyncScrollPosition();
}

void LLineSelector::OnMouseWheel(wxMouseEvent& event) {
  if (!events_ || event.GetWheelRotation() == 0) return;
  // Small rotations add up until they make a full notch. With a delta of 120, three events of 50
  // reach 150, which scrolls one notch and keeps 30. Negative rotation scrolls down.
  wheelRest_ += event.GetWheelRotation();
  const int delta = std::max(1, event.GetWheelDelta());
  const int lines = std::max(1, event.GetLinesPerAction());
  while (std::abs(wheelRest_) >= delta) {
    const bool down = wheelRest_ < 0;
    for (int i = 0; i < lines; ++i) events_->OnScroll(0, down, 0);
    wheelRest_ += down ? delta : -delta;
  }
  SyncScrollPosition();
}

void LLineSelector::OnSize(wxSizeEvent& event) {
  SyncScrollPosition();
  event.Skip();
}
