// The report grid's column chooser window.

#include "dialogs/controls/CReportSubItemListCtrl.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/FlatHeaderWindows.h"
#include "dialogs/controls/WxText.h"

namespace {

wxColour ToColour(LColorRef color) {
  return wxColour(RedOf(color), GreenOf(color), BlueOf(color));
}

wxColour System(wxSystemColour which) {
  return wxSystemSettings::GetColour(which);
}

// The pen is made transparent so that no outline is added and just the pixels of `rect` are
// painted. Pen and brush stay changed on the dc afterwards.
void Fill(wxDC& dc, const wxRect& rect, const wxColour& colour) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(rect);
}

// A one-pixel frame: `light` on the top and left edges, `dark` on the others.
void Frame3D(wxDC& dc, const wxRect& rect, const wxColour& light, const wxColour& dark) {
  Fill(dc, wxRect(rect.x, rect.y, rect.width, 1), light);
  Fill(dc, wxRect(rect.x, rect.y, 1, rect.height), light);
  // The dark strips come last, so they own the top right and bottom left corners. GetBottom and
  // GetRight are inclusive: y 0 with height 20 gives row 19, still inside the rectangle.
  Fill(dc, wxRect(rect.x, rect.GetBottom(), rect.width, 1), dark);
  Fill(dc, wxRect(rect.GetRight(), rect.y, 1, rect.height), dark);
}

// Breaks become spaces so that the caption stays on one line. Ellipsize measures with the font
// already set in `dc`, so callers set theirs first.
void DrawCaption(wxDC& dc, const wxString& caption, const wxRect& rect, const wxColour& colour) {
  wxString line = caption;
  line.Replace("\r", " ");
  line.Replace("\n", " ");
  const wxString text =
      wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, rect.width, wxELLIPSIZE_FLAGS_NONE);
  dc.SetTextForeground(colour);
  dc.DrawLabel(text, rect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// The floating picture of a column taken from the chooser: its caption on a
// header item as wide as the chooser.
class ChooserDragImage : public CFHDragWnd {
public:
  ChooserDragImage(CReportCtrl* grid, const wxString& caption, const wxRect& screenRect)
      : CFHDragWnd(grid, -2, screenRect), grid_(grid), caption_(caption) {}

  void DrawContent(wxDC& dc) override {
    const wxRect rect(GetClientSize());
    Fill(dc, rect, System(wxSYS_COLOUR_BTNFACE));
    Frame3D(dc, rect, System(wxSYS_COLOUR_BTNHIGHLIGHT), System(wxSYS_COLOUR_BTNSHADOW));
    dc.SetFont(grid_->GetNormalFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawCaption(dc, caption_, rect.Deflate(6, 0), System(wxSYS_COLOUR_BTNTEXT));
  }

private:
  CReportCtrl* grid_;
  wxString caption_;
};

}  // namespace

CReportSubItemListCtrl::CReportSubItemListCtrl(wxWindow* parent, wxWindowID id,
                                               const wxPoint& position, const wxSize& size,
                                               long style)
    : wxVListBox(parent, id, position, size, style | wxWANTS_CHARS) {
  SetBackgroundColour(System(wxSYS_COLOUR_WINDOW));
  Bind(wxEVT_LEFT_DOWN, &CReportSubItemListCtrl::OnLeftDown, this);
  // The second press of a quick pair arrives as a double click; without this binding it could not
  // begin a drag.
  Bind(wxEVT_LEFT_DCLICK, &CReportSubItemListCtrl::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CReportSubItemListCtrl::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CReportSubItemListCtrl::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CReportSubItemListCtrl::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &CReportSubItemListCtrl::OnKeyDown, this);
}

// The drag ends while the grid is still attached, because StopDragging reaches the header's marker
// through GetGrid. It also gives back a mouse capture this window still holds.
CReportSubItemListCtrl::~CReportSubItemListCtrl() {
  StopDragging();
  AttachToGrid(nullptr);
}

void CReportSubItemListCtrl::Attach(CReportCtrl* grid) {
  AttachToGrid(grid);
}

// Null when no grid is attached or the attached model is not a CReportCtrl, so callers test the
// result.
CReportCtrl* CReportSubItemListCtrl::GetGrid() const {
  return dynamic_cast<CReportCtrl*>(GetReportCtrl());
}

bool CReportSubItemListCtrl::Enable(bool enable) {
  const bool changed = wxVListBox::Enable(enable);
  SetBackgroundColour(System(enable ? wxSYS_COLOUR_WINDOW : wxSYS_COLOUR_BTNFACE));
  // Qualified because plain Refresh in this class is the model's, which reads the hidden columns
  // again.
  wxVListBox::Refresh();
  return changed;
}

// Keeps the list's row count equal to the number of entries, since OnDrawItem uses the row number
// as an index into them.
void CReportSubItemListCtrl::EntriesChanged() {
  SetItemCount(GetEntries().size());
  wxVListBox::Refresh();
}

wxCoord CReportSubItemListCtrl::OnMeasureItem(size_t /*n*/) const {
  // A list row of the font (its height and 2 pixels), 2 pixels taller.
  return GetCharHeight() + 4;
}

void CReportSubItemListCtrl::OnDrawBackground(wxDC& /*dc*/, const wxRect& /*rect*/,
                                              size_t /*n*/) const {
  // OnDrawItem paints the whole row.
}

void CReportSubItemListCtrl::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (n >= GetEntries().size()) return;
  const Entry& entry = GetEntries()[n];
  CReportCtrlModel* grid = GetReportCtrl();
  wxRect text = rect;
  // The flat look takes its colours from the grid, so without a grid even a static border falls
  // back to push buttons.
  if (GetBorder() == wxBORDER_STATIC && grid) {
    Fill(dc, rect, ToColour(grid->FaceColor));
    Frame3D(dc, rect, ToColour(grid->HighlightColor), ToColour(grid->DarkShadowColor));
    text.Deflate(1);
  } else {
    wxRendererNative::Get().DrawPushButton(const_cast<CReportSubItemListCtrl*>(this), dc, rect, 0);
    text.Deflate(2);
  }
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetFont(GetFont());
  // The lock test may be overridden and is not const; it reads no state here.
  auto* self = const_cast<CReportSubItemListCtrl*>(this);
  const bool locked = self->IsColumnLocked(entry.column);
  const wxString caption = ToWx(entry.caption);
  if (IsSelected(n)) {
    // Only the inner rectangle is filled, so the row's frame stays visible around the selection.
    Fill(dc, text, System(wxSYS_COLOUR_BTNSHADOW));
    DrawCaption(dc, caption, text,
                System(locked ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_BTNHIGHLIGHT));
  } else if (locked) {
    // A locked caption looks embossed: the light copy, one pixel right and down, goes first so
    // that the dark one lies over it.
    DrawCaption(dc, caption, wxRect(text.x + 1, text.y + 1, text.width, text.height),
                System(wxSYS_COLOUR_BTNHIGHLIGHT));
    DrawCaption(dc, caption, text, System(wxSYS_COLOUR_BTNSHADOW));
  } else {
    DrawCaption(dc, caption, text, System(wxSYS_COLOUR_WINDOWTEXT));
  }
}

void CReportSubItemListCtrl::OnLeftDown(wxMouseEvent& event) {
  event.Skip();  // the list selects the row
  SetFocus();    // Escape comes here while dragging
  // Clears what an earlier drag may have left on the screen before the model begins a new one.
  StopDragging();
  CReportCtrl* grid = GetGrid();
  const int entry = VirtualHitTest(event.GetY());
  if (!grid || !BeginDrag(entry)) return;
  if (GetDraggedColumn() >= 0) {
    // The image starts at the header's place, as wide as the chooser, and OnMotion then centres it
    // on the cursor. A header without height still gives one pixel.
    const wxRect header(grid->ClientToScreen(wxPoint(0, grid->GetHeaderRect().top)),
                        wxSize(GetClientSize().x, std::max(grid->GetHeaderRect().Height(), 1)));
    dragImage_ = new ChooserDragImage(grid, ToWx(GetEntries()[entry].caption), header);
  }
  // With the capture, motion and release arrive here even when the cursor is over the grid.
  // `capturing_` records that StopDragging has a capture to release.
  CaptureMouse();
  capturing_ = true;
}

void CReportSubItemListCtrl::OnMotion(wxMouseEvent& event) {
  if (!IsDragging()) {
    event.Skip();
    return;
  }
  CReportCtrl* grid = GetGrid();
  const wxPoint screen = ClientToScreen(event.GetPosition());
  if (dragImage_) dragImage_->CentreOn(screen);
  // Over the chooser itself there is no target: the marker goes off and the model gets -1, so an
  // earlier divider does not linger.
  if (GetScreenRect().Contains(screen) || !grid) {
    if (grid) grid->ClearHotDivider();
    DragOver(-1);
    SetCursor(wxCursor(wxCURSOR_SIZING));
    return;
  }
  // The grid marks the divider at this screen point and returns it. Drop takes no argument, so the
  // model has to learn the target here; a negative divider shows the no-entry cursor.
  const int divider = grid->SetHotDivider(screen);
  DragOver(divider);
  SetCursor(wxCursor(divider >= 0 ? wxCURSOR_SIZING : wxCURSOR_NO_ENTRY));
}

void CReportSubItemListCtrl::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  if (!IsDragging()) return;
  CReportCtrl* grid = GetGrid();
  // This ends only the visible part of the drag; Drop then completes it in the model. The grid is
  // repainted when Drop returns zero or more.
  StopDragging();
  if (Drop() >= 0 && grid) grid->Refresh();
}

void CReportSubItemListCtrl::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
  // The capture is already gone, so the flag is cleared first to keep StopDragging from releasing
  // it again. The toolkit requires a window that captures the mouse to handle this event.
  capturing_ = false;
  StopDragging();
  CancelDrag();
}

void CReportSubItemListCtrl::OnKeyDown(wxKeyEvent& event) {
  // Escape is used up only during a drag; otherwise it goes on to the usual key handling.
  if (event.GetKeyCode() == WXK_ESCAPE && IsDragging()) {
    StopDragging();
    CancelDrag();
    return;
  }
  event.Skip();
}

// May be called with no drag under way, as each press does. The model's own drag state is not
// touched, so handlers that end a drag follow this with Drop or CancelDrag.
void CReportSubItemListCtrl::StopDragging() {
  if (CReportCtrl* grid = GetGrid()) grid->ClearHotDivider();
  if (dragImage_) dragImage_->Destroy();
  dragImage_ = nullptr;
  if (capturing_) {
    capturing_ = false;
    if (HasCapture()) ReleaseMouse();
  }
  SetCursor(wxNullCursor);
}
