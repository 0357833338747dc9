/*
 * Checks the text form of a report row, in which a cell is five numbers in parentheses, then its
 * text, then a separator character. The tests write entries, join them into a row, and read or
 * edit that row by cell index. The fifth number is the text's length, which tells a reader where
 * the entry ends.
 */
#include "dialogs/controls/model/ReportCells.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportCells, EntriesCarryFiveNumbersTheTextAndTheSeparator) {
  EXPECT_EQ(FormatReportCell(3, -1, 1, 2, std::u16string_view(u"abc"), u'|'), u"(3,-1,1,2,3)abc|");
  EXPECT_EQ(FormatReportCell(-1, -1, -1, -1, std::u16string_view(u""), u'|'), u"(-1,-1,-1,-1,0)|");
  // An empty cell has length -1, while a cell with an empty text has 0.
  EXPECT_EQ(EmptyReportCell(u';'), u"(-1,-1,-1,-1,-1);");
}

TEST(ReportCells, ATextWithTheSeparatorStaysOneCell) {
  // The first entry reads (-1,-1,-1,-1,3)a|b| and its count of 3 covers the inner separator.
  std::u16string row = FormatReportCell(-1, -1, -1, -1, std::u16string_view(u"a|b"), u'|') +
                       FormatReportCell(5, -1, -1, -1, std::u16string_view(u"c"), u'|');
  LReportCell cell;
  ASSERT_TRUE(GetReportCell(row, 0, cell));
  EXPECT_EQ(cell.text, u"a|b");
  ASSERT_TRUE(GetReportCell(row, 1, cell));
  EXPECT_EQ(cell.text, u"c");
  EXPECT_EQ(cell.image, 5);
  EXPECT_FALSE(GetReportCell(row, 2, cell));
}

TEST(ReportCells, InsertReplaceAndRemoveByIndex) {
  std::u16string row = EmptyReportCell(u'|') + EmptyReportCell(u'|');
  ASSERT_TRUE(ReplaceReportCell(row, 1, FormatReportCell(-1, -1, -1, -1, u"x", u'|')));
  ASSERT_TRUE(InsertReportCell(row, 0, FormatReportCell(-1, -1, 2, -1, u"first", u'|')));
  ASSERT_TRUE(InsertReportCell(row, 3, EmptyReportCell(u'|')));   // at the end
  EXPECT_FALSE(InsertReportCell(row, 5, EmptyReportCell(u'|')));  // past the end
  LReportCell cell;
  ASSERT_TRUE(GetReportCell(row, 0, cell));
  EXPECT_EQ(cell.text, u"first");
  EXPECT_EQ(cell.check, 2);
  ASSERT_TRUE(GetReportCell(row, 1, cell));
  EXPECT_TRUE(cell.IsEmpty());
  ASSERT_TRUE(GetReportCell(row, 2, cell));
  EXPECT_EQ(cell.text, u"x");
  ASSERT_TRUE(RemoveReportCell(row, 1));
  ASSERT_TRUE(GetReportCell(row, 1, cell));
  EXPECT_EQ(cell.text, u"x");
  EXPECT_FALSE(RemoveReportCell(row, 3));
}

TEST(ReportCells, MalformedEntriesAreNotRead) {
  LReportCell cell;
  // The third entry claims 9 characters but only 6 follow, and the last one lacks its separator.
  for (const char16_t* text :
       {u"", u"(1,2,3,4)x|", u"(1,2,3,4,9)short|", u"1,2,3,4,5)|", u"(a,2,3,4,0)|", u"(1,2,3,4,0)"})
    EXPECT_FALSE(GetReportCell(text, 0, cell)) << "entry of " << std::u16string_view(text).size();
}

}  // namespace
