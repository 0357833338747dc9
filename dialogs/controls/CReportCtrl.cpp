// The report grid window: creation, fonts, images, colours, scroll bars,
// notifications to the parent and the toolkit's input events.

#include "dialogs/controls/CReportCtrl.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "dialogs/controls/FlatHeaderWindows.h"
#include "foundation/StringConvert.h"

wxDEFINE_EVENT(EVT_REPORT_NOTIFY, LReportNotifyEvent);

// OnKeyDownEvent hands the toolkit's key codes to the model unconverted, so a difference must stop
// the build.
static_assert(RCK_ESCAPE == int{WXK_ESCAPE} && RCK_SPACE == int{WXK_SPACE} &&
                  RCK_END == int{WXK_END} && RCK_HOME == int{WXK_HOME} &&
                  RCK_LEFT == int{WXK_LEFT} && RCK_UP == int{WXK_UP} &&
                  RCK_RIGHT == int{WXK_RIGHT} && RCK_DOWN == int{WXK_DOWN} &&
                  RCK_PAGEUP == int{WXK_PAGEUP} && RCK_PAGEDOWN == int{WXK_PAGEDOWN},
              "the grid's key codes are the toolkit's");

namespace {

// The pixels around a header divider that grab it for resizing.
constexpr int kDividerGrip = 3;

LColorRef ToColorRef(const wxColour& colour) {
  return RGBColor(colour.Red(), colour.Green(), colour.Blue());
}

std::uint32_t MouseKeysOf(const wxMouseEvent& event) {
  std::uint32_t keys = 0;
  if (event.LeftIsDown()) keys |= RCMK_LBUTTON;
  if (event.RightIsDown()) keys |= RCMK_RBUTTON;
  if (event.MiddleIsDown()) keys |= RCMK_MBUTTON;
  if (event.ShiftDown()) keys |= RCMK_SHIFT;
  if (event.ControlDown()) keys |= RCMK_CONTROL;
  return keys;
}

}  // namespace

LReportNotifyEvent::LReportNotifyEvent(wxEventType type, int id, LReportNMHDR& record)
    : wxEvent(id, type), record_(&record) {}

CReportCtrl::CReportCtrl() = default;

CReportCtrl::~CReportCtrl() {
  // Every row is reported as deleted while the parent still listens; a parent
  // that is itself going away hears nothing.
  wxWindow* parent = GetParent();
  if (ready_ && parent && !parent->IsBeingDeleted()) DeleteAllItems();
  EndHeaderDrag();
  destroyed_ = true;
}

// Second stage of construction, since the constructor makes no window. Style, font, colours and
// size are set before the handlers are bound, so that these meet no half-built grid. False means
// that the window could not be made.
bool CReportCtrl::Create(std::uint32_t style, const wxRect& rect, wxWindow* parent, int id,
                         long windowStyle) {
  if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(),
                        windowStyle | wxWANTS_CHARS | wxVSCROLL | wxHSCROLL, "MFCReportCtrl"))
    return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetControlId(id);
  InitializeStyle(style);
  ApplyFont(parent && parent->GetFont().IsOk() ? parent->GetFont()
                                               : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  ResetColors();
  // No size handler is bound yet, so the model gets its first size by hand.
  const wxSize client = GetClientSize();
  CReportCtrlModel::SetClientSize(client.x, client.y);

  Bind(wxEVT_PAINT, &CReportCtrl::OnPaint, this);
  Bind(wxEVT_SIZE, &CReportCtrl::OnSize, this);
  Bind(wxEVT_SCROLLWIN_TOP, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_BOTTOM, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CReportCtrl::OnScrollWin, this);
  Bind(wxEVT_MOUSEWHEEL, &CReportCtrl::OnMouseWheelEvent, this);
  Bind(wxEVT_KEY_DOWN, &CReportCtrl::OnKeyDownEvent, this);
  Bind(wxEVT_CHAR, &CReportCtrl::OnCharEvent, this);
  Bind(wxEVT_LEFT_DOWN, &CReportCtrl::OnMouseEvent, this);
  Bind(wxEVT_LEFT_DCLICK, &CReportCtrl::OnMouseEvent, this);
  Bind(wxEVT_LEFT_UP, &CReportCtrl::OnMouseEvent, this);
  Bind(wxEVT_RIGHT_DOWN, &CReportCtrl::OnMouseEvent, this);
  Bind(wxEVT_MOTION, &CReportCtrl::OnMouseEvent, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CReportCtrl::OnCaptureLost, this);
  Bind(wxEVT_LEAVE_WINDOW, &CReportCtrl::OnMouseLeaveEvent, this);
  Bind(wxEVT_SET_FOCUS, &CReportCtrl::OnFocusEvent, this);
  Bind(wxEVT_KILL_FOCUS, &CReportCtrl::OnFocusEvent, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, &CReportCtrl::OnSysColourChanged, this);
  // Opens Invalidate, ScrollStateChanged, UpdateNow and TakeFocus, which do nothing before this.
  // Scroll changes made during the set-up were therefore dropped, and the call below catches up.
  ready_ = true;
  ScrollStateChanged();
  return true;
}

bool CReportCtrl::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  if (!CReportCtrlModel::ModifyStyle(remove, add)) return false;
  Refresh(false);
  return true;
}

void CReportCtrl::ResetColors() {
  BackColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  SelectedBackColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  InactiveSelectedBackColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  TextColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  SelectedTextColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  InactiveSelectedTextColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  GridColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  FaceColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  LightColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
  ShadowColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  HighlightColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  DarkShadowColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW));
  headerHighlight_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  headerShadow_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  headerFace_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  headerText_ = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  if (ready_) Refresh(false);
}

// Both lists are checked before either is stored, so a refusal leaves the old images in use. An
// empty list is refused because image 0 supplies the size. A null image list resets the image size
// to 0 by 0, while a null state list leaves the state size as it was.
bool CReportCtrl::SetImageList(wxImageList* images, wxImageList* stateImages) {
  int width = 0;
  int height = 0;
  if (images && (images->GetImageCount() < 1 || !images->GetSize(0, width, height))) return false;
  int stateWidth = 0;
  int stateHeight = 0;
  if (stateImages &&
      (stateImages->GetImageCount() < 1 || !stateImages->GetSize(0, stateWidth, stateHeight)))
    return false;
  images_ = images;
  stateImages_ = stateImages;
  SetImageSize(images ? width : 0, images ? height : 0);
  if (stateImages) SetStateImageSize(stateWidth, stateHeight);
  Refresh(false);
  return true;
}

bool CReportCtrl::SetFont(const wxFont& font) {
  if (!wxWindow::SetFont(font)) return false;
  ApplyFont(font);
  Refresh(false);
  return true;
}

// Takes the grid's text and header heights from the font, with the default GUI font for an invalid
// one. The base class's SetFont is named explicitly: the virtual one calls ApplyFont and would
// recurse without end.
void CReportCtrl::ApplyFont(const wxFont& font) {
  font_ = font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  boldFont_ = font_.Bold();
  wxWindow::SetFont(font_);
  wxClientDC dc(this);
  dc.SetFont(font_);
  wxCoord width = 0;
  wxCoord height = 0;
  wxCoord descent = 0;
  wxCoord leading = 0;
  dc.GetTextExtent("Ag", &width, &height, &descent, &leading);
  SetFontMetrics(height + leading);
  SetHeaderHeight(height + leading + 8);
}

// Counts the lines a greedy word wrap needs and multiplies by the character height. A width below
// 1 is raised to 1, which puts each word on its own line. Three paragraphs of one line each at a
// height of 15 give 45.
int CReportCtrl::MeasureText(const wxFont& font, const std::u16string& text,
                             const LReportRect* rect) {
  wxClientDC dc(this);
  if (!dc.IsOk()) return -1;
  dc.SetFont(font);
  const int width = std::max(rect ? rect->Width() : GetTotalWidth(), 1);
  const wxString all = ToWx(text);
  const int lineHeight = dc.GetCharHeight();
  int lines = 0;
  // The null escape character turns off wxSplit's default, by which a backslash before a separator
  // would suppress the split.
  for (const wxString& paragraph : wxSplit(all, '\n', '\0')) {
    // Word breaks: as many words as fit on each line, a word wider than the
    // line on a line of its own.
    wxString line;
    // Starts at 1, so an empty paragraph still takes up a line.
    int count = 1;
    for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
      const wxString candidate = line.empty() ? word : line + " " + word;
      // The test for an empty line keeps an overlong word from leaving a blank line before it. At
      // width 100, two words of 60 come to two lines.
      if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
        ++count;
        line = word;
      } else {
        line = candidate;
      }
    }
    lines += count;
  }
  return lines * lineHeight;
}

int CReportCtrl::GetWheelScrollLines() {
  return 3;
}

// --- What the model asks of the window ------------------------------------------------

std::intptr_t CReportCtrl::DeliverNotify(LReportNMHDR& record) {
  // The parent's handler runs inside ProcessEvent, so the event can live on the stack and the
  // answer is ready on return. With no parent, no handler or no SetAnswer the result is 0.
  wxWindow* parent = GetParent();
  if (destroyed_ || !parent) return 0;
  LReportNotifyEvent event(EVT_REPORT_NOTIFY, GetId(), record);
  event.SetEventObject(this);
  parent->GetEventHandler()->ProcessEvent(event);
  return event.Answer();
}

void CReportCtrl::Invalidate(const LReportRect& area) {
  if (!ready_ || area.IsEmpty()) return;
  RefreshRect(wxRect(area.left, area.top, area.Width(), area.Height()), false);
}

// A range of 0 hides a scroll bar. The vertical bar counts in rows: 100 rows and a page of 20 let
// the position run from 0 to 80. The horizontal one counts in pixels against the total column
// width.
void CReportCtrl::ScrollStateChanged() {
  if (!ready_) return;
  const int rows = GetRowCount();
  if (GetVScrollMax() > 0)
    SetScrollbar(wxVERTICAL, GetTopRow(), std::max(GetVScrollPage(), 1), rows);
  else
    SetScrollbar(wxVERTICAL, 0, 0, 0);
  if (GetHScrollMax() > 0 && GetProperty(RCP_HSCROLLBAR))
    SetScrollbar(wxHORIZONTAL, GetScrollX(), std::max(GetHScrollPage(), 1), GetTotalWidth());
  else
    SetScrollbar(wxHORIZONTAL, 0, 0, 0);
}

void CReportCtrl::UpdateNow() {
  if (ready_) Update();
}

void CReportCtrl::TakeFocus() {
  if (ready_ && !HasFocus()) SetFocus();
}

// --- Toolkit events -------------------------------------------------------------------

void CReportCtrl::OnSize(wxSizeEvent& event) {
  const wxSize client = GetClientSize();
  CReportCtrlModel::SetClientSize(client.x, client.y);
  Refresh(false);
  event.Skip();
}

void CReportCtrl::OnScrollWin(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  int code = -1;
  if (type == wxEVT_SCROLLWIN_TOP)
    code = RCSB_TOP;
  else if (type == wxEVT_SCROLLWIN_BOTTOM)
    code = RCSB_BOTTOM;
  else if (type == wxEVT_SCROLLWIN_LINEUP)
    code = RCSB_LINEUP;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN)
    code = RCSB_LINEDOWN;
  else if (type == wxEVT_SCROLLWIN_PAGEUP)
    code = RCSB_PAGEUP;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
    code = RCSB_PAGEDOWN;
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
    code = RCSB_THUMBTRACK;
  else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
    code = RCSB_THUMBPOSITION;
  if (code < 0) return;
  if (event.GetOrientation() == wxVERTICAL)
    ScrollVertical(code, event.GetPosition());
  else
    ScrollHorizontal(code, event.GetPosition());
}

void CReportCtrl::OnMouseWheelEvent(wxMouseEvent& event) {
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
    ScrollHorizontal(event.GetWheelRotation() > 0 ? RCSB_LINEDOWN : RCSB_LINEUP);
    return;
  }
  // Page scrolling is passed on as -1 lines; 0 means that the toolkit gave no number.
  int lines = event.IsPageScroll() ? -1 : event.GetLinesPerAction();
  if (lines == 0) lines = GetWheelScrollLines();
  // Scales the rotation to 120 per notch: a rotation of 40 with a delta of 40 becomes 120. The
  // lower bound of 1 prevents a division by zero.
  OnMouseWheel(event.GetWheelRotation() * 120 / std::max(event.GetWheelDelta(), 1), lines);
}

void CReportCtrl::OnKeyDownEvent(wxKeyEvent& event) {
  std::uint32_t modifiers = 0;
  if (event.ShiftDown()) modifiers |= RCKM_SHIFT;
  if (event.ControlDown()) modifiers |= RCKM_CONTROL;
  // True from OnKeyDown lets the event go on, which wxWidgets needs to produce the character event
  // for OnCharEvent. OnChar has the opposite sense: true ends the event.
  if (OnKeyDown(event.GetKeyCode(), modifiers)) event.Skip();
}

void CReportCtrl::OnCharEvent(wxKeyEvent& event) {
  const wxChar character = event.GetUnicodeKey();
  if (character == WXK_NONE || !OnChar(static_cast<unsigned>(character))) event.Skip();
}

// True for a point anywhere in the header strip; the position is -1 when it lies beyond the
// columns. An item owns its left edge but not its right: with items 0 to 80 and 80 to 200, x = 80
// gives position 1.
bool CReportCtrl::HeaderHitAt(int x, int y, int& position) const {
  const LReportRect& header = GetHeaderRect();
  if ((GetStyle() & RCS_NOHEADER) || !header.Contains(x, y)) return false;
  position = -1;
  for (int p = 0; p < GetActiveColumnCount(); ++p) {
    const LReportRect item = GetHeaderItemRect(p);
    if (x >= item.left && x < item.right) position = p;
  }
  return true;
}

namespace {

// The position whose right divider lies under x, -1 none.
int DividerAt(const CReportCtrlModel& grid, int x) {
  // Searched from the right so that a column shrunk to width 0 can be pulled open again: with two
  // dividers at 100 the later position wins. The grip takes in both ends, 97 to 103.
  for (int p = grid.GetActiveColumnCount() - 1; p >= 0; --p) {
    const LReportRect item = grid.GetHeaderItemRect(p);
    if (std::abs(x - item.right) <= kDividerGrip) return p;
  }
  return -1;
}

}  // namespace

// An event goes to the first taker: a running resize, a press on a header item, the header strip,
// and last the cells through the model. The first two hold the mouse capture, so they also get
// events from outside the window.
void CReportCtrl::OnMouseEvent(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const LReportPoint point{event.GetX(), event.GetY()};
  const std::uint32_t keys = MouseKeysOf(event);

  if (resizing_ >= 0) {
    const int column = GetColumnAtPosition(resizing_);
    if (type == wxEVT_MOTION) {
      // An item starting at 50 gets width 80 with the mouse at 130, and 0 with the mouse left of
      // 50.
      SetColumnWidth(column, std::max(point.x - GetHeaderItemRect(resizing_).left, 0));
    } else if (type == wxEVT_LEFT_UP) {
      if (HasCapture()) ReleaseMouse();
      resizing_ = -1;
      structNOTIFYITEM changed;
      changed.code = RCN_HEADERCHANGED;
      changed.item = -2;
      changed.column = column;
      SendNotify(changed);
    }
    return;
  }

  if (pressedHeader_ >= 0) {
    HandleHeaderPress(type, point);
    return;
  }

  int position = -1;
  if (HeaderHitAt(point.x, point.y, position)) {
    const int divider = DividerAt(*this, point.x);
    const bool fixed =
        divider >= 0 && (GetColumnDefinition(GetColumnAtPosition(divider)).flags & RCCF_FIXEDWIDTH);
    if (type == wxEVT_MOTION) {
      SetCursor(divider >= 0 && !fixed ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
      ShowTip(ToWx(GetHeaderTip(GetColumnAtPosition(position))));
    } else if (type == wxEVT_LEFT_DOWN && divider >= 0 && !fixed) {
      resizing_ = divider;
      CaptureMouse();
    } else if (type == wxEVT_LEFT_DCLICK && divider >= 0 && !fixed) {
      structNOTIFYCOLUMN click;
      click.code = RCN_DIVIDERDBLCLICK;
      click.column = GetColumnAtPosition(divider);
      // The parent may do the fitting itself; a nonzero answer keeps the grid from doing it.
      if (!SendNotify(click)) FitColumnWidth(click.column);
    } else if (type == wxEVT_LEFT_DOWN && position >= 0) {
      // A click sorts when the button comes up where it went down; moving
      // first drags the column.
      pressedHeader_ = position;
      pressX_ = point.x;
      pressY_ = point.y;
      headerDragging_ = false;
      dropDivider_ = -1;
      CaptureMouse();
      Refresh();
    } else if (type == wxEVT_RIGHT_DOWN) {
      structNOTIFYCOLUMN click;
      click.code = RCN_HEADERRCLICK;
      click.column = GetColumnAtPosition(position);
      SendNotify(click);
    }
    return;
  }
  SetCursor(wxNullCursor);

  if (type == wxEVT_LEFT_DOWN) {
    OnLeftButtonDown(point, keys);
  } else if (type == wxEVT_LEFT_DCLICK) {
    OnLeftButtonDoubleClick(point, keys);
  } else if (type == wxEVT_LEFT_UP) {
    OnLeftButtonUp(point, keys);
  } else if (type == wxEVT_RIGHT_DOWN) {
    OnRightButtonDown(point, keys);
  } else if (type == wxEVT_MOTION) {
    OnMouseMove(point, keys);
    if (GetStyle() & RCS_CELLTIPS)
      UpdateCellTip(keys);
    else
      ShowTip(wxString());
  }
  event.Skip();
}

// Carries a header press to its end: motion may turn it into a drag, the release sorts, moves or
// removes, and a lost capture drops it without effect. Other event types are ignored.
void CReportCtrl::HandleHeaderPress(wxEventType type, const LReportPoint& point) {
  if (type == wxEVT_MOTION) {
    // Small tremors do not count as a drag. With a threshold of 4, a press at x = 100 becomes a
    // drag at 104 or 96; the threshold is at least 3.
    if (!headerDragging_ &&
        (std::abs(point.x - pressX_) >= std::max(wxSystemSettings::GetMetric(wxSYS_DRAG_X), 3) ||
         std::abs(point.y - pressY_) >= std::max(wxSystemSettings::GetMetric(wxSYS_DRAG_Y), 3))) {
      headerDragging_ = true;
      // The image of the dragged item, as large as the item on the screen.
      const LReportRect item = GetHeaderItemRect(pressedHeader_);
      const wxPoint origin = ClientToScreen(wxPoint(item.left, item.top));
      dragImage_ = new CFHDragWnd(this, GetColumnAtPosition(pressedHeader_),
                                  wxRect(origin, wxSize(item.Width(), item.Height())));
    }
    if (!headerDragging_) return;
    if (dragImage_) dragImage_->CentreOn(ClientToScreen(wxPoint(point.x, point.y)));
    const bool overHeader = GetHeaderRect().Contains(point.x, point.y);
    const int divider = HeaderDropDivider(pressedHeader_, point.x, overHeader, dropOutcome_);
    SetCursor(dropOutcome_ == kHeaderDropReorder ? wxNullCursor : wxCursor(wxCURSOR_NO_ENTRY));
    if (divider != dropDivider_) {
      dropDivider_ = divider;
      ShowDropMarker();
    }
    return;
  }
  if (type != wxEVT_LEFT_UP && type != wxEVT_MOUSE_CAPTURE_LOST) return;
  // After a lost capture there is nothing to release, and wxWidgets asserts on a release without
  // capture.
  if (HasCapture()) ReleaseMouse();
  // The press is copied and cleared before anything below can run the parent's handlers, so that
  // they find no press pending.
  const int position = pressedHeader_;
  const bool dragged = headerDragging_;
  pressedHeader_ = -1;
  headerDragging_ = false;
  EndHeaderDrag();
  SetCursor(wxNullCursor);
  if (type == wxEVT_MOUSE_CAPTURE_LOST) {
    dropDivider_ = -1;
    Refresh();
    return;
  }
  // Looked up before the move or removal, after which the position may belong to another column.
  const int column = GetColumnAtPosition(position);
  bool changed = false;
  if (!dragged) {
    OnHeaderClick(position);
  } else if (dropOutcome_ == kHeaderDropRemove && (GetStyle() & RCS_COLUMNREMOVAL)) {
    changed = DeactivateColumn(column) != 0;
  } else if (dropOutcome_ == kHeaderDropReorder && dropDivider_ >= 0) {
    changed = MoveColumnToDivider(position, dropDivider_);
  }
  dropDivider_ = -1;
  Refresh();
  if (changed) {
    structNOTIFYITEM notice;
    notice.code = RCN_HEADERCHANGED;
    notice.item = -2;
    notice.column = column;
    SendNotify(notice);
  }
}

void CReportCtrl::ShowDropMarker() {
  const int count = GetActiveColumnCount();
  // Three columns have the dividers 0 to 3; a value outside takes the marker away. Divider 1 is
  // drawn one pixel left of item 1, divider 3 at the right edge of item 2.
  if (dropDivider_ < 0 || dropDivider_ > count || count == 0) {
    if (dropMarker_) dropMarker_->Destroy();
    dropMarker_ = nullptr;
    return;
  }
  const LReportRect& header = GetHeaderRect();
  if (!dropMarker_) dropMarker_ = new CFHDropWnd(this, header.Height());
  // The left edge of the item at the divider, or the right edge of the last.
  const int x = dropDivider_ < count ? GetHeaderItemRect(dropDivider_).left - 1
                                     : GetHeaderItemRect(count - 1).right;
  const wxPoint screen = ClientToScreen(wxPoint(x, header.top + header.Height() / 2));
  dropMarker_->MoveTo(screen.x, screen.y);
}

// Shares dropDivider_ and the marker with the header's own drag. An unchanged divider does nothing
// unless the marker is gone, when it is made again.
int CReportCtrl::SetHotDivider(const wxPoint& screenPoint) {
  const wxPoint point = ScreenToClient(screenPoint);
  int divider = -1;
  if (!(GetStyle() & RCS_NOHEADER) && GetHeaderRect().Contains(point.x, point.y))
    divider = HeaderInsertDivider(point.x);
  if (divider != dropDivider_ || (divider >= 0 && !dropMarker_)) {
    dropDivider_ = divider;
    ShowDropMarker();
  }
  return divider;
}

void CReportCtrl::ClearHotDivider() {
  if (pressedHeader_ >= 0) return;  // the header's own drag keeps its marker
  dropDivider_ = -1;
  ShowDropMarker();
}

// Clearing the pointers lets the destructor call this again after a finished drag.
void CReportCtrl::EndHeaderDrag() {
  if (dragImage_) dragImage_->Destroy();
  dragImage_ = nullptr;
  if (dropMarker_) dropMarker_->Destroy();
  dropMarker_ = nullptr;
}

// Shows a cell's full text only if it is cut off: 130 pixels of text in 100 bring up the tip, 90
// do not. Without the focus, with a button down or off the text, the empty tip removes the old
// one.
void CReportCtrl::UpdateCellTip(std::uint32_t keys) {
  if (!(GetStyle() & RCS_CELLTIPS)) return;
  const structHITTESTINFO& hit = GetHoverHit();
  wxString tip;
  if (HasFocus() && !(keys & (RCMK_LBUTTON | RCMK_RBUTTON | RCMK_MBUTTON)) && hit.item >= -1 &&
      (hit.flags & RCHT_TEXT)) {
    structITEMINFO info;
    info.mask = RCIF_TEXT | RCIF_STATE;
    info.item = hit.item;
    info.column = hit.column;
    LReportRect rect;
    // A spanned text may run on past its own column, so it is compared with the rectangle
    // RCIR_TEXTTOEND gives.
    const bool spanned = hit.node && hit.node->spanColumn >= 0;
    if (GetItem(info) && info.text && !info.text->empty() &&
        GetItemRect(hit.item, hit.column, rect, spanned ? RCIR_TEXTTOEND : RCIR_TEXT)) {
      wxClientDC dc(this);
      dc.SetFont((info.state & RCIS_BOLD) ? boldFont_ : font_);
      const wxString text = ToWx(*info.text);
      if (dc.GetTextExtent(text).x > rect.Width()) tip = text;
    }
  }
  ShowTip(tip);
}

// Called on mouse motion, so an unchanged tip is left alone instead of being set anew each time.
void CReportCtrl::ShowTip(const wxString& tip) {
  if (tip.empty()) {
    if (GetToolTip()) UnsetToolTip();
  } else if (!GetToolTip() || GetToolTip()->GetTip() != tip) {
    SetToolTip(tip);
  }
}

// Takes the largest need among all rows and the caption, so the time grows with the number of
// rows, and the caption sets the least width.
void CReportCtrl::FitColumnWidth(int column) {
  wxClientDC dc(this);
  int width = 0;
  const int spacing = static_cast<int>(GetProperty(RCP_SPACING));
  for (int row = 0; row < GetRowCount(); ++row) {
    structITEMINFO info;
    info.mask = RCIF_TEXT;
    info.item = GetItemOfRow(row);
    info.column = column;
    if (!GetItem(info)) continue;
    dc.SetFont((info.state & RCIS_BOLD) ? boldFont_ : font_);
    // Spacing 3, a text of 50 and an image of 16 come to 6 + 50 + 16 + 3 = 75.
    int cell = 2 * spacing;
    if (info.text) cell += dc.GetTextExtent(ToWx(*info.text)).x;
    if ((info.mask & RCIF_IMAGE) || (GetColumnDefinition(column).flags & RCCF_IMAGEROOM))
      cell += GetImageWidth() + spacing;
    if ((info.mask & RCIF_CHECK) || (GetColumnDefinition(column).flags & RCCF_CHECKROOM))
      cell += GetCheckWidth() + spacing;
    // Only the first column is indented, one row height per tree level: level 2 at height 18 adds
    // 36.
    if (GetColumnPosition(column) == 0 && info.level >= 0) cell += info.level * GetRowHeight();
    width = std::max(width, cell);
  }
  // The last row may have left the bold font selected.
  dc.SetFont(font_);
  width = std::max(width, dc.GetTextExtent(ToWx(GetColumnDefinition(column).text)).x + 16);
  SetColumnWidth(column, width);
}

// wxWidgets requires this handler of a window that captures the mouse. A resize stops at the width
// reached so far; a header press is cancelled, for which the point is not used.
void CReportCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  resizing_ = -1;
  if (pressedHeader_ >= 0) HandleHeaderPress(wxEVT_MOUSE_CAPTURE_LOST, LReportPoint{0, 0});
}

void CReportCtrl::OnMouseLeaveEvent(wxMouseEvent& event) {
  if (resizing_ < 0) OnMouseLeave();
  event.Skip();
}

void CReportCtrl::OnFocusEvent(wxFocusEvent& event) {
  if (event.GetEventType() == wxEVT_SET_FOCUS) {
    OnSetFocus();
  } else {
    wxWindow* next = event.GetWindow();
    bool toChild = false;
    // Climbs from the window that gets the focus: a descendant of the grid counts as a child, the
    // grid itself does not. A null window, as when the focus goes to another program, gives false.
    for (wxWindow* w = next; w; w = w->GetParent())
      if (w == this) toChild = next != this;
    OnKillFocus(toChild);
  }
  event.Skip();
}

void CReportCtrl::OnSysColourChanged(wxSysColourChangedEvent& event) {
  ResetColors();
  event.Skip();
}

wxString CReportCtrl::ToWx(std::u16string_view text) {
  // UTF-8 serves as the bridge because wchar_t is 16 bits on Windows but 32 on most other
  // platforms.
  return wxString::FromUTF8(Utf16ToUtf8(text));
}
