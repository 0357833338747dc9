#include "frame/SharedRoutines.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatNumberGrouped, GroupsOfThreeJoinedByDotsWhateverTheLocale) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"1234567", u"1.234.567"},
      {u"999", u"999"},
      {u"1000", u"1.000"},
      {u"0", u"0"},
      {u"007", u"7"},
      {u"1234.5", u"1.235"},
      {u"999.9", u"1.000"},
      {u"0.4", u"0"},
      {u".6", u"1"},
      {u"-1234", u"(1.234)"},
      {u"-0.2", u"0"},
      {u"", u""},
      {u"12a", u""},
      {u"-", u""},
      {u"1.2.3", u""},
      {u"1,000", u""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(FormatNumberGrouped(in), out) << "input size " << in.size();
}

TEST(ParseDecimalInteger, TrueOnlyWhenTheWholeTextIsTheNumber) {
  std::int64_t value = 7;
  EXPECT_FALSE(ParseDecimalInteger(u"", value));
  EXPECT_EQ(value, 7);  // untouched by an empty text

  EXPECT_TRUE(ParseDecimalInteger(u"42", value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(ParseDecimalInteger(u"42a", value));
  EXPECT_EQ(value, 42);  // still stored
  EXPECT_TRUE(ParseDecimalInteger(u"-9223372036854775808", value));
  EXPECT_EQ(value, INT64_MIN);
  EXPECT_FALSE(ParseDecimalInteger(u"abc", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(ParseDecimalInteger(u" 5", value));  // leading blanks, as the C conversion reads them
  EXPECT_EQ(value, 5);
}

TEST(DateTimeFormatForLocale, FollowsTheLocalesOrderAndSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"%m/%d/%y", "%m/%d/%Y %X"},  // en_US
      {"%d.%m.%Y", "%d.%m.%Y %X"},  // de_DE
      {"%Y-%m-%d", "%Y-%m-%d %X"},  // sv_SE
      {"%d/%m/%Y", "%d/%m/%Y %X"},  // en_GB
      // One separator, the first, serves both places.
      {"%Y年%m月%d日", "%Y年%m年%d %X"},
      {"%e. %B %Y", "%d. %m. %Y %X"},
      {"%H:%M", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DateTimeFormatForLocale(in), out) << in;
}

TEST(FormatLocalDateTime, TheCLocaleGivesMonthDayYearAndTheTime) {
  // The C locale's date format is "%m/%d/%y".
  ::setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatLocalDateTime(0), u"01/01/1970 00:00:00");
  EXPECT_EQ(FormatLocalDateTime(INT64_MAX), u"");
}

}  // namespace
