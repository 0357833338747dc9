/*
 * Checks the number format of a line selector and its model, which gathers typed digits into a
 * line number and keeps a range of selected lines. Times are passed in as milliseconds, so the
 * tests need no clock. Digits collect until a call to TakeTypedLine comes long enough after the
 * last one; that call returns the number and clears it, and 0 means there is no line to go to.
 */
#include "dialogs/controls/model/LLineSelectorModel.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatThousands, GroupsOfThreeJoinedByDots) {
  EXPECT_EQ(FormatThousands(0), u"0");
  EXPECT_EQ(FormatThousands(999), u"999");
  EXPECT_EQ(FormatThousands(1000), u"1.000");
  EXPECT_EQ(FormatThousands(1005), u"1.005");
  EXPECT_EQ(FormatThousands(1234567), u"1.234.567");
}

TEST(LineSelectorModel, TypedDigitsGoOffAfterThePause) {
  LLineSelectorModel model;
  EXPECT_EQ(model.TakeTypedLine(5000), 0u);
  // 1, 2, 3 quickly, then a wait: line 123.
  model.OnDigit('1', 1000);
  model.OnDigit('2', 1200);
  model.OnDigit('3', 1400);
  EXPECT_EQ(model.TakeTypedLine(2000), 0u) << "not yet 750 ms after the last digit";
  EXPECT_TRUE(model.HasPendingDigits());
  // This is 751 ms after the digit at 1400; the call at 2000 came after only 600.
  EXPECT_EQ(model.TakeTypedLine(2151), 123u);
  EXPECT_FALSE(model.HasPendingDigits());
  // 1, a pause, then 2: line 1, then line 2.
  model.OnDigit('1', 3000);
  EXPECT_EQ(model.TakeTypedLine(3800), 1u);
  model.OnDigit('2', 3900);
  EXPECT_EQ(model.TakeTypedLine(4700), 2u);
  // A typed 0 goes nowhere; a number beyond the line numbers neither.
  model.OnDigit('0', 5000);
  EXPECT_EQ(model.TakeTypedLine(6000), 0u);
  for (char c : std::string("99999999999")) model.OnDigit(c, 7000);
  EXPECT_EQ(model.TakeTypedLine(8000), 0u);
}

TEST(LineSelectorModel, SelectionByClicksAndShiftKeys) {
  LLineSelectorModel model;
  EXPECT_FALSE(model.GrowSelection()) << "nothing selected";
  model.Click(10, false);
  EXPECT_TRUE(model.IsSelected(10));
  EXPECT_FALSE(model.ShrinkSelection()) << "one line stays selected";
  EXPECT_TRUE(model.GrowSelection());
  EXPECT_EQ(model.SelectionEnd(), 11u);
  model.Click(5, true);
  EXPECT_EQ(model.SelectionStart(), 5u);
  model.Click(20, true);
  EXPECT_EQ(model.SelectionEnd(), 20u);
  EXPECT_TRUE(model.IsSelected(15));
  // A click without shift drops the old range.
  model.Click(3, false);
  EXPECT_FALSE(model.IsSelected(5));
}
