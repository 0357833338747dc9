// Reordering and hiding report grid columns by dragging their header items.

#include "ReportGridFixture.h"

namespace gridtest {
namespace {

class ReportGridHeaderDrag : public ReportGridTest {
protected:
  // A fourth column "D", so that the columns are 0 to 3, each 100 wide.
  void AddFourth(std::uint32_t flags = 0) {
    structSUBITEM column;
    column.text = u"D";
    column.width = 100;
    column.flags |= flags;
    grid->DefineColumn(3, column);
    grid->ActivateColumn(3, 3);
  }
  int Divider(int dragged, int x, int& outcome) const {
    return grid->HeaderDropDivider(dragged, x, true, outcome);
  }
};

TEST_F(ReportGridHeaderDrag, FirstOfFourDroppedOnTheLastsRightHalfGoesLast) {
  AddFourth();
  int outcome = 7;
  const int divider = Divider(0, 380, outcome);
  EXPECT_EQ(outcome, CReportCtrlModel::kHeaderDropReorder);
  EXPECT_EQ(divider, 4);
  ASSERT_TRUE(grid->MoveColumnToDivider(0, divider));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{1, 2, 3, 0}));
  // And back to the front: the first divider, left half of the first item.
  EXPECT_EQ(Divider(3, 20, outcome), 0);
  ASSERT_TRUE(grid->MoveColumnToDivider(3, 0));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 1, 2, 3}));
  // Leftwards into the middle: "C" before "B".
  ASSERT_TRUE(grid->MoveColumnToDivider(2, Divider(2, 130, outcome)));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(ReportGridHeaderDrag, OwnHalvesAndTheLeftNeighboursRightHalfMoveNothing) {
  AddFourth();
  int outcome = 0;
  for (int x : {110, 190, 60}) EXPECT_EQ(Divider(1, x, outcome), -1) << x;
  EXPECT_FALSE(grid->MoveColumnToDivider(1, 1));
  EXPECT_FALSE(grid->MoveColumnToDivider(1, 2));
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ReportGridHeaderDrag, OffTheHeaderAColumnMayGoUnlessPersistent) {
  AddFourth(RCCF_PERSISTENT);
  int outcome = 0;
  EXPECT_EQ(grid->HeaderDropDivider(1, 150, false, outcome), -1);
  EXPECT_EQ(outcome, CReportCtrlModel::kHeaderDropRemove);
  EXPECT_EQ(grid->HeaderDropDivider(3, 350, false, outcome), -1);
  EXPECT_EQ(outcome, CReportCtrlModel::kHeaderDropRefused);
  // Past the last item, but over the header strip: off every item too.
  EXPECT_EQ(Divider(0, 450, outcome), -1);
  EXPECT_EQ(outcome, CReportCtrlModel::kHeaderDropRemove);
}

TEST_F(ReportGridHeaderDrag, WidthLimitsHoldWhileResizing) {
  structSUBITEM limited;
  limited.text = u"L";
  limited.width = 80;
  limited.minWidth = 50;
  limited.maxWidth = 120;
  grid->DefineColumn(3, limited);
  grid->ActivateColumn(3, 3);
  for (auto [asked, got] : {std::pair{10, 50}, std::pair{90, 90}, std::pair{500, 120}}) {
    grid->SetColumnWidth(3, asked);
    EXPECT_EQ(grid->GetColumnWidth(3), got) << asked;
  }
}

}  // namespace
}  // namespace gridtest
