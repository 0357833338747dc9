#pragma once
// The schema diagram window: paints the diagram's boxes double-buffered
// through a graphics context (rounded frames, smooth text), scrolls and
// zooms it, selects and folds boxes with the mouse and the keys, and shows
// the whole of a truncated name, value or keyword in a hover popup that
// never takes the focus. It never edits.

#include <wx/font.h>
#include <wx/popupwin.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "grid/schema/LJSONSchemaGridBase.h"
#include "grid/window/LGridWindow.h"

// The hover popup: a borderless window with one text.
class LHoverContent : public wxPopupWindow {
public:
  explicit LHoverContent(wxWindow* parent);
  void SetContent(const std::u16string& text, int wrapWidth);
  const wxString& Content() const { return text_; }

private:
  void OnPaint(wxPaintEvent& event);
  wxString text_;
  wxString wrapped_;
};

extern template class LGridWindow<LJSONSchemaGridBase>;

class LJSONSchemaGridView : public LGridWindow<LJSONSchemaGridBase> {
public:
  LJSONSchemaGridView(wxWindow* parent, wxWindowID id, LGridViewManager* manager,
                      const wxString& name);
  ~LJSONSchemaGridView() override;

  // The font the diagram's fonts are made from (before zooming); with
  // `measure` the rows follow its height.
  void SetDiagramFont(const wxFont& font, bool measure, bool redraw);
  LHoverContent* HoverPopup() const { return hover_; }

  // Called when the window goes, before anything of it is gone.
  std::function<void()> onDestroy;

private:
  void ApplyZoom() override;
  void BeginWait() override;
  void EndWait() override;

  // LGridWindow
  void OnScrolling() override { HideHover(); }
  // Ctrl zooms; otherwise 24 pixels a notch, sideways on a horizontal wheel.
  void ScrollByWheel(wxMouseEvent& event) override;

  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void HideHover();

  wxFont baseFont_;
  wxFont zoomedFont_;
  wxFont semiboldFont_;
  wxFont smallFont_;
  LHoverContent* hover_ = nullptr;
  bool waiting_ = false;
};
