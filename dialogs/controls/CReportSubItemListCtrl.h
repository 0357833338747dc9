#pragma once
// The report grid's column chooser: a list of the grid's hidden columns, one
// button-like row per column, from which a column is dragged onto the grid's
// header to show it there. While dragging, the column's caption floats under
// the cursor and the header's red marker shows where it will land; Escape
// cancels.
//
//   auto* chooser = new CReportSubItemListCtrl(parent, wxID_ANY, wxDefaultPosition,
//                                              wxSize(160, 200));
//   chooser->Attach(grid);   // both links; the grid refreshes the list from now on
//
// A class derived from it overrides CanListColumn or IsColumnLocked to keep
// columns out of the list or from being dragged.

#include <wx/vlbox.h>

#include "dialogs/controls/model/CReportSubItemListModel.h"

class CFHDragWnd;
class CReportCtrl;

class CReportSubItemListCtrl : public wxVListBox, public CReportSubItemListModel {
public:
  // `style` takes the toolkit's border: wxBORDER_STATIC draws the rows with a
  // flat frame in the grid's colours, any other border as push buttons.
  CReportSubItemListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                         const wxSize& size, long style = wxBORDER_SUNKEN);
  ~CReportSubItemListCtrl() override;

  // Refresh() reads the grid's hidden columns again (and repaints); the
  // toolkit's repaint alone is wxVListBox::Refresh.
  using CReportSubItemListModel::Refresh;

  // Serves the grid (null: none).
  void Attach(CReportCtrl* grid);
  CReportCtrl* GetGrid() const;

  // A disabled chooser shows the button face colour where no row is.
  bool Enable(bool enable = true) override;

  // The floating caption of a drag under way (null otherwise).
  CFHDragWnd* DragImage() const { return dragImage_; }

protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;
  void EntriesChanged() override;

private:
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  // Ends the drag on the screen: marker off, image gone, capture released.
  void StopDragging();

  CFHDragWnd* dragImage_ = nullptr;
  bool capturing_ = false;
};
