// Sorting and tree mode of the report grid model.

#include "ReportGridFixture.h"

namespace gridtest {
namespace {

using Texts = std::vector<std::u16string>;

TEST_F(ReportGridTest, SortingComparesCodeUnitsAndKeepsTheFocusedItem) {
  Rows({u"b", u"A", u"a", u"B"});
  grid->SelectItem(2, false);  // "a"
  ASSERT_TRUE(grid->SortItems(0, true));
  // Capitals come before small letters in code units: A 65, B 66, a 97, b 98. The items end up in
  // the order 1, 3, 2, 0, so the focused item 2 is on row 2.
  EXPECT_EQ(RowTexts(), (Texts{u"A", u"B", u"a", u"b"}));
  EXPECT_EQ(grid->GetFocusRow(), 2);
  EXPECT_EQ(grid->GetItemOfRow(grid->GetFocusRow()), 2);
  EXPECT_EQ(grid->GetSortColumn(), 0);
  ASSERT_TRUE(grid->SortItems(0, false));
  EXPECT_EQ(RowTexts(), (Texts{u"b", u"a", u"B", u"A"}));
  EXPECT_FALSE(grid->IsSortAscending());
  EXPECT_FALSE(grid->SortItems(7, true));  // not a shown column
}

TEST_F(ReportGridTest, CellsWithoutTextSortByCheckThenImage) {
  // Items 0, 1 and 2 get check 2, no check and check 0. Their text in column 1 is taken away, so
  // that it cannot decide the order.
  for (int check : {2, -1, 0}) {
    const int item = grid->AddItemText(u"");
    structITEMINFO info;
    info.mask = RCIF_TEXT;
    info.item = item;
    info.column = 1;
    info.text = std::nullopt;
    if (check >= 0) {
      info.mask |= RCIF_CHECK;
      info.check = check;
    }
    grid->SetItem(info);
  }
  ASSERT_TRUE(grid->SortItems(1, true));
  EXPECT_EQ(grid->GetRowOrder(), (std::vector<int>{1, 2, 0}));  // none (-1), 0, 2
}

// The data argument is the pointer handed to SetCompareFunction, and a negative result puts item1
// first. The sizes are turned into int before the subtraction, since an unsigned difference would
// wrap instead of going below zero.
int ByLength(int item1, int, int item2, int, void* data) {
  auto* grid = static_cast<CReportCtrlModel*>(data);
  return static_cast<int>(grid->GetItemText(item1, 0).size()) -
         static_cast<int>(grid->GetItemText(item2, 0).size());
}

TEST_F(ReportGridTest, ACompareFunctionDecidesTheOrder) {
  Rows({u"ccc", u"a", u"bb"});
  grid->SetCompareFunction(ByLength, grid.get());
  ASSERT_TRUE(grid->SortItems(0, true));
  EXPECT_EQ(RowTexts(), (Texts{u"a", u"bb", u"ccc"}));
  grid->SetCompareFunction(nullptr, nullptr);
  ASSERT_TRUE(grid->SortItems(0, false));
  EXPECT_EQ(RowTexts(), (Texts{u"ccc", u"bb", u"a"}));
}

TEST_F(ReportGridTest, SortingManyRowsGivesOrderedRows) {
  for (int i = 0; i < 2000; ++i) {
    // 7919 has no common factor with 1000, so 2000 rows hit each key from 0 to 999 exactly twice.
    // Adding 1000 gives four digits throughout, which makes text order the same as number order.
    const int key = (i * 7919) % 1000;  // many equal keys
    std::u16string text;
    for (char c : std::to_string(1000 + key)) text += static_cast<char16_t>(c);
    grid->AddItemText(text);
  }
  ASSERT_TRUE(grid->SortItems(0, true));
  const Texts texts = RowTexts();
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  EXPECT_EQ(texts.size(), 2000u);
}

// Runs the fixture with a tree grid. Add puts a node behind its siblings unless told otherwise,
// and passes -1 for three settings these tests leave open.
class ReportTreeTest : public ReportGridTest {
protected:
  void SetUp() override { Build(RCS_TREE); }

  structTREENODE* Add(const char16_t* text, structTREENODE* parent = RCTI_ROOT,
                      structTREENODE* after = RCTI_LAST) {
    return grid->InsertTreeItem(text, -1, -1, -1, parent, after);
  }
};

TEST_F(ReportTreeTest, OnlyRowsUnderExpandedNodesAreShown) {
  structTREENODE* top = Add(u"top");
  structTREENODE* child = Add(u"child", top);
  Add(u"grandchild", child);
  Add(u"second");
  // New nodes start collapsed, so the children exist but have no rows until their parent is
  // expanded.
  EXPECT_EQ(RowTexts(), (Texts{u"top", u"second"}));
  EXPECT_EQ(top->level, 1);
  EXPECT_EQ(child->level, 2);
  EXPECT_TRUE(grid->GetRowState(0) & RCIS_COLLAPSED);
  ASSERT_TRUE(grid->Expand(top, RCE_EXPAND));
  ASSERT_TRUE(grid->Expand(child, RCE_TOGGLE));
  EXPECT_EQ(RowTexts(), (Texts{u"top", u"child", u"grandchild", u"second"}));
  EXPECT_TRUE(grid->GetRowState(0) & RCIS_EXPANDED);
  // Each level below the first adds two spaces, then comes the sign of a node with children. The
  // grandchild has no sign but keeps its place empty: 2 * 2 + 1 = 5 spaces.
  EXPECT_EQ(grid->GetRowText(grid->GetItemIndex(child), u'|'), u"  -child||\n");
  EXPECT_EQ(grid->GetRowText(2, u'|'), u"     grandchild||\n");
  EXPECT_EQ(grid->GetRowText(0, u'|'), u"-top||\n");
  EXPECT_FALSE(grid->Expand(top, 3));
}

TEST_F(ReportTreeTest, SortedInsertionFindsThePlaceAmongTheSiblings) {
  structTREENODE* parent = Add(u"parent");
  Add(u"b", parent);
  Add(u"d", parent);
  Add(u"c", parent, RCTI_SORT);
  Add(u"a", parent, RCTI_FIRST);
  grid->Expand(parent, RCE_EXPAND);
  EXPECT_EQ(RowTexts(), (Texts{u"parent", u"a", u"b", u"c", u"d"}));
  // Item numbers follow the order of insertion here, so 1 is b. A node given as the place puts the
  // new one right behind it, whatever the order of the texts.
  structTREENODE* b = grid->GetTreeItem(1);
  Add(u"after b", parent, b);
  EXPECT_EQ(RowTexts(), (Texts{u"parent", u"a", u"b", u"after b", u"c", u"d"}));
}

TEST_F(ReportTreeTest, TreeSortPutsLaterEqualSiblingsFirst) {
  structTREENODE* first = Add(u"same");
  structTREENODE* second = Add(u"same");
  structTREENODE* third = Add(u"same");
  Add(u"a");
  ASSERT_TRUE(grid->SortItems(0, true));
  // The fourth node, a, is item 3. Among equal texts the ascending sort turns the order of
  // insertion round, and the descending result is the exact reverse of that.
  EXPECT_EQ(grid->GetRowOrder(), (std::vector<int>{3, third->item, second->item, first->item}));
  ASSERT_TRUE(grid->SortItems(0, false));
  EXPECT_EQ(grid->GetRowOrder(), (std::vector<int>{first->item, second->item, third->item, 3}));
}

TEST_F(ReportTreeTest, CollapsingMovesTheFocusUpAndDeselectsHiddenRows) {
  structTREENODE* parent = Add(u"parent");
  structTREENODE* child = Add(u"child", parent);
  Add(u"other");
  grid->Expand(parent, RCE_EXPAND);
  grid->SelectItem(child->item, false);
  ASSERT_EQ(grid->GetFocusRow(), 1);
  // The focused child loses its row, so the focus goes to the parent that hid it. The selection is
  // dropped, not passed on.
  ASSERT_TRUE(grid->Expand(parent, RCE_COLLAPSE));
  EXPECT_EQ(grid->GetFocusRow(), 0);
  EXPECT_TRUE(grid->GetRowState(0) & RCIS_FOCUSED);
  EXPECT_EQ(grid->GetFirstSelectedItem(), -2);
  EXPECT_TRUE(notices.empty());  // Expand itself sends nothing
}

TEST_F(ReportTreeTest, NavigatingTheNodes) {
  structTREENODE* a = Add(u"a");
  structTREENODE* b = Add(u"b");
  structTREENODE* b1 = Add(u"b1", b);
  structTREENODE* b11 = Add(u"b11", b1);
  // RCGT_ROOT climbs from b11 over b1 to the top-level node b; a top-level node is its own root.
  EXPECT_EQ(grid->GetNextTreeItem(b11, RCGT_ROOT), b);
  EXPECT_EQ(grid->GetNextTreeItem(a, RCGT_ROOT), a);
  EXPECT_EQ(grid->GetNextTreeItem(a, RCGT_NEXT), b);
  EXPECT_EQ(grid->GetNextTreeItem(b, RCGT_PREVIOUS), a);
  EXPECT_EQ(grid->GetNextTreeItem(a, RCGT_PREVIOUS), nullptr);
  EXPECT_EQ(grid->GetNextTreeItem(b1, RCGT_PARENT), b);
  EXPECT_EQ(grid->GetNextTreeItem(b, RCGT_PARENT), nullptr);
  EXPECT_EQ(grid->GetNextTreeItem(RCTI_ROOT, RCGT_CHILD), a);
  EXPECT_EQ(grid->GetNextTreeItem(a, 9), nullptr);
  grid->SelectItem(b->item, false);
  // The caret is the focused node, so no starting node is needed and null will do.
  EXPECT_EQ(grid->GetNextTreeItem(nullptr, RCGT_CARET), b);
  EXPECT_TRUE(grid->ItemHasChildren(b));
  EXPECT_FALSE(grid->ItemHasChildren(a));
  EXPECT_EQ(grid->GetItemIndex(b1), b1->item);
  EXPECT_EQ(grid->GetTreeItem(-1), nullptr);
}

TEST_F(ReportTreeTest, DeletingAllReportsChildrenBeforeTheirParent) {
  structTREENODE* a = Add(u"a");
  structTREENODE* a1 = Add(u"a1", a);
  structTREENODE* a2 = Add(u"a2", a);
  structTREENODE* a11 = Add(u"a11", a1);
  structTREENODE* b = Add(u"b");
  // The numbers are taken before the deletion, because the nodes must not be read after it.
  std::vector<int> items{a11->item, a1->item, a2->item, a->item, b->item};
  ASSERT_EQ(grid->DeleteAllItems(), 1);
  std::vector<int> reported;
  for (const Notice& notice : notices)
    if (notice.code == RCN_ITEMDELETED) reported.push_back(notice.item);
  EXPECT_EQ(reported, items);
  EXPECT_EQ(grid->GetItemCount(), 0);
  EXPECT_EQ(grid->GetNextTreeItem(RCTI_ROOT, RCGT_CHILD), nullptr);
}

TEST_F(ReportTreeTest, ASpanColumnSortsAndHitsByItsOwnColumn) {
  // The last argument makes column 2 the one that spans the row. A hit over another column is
  // therefore reported as column 2, and its text area reaches to 6 short of the total width of
  // 300.
  structTREENODE* spanned = grid->InsertTreeItem(u"", -1, -1, -1, RCTI_ROOT, RCTI_LAST, 2);
  grid->SetItemText(spanned->item, 2, u"across the row");
  structHITTESTINFO hit;
  hit.point = PointIn(0, 1);
  EXPECT_EQ(grid->HitTest(hit), spanned->item);
  EXPECT_EQ(hit.column, 2);
  EXPECT_EQ(hit.position, 0);
  LReportRect rect;
  ASSERT_TRUE(grid->GetItemRect(spanned->item, 2, rect, RCIR_TEXTTOEND));
  EXPECT_EQ(rect.right, 300 - 6);
}

}  // namespace
}  // namespace gridtest
