// Layout and painting of the box tree, one pass for both: a layout pass
// measures rows and stores positions, a paint pass draws what shows. The
// walk keeps its own stack, so deep nesting cannot overflow the thread's.
#include <algorithm>
#include <string>

#include "grid/engine/GridColors.h"
#include "grid/engine/LGridViewBase.h"

namespace {

std::u16string Number(long value) {
  // Decimal digits and the minus sign are ASCII, so each char widens to one UTF-16 unit.
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// One open box of the walk. childTop starts below the box's own row, grows by the height of each
// closed child, and is the box's bottom once `next` has passed the last child. The colours are
// kept because the left band and the frame are painted after the children.
struct PaintFrame {
  LGridBox* box;
  int x;
  int top;  // the row's top on the screen
  int childTop;
  size_t next;
  bool isLast;
  std::uint32_t background;
  std::uint32_t frameColor;
  bool draw;
};

}  // namespace

// Returns the height of the whole tree. The layout pass works with scroll 0 and stores x and y; a
// paint pass starts at -scrollY and leaves them alone. Both passes store heights, and both build
// the children of expanded boxes.
int LGridViewBase::PaintTree(LGridCanvas& canvas, bool layoutOnly) {
  if (!root_) return 0;
  int right = 0;
  int clientHeight = 0;
  GetClientSize(right, clientHeight);
  // Leaves at least one row height for the values when the window gets narrow, but never makes the
  // name column narrower than 6 pixels.
  if (!layoutOnly && nameColumnWidth_ > right - rowHeight_)
    nameColumnWidth_ = std::max(6, right - rowHeight_);
  const int ncw = nameColumnWidth_;
  const int scrollY = layoutOnly ? 0 : ScrollY();
  const LGridColorTable& colors = GridColors();
  const bool canDraw = !layoutOnly && canvas.CanDraw();
  // Counts visited rows across all levels, so light and dark rows alternate down the screen and do
  // not start afresh in each container.
  long rowCounter = 0;
  int hoverX = 0;
  int hoverY = 0;
  const bool hover = canDraw && canvas.GetHoverPoint(hoverX, hoverY);
  std::u16string editText;
  // Fetched once for the whole pass; only the row of the edited value uses it.
  if (editBox_ && manager_) manager_->GetEditText(editText);

  std::vector<PaintFrame> stack;
  // Paints one box's own row and pushes it; its children follow.
  auto open = [&](LGridBox* box, int x, int top, bool isLast, int index) {
    LJSON_XMLGridBoxDataAccessorInterface* data = box->Data();
    std::uint32_t valueColor = colors.valueText;
    bool nameFlag = true;
    int rowStyle = 1;
    if (manager_ && data) {
      std::uint32_t typeColor = 0;
      if (manager_->GetTypeColor(data->GetValueSubtype(), typeColor)) valueColor = typeColor;
      nameFlag = manager_->TypeHasName(data->GetValueSubtype());
      rowStyle = manager_->GetRowStyle();
    }
    std::uint32_t rowColor = (rowCounter % 2) ? colors.valueDark : colors.valueLight;
    if (box->ParentIsArray()) rowColor = LightenGridColor(colors.array, (rowCounter % 2) ? 20 : 40);
    if (layoutOnly) {
      box->x = x;
      box->y = top + scrollY;
    }
    // The row being edited shows the editor's text and is measured anew in each pass, so it grows
    // while the user types. Other rows keep their measured height until it is 0.
    const bool live = box == editBox_ && manager_ && manager_->GetEditPart() == kGridPartValue;
    std::u16string text;
    if (live) {
      text = editText;
    } else if (data) {
      data->GetValueText(text);
      if (manager_) manager_->GetDisplayText(box, kGridPartValue, text);
    }
    if (box->ownHeight == 0 || live)
      box->ownHeight = box->MeasureHeight(right - ncw - 6, rowHeight_, editBox_, manager_, canvas);
    box->buttonSize = rowHeight_ - 9;
    // An odd size gives the plus and minus signs a true middle: rows of 20 give 11, and rows of 21
    // give 12, raised to 13.
    if (box->buttonSize % 2 == 0) box->buttonSize += 1;

    // totalHeight comes from an earlier pass and covers the children. A container whose own row
    // has scrolled off the top still counts as drawn while its children show, since its band and
    // frame are painted when it closes.
    const bool draw =
        canDraw && top < clientHeight && top + box->totalHeight > 0 && box->kind != kGridBoxRoot;
    std::uint32_t background = canvas.WindowColor();
    if (box->kind == kGridBoxObject) background = colors.object;
    if (box->kind == kGridBoxArray) background = colors.array;
    const bool container = box->IsContainer();
    if (container && hover && hoverX > x && hoverY > top && hoverY <= top + box->ownHeight)
      background = DarkenGridColor(background, 18);
    const std::uint32_t frameColor =
        box->kind == kGridBoxArray ? colors.arrayFrame : colors.objectFrame;
    if (draw) {
      const int h = box->ownHeight;
      if (x < ncw) {
        if (container) {
          // With row style 0 an empty container colours only the name column; its value cell is
          // filled further down.
          const int width = (box->HasChildren() || rowStyle == 1) ? right - x : ncw - x;
          canvas.FillRect(x, top, width, h, background);
        } else {
          canvas.FillRect(x, top, ncw - x, h, rowStyle == 1 ? rowColor : colors.valueLight);
        }
      }
      if (container && x < ncw) canvas.DrawLine(x, top, right - 1, top, frameColor);
      if (data) {
        const std::u16string typeName = data->GetTypeLetter();
        if (!typeName.empty()) {
          const int w = canvas.TextWidth(typeName, LGridFont::Italic);
          // Grows with each wider label that gets painted; BeginInPlaceEdit sizes the type
          // selector from it.
          GridWidestTypeLabel() = std::max(GridWidestTypeLabel(), w);
          if (w + 4 < ncw)
            canvas.DrawText(typeName, {ncw - w - 4, top + 2, ncw, top + rowHeight_ - 2},
                            LGridFont::Italic, colors.nameText, false, false);
        }
      }
      const int left = container ? x + rowHeight_ + 2 : x + 4;
      // Stays 0 for array elements, which show an index, and for rows whose name is not drawn.
      box->nameWidth = 0;
      if (left < ncw) {
        if (box->ParentIsArray()) {
          canvas.DrawText(Number(index), {left, top + 2, right - rowHeight_ - 2, top + rowHeight_},
                          LGridFont::Italic, colors.nameText, false, false);
        } else if (nameFlag && data) {
          std::u16string name = data->GetName();
          if (manager_) manager_->GetDisplayText(box, kGridPartName, name);
          canvas.DrawText(name, {left, top, right - rowHeight_ - 2, top + rowHeight_},
                          LGridFont::Normal, colors.nameText, false, false);
          box->nameWidth = canvas.TextWidth(name, LGridFont::Normal);
        }
      }
      const int m = box->buttonMargin;
      const int size = box->buttonSize;
      if (container && x + m < ncw - 4) {
        canvas.FillRect(x + m, top + m, size, size, 0xFFFFFF);
        canvas.DrawFrame(x + m, top + m, size, size, 0, 1);
        // The horizontal stroke is always there; a collapsed box gets the vertical one too, which
        // turns the minus into a plus.
        canvas.DrawLine(x + m + 2, top + m + size / 2, x + m + size - 2, top + m + size / 2, 0);
        if (box->collapsed)
          canvas.DrawLine(x + m + size / 2, top + m + 2, x + m + size / 2, top + m + size - 2, 0);
      }
      // The open value editor covers this cell, so neither its background nor its text is painted.
      if (!(box == editBox_ && editing_ && editPart_ == kGridPartValue)) {
        if (!container || !box->HasChildren()) {
          const std::uint32_t fill = container || rowStyle == 1 ? rowColor : colors.valueLight;
          canvas.FillRect(ncw + 3, top, right - ncw - 3, h, fill);
        }
        if (!text.empty())
          canvas.DrawText(text, {ncw + 6, top, right, top + h - 2}, LGridFont::Normal, valueColor,
                          true, false);
      }
    } else if (data && !box->ParentIsArray() && nameFlag && layoutOnly && container) {
      // Hit tests need the drawn name's width before the first paint.
      std::u16string name = data->GetName();
      if (manager_) manager_->GetDisplayText(box, kGridPartName, name);
      box->nameWidth = canvas.TextWidth(name, LGridFont::Normal);
    }
    // The root has no row of its own: its children start at its top, and they are not indented
    // either.
    const bool isRoot = box->kind == kGridBoxRoot;
    stack.push_back({box, x, top, isRoot ? top : top + box->ownHeight, 0, isLast, background,
                     frameColor, draw});
  };

  open(root_, 0, -scrollY, false, 0);
  while (!stack.empty()) {
    // This reference holds only until `open` pushes, since the vector may then move its frames.
    // Whatever is needed from it is read or advanced before that call.
    PaintFrame& frame = stack.back();
    LGridBox* box = frame.box;
    // An expanded box shows its children, built now if they were not.
    if (!box->collapsed && frame.next == 0) box->EnsureChildren();
    if (!box->collapsed && frame.next < box->children.size()) {
      const size_t i = frame.next++;
      ++rowCounter;
      const int childX = box->kind == kGridBoxRoot ? frame.x : frame.x + indent_;
      // `open` pushes: the child's height is added when it closes.
      open(box->children[i], childX, frame.childTop, i + 1 == box->children.size(),
           static_cast<int>(i));
      continue;
    }
    // Every child painted: close the box.
    const PaintFrame done = frame;
    // The frame's storage ends here; the copy made above serves the closing steps.
    stack.pop_back();
    const int x = done.x;
    const int top = done.top;
    const int bottom = done.childTop;
    if (box->IsContainer() && done.draw) {
      if (!box->collapsed) {
        // The strip left of the children in the container's colour, one indent wide but cut off at
        // the name column's border.
        const int band = std::min(indent_, ncw - x);
        if (band > 0) {
          canvas.FillRect(x, top + rowHeight_, band, bottom - top - rowHeight_, done.background);
          canvas.DrawLine(x, top, x, bottom, done.frameColor);
        }
        canvas.FillRect(x, bottom, 3, 2, done.frameColor);
        canvas.FillRect(x + 3, bottom, right - x - 3, 2, DarkenGridColor(done.frameColor, 20));
      }
      // The number of children is shown for collapsed boxes as well.
      if (box->HasChildren()) {
        const std::u16string count = Number(static_cast<long>(box->ChildCount()));
        const int w = canvas.TextWidth(count, LGridFont::Small);
        canvas.DrawText(count, {right - w - rowHeight_, top + 2, right - 1, top + rowHeight_},
                        LGridFont::Small, 0, false, true);
      }
    }
    int total = bottom - top;
    // A container with children leaves a gap of 3 pixels unless it is the last child. A row of 20
    // with two child rows of 20 gives 63, or 60 for the last one.
    if (box->IsContainer() && box->HasChildren() && !done.isLast) total += 3;
    box->totalHeight = total;
    // Handing the height up moves the parent's childTop to where the next sibling starts.
    if (!stack.empty()) stack.back().childTop += total;
  }
  // Clears the window below the last box: a tree of 300 at scroll 100 in a window of 500 is
  // cleared from 200 down.
  if (canDraw && root_->totalHeight - scrollY < clientHeight)
    canvas.FillRect(0, root_->totalHeight - scrollY, right,
                    clientHeight - (root_->totalHeight - scrollY), canvas.WindowColor());
  return root_->totalHeight;
}

void LGridViewBase::PaintSelection(LGridCanvas& canvas) {
  if (!canvas.CanDraw()) return;
  int right = 0;
  int height = 0;
  GetClientSize(right, height);
  const int sy = ScrollY();
  // Marks a run of boxes: state 0 draws a line with short ticks along the top edge, 1 the same
  // along the bottom edge, 2 a frame around everything.
  auto frame = [&](LGridBox* first, LGridBox* last, std::uint32_t color, int state, bool drop) {
    // A box inside a collapsed ancestor is not on the screen and gets no mark.
    for (LGridBox* b = first->parent; b; b = b->parent)
      if (b->collapsed) return;
    int left = first->x + 1;
    // For a drop after an empty container the line starts one row height further right.
    if (drop && state == 1 && first->IsContainer() && !first->HasChildren()) left += rowHeight_;
    // A run of several boxes gets the frame whatever the state.
    if (first != last || state == 2) {
      const int top = first->y - sy + 1;
      canvas.DrawFrame(left, top, right - left, last->y + last->totalHeight - sy - top, color, 2);
    } else if (state == 0) {
      const int y = first->y - sy + 1;
      canvas.FillRect(left - 1, y, right - left + 1, 2, color);
      canvas.FillRect(left - 1, y, 2, 4, color);
      canvas.FillRect(right - 2, y, 2, 4, color);
    } else {
      const int y = first->y + first->totalHeight - sy;
      canvas.FillRect(left - 1, y - 1, right - left + 1, 2, color);
      canvas.FillRect(left - 1, y - 3, 2, 4, color);
      canvas.FillRect(right - 2, y - 3, 2, 4, color);
    }
  };
  // The drop mark comes on top of the usual selection mark, and only while a drag has a target.
  if (dragArmed_ && dropTarget_)
    frame(dropTarget_, dropTarget_, GridRGB(255, 128, 0), dropMode_, true);
  TrimSelectionToRun();
  std::vector<LGridBox*> run;
  LGridBox* first = nullptr;
  LGridBox* last = nullptr;
  GetSelectionBounds(run, &first, &last);
  // With no selection the bounds stay null and nothing is drawn.
  if (first && last) frame(first, last, GridColors().selection, insertionState_, false);
}
