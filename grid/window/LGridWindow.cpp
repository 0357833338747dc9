/*
 * Combines a toolkit window with a grid engine given as the template argument, and supplies the
 * sizing and scrolling that the engines share. Size, scroll bar and wheel events first change the
 * engine's scroll state, then call OnViewMoved so that a derived window can move what lies over
 * the grid, and last ask for a repaint.
 */
#include "grid/window/LGridWindow.h"

#include <wx/dcclient.h>

#include "grid/schema/LJSONSchemaGridBase.h"

template <class Engine>
LGridWindow<Engine>::LGridWindow(wxWindow* parent, wxWindowID id, long style, const wxString& name,
                                 LGridViewManager* manager)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               style | wxVSCROLL | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name),
      Engine(manager),
      scroller_(this) {
  // Stops the system from erasing the background before each paint, which would flicker; the paint
  // handler must therefore fill the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  this->scroll_.Attach(&scroller_);
  Bind(wxEVT_SIZE, &LGridWindow::OnSize, this);
  for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                    wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    Bind(type, &LGridWindow::OnScrollRequest, this);
  Bind(wxEVT_MOUSEWHEEL, &LGridWindow::OnMouseWheel, this);
}

template <class Engine>
LGridWindow<Engine>::~LGridWindow() {
  // scroll_ belongs to the engine base and outlives the scroller_ member, so it must drop its
  // pointer here.
  this->scroll_.Detach();
  // The derived part is already destroyed, so this call cannot reach an override such as
  // LGridView::SetRoot.
  this->SetRoot(nullptr);
}

template <class Engine>
void LGridWindow<Engine>::Redraw() {
  Refresh(false);
  // Refresh only marks the window; Update paints it before returning.
  Update();
}

template <class Engine>
void LGridWindow<Engine>::GetClientSize(int& width, int& height) const {
  wxWindow::GetClientSize(&width, &height);
}

template <class Engine>
int LGridWindow<Engine>::TextHeightOf(const wxFont& font) {
  wxClientDC dc(this);
  dc.SetFont(font);
  return dc.GetCharHeight();
}

template <class Engine>
void LGridWindow<Engine>::SetRowHeight(int height) {
  this->rowHeight_ = height;
  this->scroll_.SetLineStep(height);
}

template <class Engine>
void LGridWindow<Engine>::ScrollByWheel(wxMouseEvent& event) {
  scroller_.SetWheelScrollLines(event.GetLinesPerAction());
  this->scroll_.OnMouseWheel(0, event.GetWheelRotation());
}

template <class Engine>
void LGridWindow<Engine>::OnSize(wxSizeEvent& event) {
  event.Skip();
  this->scroll_.OnSize();
  this->Relayout();
  OnViewMoved();
  Refresh(false);
}

template <class Engine>
void LGridWindow<Engine>::OnScrollRequest(wxScrollWinEvent& event) {
  const bool vertical = event.GetOrientation() == wxVERTICAL;
  // The constructor adds just the vertical bar, so horizontal scrolling needs wxHSCROLL in the
  // caller's style.
  if (!vertical && !HasFlag(wxHSCROLL)) return;
  OnScrolling();
  const wxEventType type = event.GetEventType();
  int code = LScrollHelper::kThumbTrack;
  if (type == wxEVT_SCROLLWIN_LINEUP) code = LScrollHelper::kLineUp;
  if (type == wxEVT_SCROLLWIN_LINEDOWN) code = LScrollHelper::kLineDown;
  if (type == wxEVT_SCROLLWIN_PAGEUP) code = LScrollHelper::kPageUp;
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) code = LScrollHelper::kPageDown;
  if (type == wxEVT_SCROLLWIN_THUMBRELEASE) code = LScrollHelper::kThumbPosition;
  if (vertical)
    this->scroll_.OnVScroll(code, event.GetPosition());
  else
    this->scroll_.OnHScroll(code, event.GetPosition());
  OnViewMoved();
  Refresh(false);
}

template <class Engine>
void LGridWindow<Engine>::OnMouseWheel(wxMouseEvent& event) {
  OnScrolling();
  ScrollByWheel(event);
  OnViewMoved();
  Refresh(false);
}

// The template's bodies are in this source file, so each engine needs its own line here or its
// window will not link.
template class LGridWindow<LGridViewBase>;
template class LGridWindow<LJSONSchemaGridBase>;
