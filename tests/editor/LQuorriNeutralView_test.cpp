/*
 * Asks the kViewJSONSchema view of a fixture built with false to read, search, edit and report the
 * caret, and expects the calls to fail quietly. The text, encoding and caret variables start with
 * values such as 7 or 3, 4, 5, so a view that wrote zeros or empty text would be noticed.
 */
#include "editor/document/LQuorriNeutralView.h"

#include <gtest/gtest.h>

#include "foundation/LMemChunkBuffer.h"
#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

TEST(NeutralView, LeavesTheCallersOutputsAsTheyWere) {
  DocumentFixture fixture(false);
  LQuorriView& view = fixture.document->View(kViewJSONSchema);
  std::u16string text = u"caller's";
  view.GetText(text);
  EXPECT_EQ(text, u"caller's");
  LMemChunkBuffer buffer;
  int encoding = 7;
  view.GetTextBuffer(buffer, encoding);
  EXPECT_FALSE(buffer.HasChunks());
  EXPECT_EQ(encoding, 7);
  int line = 3, column = 4, length = 5;
  view.GetCaret(line, column, length);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(length, 5);
  // Starts false, so only a wrongly reported match would change it.
  bool found = false;
  EXPECT_FALSE(view.Replace(u"a", u"b", false, false, false, found));
  EXPECT_FALSE(found);
  EXPECT_EQ(view.SaveCaretLocation(), nullptr);
  view.RestoreCaretLocation(nullptr);
  std::unique_ptr<LValidateResults> errors;
  std::u16string pointer;
  EXPECT_FALSE(view.GetJSONPointerAtCaret(pointer, errors));
  EXPECT_FALSE(view.ExecuteEditCommand(57634));
  EXPECT_FALSE(view.SetText(u"{}", true, true, false));
  EXPECT_EQ(view.CheckWellFormed(), nullptr);
}

}  // namespace
