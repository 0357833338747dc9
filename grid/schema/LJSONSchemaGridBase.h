#pragma once
// Everything the schema diagram window does that needs no window: the box
// tree's layout and painting on a diagram canvas, zoom, scrolling a box into
// view, clicks, keys and the decision to show or hide the hover popup. The
// diagram window derives from it and adds the toolkit's fonts, painting,
// scroll bars and the popup; tests drive it with fake metrics.

#include <cstdint>
#include <string>

#include "grid/engine/LGridViewBase.h"
#include "grid/schema/LJSONSchemaGridBox.h"

// What the hover popup should do after a mouse move.
struct LSchemaHoverAnswer {
  enum Action { Hide, Keep, Show } action = Hide;
  std::u16string text;
};

class LJSONSchemaGridBase : public LGridViewBase {
public:
  explicit LJSONSchemaGridBase(LGridViewManager* manager);

  void SetRoot(LGridBox* box) override;
  LGridBox* CreateBox(bool direct) override;
  bool IsReadOnly() const override { return true; }
  void Relayout() override;
  void EndInPlaceEdit(bool /*redraw*/) override {}
  void DeleteSelection(bool /*selectNext*/) override {}
  bool InsertBoxes(LGridBox* /*parent*/, int /*index*/, const std::vector<LGridBox*>& /*list*/,
                   bool /*select*/, bool /*scroll*/) override {
    return false;
  }
  void RemoveBoxes(LGridBox* /*parent*/, int /*index*/, int /*count*/,
                   std::vector<LGridBox*>& /*out*/) override {}
  void ScrollToBox(LGridBox* box, bool toBottom, bool relayout) override;

  LJSONSchemaGridBox* SchemaRoot() const;
  // Row height R from the text height of the zoomed font; U = 16 R.
  void SetDiagramTextHeight(int textHeight);
  int ColumnUnit() const { return columnUnit_; }
  int GetNameColumnWidth() const { return 14 * RowHeight(); }
  int ZoomPercent() const { return zoomPercent_; }
  // One zoom step, keeping the first box right of and below the scroll
  // origin in view.
  void Zoom(bool zoomIn);

  // Paints the tree at (R, R) of the scrolled content; the caller has filled
  // the background. Nothing without a root that has child boxes.
  void PaintDiagram(LSchemaDiagramCanvas& canvas);

  // The button was released at a client point: the arrow toggles a box,
  // anything else selects (Shift extends, Ctrl adds). True when a box was hit.
  bool OnDiagramClick(int clientX, int clientY, bool shift, bool control);
  // A key was released; true when it was used.
  bool OnDiagramKeyUp(int key, bool control);
  // The first child, the next sibling, or the next sibling of an ancestor.
  bool SelectNextSchemaBox(LGridBox* box);
  // The previous sibling's deepest last visible box, or the parent.
  bool SelectPreviousSchemaBox(LGridBox* box);

  // The mouse moved to a client point.
  LSchemaHoverAnswer OnDiagramHover(int clientX, int clientY);
  // Forgets the hovered text (scrolls, wheel, button presses hide it).
  void ForgetHover();
  const LGridBox* HoveredBox() const { return hoveredBox_; }

  // Key codes of OnDiagramKeyUp beside those of LGridViewBase.
  enum : int {
    kKeyLeft = 37,
    kKeyRight = 39,
    kKeyPlus = 187,
    kKeyMinus = 189,
  };

protected:
  // The zoom changed: the window makes its fonts again and measures them
  // (SetDiagramTextHeight); without a window the text height scales.
  virtual void ApplyZoom();
  // The wait cursor while keys move the selection or fold boxes.
  virtual void BeginWait() {}
  virtual void EndWait() {}

  int columnUnit_ = 320;
  int zoomPercent_ = 100;
  int baseTextHeight_ = 19;

private:
  LGridBox* hoveredBox_ = nullptr;
  int hoveredPart_ = 0;
  int hoveredRow_ = -1;
};
