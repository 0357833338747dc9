// A whole new text put into the editing component as one undo step that
// changes only what differs, cut between characters.

#include "editor/document/TextReplacement.h"

#include <gtest/gtest.h>

#include "FakeEditingComponent.h"

namespace {

TEST(TextReplacement, OnlyTheDifferingCharactersChange) {
  const struct {
    const char* old;
    const char* text;
    size_t start, oldEnd, newEnd;
  } cases[] = {
      {"{\"a\": 1}", "{\"a\": 1}", 8, 8, 8},
      {"{\"a\": 1}", "{\"a\": 25}", 6, 7, 8},
      {"[1,2]", "[1,2,3]", 4, 4, 6},
      {"[1,2,3]", "[1,3]", 3, 5, 3},
      // "é" and "è" share their first byte: the change takes the whole character.
      {"\"caf\xc3\xa9\"", "\"caf\xc3\xa8\"", 4, 6, 6},
      // Two characters that share their last byte.
      {"x\xc3\xa9y", "x\xc2\xa9y", 1, 3, 3},
      {"", "{}", 0, 0, 2},
      {"{}", "", 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LTextChange change = FindTextChange(c.old, c.text);
    EXPECT_EQ(change.start, c.start);
    EXPECT_EQ(change.oldEnd, c.oldEnd);
    EXPECT_EQ(change.newEnd, c.newEnd);
  }
}

TEST(TextReplacement, IsOneUndoStepThatKeepsTheHistoryAndItsSavePoint) {
  FakeEditingComponent component;
  component.AppendText("{\"a\": 1, \"b\": 2}");
  component.EmptyUndoBuffer();
  component.SetSavePoint();
  component.SetSelection(15, 15);
  component.Type("0");
  ReplaceChangedText(component, "{\"a\": 1, \"b\": 20, \"c\": 3}");
  EXPECT_EQ(component.Text(), "{\"a\": 1, \"b\": 20, \"c\": 3}");
  // Equal texts change nothing and make no step.
  ReplaceChangedText(component, "{\"a\": 1, \"b\": 20, \"c\": 3}");
  component.Undo();
  EXPECT_EQ(component.Text(), "{\"a\": 1, \"b\": 20}");
  component.Undo();
  EXPECT_EQ(component.Text(), "{\"a\": 1, \"b\": 2}");
  EXPECT_FALSE(component.IsModified());
  EXPECT_FALSE(component.CanUndo());
}

}  // namespace
