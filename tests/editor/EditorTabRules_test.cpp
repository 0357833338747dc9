/*
 * Checks the plain rules behind the editor's tabs: how an area splits into two groups, which tab
 * follows on cycling or closing, and the texts shown for titles and encodings. The tests call free
 * functions with plain values and keep no state between them.
 */
#include "editor/document/EditorTabRules.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorTabRules, SplitSharesTheAreaWithAGap) {
  const LTabGroupLayout unsplit = TabGroupLayout(0, 0, 800, 600, false);
  EXPECT_EQ(unsplit.left, (LTabGroupRect{0, 0, 800, 600}));
  EXPECT_EQ(unsplit.right, (LTabGroupRect{0, 0, 0, 0}));
  // The arguments are edges but the rects hold width and height, so 811 - 10 is the 801 halved
  // below and 620 - 20 is the height 600.
  const LTabGroupLayout split = TabGroupLayout(10, 20, 811, 620, true);
  // (801 / 2) - 2 = 398; the right group starts 4 further and ends 2 short.
  EXPECT_EQ(split.left, (LTabGroupRect{10, 20, 398, 600}));
  EXPECT_EQ(split.right, (LTabGroupRect{412, 20, 397, 600}));
}

TEST(EditorTabRules, CtrlTabWrapsAroundTheGroup) {
  struct Case {
    int current, count;
    bool backwards;
    int expected;
  };
  for (const Case& c : {Case{2, 3, false, 0}, Case{0, 3, true, 2}, Case{1, 3, false, 2},
                        Case{1, 3, true, 0}, Case{0, 1, false, 0}, Case{0, 0, false, -1}}) {
    EXPECT_EQ(CycledTabIndex(c.current, c.count, c.backwards), c.expected)
        << c.current << "/" << c.count << (c.backwards ? " back" : "");
  }
}

TEST(EditorTabRules, ClosingActivatesTheNextTabOrThePreviousOne) {
  EXPECT_EQ(TabActivatedAfterClose(0, 3), 0);  // the former second tab
  // The result counts in the list after the removal: index 1 is the tab that was third before.
  EXPECT_EQ(TabActivatedAfterClose(1, 3), 1);
  EXPECT_EQ(TabActivatedAfterClose(2, 3), 1);  // the last closes: the previous
  EXPECT_EQ(TabActivatedAfterClose(0, 1), -1);
}

TEST(EditorTabRules, TitlesOfNewDocumentsAndTabs) {
  EXPECT_EQ(UntitledTitle(0), u"Untitled1");
  EXPECT_EQ(UntitledTitle(2), u"Untitled3");
  EXPECT_EQ(TabTitle(u"a.json", true), u"a.json*");
  EXPECT_EQ(TabTitle(u"a.json", false), u"a.json");
}

TEST(EditorTabRules, EncodingTextTellsMarkAndByteOrder) {
  EXPECT_EQ(EncodingStatusText(kEncodingUtf16, true, false), u"UTF-16 BOM LE");
  // With the last flag set, UTF-8 still shows no byte order.
  EXPECT_EQ(EncodingStatusText(kEncodingUtf8, false, true), u"UTF-8");
  EXPECT_EQ(EncodingStatusText(kEncodingUtf8, true, true), u"UTF-8 BOM");
}

}  // namespace
