// Selection, keys, mouse buttons and notifications of the report grid model.

#include "ReportGridFixture.h"

namespace gridtest {
namespace {

// Rows are never sorted in these cases, so row and item numbers are the same and can be compared
// directly.
struct ClickCase {
  const char* name;
  std::uint32_t style;
  std::vector<int> preselected;  // rows clicked plainly first, in order, with Ctrl
  int clicked;
  std::uint32_t keys;
  std::vector<int> selected;  // items afterwards
  int anchor;
};

// The anchor is the row from which a shift click measures its range. Plain and ctrl clicks move it
// to the clicked row, and a shift click leaves it: after rows 1 and 4, shift on 2 selects 2 to 4,
// drops 1 and keeps anchor 4. With ctrl and shift together the range is added to the selection and
// the anchor does move, here from 4 to 2.
TEST_F(ReportGridTest, ClicksSelectByTheirModifiers) {
  const ClickCase cases[] = {
      {"plain click selects alone", 0, {1, 3}, 2, 0, {2}, 2},
      {"ctrl toggles and keeps", 0, {1, 3}, 2, RCMK_CONTROL, {1, 2, 3}, 2},
      {"ctrl toggles off", 0, {1, 3}, 3, RCMK_CONTROL, {1}, 3},
      {"shift selects the range from the anchor", 0, {1, 4}, 2, RCMK_SHIFT, {2, 3, 4}, 4},
      {"ctrl shift adds the range", 0, {0, 4}, 2, RCMK_SHIFT | RCMK_CONTROL, {0, 2, 3, 4}, 2},
      {"single: shift selects alone", RCS_SINGLESELECT, {1}, 3, RCMK_SHIFT, {3}, 1},
      {"single: ctrl toggles and clears", RCS_SINGLESELECT, {1}, 3, RCMK_CONTROL, {3}, 3},
  };
  for (const ClickCase& c : cases) {
    Build(c.style);
    Rows({u"r0", u"r1", u"r2", u"r3", u"r4", u"r5"});
    for (std::size_t i = 0; i < c.preselected.size(); ++i)
      grid->OnLeftButtonDown(PointIn(c.preselected[i]), i == 0 ? 0u : std::uint32_t{RCMK_CONTROL});
    grid->OnLeftButtonDown(PointIn(c.clicked), c.keys);
    EXPECT_EQ(SelectedItems(), c.selected) << c.name;
    EXPECT_EQ(grid->GetFocusRow(), c.clicked) << c.name;
    EXPECT_EQ(grid->GetAnchorRow(), c.anchor) << c.name;
    // The state of each row must agree with the list of selected items, so both ways of asking are
    // checked.
    for (int row = 0; row < 6; ++row) {
      const bool selected = std::count(c.selected.begin(), c.selected.end(), row) > 0;
      EXPECT_EQ((grid->GetRowState(row) & RCIS_SELECTED) != 0, selected) << c.name << " " << row;
    }
  }
}

TEST_F(ReportGridTest, SelectionChangesAreAnnouncedAndCanBeRefused) {
  Rows({u"a", u"b", u"c"});
  grid->SetItemData(1, 42);
  grid->OnLeftButtonDown(PointIn(1), 0);
  // The click is announced first, then the intended change, then the completed one. The first two
  // can be refused by a nonzero answer, which the rest of the test uses.
  EXPECT_EQ(Codes(),
            (std::vector<int>{RCN_ITEMCLICK, RCN_SELECTIONCHANGING, RCN_SELECTIONCHANGED}));
  EXPECT_EQ(notices[0].item, 1);
  EXPECT_EQ(notices[0].data, 42u);
  // The row was not selected before, so the changing notice carries the state to come, not the
  // present one.
  EXPECT_EQ(notices[1].state & RCIS_SELECTED, RCIS_SELECTED);
  EXPECT_EQ(notices[2].column, -1);

  // A plain click on row 2 would both select it and deselect row 1. Refusing covers both, so the
  // old selection stays whole and no further RCN_SELECTIONCHANGED is sent.
  answers[RCN_SELECTIONCHANGING] = 1;
  grid->OnLeftButtonDown(PointIn(2), 0);
  EXPECT_EQ(SelectedItems(), std::vector<int>{1});  // neither selecting nor deselecting
  EXPECT_EQ(grid->GetFocusRow(), 2);                // only the focus moved
  EXPECT_EQ(Count(RCN_SELECTIONCHANGED), 1);

  answers.clear();
  // An answered click stops before the focus and the selection are touched, unlike a refused
  // selection, which still lets the focus move.
  answers[RCN_ITEMCLICK] = 1;
  grid->OnLeftButtonDown(PointIn(0), 0);
  EXPECT_EQ(grid->GetFocusRow(), 2);  // the parent took the click
}

TEST_F(ReportGridTest, SelectItemSendsNothing) {
  Rows({u"a", u"b"});
  grid->SelectItem(0, false);
  // The second argument keeps what is already selected; with false the item would be selected
  // alone.
  grid->SelectItem(1, true);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(notices.empty());
  int items[1] = {-9};
  // The result is the total number of selected items, 2, although the buffer has room for one.
  EXPECT_EQ(grid->GetSelectedItems(items, 1), 2);
  EXPECT_EQ(items[0], 0);
}

// A focusAfter of -1 is the edit row, which only a grid with RCS_EDITROW lets the up key reach.
struct KeyCase {
  const char* name;
  std::uint32_t style;
  int focusBefore;  // -9: no focus row yet
  int key;
  std::uint32_t modifiers;
  int focusAfter;
  std::vector<int> selected;
};

// Plain keys select the row they reach, shift extends the selection from the anchor, and ctrl
// moves the focus alone. Page down first goes to the last row of the page, 0 + 10 - 1 = 9, and
// only from there scrolls on to 19.
TEST_F(ReportGridTest, KeysMoveTheFocusAndTheSelection) {
  const KeyCase cases[] = {
      {"down without focus selects row 0", 0, -9, RCK_DOWN, 0, 0, {0}},
      {"down moves", 0, 2, RCK_DOWN, 0, 3, {3}},
      {"down on the last row stays", 0, 29, RCK_DOWN, 0, 29, {29}},
      {"shift down extends", 0, 2, RCK_DOWN, RCKM_SHIFT, 3, {2, 3}},
      {"ctrl down only moves the focus", 0, 2, RCK_DOWN, RCKM_CONTROL, 3, {2}},
      {"up moves", 0, 2, RCK_UP, 0, 1, {1}},
      {"up on row 0 stays", 0, 0, RCK_UP, 0, 0, {0}},
      {"up from row 0 reaches the edit row", RCS_EDITROW, 0, RCK_UP, 0, -1, {-1}},
      {"home", 0, 5, RCK_HOME, 0, 0, {0}},
      {"shift end", 0, 27, RCK_END, RCKM_SHIFT, 29, {27, 28, 29}},
      {"page down goes to the page's last row", 0, 0, RCK_PAGEDOWN, 0, 9, {9}},
      {"page down again scrolls a page", 0, 9, RCK_PAGEDOWN, 0, 19, {19}},
      {"page up goes to the top row", 0, 5, RCK_PAGEUP, 0, 0, {0}},
      {"space with ctrl toggles", 0, 4, RCK_SPACE, RCKM_CONTROL, 4, {}},
  };
  for (const KeyCase& c : cases) {
    Build(c.style);
    for (int i = 0; i < 30; ++i) grid->AddItemText(u"row");
    if (c.focusBefore >= 0) {
      // A plain click puts focus, selection and anchor on the row.
      grid->EnsureVisible(grid->GetItemOfRow(c.focusBefore), true);
      // PointIn counts from the top row, so the row had to be scrolled into view first. Otherwise
      // a point for row 29 would lie far below the item area.
      grid->OnLeftButtonDown(PointIn(c.focusBefore), 0);
    }
    grid->OnKeyDown(c.key, c.modifiers);
    EXPECT_EQ(grid->GetFocusRow(), c.focusAfter) << c.name;
    EXPECT_EQ(SelectedItems(), c.selected) << c.name;
    // The edit row does not scroll with the items, so the check for a visible focus row applies to
    // ordinary rows only.
    if (c.focusAfter >= 0) {
      EXPECT_GE(c.focusAfter, grid->GetTopRow()) << c.name;
      EXPECT_LT(c.focusAfter, grid->GetTopRow() + grid->GetRowsPerPage(true)) << c.name;
    }
  }
}

TEST_F(ReportGridTest, AnAnsweredKeyIsLeftAlone) {
  Rows({u"a", u"b"});
  answers[RCN_KEYDOWN] = 1;
  // The key counts as handled although the grid did nothing with it: the focus stays at -1 and no
  // click or selection notice follows.
  EXPECT_TRUE(grid->OnKeyDown(RCK_DOWN, 0));
  EXPECT_EQ(grid->GetFocusRow(), -1);
  EXPECT_EQ(Codes(), std::vector<int>{RCN_KEYDOWN});
  EXPECT_EQ(notices[0].item, -1);
}

TEST_F(ReportGridTest, CellFocusSkipsColumnsThatRefuseIt) {
  Build(RCS_CELLFOCUS);
  structSUBITEM refusing;
  refusing.flags = HDF_STRING | RCCF_NOFOCUS;
  // Defining a column inserts it and moves later ones up, so the old column 1 has to go first for
  // the numbers 0 to 2 to stay as they were.
  grid->UndefineColumn(1);
  grid->DefineColumn(1, refusing);
  grid->ActivateColumn(1, 1);
  Rows({u"a"});
  EXPECT_FALSE(grid->SetFocusedCell(0, 1));
  ASSERT_TRUE(grid->SetFocusedCell(0, 0));
  // The right key passes over column 1 and lands on 2, and the left key passes over it again on
  // the way back.
  grid->OnKeyDown(RCK_RIGHT, 0);
  EXPECT_EQ(grid->GetFocusColumn(), 2);
  grid->OnKeyDown(RCK_RIGHT, 0);
  EXPECT_EQ(grid->GetFocusColumn(), 2);  // nothing further right
  grid->OnKeyDown(RCK_LEFT, 0);
  EXPECT_EQ(grid->GetFocusColumn(), 0);
  grid->OnKeyDown(RCK_LEFT, 0);
  // Moving left from the first cell leaves the row focused with no cell, which is column -1.
  EXPECT_EQ(grid->GetFocusColumn(), -1);
  EXPECT_TRUE(grid->ModifyStyle(0, RCS_HGRID));
  // The result tells whether the style changed, so setting a bit that is already set gives false.
  EXPECT_FALSE(grid->ModifyStyle(0, RCS_HGRID));
  // Horizontal grid lines take one pixel more in each row.
  EXPECT_EQ(grid->GetRowHeight(), kRowHeight + 1);
  ASSERT_TRUE(grid->SetFocusedCell(0, 2));
  grid->ModifyStyle(RCS_CELLFOCUS, 0);
  // Without the cell focus style no column may stay focused, so removing the style resets it.
  EXPECT_EQ(grid->GetFocusColumn(), -1);
}

// The right key has two steps: it expands a collapsed node, and on an expanded one it goes to the
// first child. The left key goes from the child to its parent and then collapses that. Rows are
// turned into items before comparing, since a child has a row only while its parent is expanded.
TEST_F(ReportGridTest, TreeKeysExpandCollapseAndWalk) {
  Build(RCS_TREE);
  structTREENODE* parent = grid->InsertTreeItem(u"p", -1, -1, -1, RCTI_ROOT, RCTI_LAST);
  structTREENODE* child = grid->InsertTreeItem(u"c", -1, -1, -1, parent, RCTI_LAST);
  grid->SelectItem(parent->item, false);
  grid->OnKeyDown(RCK_RIGHT, 0);
  EXPECT_TRUE(parent->expanded);
  grid->OnKeyDown(RCK_RIGHT, 0);
  EXPECT_EQ(grid->GetItemOfRow(grid->GetFocusRow()), child->item);
  EXPECT_EQ(SelectedItems(), std::vector<int>{child->item});
  grid->OnKeyDown(RCK_LEFT, 0);
  EXPECT_EQ(grid->GetItemOfRow(grid->GetFocusRow()), parent->item);
  grid->OnKeyDown(RCK_LEFT, 0);
  EXPECT_FALSE(parent->expanded);
}

TEST_F(ReportGridTest, TreeButtonsAndDoubleClicksToggleNodes) {
  Build(RCS_TREE);
  structTREENODE* parent = grid->InsertTreeItem(u"p", -1, -1, -1, RCTI_ROOT, RCTI_LAST);
  grid->InsertTreeItem(u"c", -1, -1, -1, parent, RCTI_LAST);
  // The button is the row-height square left of the level-1 indented cell.
  const LReportPoint button{kRowHeight / 2, PointIn(0).y};
  grid->OnLeftButtonDown(button, 0);
  EXPECT_TRUE(parent->expanded);
  // A press on the button that toggles the node sends no RCN_ITEMCLICK.
  EXPECT_EQ(Codes(), (std::vector<int>{RCN_ITEMEXPANDING, RCN_ITEMEXPANDED}));

  notices.clear();
  answers[RCN_ITEMEXPANDING] = 1;
  grid->OnLeftButtonDown(button, 0);
  EXPECT_TRUE(parent->expanded);  // refused: the press goes on as a click
  EXPECT_EQ(Codes()[1], RCN_ITEMCLICK);

  answers.clear();
  answers[RCN_ITEMDBLCLICK] = 1;
  grid->OnLeftButtonDoubleClick(PointIn(0), 0);
  // The parent's answer to the double click keeps the node from being toggled.
  EXPECT_TRUE(parent->expanded);
  // With the double-click bit of the mask cleared the parent is not asked.
  grid->SetProperty(RCP_NOTIFYMASK, ~(1 << 2));
  // The answer of 1 is still set but is never asked for, so the double click now collapses the
  // node.
  grid->OnLeftButtonDoubleClick(PointIn(0), 0);
  EXPECT_FALSE(parent->expanded);
}

// A true result asks the caller to start leave tracking. It comes on the first move after the
// mouse enters, and again after a leave, since Windows ends the tracking once it has reported one.
TEST_F(ReportGridTest, TheMouseLeavesOncePerExit) {
  Rows({u"a"});
  EXPECT_TRUE(grid->OnMouseMove(PointIn(0), 0));  // ask for leave tracking
  EXPECT_FALSE(grid->OnMouseMove(PointIn(0), 0));
  EXPECT_EQ(grid->GetHoverHit().item, 0);
  grid->OnMouseLeave();
  EXPECT_EQ(grid->GetHoverHit().item, -2);
  EXPECT_TRUE(grid->OnMouseMove(PointIn(5), 0));  // below the rows: no RCN_MOUSEMOVE
  EXPECT_EQ(Count(RCN_MOUSELEAVE), 1);
  EXPECT_EQ(Count(RCN_MOUSEMOVE), 2);
}

TEST_F(ReportGridTest, RightClicksSelectUnlessTheParentAnswers) {
  Rows({u"a", u"b"});
  grid->OnRightButtonDown(PointIn(1), 0);
  EXPECT_EQ(SelectedItems(), std::vector<int>{1});
  // With an answer the press on row 0 changes nothing, so row 1 stays selected.
  answers[RCN_ITEMRCLICK] = 1;
  grid->OnRightButtonDown(PointIn(0), 0);
  EXPECT_EQ(SelectedItems(), std::vector<int>{1});
}

// The first click on a column sorts ascending and the next one on the same column descending.
TEST_F(ReportGridTest, HeaderClicksSortAndToggleTheDirection) {
  Rows({u"b", u"a", u"c"});
  grid->OnHeaderClick(0);
  EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  grid->OnHeaderClick(0);
  EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  answers[RCN_COLUMNCLICK] = 1;
  grid->OnHeaderClick(0);
  // A third click would have turned the direction back to ascending; the answered notice leaves it
  // descending.
  EXPECT_FALSE(grid->IsSortAscending());
  answers.clear();
  grid->ModifyStyle(0, RCS_NOSORT);
  grid->OnHeaderClick(0);
  EXPECT_FALSE(grid->IsSortAscending());
  // The click is announced even with RCS_NOSORT, so all four clicks count although only two of
  // them sorted.
  EXPECT_EQ(Count(RCN_COLUMNCLICK), 4);
}

}  // namespace
}  // namespace gridtest
