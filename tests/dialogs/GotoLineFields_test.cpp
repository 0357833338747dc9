/*
 * Checks how the text of a "go to" field is read as a number from 1 up to a given maximum, and the
 * message that names this range.
 */
#include "dialogs/controls/model/GotoLineFields.h"

#include <gtest/gtest.h>

namespace {

TEST(GotoLineFields, OnlyWholeNumbersInRangeAreRead) {
  struct Case {
    const char16_t* text;
    std::int64_t maximum;
    bool ok;
    std::int64_t value;
  };
  // The maximum itself is accepted and the next number refused. Spaces around the number are
  // allowed, spaces within it are not.
  const Case cases[] = {
      {u"1", kGotoLineMaximum, true, 1},
      {u" 42 ", kGotoLineMaximum, true, 42},
      {u"999999999", kGotoLineMaximum, true, 999999999},
      {u"1000000000", kGotoLineMaximum, false, 0},
      {u"999999999999", kGotoPositionMaximum, true, 999999999999},
      {u"1000000000000", kGotoPositionMaximum, false, 0},
      {u"99999999999999999999999", kGotoPositionMaximum, false, 0},  // no overflow
      {u"0", kGotoLineMaximum, false, 0},
      {u"", kGotoLineMaximum, false, 0},
      {u"  ", kGotoLineMaximum, false, 0},
      {u"-3", kGotoLineMaximum, false, 0},
      {u"1e3", kGotoLineMaximum, false, 0},
      {u"12 3", kGotoLineMaximum, false, 0},
  };
  for (const Case& c : cases) {
    // A value no successful read can give, so the check below shows that a refused text leaves the
    // variable untouched.
    std::int64_t value = -7;
    EXPECT_EQ(ReadGotoLineField(c.text, c.maximum, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -7);
  }
  EXPECT_EQ(GotoLineRangeMessage(kGotoLineMaximum),
            u"Please enter an integer between 1 and 999999999.");
}

}  // namespace
