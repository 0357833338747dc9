// Geometry of the report grid model: the layout, cell rectangles, hit tests
// and scrolling.

#include "ReportGridFixture.h"

namespace gridtest {
namespace {

TEST_F(ReportGridTest, TheLayoutStacksHeaderEditRowAndItems) {
  EXPECT_EQ(grid->GetRowHeight(), kRowHeight);
  EXPECT_EQ(grid->GetItemArea(), (LReportRect{0, kHeaderHeight, 300, kHeaderHeight + 160}));
  EXPECT_TRUE(grid->GetEditRowRect().IsEmpty());
  grid->ModifyStyle(0, RCS_EDITROW);
  // The edit row takes one row height plus two frame widths, and the items start below all of it.
  const int band = kRowHeight + 2 * CReportCtrlModel::kDialogFrame;
  EXPECT_EQ(grid->GetEditRowRect(), (LReportRect{0, kHeaderHeight, 300, kHeaderHeight + band}));
  EXPECT_EQ(grid->GetItemArea().top, kHeaderHeight + band);
  grid->ModifyStyle(RCS_EDITROW, RCS_NOHEADER);
  EXPECT_EQ(grid->GetItemArea().top, 0);
  // 180 / 16 is 11.25, so 11 rows fit whole and a twelfth shows in part. The argument chooses
  // between counting whole rows and counting the cut one too.
  EXPECT_EQ(grid->GetRowsPerPage(true), 11);  // 180 pixels
  EXPECT_EQ(grid->GetRowsPerPage(false), 12);
}

// The edit row is addressed as item and row -1, so a miss has to be told apart by -2.
TEST_F(ReportGridTest, TheEditRowIsHitAboveTheRowsButNotOnItsFrameStrip) {
  Build(RCS_EDITROW);
  grid->AddItemText(u"row");
  grid->SetItemText(-1, 1, u"template");
  const LReportRect band = grid->GetEditRowRect();
  structHITTESTINFO hit;
  hit.point = LReportPoint{150, band.top + 3};
  EXPECT_EQ(grid->HitTest(hit), -1);
  EXPECT_EQ(hit.row, -1);
  EXPECT_EQ(hit.flags, RCHT_EDITROW | RCHT_TEXT);
  EXPECT_EQ(hit.column, 1);
  hit.point = LReportPoint{150, band.bottom - 2};  // the frame strip below the edit row
  EXPECT_EQ(grid->HitTest(hit), -2);
  EXPECT_EQ(hit.flags, RCHT_ABOVE);
  hit.point = LReportPoint{150, band.bottom + 3};
  EXPECT_EQ(grid->HitTest(hit), 0);
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(-1, 1, rect, RCIR_BOUNDS));
  // The edit row starts at the top of its band, which leaves the frame strip at the bottom.
  EXPECT_EQ(rect.top, band.top);
}

TEST_F(ReportGridTest, CellPartsFollowImagesChecksAndLevels) {
  grid->SetImageSize(16, 16);
  // A 16 pixel image raises the row from 16 to 17 pixels. The indent per level checked below is
  // this height as well.
  ASSERT_EQ(grid->GetRowHeight(), 17);
  grid->SetProperty(RCP_CHECKSIZE, (10 << 16) | 10);
  const int item = grid->AddItemText(u"text", 2, 1);
  const int top = kHeaderHeight;
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_BOUNDS));
  EXPECT_EQ(rect, (LReportRect{0, top, 100, top + 17}));
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_IMAGE));
  // Parts run from left to right with 6 pixels of spacing before each: image 6 to 22, check 28 to
  // 38, text from 44. The text ends 6 pixels before the cell's right edge, at 94.
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(rect.right, 22);
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_CHECK));
  EXPECT_EQ(rect.left, 6 + 16 + 6);
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_TEXT));
  EXPECT_EQ(rect.left, 6 + 16 + 6 + 10 + 6);
  EXPECT_EQ(rect.right, 94);
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_TEXTTOEND));
  // This part ignores the cell's own right edge and runs to the end of the last column: 300 - 6 =
  // 294.
  EXPECT_EQ(rect.right, 294);
  EXPECT_FALSE(grid->GetItemRect(item, 1, rect, RCIR_IMAGE));  // no image in that cell

  // A level moves the first cell's left edge; its right edge stays.
  structITEMINFO level;
  level.mask = RCIF_LEVEL;
  level.item = item;
  level.column = 0;
  level.level = 2;
  grid->SetItem(level);
  ASSERT_TRUE(grid->GetItemRect(item, 0, rect, RCIR_BOUNDS));
  EXPECT_EQ(rect.left, 2 * 17);
  EXPECT_EQ(rect.right, 100);
  // Six levels indent by 6 * 17 = 102 pixels, which is past the right edge at 100.
  level.level = 6;  // indented past its right edge: no cell
  grid->SetItem(level);
  EXPECT_FALSE(grid->GetItemRect(item, 0, rect, RCIR_BOUNDS));
  // Column -1 asks for the whole row, which still has a rectangle when its first cell has none.
  ASSERT_TRUE(grid->GetItemRect(item, -1, rect, RCIR_BOUNDS));
  EXPECT_EQ(rect.right, 300);
}

// RCCF_IMAGEROOM keeps the image's 16 pixels and its spacing free in cells without an image, so
// checks line up down the column. Here the check starts at 328 instead of 306.
TEST_F(ReportGridTest, ARoomColumnPlacesChecksAfterTheMissingImage) {
  grid->SetImageSize(16, 16);
  grid->SetProperty(RCP_CHECKSIZE, (10 << 16) | 10);
  structSUBITEM room;
  room.width = 100;
  room.flags = HDF_STRING | RCCF_IMAGEROOM;
  grid->DefineColumn(3, room);
  grid->ActivateColumn(3, 3);
  const int item = grid->AddItemText(u"x");
  grid->SetItemCheck(item, 3, 1);
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(item, 3, rect, RCIR_CHECK));
  EXPECT_EQ(rect.left, 300 + 6 + 16 + 6);
}

// Item -2 means that no row was hit, and column -1 that no cell was. A row's preview area gives an
// item without a column.
struct HitCase {
  const char* name;
  int x, y;
  std::uint32_t flags;
  int item;
  int column;
};

TEST_F(ReportGridTest, HitTestsNameThePartUnderThePoint) {
  grid->SetImageSize(16, 14);  // rows stay 16 high
  grid->SetProperty(RCP_CHECKSIZE, (10 << 16) | 10);
  const int item = grid->AddItemText(u"text", 0, -1);
  grid->SetItemCheck(item, 1, 1);
  grid->SetItemText(item, 2, u"plain");
  structITEMINFO preview;
  preview.mask = RCIF_PREVIEWHEIGHT;
  preview.item = grid->AddItemText(u"with preview");
  preview.column = 0;
  preview.previewHeight = 30;
  grid->SetItem(preview);
  // y0 = 28 and y1 = 44 are the middles of the two rows. The second row covers 36 to 52 and its
  // preview 52 to 82, so y1 + 20 = 64 lies in the preview and y1 + 60 = 104 below everything.
  const int y0 = kHeaderHeight + 8;
  const int y1 = kHeaderHeight + 16 + 8;
  const HitCase cases[] = {
      {"header", 50, 5, RCHT_ABOVE, -2, -1},
      {"right of the area", 320, y0, RCHT_TORIGHT, -2, -1},
      {"left and below", -3, 400, RCHT_TOLEFT | RCHT_BELOW, -2, -1},
      {"image", 10, y0, RCHT_IMAGE, 0, 0},
      {"text after the image", 40, y0, RCHT_TEXT, 0, 0},
      {"the cell's right spacing", 97, y0, RCHT_NOWHERE, 0, 0},
      {"check", 112, y0, RCHT_CHECK, 0, 1},
      {"plain text", 210, y0, RCHT_TEXT, 0, 2},
      {"leading spacing", 202, y0, RCHT_NOWHERE, 0, 2},
      {"second row, a cell without text", 210, y1, RCHT_TEXT, 1, 2},
      {"preview area", 50, y1 + 20, RCHT_PREVIEW, 1, -1},
      {"below the rows", 50, y1 + 60, RCHT_NOWHERE, -2, -1},
  };
  for (const HitCase& c : cases) {
    // A new record for each point keeps the results of the previous hit test out of the
    // comparison.
    structHITTESTINFO hit;
    hit.point = LReportPoint{c.x, c.y};
    EXPECT_EQ(grid->HitTest(hit), c.item) << c.name;
    EXPECT_EQ(hit.flags, c.flags) << c.name;
    EXPECT_EQ(hit.column, c.column) << c.name;
  }
  grid->SetProperty(RCP_PREVIEWHEIGHTS, 0);
  structHITTESTINFO hit;
  hit.point = LReportPoint{50, y1 + 20};
  EXPECT_EQ(grid->HitTest(hit), -2);  // previews ignored: the second row is 16 high
}

TEST_F(ReportGridTest, EnsureVisibleScrollsOnlyAsFarAsNeeded) {
  for (int i = 0; i < 50; ++i) grid->AddItemText(u"row");
  EXPECT_TRUE(grid->EnsureVisible(5, true));
  EXPECT_EQ(grid->GetTopRow(), 0);
  EXPECT_TRUE(grid->EnsureVisible(25, true));
  // Ten rows fit, so row 25 is the last visible one when the top row is 25 - 10 + 1 = 16.
  EXPECT_EQ(grid->GetTopRow(), 16);  // the row becomes the last visible one
  EXPECT_TRUE(grid->EnsureVisible(3, true));
  EXPECT_EQ(grid->GetTopRow(), 3);  // the row becomes the top row
  EXPECT_FALSE(grid->EnsureVisible(77, true));
  EXPECT_EQ(grid->GetVScrollPage(), 10);
  // The scroll maximum is the index of the last row, not the greatest top row, which is 49 - 10 +
  // 1 = 40.
  EXPECT_EQ(grid->GetVScrollMax(), 49);
}

// The lines are those scrolled per wheel notch, with -1 for a whole page. A notch is a delta of
// 120, and a negative delta scrolls down.
struct WheelCase {
  int lines;
  int delta;
  int top;
};

// Half a notch at 3 lines is 1.5 lines and moves the top row by 1, from 20 to 21. Three notches at
// 1 line move it by 3, and a page moves it by the 10 visible rows.
TEST_F(ReportGridTest, TheWheelScrollsLinesOrPages) {
  const WheelCase cases[] = {
      {3, -120, 23}, {3, -60, 21}, {3, 120, 17}, {-1, -120, 30}, {-1, 120, 10}, {1, -360, 23},
  };
  for (const WheelCase& c : cases) {
    // Each case gets a new grid, so no scroll state carries over from the case before.
    Build(0);
    for (int i = 0; i < 100; ++i) grid->AddItemText(u"row");
    grid->ScrollVertical(RCSB_THUMBPOSITION, 20);
    ASSERT_EQ(grid->GetTopRow(), 20);
    grid->OnMouseWheel(c.delta, c.lines);
    EXPECT_EQ(grid->GetTopRow(), c.top) << c.lines << " lines, delta " << c.delta;
  }
}

// With 25 rows and 10 per page the top row can be at most 15. The second page down would reach 20
// and is held there, as is the thumb position 99.
TEST_F(ReportGridTest, ScrollingStaysInsideTheRows) {
  for (int i = 0; i < 25; ++i) grid->AddItemText(u"row");
  grid->ScrollVertical(RCSB_PAGEDOWN);
  EXPECT_EQ(grid->GetTopRow(), 10);
  grid->ScrollVertical(RCSB_PAGEDOWN);
  EXPECT_EQ(grid->GetTopRow(), 15);  // the last page stays full
  grid->ScrollVertical(RCSB_LINEDOWN);
  EXPECT_EQ(grid->GetTopRow(), 15);
  grid->ScrollVertical(RCSB_PAGEUP);
  EXPECT_EQ(grid->GetTopRow(), 5);
  grid->ScrollVertical(RCSB_THUMBTRACK, 99);
  EXPECT_EQ(grid->GetTopRow(), 15);
  grid->ScrollVertical(RCSB_TOP);
  EXPECT_EQ(grid->GetTopRow(), 0);

  grid->SetColumnWidth(2, 400);  // 600 pixels in a 300 pixel view
  // As with the rows, the maximum is the last position, 600 - 1. The view can scroll only to 600 -
  // 300 = 300.
  EXPECT_EQ(grid->GetHScrollMax(), 599);
  grid->ScrollHorizontal(RCSB_LINEDOWN);
  // A horizontal line step is an eighth of the view's width, 37 pixels here.
  EXPECT_EQ(grid->GetScrollX(), 300 / 8);
  grid->ScrollHorizontal(RCSB_BOTTOM);
  EXPECT_EQ(grid->GetScrollX(), 300);
  grid->EnsureColumnVisible(0);
  EXPECT_EQ(grid->GetScrollX(), 0);
  grid->EnsureColumnVisible(2);
  // Column 2 starts at 200 and is wider than the view, so its left edge is brought to the view's
  // left edge.
  EXPECT_EQ(grid->GetScrollX(), 200);
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(0, 2, rect, RCIR_BOUNDS));
  // Cell rectangles are in view coordinates: the column's 200 less the scroll position of 200.
  EXPECT_EQ(rect.left, 0);
}

}  // namespace
}  // namespace gridtest
