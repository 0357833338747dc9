#pragma once
// The list of the Elements pane: a small grid on the grid engine whose root
// box holds one row box per property or child element. Each row shows the
// name (bold when required), the allowed types and, for a JSON property with
// a definition, a link; a click on a row tells the events receiver.

#include <wx/font.h>
#include <wx/window.h>

#include <vector>

#include "grid/engine/LGridBox.h"
#include "grid/window/LGridWindow.h"
#include "jsonschema/model/ElementsInfoData.h"

// Box kinds of the list: its root and its rows.
inline constexpr int kElementsRootBox = 3;
inline constexpr int kElementsRowBox = 4;

// A row: its record is an LElementsInfoData (accessor kind 2).
class LElementsInfoGridBox : public LGridBox {
public:
  using LGridBox::LGridBox;
  // Takes records of the Elements pane only.
  void SetAccessor(LGridBoxDataAccessorInterface* accessor) override;
  LElementsInfoData* Row() const { return static_cast<LElementsInfoData*>(node); }
};

class LElementsInfoGrid;

class LElementsInfoGridEvents {
public:
  virtual ~LElementsInfoGridEvents() = default;
  virtual void OnRowActivated(LElementsInfoGridBox& box, const wxPoint& point) = 0;
};

class LElementsInfoGrid : public LGridWindow<LGridViewBase> {
public:
  LElementsInfoGrid(wxWindow* parent, wxWindowID id);

  void SetEvents(LElementsInfoGridEvents* events) { events_ = events; }
  // Row height from the font: the text height and a fifth, at least 20.
  void SetGridFont(const wxFont& font, bool redraw);
  // The colour outside the rows (the look's window colour).
  void SetWindowColour(const wxColour& colour) { window_ = colour; }

  // One row per record, in order; the rows own copies of the records.
  void SetElements(const std::vector<LElementsInfoData>& rows);
  // No rows.
  void ClearElements();
  // The rows shown, in order.
  std::vector<const LElementsInfoData*> Rows() const;
  // The row under a client point; null between and below the rows.
  LElementsInfoGridBox* RowAt(const wxPoint& point) const;

  // LGridViewBase
  LGridBox* CreateBox(bool direct) override;
  void Relayout() override;
  bool IsReadOnly() const override { return true; }

private:
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  LElementsInfoGridEvents* events_ = nullptr;
  wxFont font_;
  wxFont boldFont_;
  wxFont linkFont_;
  wxColour window_;
};
