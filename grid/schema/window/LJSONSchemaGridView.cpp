/*
 * Paints the schema diagram and turns mouse, wheel and key events into calls on the inherited
 * diagram logic. OnPaint builds a canvas over a buffered device context and hands it to
 * PaintDiagram, which draws with the three fonts that SetDiagramFont derives from one base font
 * and the current zoom. Pointer motion is put to OnDiagramHover, whose answer keeps, hides or
 * refills a single popup window that lives as long as the diagram. Clicks and most keys act on
 * release, so the press handlers mainly hide the popup or hold keys back from the toolkit. On
 * destruction the onDestroy callback runs first, while the window's members still exist.
 */
#include "grid/schema/window/LJSONSchemaGridView.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "foundation/StringConvert.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

// Unpacks a colour with red in the lowest byte, the layout DiagramRGB builds: 0x0000FF is pure red
// and 0xFF0000 pure blue.
wxColour Colour(std::uint32_t c) {
  return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Packed in the order Colour unpacks: red 244, green 247, blue 251.
constexpr std::uint32_t kBackground = 244 | (247 << 8) | (251u << 16);

// The diagram canvas over a toolkit device context.
class LSchemaDiagramDCCanvas : public LSchemaDiagramCanvas {
public:
  // Keeps references to the context and the fonts, so they must outlive the canvas; OnPaint keeps
  // it on the stack for one painting.
  LSchemaDiagramDCCanvas(wxDC& dc, const wxFont& normal, const wxFont& semibold,
                         const wxFont& small)
      : dc_(dc), normal_(normal), semibold_(semibold), small_(small) {}

  // A wrapWidth of zero or less measures the text with just its own line breaks; a positive one
  // measures it after Wrap has broken it. The chosen font stays selected in the context, so each
  // text call here selects its own font first.
  void MeasureText(std::u16string_view text, LDiagramFont font, int wrapWidth, int& width,
                   int& height) override {
    dc_.SetFont(Of(font));
    wxCoord w = 0;
    wxCoord h = 0;
    dc_.GetMultiLineTextExtent(wrapWidth > 0 ? Wrap(Wx(text), wrapWidth) : Wx(text), &w, &h);
    width = w;
    height = h;
  }
  bool CanDraw() const override { return true; }
  void FillRect(const LGridRect& r, std::uint32_t color) override {
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Without a pen the rectangle is filled with no outline around it.
    dc_.SetPen(*wxTRANSPARENT_PEN);
    dc_.SetBrush(wxBrush(Colour(color)));
    dc_.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  void FillRoundRect(const LGridRect& r, std::uint32_t color, int corner) override {
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc_.SetPen(wxPen(Colour(color), 1));
    dc_.SetBrush(wxBrush(Colour(color)));
    // The corner argument is a diameter while the toolkit wants a radius: a corner of 8 gives a
    // radius of 4.0.
    dc_.DrawRoundedRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top, corner / 2.0);
  }
  void FrameRoundRect(const LGridRect& r, std::uint32_t color, int penWidth, int corner) override {
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc_.SetPen(wxPen(Colour(color), penWidth));
    // The transparent brush leaves what was already painted inside the frame visible.
    dc_.SetBrush(*wxTRANSPARENT_BRUSH);
    dc_.DrawRoundedRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top, corner / 2.0);
  }
  void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t color, int penWidth) override {
    dc_.SetPen(wxPen(Colour(color), penWidth));
    dc_.DrawLine(x1, y1, x2, y2);
  }
  void DrawText(std::u16string_view text, const LGridRect& r, LDiagramFont font,
                std::uint32_t color, const LDiagramTextFlags& flags) override {
    if (r.right <= r.left || r.bottom <= r.top || text.empty()) return;
    // The clip holds until the method returns, on both the multi-line and the single-line path, so
    // text too large for the rectangle is cut at its edges.
    wxDCClipper clip(dc_, wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    dc_.SetFont(Of(font));
    dc_.SetTextForeground(Colour(color));
    dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int width = r.right - r.left;
    // Alignment and ellipsis flags apply to single-line text; the other kind starts at the top
    // left corner.
    if (!flags.singleLine) {
      dc_.DrawText(Wx(text), r.left, r.top);
      return;
    }
    wxString line = Wx(text);
    // A line break would make the toolkit draw a second line, so each break character becomes a
    // space; a CR LF pair gives two.
    line.Replace("\r", " ");
    line.Replace("\n", " ");
    if (flags.endEllipsis && dc_.GetTextExtent(line).GetWidth() > width)
      line = wxControl::Ellipsize(line, dc_, wxELLIPSIZE_END, width);
    // Measured after any shortening, so that the alignment below uses the text as it is drawn.
    const wxSize size = dc_.GetTextExtent(line);
    // Centring wins when both horizontal flags are set. In a rectangle from 10 to 110, a text 40
    // wide starts at 10 by default, at 70 when right-aligned and at 40 when centred.
    int x = r.left;
    if (flags.alignRight) x = r.right - size.GetWidth();
    if (flags.horizontalCentre) x = r.left + (width - size.GetWidth()) / 2;
    int y = r.top;
    if (flags.verticalCentre) y = r.top + (r.bottom - r.top - size.GetHeight()) / 2;
    dc_.DrawText(line, x, y);
  }

private:
  const wxFont& Of(LDiagramFont font) const {
    if (font == LDiagramFont::Semibold) return semibold_;
    if (font == LDiagramFont::Small) return small_;
    return normal_;
  }
  // Fills lines greedily: a word joins the line while the result still fits, otherwise it starts
  // the next one. A single word wider than the width stays whole on its own line. The '\0' passed
  // to wxSplit turns its escape character off, so backslashes in the text survive.
  wxString Wrap(const wxString& text, int width) {
    wxString out;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
      wxString line;
      for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
        const wxString candidate = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && dc_.GetTextExtent(candidate).GetWidth() > width) {
          out += line + '\n';
          line = word;
        } else {
          line = candidate;
        }
      }
      out += line + '\n';
    }
    // Every paragraph was given a line break; the last one goes, or the measured height would
    // count an empty line. Empty text yields no paragraph, hence the test.
    if (!out.empty()) out.RemoveLast();
    return out;
  }

  wxDC& dc_;
  const wxFont& normal_;
  const wxFont& semibold_;
  const wxFont& small_;
};

}  // namespace

LHoverContent::LHoverContent(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style, which also stops the toolkit
  // from erasing the window first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_PAINT, &LHoverContent::OnPaint, this);
}

// Keeps the unbroken text for Content() and the broken one for OnPaint, then sizes the window to
// fit. It measures with the same font OnPaint draws with; the two must stay alike or the text
// would not match the window.
void LHoverContent::SetContent(const std::u16string& text, int wrapWidth) {
  text_ = Wx(text);
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  // Broken at words inside the width; one line when there is no width.
  wrapped_.clear();
  if (wrapWidth <= 0) {
    wrapped_ = text_;
  } else {
    for (const wxString& paragraph : wxSplit(text_, '\n', '\0')) {
      wxString line;
      for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
        const wxString candidate = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > wrapWidth) {
          wrapped_ += line + '\n';
          line = word;
        } else {
          line = candidate;
        }
      }
      wrapped_ += line + '\n';
    }
    wrapped_.RemoveLast();
  }
  wxCoord w = 0;
  wxCoord h = 0;
  dc.GetMultiLineTextExtent(wrapped_, &w, &h);
  // Leaves 2 pixels on each side, matching the offset in OnPaint: a text of 100 by 16 makes a
  // window of 104 by 20.
  SetSize(w + 4, h + 4);
}

void LHoverContent::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
  dc.Clear();
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  dc.DrawText(wrapped_, 2, 2);
}

LJSONSchemaGridView::LJSONSchemaGridView(wxWindow* parent, wxWindowID id, LGridViewManager* manager,
                                         const wxString& name)
    : LGridWindow(parent, id, wxHSCROLL | wxWANTS_CHARS, name, manager) {
  scroll_.SetLineStep(20);
  hover_ = new LHoverContent(this);
  // Sets the row height from the default font but skips the redraw, since the window is still
  // being constructed.
  SetDiagramFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), true, false);
  Bind(wxEVT_PAINT, &LJSONSchemaGridView::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &LJSONSchemaGridView::OnLeftDown, this);
  // The second press of a double click arrives as its own event type and is treated like a plain
  // press.
  Bind(wxEVT_LEFT_DCLICK, &LJSONSchemaGridView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &LJSONSchemaGridView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &LJSONSchemaGridView::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &LJSONSchemaGridView::OnLeave, this);
  Bind(wxEVT_CONTEXT_MENU, &LJSONSchemaGridView::OnContextMenu, this);
  Bind(wxEVT_KEY_DOWN, &LJSONSchemaGridView::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &LJSONSchemaGridView::OnKeyUp, this);
  Bind(wxEVT_SET_FOCUS, &LJSONSchemaGridView::OnSetFocus, this);
}

// The callback must come first: its owner still resets the tree and detaches from this window in
// it.
LJSONSchemaGridView::~LJSONSchemaGridView() {
  if (onDestroy) onDestroy();
  // The busy cursor is counted for the whole application, so a wait still open here must be closed
  // or the cursor would stay busy.
  if (waiting_) wxEndBusyCursor();
  if (hover_) hover_->Destroy();
  hover_ = nullptr;
}

// Zoom is applied to the kept base font each time, so rounding does not build up over repeated
// steps. An invalid font leaves everything as it was. The row height is set before Relayout, which
// needs it for the new boxes.
void LJSONSchemaGridView::SetDiagramFont(const wxFont& font, bool measure, bool redraw) {
  if (!font.IsOk()) return;
  baseFont_ = font;
  // Uses the pixel height where the font reports one, otherwise converts points at 4/3 pixels
  // each: 9 points become 12 pixels.
  const int baseHeight =
      std::max(1, font.GetPixelSize().GetHeight() > 0 ? font.GetPixelSize().GetHeight()
                                                      : font.GetPointSize() * 4 / 3);
  // A base of 16 at 150 percent gives 24, and the small font then gets 24 * 80 / 100 = 19. A base
  // of 12 at 8 percent would round down to 0 and is raised to 1.
  const int height = std::max(1, baseHeight * zoomPercent_ / 100);
  zoomedFont_ = font;
  zoomedFont_.SetPixelSize(wxSize(0, height));
  semiboldFont_ = zoomedFont_;
  semiboldFont_.SetNumericWeight(600);
  smallFont_ = zoomedFont_;
  smallFont_.SetPixelSize(wxSize(0, std::max(1, height * 80 / 100)));
  if (measure) SetDiagramTextHeight(TextHeightOf(zoomedFont_));
  if (redraw) {
    Relayout();
    Refresh(false);
    Update();
  }
}

void LJSONSchemaGridView::ApplyZoom() {
  SetDiagramFont(baseFont_, true, true);
}

// The flag makes repeated calls count once, so that one EndWait restores the cursor; EndWait
// without a wait does nothing.
void LJSONSchemaGridView::BeginWait() {
  if (!waiting_) wxBeginBusyCursor();
  waiting_ = true;
}

void LJSONSchemaGridView::EndWait() {
  if (waiting_) wxEndBusyCursor();
  waiting_ = false;
}

void LJSONSchemaGridView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC paint(this);
  paint.SetBackground(wxBrush(Colour(kBackground)));
  paint.Clear();
  // The background is already cleared here, so an absent or childless schema shows as an empty
  // area instead of the previous picture.
  if (!SchemaRoot() || !SchemaRoot()->HasChildren()) return;
  // The graphics context smooths the rounded frames and the text.
  wxGCDC dc(paint);
  LSchemaDiagramDCCanvas canvas(dc, zoomedFont_, semiboldFont_, smallFont_);
  PaintDiagram(canvas);
}

// With a wheel delta of 120, one notch gives 120 * 8 / 120 = 8, tripled to 24 pixels. Turning up
// is positive and lowers the vertical position, while the horizontal wheel adds to its position.
// Positions are held at 0 or above, and a reported wheel delta of 0 cannot cause a division by
// zero.
void LJSONSchemaGridView::ScrollByWheel(wxMouseEvent& event) {
  if (event.ControlDown()) {
    Zoom(event.GetWheelRotation() > 0);
    return;
  }
  // The plain wheel scrolls by the delta times 8 pixels per notch unit.
  const int delta = event.GetWheelRotation() * 8 / std::max(1, event.GetWheelDelta());
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
    scroll_.SetScrollPosition(std::max(0, scroll_.PositionX() + delta * 3), scroll_.PositionY());
  else
    scroll_.SetScrollPosition(scroll_.PositionX(), std::max(0, scroll_.PositionY() - delta * 3));
}

void LJSONSchemaGridView::OnLeftDown(wxMouseEvent& event) {
  HideHover();
  event.Skip();
}

// The click takes effect here and not at the press. Focus is taken afterwards so that the
// following keys reach the diagram; with no tree neither happens.
void LJSONSchemaGridView::OnLeftUp(wxMouseEvent& event) {
  if (GetRoot()) {
    OnDiagramClick(event.GetX(), event.GetY(), event.ShiftDown(), event.ControlDown());
    SetFocus();
  }
  event.Skip();
}

// The hover state is forgotten even when the popup is already hidden.
void LJSONSchemaGridView::HideHover() {
  if (hover_ && hover_->IsShown()) hover_->Hide();
  ForgetHover();
}

void LJSONSchemaGridView::OnMotion(wxMouseEvent& event) {
  event.Skip();
  const LSchemaHoverAnswer answer = OnDiagramHover(event.GetX(), event.GetY());
  if (answer.action == LSchemaHoverAnswer::Keep) return;
  if (answer.action == LSchemaHoverAnswer::Hide) {
    if (hover_ && hover_->IsShown()) hover_->Hide();
    return;
  }
  if (!hover_) return;
  // SetContent adds 4 pixels of margin, so a column unit of 200 wraps at 196 and the popup stays
  // within 200 unless one word is wider. A unit of 4 or less turns wrapping off.
  const int wrap = ColumnUnit() > 4 ? ColumnUnit() - 4 : 0;
  // Comes before Position, which uses the popup's size to keep it on the screen.
  hover_->SetContent(answer.text, wrap);
  // Below and right of the pointer, so that the popup never covers it.
  hover_->Position(ClientToScreen(event.GetPosition()), wxSize(8, 8));
  hover_->Show();
  hover_->Raise();
  // A popup that is already visible gets no paint event from Show, so the new text is painted
  // explicitly and at once.
  hover_->Refresh();
  hover_->Update();
}

void LJSONSchemaGridView::OnLeave(wxMouseEvent& event) {
  event.Skip();
  HideHover();
}

void LJSONSchemaGridView::OnContextMenu(wxContextMenuEvent& event) {
  if (!GetRoot() || !Manager()) return;
  wxPoint point = event.GetPosition();
  // A menu opened from the keyboard carries no position; it then appears at the window's top left
  // corner, in screen coordinates like a mouse position.
  if (point == wxDefaultPosition) point = ClientToScreen(wxPoint(0, 0));
  HideHover();
  Manager()->ShowContextMenu(point.x, point.y, nullptr, 0);
}

void LJSONSchemaGridView::OnKeyDown(wxKeyEvent& event) {
  // The diagram acts on key release, except Ctrl with plus or minus, which
  // zooms at once (and repeats while held).
  const int key = event.GetKeyCode();
  // Alt is excluded because AltGr is reported as Ctrl with Alt on some platforms and then types a
  // character.
  if (event.ControlDown() && !event.AltDown()) {
    if (key == '+' || key == '=' || key == WXK_NUMPAD_ADD) {
      HideHover();
      Zoom(true);
      return;
    }
    if (key == '-' || key == WXK_NUMPAD_SUBTRACT) {
      HideHover();
      Zoom(false);
      return;
    }
  }
  // The keys the diagram acts on at their release are kept from the
  // toolkit, whose own handling would move the focus away.
  switch (key) {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_HOME:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_NUMPAD_ADD:
    case WXK_NUMPAD_SUBTRACT:
      return;
    default:
      event.Skip();
  }
}

// Translates toolkit codes to the diagram's own, with 0 for a key it does not use.
void LJSONSchemaGridView::OnKeyUp(wxKeyEvent& event) {
  int key = 0;
  switch (event.GetKeyCode()) {
    case WXK_PAGEUP:
      key = kKeyPageUp;
      break;
    case WXK_PAGEDOWN:
      key = kKeyPageDown;
      break;
    case WXK_HOME:
      key = kKeyHome;
      break;
    case WXK_LEFT:
      key = kKeyLeft;
      break;
    case WXK_RIGHT:
      key = kKeyRight;
      break;
    case WXK_UP:
      key = kKeyUp;
      break;
    case WXK_DOWN:
      key = kKeyDown;
      break;
    case WXK_NUMPAD_ADD:
    case '+':
    case '=':
      key = kKeyAdd;
      break;
    case WXK_NUMPAD_SUBTRACT:
    case '-':
      key = kKeySubtract;
      break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      key = kKeyEnter;
      break;
    default:
      break;
  }
  // With Ctrl held just Home goes to the diagram: Ctrl with plus or minus has already zoomed at
  // the press and must not act again at the release. Keys the diagram declines go on to the
  // toolkit.
  if (key == 0 || (event.ControlDown() && key != kKeyHome) ||
      !OnDiagramKeyUp(key, event.ControlDown()))
    event.Skip();
}

void LJSONSchemaGridView::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  if (Manager()) Manager()->OnGridFocus();
}
