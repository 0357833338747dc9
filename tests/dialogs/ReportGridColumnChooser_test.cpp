// The column chooser of a report grid: which columns it lists, when it
// learns of changes, and what dragging one of them onto the header does.

#include <memory>

#include "ReportGridFixture.h"
#include "dialogs/controls/model/CReportSubItemListModel.h"

namespace gridtest {
namespace {

// A chooser that counts its refreshes of the list, hides the columns named in
// `unlisted` and locks those in `locked`.
class TestChooser : public CReportSubItemListModel {
public:
  bool CanListColumn(int column) override { return unlisted.count(column) == 0; }
  bool IsColumnLocked(int column) override { return locked.count(column) != 0; }
  std::set<int> unlisted;
  std::set<int> locked;
  int changes = 0;

protected:
  void EntriesChanged() override { ++changes; }
};

class ReportGridColumnChooser : public ReportGridTest {
protected:
  // Two more columns "D" and "E", defined but hidden.
  void SetUp() override {
    ReportGridTest::SetUp();
    for (const char16_t* caption : {u"D", u"E"}) {
      structSUBITEM column;
      column.width = 100;
      column.text = caption;
      grid->DefineColumn(grid->GetColumnCount(), column);
    }
    chooser.AttachToGrid(grid.get());
  }

  std::vector<std::u16string> Listed() const {
    std::vector<std::u16string> captions;
    for (const auto& entry : chooser.GetEntries()) captions.push_back(entry.caption);
    return captions;
  }

  // The entry showing the column, -1 none.
  int EntryOf(int column) const {
    for (int i = 0; i < chooser.GetEntryCount(); ++i)
      if (chooser.GetEntryColumn(i) == column) return i;
    return -1;
  }

  TestChooser chooser;
};

using Captions = std::vector<std::u16string>;

TEST_F(ReportGridColumnChooser, ListsTheHiddenColumnsAndFollowsEveryChange) {
  EXPECT_EQ(grid->GetColumnChooser(), &chooser);
  EXPECT_EQ(chooser.GetReportCtrl(), grid.get());
  EXPECT_EQ(Listed(), (Captions{u"D", u"E"}));
  EXPECT_EQ(chooser.GetEntryColumn(1), 4);
  EXPECT_EQ(chooser.GetEntryColumn(2), -1);

  // Hiding "B" lists it in definition order; showing "E" takes it out.
  grid->DeactivateColumn(1);
  EXPECT_EQ(Listed(), (Captions{u"B", u"D", u"E"}));
  grid->ActivateColumn(4, 0);
  EXPECT_EQ(Listed(), (Captions{u"B", u"D"}));

  // A definition refreshes the list only with the refresh flag.
  structSUBITEM column;
  column.text = u"F";
  grid->DefineColumn(0, column);
  EXPECT_EQ(Listed(), (Captions{u"B", u"D"})) << "not refreshed yet";
  column.text = u"G";
  grid->DefineColumn(1, column, true);
  EXPECT_EQ(Listed(), (Captions{u"F", u"G", u"B", u"D"}));
  EXPECT_EQ(chooser.GetEntryColumn(2), 3) << "B moved up by the two new definitions";

  // Undefining always refreshes.
  grid->UndefineColumn(0);
  EXPECT_EQ(Listed(), (Captions{u"G", u"B", u"D"}));

  // A derived chooser keeps columns out of its list.
  chooser.unlisted = {0};
  chooser.Refresh();
  EXPECT_EQ(Listed(), (Captions{u"B", u"D"}));
}

TEST_F(ReportGridColumnChooser, ADraggedColumnIsShownAtTheDividerItIsDroppedOn) {
  const int changes = chooser.changes;
  ASSERT_TRUE(chooser.BeginDrag(EntryOf(3)));
  EXPECT_EQ(chooser.GetDraggedColumn(), 3);
  EXPECT_EQ(chooser.GetDropPosition(), -1);
  chooser.DragOver(grid->HeaderInsertDivider(130));  // left half of "B"
  EXPECT_EQ(chooser.GetDropPosition(), 1);
  EXPECT_EQ(chooser.Drop(), 1);
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(Listed(), (Captions{u"E"}));
  EXPECT_GT(chooser.changes, changes) << "showing the column refreshed the chooser";
  EXPECT_FALSE(chooser.IsDragging());

  // Dropped off the header (divider -1) or cancelled: nothing is shown.
  ASSERT_TRUE(chooser.BeginDrag(EntryOf(4)));
  chooser.DragOver(2);
  chooser.DragOver(-1);
  EXPECT_EQ(chooser.Drop(), -1);
  ASSERT_TRUE(chooser.BeginDrag(EntryOf(4)));
  chooser.DragOver(4);
  chooser.CancelDrag();
  EXPECT_EQ(chooser.Drop(), -1);
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{0, 3, 1, 2}));

  // A press beside the entries drags no column, and its drop does nothing.
  ASSERT_TRUE(chooser.BeginDrag(-1));
  EXPECT_EQ(chooser.GetDraggedColumn(), -1);
  chooser.DragOver(0);
  EXPECT_EQ(chooser.Drop(), -1);
  EXPECT_EQ(Listed(), (Captions{u"E"}));
}

TEST_F(ReportGridColumnChooser, LockedColumnsAndAnEmptyListRefuseTheDrag) {
  chooser.locked = {4};
  EXPECT_FALSE(chooser.BeginDrag(EntryOf(4)));
  EXPECT_FALSE(chooser.IsDragging());
  EXPECT_TRUE(chooser.BeginDrag(EntryOf(3)));
  chooser.CancelDrag();

  grid->ActivateColumn(3, 3);
  grid->ActivateColumn(4, 4);
  ASSERT_EQ(chooser.GetEntryCount(), 0);
  EXPECT_FALSE(chooser.BeginDrag(-1));

  // A column that the grid shows while it is dragged ends the drag.
  grid->DeactivateColumn(0);
  ASSERT_TRUE(chooser.BeginDrag(EntryOf(0)));
  grid->ActivateColumn(0, 0);
  EXPECT_FALSE(chooser.IsDragging());
}

TEST_F(ReportGridColumnChooser, AGridShowingNoColumnTakesTheDropFirstWherever) {
  grid->DeactivateAllColumns();
  ASSERT_EQ(chooser.GetEntryCount(), 5);
  ASSERT_TRUE(chooser.BeginDrag(EntryOf(2)));
  chooser.DragOver(-1);
  EXPECT_EQ(chooser.Drop(), 0);
  EXPECT_EQ(grid->GetColumnOrder(), (std::vector<int>{2}));
}

TEST_F(ReportGridColumnChooser, TheLinksGoWithEitherSide) {
  // A second chooser takes the grid over; the first is left empty.
  TestChooser second;
  grid->AttachColumnChooser(&second);
  EXPECT_EQ(grid->GetColumnChooser(), &second);
  EXPECT_EQ(chooser.GetReportCtrl(), nullptr);
  EXPECT_EQ(chooser.GetEntryCount(), 0);
  EXPECT_EQ(second.GetEntryCount(), 2);

  // Attached to another grid, a chooser lets the first grid go.
  auto other = std::make_unique<CReportCtrlModel>();
  second.AttachToGrid(other.get());
  EXPECT_EQ(grid->GetColumnChooser(), nullptr);
  EXPECT_EQ(other->GetColumnChooser(), &second);

  // A grid that goes leaves its chooser without a grid, and a chooser that
  // goes leaves its grid without a chooser.
  other.reset();
  EXPECT_EQ(second.GetReportCtrl(), nullptr);
  {
    TestChooser shortLived;
    shortLived.AttachToGrid(grid.get());
    EXPECT_EQ(grid->GetColumnChooser(), &shortLived);
  }
  EXPECT_EQ(grid->GetColumnChooser(), nullptr);
  grid->DeactivateColumn(0);  // no chooser to refresh
  EXPECT_EQ(grid->GetActiveColumnCount(), 2);
}

TEST_F(ReportGridColumnChooser, HeaderDividersForAColumnFromOutside) {
  // Columns of 100 pixels at 0, 100 and 200.
  const struct {
    int x;
    int divider;
  } cases[] = {{-5, 0}, {0, 0}, {49, 0}, {51, 1}, {149, 1}, {151, 2}, {299, 3}, {450, 3}};
  for (const auto& c : cases) EXPECT_EQ(grid->HeaderInsertDivider(c.x), c.divider) << c.x;
  grid->ActivateColumn(3, 3);  // wider than the grid: it scrolls
  grid->ScrollHorizontal(RCSB_THUMBPOSITION, 40);
  ASSERT_EQ(grid->GetScrollX(), 40);
  EXPECT_EQ(grid->HeaderInsertDivider(15), 1) << "scrolled: x 15 is 55 into the first column";
  grid->DeactivateAllColumns();
  EXPECT_EQ(grid->HeaderInsertDivider(120), 0);
}

}  // namespace
}  // namespace gridtest
