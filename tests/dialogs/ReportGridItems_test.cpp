// Columns, rows, cells and the numbered properties of the report grid model.

#include <climits>

#include "ReportGridFixture.h"

namespace gridtest {
namespace {

TEST_F(ReportGridTest, DefinedColumnsAreShownOnlyWhenActivated) {
  // A model of its own is needed here because the fixture's grid already shows columns, 300 wide
  // together.
  CReportCtrlModel empty;
  EXPECT_EQ(empty.GetColumnCount(), 0);
  EXPECT_EQ(empty.GetItemCount(), 0);
  structSUBITEM column;
  column.width = -5;
  column.image = 7;
  EXPECT_EQ(empty.DefineColumn(0, column), 0);
  EXPECT_FALSE(empty.IsColumnActive(0));
  EXPECT_EQ(empty.GetActiveColumnCount(), 0);
  EXPECT_EQ(empty.GetColumnWidth(0), 200);           // a negative width is the default
  EXPECT_EQ(empty.GetColumnDefinition(0).image, 0);  // no HDF_IMAGE: no image kept
  // The result is the position at which the column is now shown, or -1 when it is refused.
  // Defining alone adds nothing to the total width; this call brings in the 200.
  EXPECT_EQ(empty.ActivateColumn(0, 0), 0);
  EXPECT_EQ(empty.ActivateColumn(0, 0), -1);  // already shown
  EXPECT_EQ(empty.GetTotalWidth(), 200);
}

TEST_F(ReportGridTest, ColumnWidthsKeepToTheirLimits) {
  structSUBITEM limited;
  limited.width = 10;
  limited.minWidth = 40;
  limited.maxWidth = 80;
  grid->DefineColumn(3, limited);
  grid->ActivateColumn(3, 3);
  EXPECT_EQ(grid->GetColumnWidth(3), 40);
  // With limits of 40 and 80, 60 is kept, 5 is raised to 40 and 500 is cut to 80. For -1, the
  // default of 200 held to the maximum gives 80 as well.
  const struct { int asked, stored; } cases[] = {{60, 60}, {5, 40}, {500, 80}, {-1, 80}};
  for (const auto& c : cases) {
    EXPECT_TRUE(grid->SetColumnWidth(3, c.asked));
    EXPECT_EQ(grid->GetColumnWidth(3), c.stored) << c.asked;
    EXPECT_EQ(grid->GetTotalWidth(), 300 + c.stored) << c.asked;
  }
  EXPECT_FALSE(grid->SetColumnWidth(9, 50));
}

TEST_F(ReportGridTest, DefiningAndUndefiningColumnsMovesTheCells) {
  const int item = grid->AddItemText(u"zero");
  grid->SetItemText(item, 1, u"one");
  grid->SetItemText(item, 2, u"two");
  grid->SortItems(2, true);
  structSUBITEM inserted;
  inserted.text = u"new";
  // Defining at an index already in use inserts: columns 1 and 2 become 2 and 3, and their cells
  // and the sort marker move along. The new column is not shown, so position 1 of the header still
  // holds the old column 1, now index 2.
  EXPECT_EQ(grid->DefineColumn(1, inserted), 1);
  EXPECT_EQ(grid->GetItemText(item, 0), u"zero");
  EXPECT_EQ(grid->GetItemText(item, 1), u"");
  EXPECT_EQ(grid->GetItemText(item, 2), u"one");
  EXPECT_EQ(grid->GetColumnAtPosition(1), 2);  // the header follows its column
  EXPECT_EQ(grid->GetSortColumn(), 3);
  // Undefining shifts the later columns back, which returns the sorted column to index 2. Hiding
  // column 2 afterwards therefore clears the marker.
  EXPECT_EQ(grid->UndefineColumn(1), 1);
  EXPECT_EQ(grid->GetItemText(item, 1), u"one");
  EXPECT_EQ(grid->GetColumnAtPosition(2), 2);
  EXPECT_EQ(grid->DeactivateColumn(2), 1);
  EXPECT_EQ(grid->GetSortColumn(), -1);  // the marker went with its column
  EXPECT_EQ(grid->DeactivateColumn(2), 0);
  EXPECT_EQ(grid->GetTotalWidth(), 200);
}

TEST_F(ReportGridTest, SettingOneCellLeavesTheOthers) {
  const int item = Rows({u"a"}).AddItemText(u"first");
  grid->SetItemText(item, 2, u"third");
  ASSERT_TRUE(grid->SetItemText(item, 1, u"second"));
  EXPECT_EQ(grid->GetItemText(item, 0), u"first");
  EXPECT_EQ(grid->GetItemText(item, 2), u"third");
  structITEMINFO info;
  info.mask = RCIF_TEXT;
  info.item = item;
  info.column = 1;
  ASSERT_TRUE(grid->GetItem(info));
  EXPECT_EQ(info.text, u"second");
  // GetItem rewrites the mask to tell what the cell has, so state and data are reported although
  // only the text was asked for.
  EXPECT_EQ(info.mask, RCIF_TEXT | RCIF_STATE | RCIF_DATA);
}

TEST_F(ReportGridTest, NoTextDiffersFromAnEmptyText) {
  const int item = grid->AddItemText(u"x");
  structITEMINFO set;
  set.mask = RCIF_TEXT;
  set.item = item;
  set.column = 1;
  // With RCIF_TEXT in the mask, a null text takes the text away from the cell. Reading it back
  // succeeds, but the bit is cleared, so the mask must be set again before the next read.
  set.text = std::nullopt;
  ASSERT_TRUE(grid->SetItem(set));
  structITEMINFO get;
  get.mask = RCIF_TEXT;
  get.item = item;
  get.column = 1;
  ASSERT_TRUE(grid->GetItem(get));
  EXPECT_FALSE(get.mask & RCIF_TEXT);
  EXPECT_FALSE(get.text.has_value());

  set.text = u"";
  ASSERT_TRUE(grid->SetItem(set));
  get.mask = RCIF_TEXT;
  ASSERT_TRUE(grid->GetItem(get));
  EXPECT_TRUE(get.mask & RCIF_TEXT);
  EXPECT_EQ(get.text, u"");
}

TEST_F(ReportGridTest, TextsAreStoredUpTo255CharactersAndCopiedUpToTheBuffer) {
  const int item = grid->AddItemText(std::u16string(300, u'x'));
  EXPECT_EQ(grid->GetItemText(item, 0), std::u16string(255, u'x'));

  // A surrogate pair is never cut in half.
  std::u16string pairs = std::u16string(254, u'y') + u"\U0001F600";
  // The text has 254 + 2 = 256 code units. Cutting at 255 would keep only the first half of the
  // pair, so the whole pair is dropped and 254 remain.
  grid->SetItemText(item, 1, pairs);
  EXPECT_EQ(grid->GetItemText(item, 1), std::u16string(254, u'y'));

  grid->SetItemText(item, 2, u"abcdef");
  // Four places hold three characters and the terminating null, which the result of 3 does not
  // count. The question marks mean that the terminator has to come from the call.
  char16_t buffer[4] = {u'?', u'?', u'?', u'?'};
  EXPECT_EQ(grid->GetItemText(item, 2, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST_F(ReportGridTest, CallersCannotSetTheBitsTheGridOwns) {
  const int item = grid->AddItemText(u"row");
  structITEMINFO info;
  info.mask = RCIF_STATE;
  info.item = item;
  info.column = 0;
  // The call succeeds but drops RCIS_SELECTED and keeps RCIS_BOLD. The -2 below stands for no
  // selected item.
  info.state = RCIS_SELECTED | RCIS_BOLD;
  ASSERT_TRUE(grid->SetItem(info));
  EXPECT_EQ(grid->GetRowState(0), RCIS_BOLD);
  EXPECT_EQ(grid->GetFirstSelectedItem(), -2);
}

TEST_F(ReportGridTest, InsertingMovesLaterRowsAndTheFocus) {
  Rows({u"a", u"b", u"c"});
  grid->SelectItem(1, false);
  ASSERT_EQ(grid->GetFocusRow(), 1);
  // The focused row 1 becomes row 2, and the item number in the selection moves with it. An index
  // past the last row is refused with -2 rather than added at the end.
  EXPECT_EQ(grid->InsertItemText(0, u"new"), 0);
  EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"new", u"a", u"b", u"c"}));
  EXPECT_EQ(grid->GetFocusRow(), 2);
  EXPECT_EQ(SelectedItems(), std::vector<int>{2});
  EXPECT_TRUE(grid->GetRowState(2) & RCIS_FOCUSED);
  EXPECT_EQ(grid->InsertItemText(9, u"past the end"), -2);
}

TEST_F(ReportGridTest, ModesThatForbidRowOperationsRefuseThem) {
  // Build replaces the fixture's grid with one of the given style. In tree mode the flat insert
  // and delete answer -2; in owner data mode the rows belong to the parent, so there is nothing
  // here to add, change or delete.
  Build(RCS_TREE);
  EXPECT_EQ(grid->InsertItemText(0, u"x"), -2);
  EXPECT_EQ(grid->DeleteItem(0), -2);
  EXPECT_EQ(grid->DeleteItem(-1), 0);
  Build(RCS_OWNERDATA);
  EXPECT_EQ(grid->DeleteAllItems(), 0);
  EXPECT_EQ(grid->AddItemText(u"x"), -2);
  EXPECT_FALSE(grid->SetItemText(0, 0, u"x"));
  EXPECT_EQ(grid->InsertTreeItem(u"x", -1, -1, -1, RCTI_ROOT, RCTI_LAST), nullptr);
}

TEST_F(ReportGridTest, DeletingTheFocusedLastRowFocusesTheNewLastRow) {
  Rows({u"a", u"b", u"c"});
  grid->SetItemData(2, 77);
  grid->SelectItem(2, false);
  // The focus goes to the row that is now last, yet the selection is not handed on with it. The
  // notice carries the number the item had before the deletion, and its data.
  EXPECT_EQ(grid->DeleteItem(2), 1);
  EXPECT_EQ(grid->GetFocusRow(), 1);
  EXPECT_TRUE(grid->GetRowState(1) & RCIS_FOCUSED);
  EXPECT_EQ(grid->GetFirstSelectedItem(), -2);
  ASSERT_EQ(Count(RCN_ITEMDELETED), 1);
  EXPECT_EQ(notices.back().item, 2);
  EXPECT_EQ(notices.back().data, 77u);
}

TEST_F(ReportGridTest, DeletingRenumbersTheSelectionAndKeepsTheViewFull) {
  for (int i = 0; i < 30; ++i) grid->AddItemText(std::u16string(1, u'a' + i % 26));
  grid->SelectItem(25, false);
  grid->ScrollVertical(RCSB_BOTTOM);
  // A page shows 10 rows here, so 30 rows give 30 - 10 = 20 as the last top row. After one
  // deletion it is 29 - 10 = 19.
  ASSERT_EQ(grid->GetTopRow(), 20);
  EXPECT_EQ(grid->DeleteItem(3), 1);
  EXPECT_EQ(SelectedItems(), std::vector<int>{24});
  EXPECT_EQ(grid->GetTopRow(), 19);  // the last row was in view: the page stays full
  EXPECT_EQ(grid->DeleteAllItems(), 1);
  EXPECT_EQ(Count(RCN_ITEMDELETED), 30);
  EXPECT_EQ(grid->GetFocusRow(), -2);
  EXPECT_EQ(grid->GetTopRow(), 0);
}

TEST_F(ReportGridTest, AddingWithoutARecordCopiesTheTemplateRow) {
  structITEMINFO info;
  info.mask = RCIF_TEXT | RCIF_DATA;
  // Item -1 addresses the template row. AddItem with a null record copies its texts and its data;
  // column 1 was not filled, so it comes out empty.
  info.item = -1;
  info.column = 0;
  info.text = u"left";
  info.data = 5;
  ASSERT_TRUE(grid->SetItem(info));
  ASSERT_TRUE(grid->SetItemText(-1, 2, u"right"));
  const int item = grid->AddItem(nullptr);
  EXPECT_EQ(grid->GetItemText(item, 0), u"left");
  EXPECT_EQ(grid->GetItemText(item, 1), u"");
  EXPECT_EQ(grid->GetItemText(item, 2), u"right");
  EXPECT_EQ(grid->GetItemData(item), 5u);
}

TEST_F(ReportGridTest, PropertiesRefuseValuesOutsideTheirRange) {
  EXPECT_EQ(grid->SetProperty(RCP_GRIDSTYLE, 3), 0);
  EXPECT_EQ(grid->GetProperty(RCP_GRIDSTYLE), RCGS_SOLID);
  EXPECT_EQ(grid->SetProperty(RCP_GRIDSTYLE, 0), 1);
  EXPECT_EQ(grid->GetProperty(RCP_GRIDSTYLE), RCGS_DOTTED);
  EXPECT_EQ(grid->SetProperty(RCP_CHECKLOOK, 5), 0);
  EXPECT_EQ(grid->SetProperty(0, 1), 0);
  EXPECT_EQ(grid->SetProperty(16, 1), 0);
  // Both sizes travel in one number, the height in the upper 16 bits and the width in the lower:
  // (12 << 16) | 10 is 10 wide and 12 high.
  EXPECT_EQ(grid->SetProperty(RCP_CHECKSIZE, (12 << 16) | 10), 1);
  EXPECT_EQ(grid->GetCheckWidth(), 10);
  EXPECT_EQ(grid->GetCheckHeight(), 12);
  EXPECT_EQ(grid->GetEmptyText(), u"There are no items to show in this view.");
  EXPECT_EQ(grid->SetProperty(RCP_EMPTYTEXT, u"Nothing."), 1);
  EXPECT_EQ(grid->GetEmptyText(), u"Nothing.");
  EXPECT_EQ(grid->GetHeaderTip(0), u"");  // the column has no tooltip flag
  structSUBITEM tipped;
  tipped.flags = HDF_STRING | RCCF_TOOLTIP;
  tipped.text = u"Line";
  grid->DefineColumn(3, tipped);
  EXPECT_EQ(grid->GetHeaderTip(3), u"Sort by: Line");
  // The column text takes the place of %s. A new format also applies to columns defined before it
  // was set.
  grid->SetProperty(RCP_HEADERTIPFORMAT, u"Order by %s");
  EXPECT_EQ(grid->GetHeaderTip(3), u"Order by Line");
}

TEST_F(ReportGridTest, TheSeparatorIsSharedByEveryGrid) {
  CReportCtrlModel other;
  structSUBITEM column;
  other.DefineColumn(0, column);
  other.DefineColumn(1, column);
  // Set through one grid and seen in another: the separator is state shared between the models. It
  // ends each stored cell, the last one included.
  ASSERT_EQ(grid->SetProperty(RCP_SEPARATOR, u';'), 1);
  const int item = other.AddItemText(u"x");
  EXPECT_EQ(other.GetItemCells(item), u"(-1,-1,-1,-1,1)x;(-1,-1,-1,-1,-1);");
  EXPECT_EQ(other.GetItemText(item, 0), u"x");
  grid->SetProperty(RCP_SEPARATOR, u'|');
  EXPECT_EQ(other.GetItemText(item, 0), u"x");  // older rows still read
}

TEST_F(ReportGridTest, SetColorInsertsAtTheIndex) {
  const LColorRef red = RGBColor(255, 0, 0);
  const LColorRef blue = RGBColor(0, 0, 255);
  EXPECT_EQ(grid->SetColor(0, red), 0);
  EXPECT_EQ(grid->SetColor(0, blue), 0);
  EXPECT_EQ(grid->GetColor(0), blue);
  EXPECT_EQ(grid->GetColor(1), red);
  // Two colours are there, so indexes 2 and 3 are filled to make 4 reachable, and the count
  // becomes 5.
  EXPECT_EQ(grid->SetColor(4, red), 4);
  EXPECT_EQ(grid->GetColorCount(), 5);
  EXPECT_EQ(grid->GetColor(3), 0u);  // the gap is black
}

TEST_F(ReportGridTest, RowTextJoinsTheShownCellsInDisplayOrder) {
  const int item = grid->AddItemText(u"a;b");
  grid->SetItemCheck(item, 1, 2);
  grid->SetItemText(item, 2, u"c");
  // The semicolon inside the first text becomes a space, or a reader would see four cells instead
  // of three. With a tab as separator the same text is left alone.
  EXPECT_EQ(grid->GetRowText(item, u';'), u"a b;2;c\n");
  grid->DeactivateColumn(1);
  grid->ActivateColumn(1, 0);
  EXPECT_EQ(grid->GetRowText(item, u'\t'), u"2\ta;b\tc\n");
  structITEMINFO image;
  image.mask = RCIF_IMAGE;
  image.item = item;
  image.column = 1;
  image.image = 4;
  grid->SetItem(image);
  EXPECT_EQ(grid->GetRowText(item, u'|'), u"4|a;b|c\n");  // the image before the check
}

TEST_F(ReportGridTest, MovingRowsCarriesTheFocus) {
  Rows({u"a", u"b", u"c"});
  grid->SelectItem(0, false);
  EXPECT_FALSE(grid->MoveRowUp(0));
  EXPECT_TRUE(grid->MoveRowDown(0));
  EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_EQ(grid->GetFocusRow(), 1);
  EXPECT_FALSE(grid->MoveRowDown(2));
  EXPECT_TRUE(grid->MoveRowUp(2));
  // Moves change the order of the rows and not the item numbers: the rows now hold items 1, 2, 0,
  // so item 0 is found in row 2.
  EXPECT_EQ(grid->GetRowOrder(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(grid->GetRowOfItem(0), 2);
}

TEST_F(ReportGridTest, OwnerDataRowsComeFromTheParentAndAreCached) {
  Build(RCS_OWNERDATA);
  int asked = 0;
  grid->SetNotifyHandler([&](LReportNMHDR& record) -> std::intptr_t {
    if (record.code != RCN_GETITEMDATA) return 0;
    ++asked;
    structITEMINFO& info = static_cast<structNOTIFYOWNERDATA&>(record).info;
    // Adding to '0' gives a digit only for 0 to 9, enough for four rows.
    info.text = u"row " + std::u16string(1, u'0' + info.item) + u" col " +
                std::u16string(1, u'0' + info.column);
    info.image = 3;
    info.mask |= RCIF_IMAGE;
    return 0;
  });
  grid->SetOwnerDataItemCount(4);
  EXPECT_EQ(grid->GetItemCount(), 4);
  EXPECT_EQ(grid->GetItemText(2, 1), u"row 2 col 1");
  const int first = asked;
  EXPECT_EQ(grid->GetItemText(2, 1), u"row 2 col 1");
  EXPECT_EQ(asked, first);  // cached
  EXPECT_EQ(grid->GetItemText(2, 0), u"row 2 col 0");
  EXPECT_GT(asked, first);  // a cell not yet asked for
  // Only the cell contents come from the parent; the grid keeps the selection state of a row
  // itself.
  grid->SelectItem(3, false);
  EXPECT_TRUE(grid->GetRowState(3) & RCIS_SELECTED);
  grid->SetProperty(RCP_OWNERDATACACHE, 0);
  const int uncached = asked;
  grid->GetItemText(2, 1);
  grid->GetItemText(2, 1);
  EXPECT_EQ(asked, uncached + 2);
}

}  // namespace
}  // namespace gridtest
