// Selection runs, undo and redo with the modified notifications, and the
// structure commands with their undo steps.
#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

using gridtest::TestDocument;
using Notification = TestDocument::Notification;

// Every test gets its own fixture and so a new document: "/p" with five items and "/q" with one
// member, an empty undo list and no earlier notifications.
class GridSelection : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(doc.model.SetText(u"{\"p\": [1, 2, 3, 4, 5], \"q\": {\"x\": 1}}"));
    // A copy of the child pointers, so the indices keep the first order when the children change.
    // A pointer is good only while its box lives, so tests that delete look boxes up by path
    // afterwards.
    items = doc.At(u"/p")->children;
  }
  TestDocument doc;
  std::vector<LGridBox*> items;
};

TEST_F(GridSelection, ControlClickUnderAnotherParentChangesNothing) {
  // Looked up first, because At() goes through SelectBoxByPath and would disturb the selection
  // made on the next line.
  LGridBox* x = doc.At(u"/q/x");
  doc.grid.SelectBox(items[0]);
  EXPECT_FALSE(doc.grid.AddToSelection(x));
  EXPECT_EQ(doc.grid.SelectionSize(), 1u);
}

TEST_F(GridSelection, ShiftClickCoversTheRangeBetween) {
  struct Case {
    int selected;
    int clicked;
    std::vector<int> expected;
  };
  // The click may lie before or after the selected box. From 4 back to 2 the run is still 2, 3, 4
  // in document order, not in click order. The second case also shows that SelectBox starts
  // afresh, as box 4 of the first case is gone.
  const Case cases[] = {{4, 2, {2, 3, 4}}, {0, 3, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    doc.grid.SelectBox(items[c.selected]);
    ASSERT_TRUE(doc.grid.ExtendSelectionTo(items[c.clicked]));
    std::vector<LGridBox*> run;
    doc.grid.GetSelection(run);
    std::vector<LGridBox*> expected;
    for (int i : c.expected) expected.push_back(items[i]);
    EXPECT_EQ(run, expected);
  }
}

TEST_F(GridSelection, TheRunEndsAtTheFirstGap) {
  doc.grid.SelectBox(items[0]);
  doc.grid.AddToSelection(items[1]);
  // Item 2 stays unselected, which makes the gap: the run is 0, 1, and 3 lies beyond it.
  doc.grid.AddToSelection(items[3]);
  std::vector<LGridBox*> run;
  doc.grid.GetSelection(run);
  EXPECT_EQ(run, (std::vector<LGridBox*>{items[0], items[1]}));
  // GetSelection only reports the run; this call also drops item 3 from the selection, so the size
  // goes from three to two.
  doc.grid.TrimSelectionToRun();
  EXPECT_EQ(doc.grid.SelectionSize(), 2u);
}

TEST_F(GridSelection, UndoAndRedoReportTheSavedPosition) {
  doc.grid.SelectBox(items[0]);
  doc.grid.DeleteSelection(true);
  // A Notification reads {backToClean, modified}. The text just set counts as saved, so the first
  // deletion leaves the clean state, Undo returns to it and Redo leaves it again.
  EXPECT_EQ(doc.notifications.back(), (Notification{false, true}));
  doc.grid.Undo();
  EXPECT_EQ(doc.notifications.back(), (Notification{true, false}));
  doc.grid.Redo();
  EXPECT_EQ(doc.notifications.back(), (Notification{false, true}));
  // A save point after two steps: undoing back to it is clean again.
  doc.grid.SelectBox(doc.At(u"/p/0"));
  doc.grid.DeleteSelection(true);
  // Two deletions are applied here, and this becomes the clean state. The third one leaves it and
  // the first Undo comes back to it.
  doc.grid.SetSavedPosition();
  doc.grid.SelectBox(doc.At(u"/p/0"));
  doc.grid.DeleteSelection(true);
  doc.grid.Undo();
  EXPECT_EQ(doc.notifications.back(), (Notification{true, false}));
  // Now one step before the save point. This is modified too: clean means at the saved position,
  // not merely few steps.
  doc.grid.Undo();
  EXPECT_EQ(doc.notifications.back(), (Notification{false, true}));
}

TEST_F(GridSelection, DeletingTheLastChildSelectsWhatFollowsAndUndoSelectsNothing) {
  LGridBox* x = doc.At(u"/q/x");
  ASSERT_NE(x, nullptr);
  // The last item has no sibling after it, so the caret goes on to "/q", the next box after the
  // parent.
  doc.grid.SelectBox(items[4]);
  doc.grid.DeleteSelection(true);
  EXPECT_EQ(doc.model.GetCaretBox(), doc.At(u"/q"));
  // Undo and redo bring the boxes back (or take them again) and leave
  // nothing selected, also what the step's own insertion selected.
  doc.grid.Undo();
  // Asked before the next At(), which itself selects a box.
  EXPECT_FALSE(doc.grid.HasSelection());
  EXPECT_EQ(doc.At(u"/p")->children.size(), 5u);
  // At() has just selected "/p", so the check after this Redo shows that the step clears a
  // selection it finds.
  doc.grid.Redo();
  EXPECT_FALSE(doc.grid.HasSelection());
  doc.grid.Undo();
  EXPECT_FALSE(doc.grid.HasSelection());
}

TEST_F(GridSelection, DroppedDeleteStepsFreeTheirBoxesOnlyWhenOutOfTheTree) {
  // Out of the tree in the undo list: cleared with it (LeakSanitizer checks).
  doc.grid.SelectBox(items[0]);
  doc.grid.DeleteSelection(true);
  // The step goes and the deleted box with it, so items[0] must not be used from here on.
  doc.grid.ClearUndoList();
  EXPECT_EQ(doc.At(u"/p")->children.size(), 4u);
  // Undone, then dropped from the redo list: back in the tree, still alive.
  doc.grid.SelectBox(doc.At(u"/p/0"));
  doc.grid.DeleteSelection(true);
  doc.grid.Undo();
  // The undone step still knows the box, but the tree holds it again. If dropping the step freed
  // it, writing the text below would read a dead box.
  doc.grid.ClearRedoList();
  // Four, not five: item 1 went for good with the cleared undo list, and only item 2 came back.
  ASSERT_EQ(doc.At(u"/p")->children.size(), 4u);
  EXPECT_EQ(doc.Text(u""), u"{\"p\": [2, 3, 4, 5], \"q\": {\"x\": 1}}");
}

TEST_F(GridSelection, UndoOfAGroupRemovesTheLaterBoxFirst) {
  doc.grid.SelectBox(items[0]);
  // Steps made until CommitGroup become one entry, so a single Undo takes seven children back to
  // five and a single Redo makes them seven again.
  doc.grid.UndoList().BeginGroup();
  LGridBox* a = nullptr;
  LGridBox* b = nullptr;
  doc.grid.CreateNewBox(doc.At(u"/p"), nullptr, kGridBoxValue, false, false, &a);
  doc.grid.CreateNewBox(doc.At(u"/p"), nullptr, kGridBoxValue, false, false, &b);
  doc.grid.UndoList().CommitGroup();
  EXPECT_EQ(doc.At(u"/p")->children.size(), 7u);
  doc.grid.Undo();
  EXPECT_EQ(doc.At(u"/p")->children.size(), 5u);
  doc.grid.Redo();
  EXPECT_EQ(doc.At(u"/p")->children.size(), 7u);
}

TEST_F(GridSelection, CopyWritesTheSelectedMembersOrItems) {
  TestDocument two;
  ASSERT_TRUE(two.model.SetText(u"{\"a\": 1, \"b\": \"x\", \"c\": [true, null]}"));
  // All four boxes are fetched before the first selection, since each At() moves it.
  LGridBox* a = two.At(u"/a");
  LGridBox* b = two.At(u"/b");
  LGridBox* c0 = two.At(u"/c/0");
  LGridBox* c1 = two.At(u"/c/1");
  two.grid.SelectBox(a);
  two.grid.AddToSelection(b);
  // Members are wrapped in braces, so the copy is a JSON text of its own; the array items further
  // down get brackets instead.
  EXPECT_EQ(two.model.CopyText(false, false, false), u"{\n\t\"a\": 1,\n\t\"b\": \"x\"\n}");
  // With the first flag the members come compact and without the braces.
  EXPECT_EQ(two.model.CopyText(true, false, false), u"\"a\":1,\"b\":\"x\"");
  // With the last flag only the values are written, one a line, and strings lose their quotes.
  EXPECT_EQ(two.model.CopyText(false, false, true), u"1\nx");
  two.grid.SelectBox(c0);
  two.grid.AddToSelection(c1);
  EXPECT_EQ(two.model.CopyText(false, false, false), u"[\n\ttrue,\n\tnull\n]");
  // Cut copies from the tree before the deletion.
  two.grid.SelectBox(b);
  EXPECT_EQ(two.model.CutText(), u"{\n\t\"b\": \"x\"\n}");
  EXPECT_FALSE(two.model.SelectBoxByPath(u"/b"));
}

TEST_F(GridSelection, PasteInsertsAfterOrReplacesByInsertionState) {
  doc.grid.SelectBox(items[0]);
  // In this state the paste goes after the selected box: the two items of the array are inserted,
  // not the array itself, which makes five children seven and leaves items[0] in front.
  doc.grid.SetInsertionState(1);
  ASSERT_TRUE(doc.model.PasteText(u"[7, 8]"));
  EXPECT_EQ(doc.At(u"/p")->children.size(), 7u);
  EXPECT_EQ(doc.At(u"/p/0"), items[0]);
  doc.grid.SelectBox(items[0]);  // insertion state 2: the box is replaced
  ASSERT_TRUE(doc.model.PasteText(u"[9]"));
  std::u16string text;
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"p\":[9,7,8,2,3,4,5],\"q\":{\"x\":1}}");
  // Taking out the 9 and bringing back the 1 is one step. The earlier paste of 7 and 8 is a step
  // of its own and stays.
  doc.grid.Undo();
  text.clear();
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"p\":[1,7,8,2,3,4,5],\"q\":{\"x\":1}}");
  // Text that is no well-formed JSON is refused.
  EXPECT_FALSE(doc.model.PasteText(u"[oops"));
}

TEST(GridStructure, InsertIntoAnEmptyDocumentOnlyWithoutBoxes) {
  TestDocument doc;
  auto* root = new LGridBox(&doc.grid);
  root->kind = kGridBoxRoot;
  doc.grid.SetRoot(root);
  // With no box to select, the command still works: it makes the first child and opens the editor
  // on its name.
  ASSERT_TRUE(doc.model.ExecuteViewCommand(33057));
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_TRUE(doc.grid.IsEditing());
  EXPECT_EQ(doc.grid.EditPart(), kGridPartName);
  doc.grid.EndInPlaceEdit(false);
  doc.grid.ClearSelection();
  LGridBox* created = nullptr;
  // The document has a box now and nothing is selected, so no place is given for a new one and the
  // insertion is refused.
  EXPECT_FALSE(doc.grid.InsertNewBoxAtSelection(kGridBoxValue, true, &created));
}

TEST(GridStructure, AppendIntoAnObjectPutsTheMemberLastAndNamesIt) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": 1}"));
  doc.grid.SelectBox(doc.At(u""));
  ASSERT_TRUE(doc.model.ExecuteViewCommand(33057));
  ASSERT_TRUE(doc.grid.IsEditing());
  EXPECT_EQ(doc.grid.EditPart(), kGridPartName);
  // The quote in the name is what the test is about: written as typed, it would end the name
  // early.
  doc.editors.Type(u"b\"q");
  doc.grid.EndInPlaceEdit(false);
  // The typed name is escaped, so the text stays JSON.
  EXPECT_EQ(doc.Text(u""), u"{\"a\": 1, \"b\\\"q\": \"\"}");
}

TEST(GridStructure, DropReplacesAValueAndOneUndoRestoresBoth) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"s\": [1, 2, 3], \"t\": [\"v\"]}"));
  LGridBox* s = doc.At(u"/s");
  LGridBox* v = doc.At(u"/t/0");
  doc.grid.SelectBox(s->children[0]);
  doc.grid.ExtendSelectionTo(s->children[2]);
  const int row = doc.grid.RowHeight();
  doc.grid.OnLeftButtonDown(300, s->children[0]->y + 2);
  ASSERT_TRUE(doc.grid.IsDragArmed());
  // The middle of the row of v means replacing it (mode 2), not inserting beside it.
  doc.grid.OnMouseMove(300, v->y + row / 2, true);
  ASSERT_EQ(doc.grid.DropTarget(), v);
  ASSERT_EQ(doc.grid.DropMode(), 2);
  doc.grid.OnLeftButtonUp(300, v->y + row / 2, false, false);
  std::u16string text;
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"s\":[],\"t\":[1,2,3]}");
  // Moving three items out of "s" and replacing "v" are one step, so one Undo restores both
  // arrays.
  doc.grid.Undo();
  text.clear();
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"s\":[1,2,3],\"t\":[\"v\"]}");
  // Redone so that the step again holds the replaced "v" outside the tree when the list is
  // cleared.
  doc.grid.Redo();
  // Dropped from the undo list, the move frees the value it replaced.
  doc.grid.ClearUndoList();
}

TEST(GridStructure, RemoveWhitespaceIsOneUndoStep) {
  TestDocument doc;
  // The escapes stand for a real tab and a real line feed in the values; Undo must bring them back
  // as the same escapes.
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": \" x \", \"b\": \"\\ty\", \"c\": \"z\\n\"}"));
  doc.grid.UndoList().BeginGroup();
  doc.grid.RemoveWhitespace(doc.At(u""));
  doc.grid.UndoList().CommitGroup();
  ASSERT_EQ(doc.grid.UndoList().steps.size(), 1u);
  // The cast holds because CommitGroup put a collection here; the size was asserted first, so
  // there is an entry to read.
  auto* group = static_cast<LGridViewUndoStepCollection*>(doc.grid.UndoList().steps[0].get());
  // The three strings have four blank ends between them: two at "a", one each at "b" and "c".
  EXPECT_EQ(group->steps.size(), 4u);
  std::u16string text;
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"a\":\"x\",\"b\":\"y\",\"c\":\"z\"}");
  doc.grid.Undo();
  text.clear();
  doc.grid.GetRoot()->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  EXPECT_EQ(text, u"{\"a\":\" x \",\"b\":\"\\ty\",\"c\":\"z\\n\"}");
}

}  // namespace
