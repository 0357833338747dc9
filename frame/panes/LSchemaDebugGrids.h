#pragma once
// The two lists of the Schema Debugger pane on the grid engine: the
// validation path of a stopped step (one row per entry, innermost last) and
// the dynamic anchors and scope of its innermost entry. A root box holds one
// row box per record; the boxes own their records.

#include <wx/font.h>
#include <wx/window.h>

#include <functional>
#include <vector>

#include "frame/panes/SchemaDebugRows.h"
#include "grid/engine/LGridBox.h"
#include "grid/window/LGridWindow.h"

// A row of either list; it takes records of its own list only (accessor kind
// 4 for path rows, 5 for scope rows).
class LSchemaDebugRowBox : public LGridBox {
public:
  LSchemaDebugRowBox(LGridViewBase* owner, int accessorKind)
      : LGridBox(owner), accessorKind_(accessorKind) {}
  void SetAccessor(LGridBoxDataAccessorInterface* accessor) override;

private:
  int accessorKind_;
};

// What the two lists have in common: painting rows of one or two lines,
// scrolling, the line height of the font.
class LSchemaDebugListGrid : public LGridWindow<LGridViewBase> {
public:
  LSchemaDebugListGrid(wxWindow* parent, wxWindowID id, int accessorKind);

  // The line height becomes the text height and a quarter of it.
  void SetGridFont(const wxFont& font, bool redraw);
  // The row boxes, in order.
  std::vector<LGridBox*> RowBoxes() const;
  // The row under a client point; null between and below the rows.
  LGridBox* RowAt(const wxPoint& point) const;
  // Paints the rows into `dc` as the window shows them (also for pictures).
  void PaintRows(wxDC& dc, const wxSize& size);

  // LGridViewBase
  LGridBox* CreateBox(bool direct) override;
  void Relayout() override;
  bool IsReadOnly() const override { return true; }
  void ScrollToBox(LGridBox* box, bool bottom, bool relayout) override;

protected:
  // Lines a row takes (1 or 2).
  virtual int RowLines(const LGridBox& box) const = 0;
  virtual void PaintRow(wxDC& dc, const LGridBox& box, const wxRect& rect) = 0;
  // Top of a row in content coordinates.
  int RowTop(const LGridBox* box) const;
  // Replaces the rows by boxes of `kind` over the given records (taken over).
  void ReplaceRows(const std::vector<std::pair<int, LGridBoxDataAccessorInterface*>>& rows);

  wxFont font_;
  wxFont smallFont_;
  wxFont linkFont_;

private:
  void OnPaint(wxPaintEvent& event);

  int accessorKind_;
};

// The validation path list. A click on a row selects it; the selection
// change goes to `onSelectionChanged`.
class LSchemaValidationPathGrid : public LSchemaDebugListGrid {
public:
  LSchemaValidationPathGrid(wxWindow* parent, wxWindowID id);

  void SetPath(const std::vector<LSchemaValidationPathGridData>& rows);
  std::vector<const LSchemaValidationPathGridData*> Rows() const;
  // The record of the one selected row; null for none or several.
  const LSchemaValidationPathGridData* SelectedRow() const;
  // Selects the row at `index` (raising the selection change); false when
  // the selection stayed as it was.
  bool SelectRow(std::size_t index);
  void SetSelectionHandler(std::function<void()> handler) {
    onSelectionChanged_ = std::move(handler);
  }

protected:
  int RowLines(const LGridBox&) const override { return 1; }
  void PaintRow(wxDC& dc, const LGridBox& box, const wxRect& rect) override;

private:
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  std::function<void()> onSelectionChanged_;
};

// The dynamic anchors and scope list. A click on an anchor or scope row goes
// to `onLocationClicked` with its record.
class LSchemaDynamicScopeGrid : public LSchemaDebugListGrid {
public:
  using LocationHandler = std::function<void(const LSchemaDynamicScopeGridData&)>;
  LSchemaDynamicScopeGrid(wxWindow* parent, wxWindowID id);

  void SetScope(const std::vector<LSchemaDynamicScopeGridData>& rows);
  std::vector<const LSchemaDynamicScopeGridData*> Rows() const;
  void SetLocationHandler(LocationHandler handler) { onLocationClicked_ = std::move(handler); }

protected:
  int RowLines(const LGridBox& box) const override;
  void PaintRow(wxDC& dc, const LGridBox& box, const wxRect& rect) override;

private:
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  LocationHandler onLocationClicked_;
};
