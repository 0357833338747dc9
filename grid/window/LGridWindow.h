#pragma once
// What every grid window shares, whatever it paints: a borderless window
// that paints itself whole, carries its engine's scroll state on its scroll
// bars, answers the scroll bars, the wheel and resizing, and measures fonts.
// `Engine` is the grid engine the window shows: LGridViewBase or an engine
// derived from it.

#include <wx/font.h>
#include <wx/window.h>

#include "dialogs/controls/LWindowScroller.h"
#include "grid/engine/LGridViewBase.h"

template <class Engine>
class LGridWindow : public wxWindow, public Engine {
public:
  // The tree goes while the window is still whole.
  ~LGridWindow() override;

  // LGridViewBase
  void Redraw() override;
  void Invalidate() override { Refresh(false); }
  void GetClientSize(int& width, int& height) const override;
  using wxWindow::GetClientSize;

protected:
  // A window with a vertical scroll bar; `style` adds to it (wxHSCROLL: it
  // scrolls sideways too).
  LGridWindow(wxWindow* parent, wxWindowID id, long style, const wxString& name,
              LGridViewManager* manager);

  // The height of a line of `font` on this window.
  int TextHeightOf(const wxFont& font);
  // Rows of `height` pixels; a scroll line is a row.
  void SetRowHeight(int height);

  // Before a scroll bar request or a wheel turn moves the view.
  virtual void OnScrolling() {}
  // After the view scrolled or its size changed, before it repaints.
  virtual void OnViewMoved() {}
  // Scrolls for a wheel turn: by the desktop's lines (or pages) per notch.
  virtual void ScrollByWheel(wxMouseEvent& event);

private:
  void OnSize(wxSizeEvent& event);
  void OnScrollRequest(wxScrollWinEvent& event);
  void OnMouseWheel(wxMouseEvent& event);

  LWindowScroller scroller_;
};

extern template class LGridWindow<LGridViewBase>;
