/*
 * Checks printf-style formatting into UTF-16 text and the conversions between numbers and text.
 * Unlike printf, the formatter knows the type of each argument, so a mismatch is converted instead
 * of misread. Number conversions must not depend on the process locale, and parsing takes the
 * whole text or nothing.
 */
#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

TEST(TextFormat, FormatsTheTemplatesOfTheSystem) {
  struct Case {
    std::u16string got, expected;
  };
  const Case cases[] = {
      {FormatText(u"Line %d: %s", 12, u"bad"), u"Line 12: bad"},
      {FormatText(u"%02ld:%02ld", 5L, 7L), u"05:07"},
      {FormatText(u"%0.4d", 42), u"0042"},
      {FormatText(u"%5d|%-5d|", 42, 42), u"   42|42   |"},
      {FormatText(u"%+d %+d", 3, -3), u"+3 -3"},
      {FormatText(u"%x %X %#x %o", 255, 255, 255, 8), u"ff FF 0xff 10"},
      {FormatText(u"%u", 4294967295u), u"4294967295"},
      {FormatText(u"%I64d", -9223372036854775807LL - 1), u"-9223372036854775808"},
      {FormatText(u"%.3f %f", 3.14159, 2.5), u"3.142 2.500000"},
      {FormatText(u"%08.2f", -3.5), u"-0003.50"},
      {FormatText(u"%e", 12345.678), u"1.234568e+04"},
      {FormatText(u"%g", 0.0001), u"0.0001"},
      {FormatText(u"%s and %S", "utf8 \xC3\xA9", std::u16string(u"wide")), u"utf8 \u00e9 and wide"},
      {FormatText(u"%.2s|%4s", u"abcdef", u"x"), u"ab|   x"},
      {FormatText(u"%c%c", 65, char16_t(0x20AC)), u"A\u20ac"},
      {FormatText(u"100%% done"), u"100% done"},
      {FormatText(u"%*d", 4, 7), u"   7"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

// A missing argument leaves nothing in its place, while an unknown or unfinished specifier is
// copied as it stands.
TEST(TextFormat, ForgivesMismatchedAndMissingArguments) {
  EXPECT_EQ(FormatText(u"%s", 42), u"42");
  EXPECT_EQ(FormatText(u"%d", u"17"), u"17");
  EXPECT_EQ(FormatText(u"a %d b %s c"), u"a  b  c");
  EXPECT_EQ(FormatText(u"trailing %"), u"trailing %");
  EXPECT_EQ(FormatText(u"%y", 1), u"%y");
}

TEST(TextFormat, NumbersIgnoreTheProcessLocale) {
  // The call returns null if this locale is not installed; the checks then run under the current
  // one and no reset is needed. Otherwise the reset matters, because the locale belongs to the
  // whole process and later tests share it.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(DoubleToText(0.5), u"0.5");
  // 1.25 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(FormatText(u"%.1f", 1.25), u"1.2");
  double d = 0;
  EXPECT_TRUE(TextToDouble(u"1.5", d));
  EXPECT_EQ(d, 1.5);
  if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(TextFormat, ParsesWholeNumbersOnly) {
  std::int64_t i = -1;
  EXPECT_TRUE(TextToInt64(u"-42", i));
  EXPECT_EQ(i, -42);
  EXPECT_TRUE(TextToInt64(u"+7", i));
  EXPECT_EQ(i, 7);
  for (const char16_t* bad : {u"", u"12a", u" 1", u"9223372036854775808", u"+", u"1.0"}) {
    // Reset before each text, so a parser that stores a partial result, such as 12 from "12a", is
    // caught.
    i = 5;
    EXPECT_FALSE(TextToInt64(bad, i)) << std::u16string(bad).size();
    EXPECT_EQ(i, 5);
  }
  std::uint64_t u = 0;
  EXPECT_FALSE(TextToUInt64(u"-1", u));
  EXPECT_TRUE(TextToUInt64(u"18446744073709551615", u));
  EXPECT_EQ(u, std::numeric_limits<std::uint64_t>::max());

  double d = 0;
  EXPECT_TRUE(TextToDouble(u"-2.5e3", d));
  EXPECT_EQ(d, -2500.0);
  // An exponent without digits refuses the whole text; it is not read as 1.
  EXPECT_FALSE(TextToDouble(u"1e", d));
  EXPECT_EQ(DoubleToText(1.0), u"1");
  EXPECT_EQ(DoubleToText(0.1), u"0.1");
  EXPECT_EQ(DoubleToText(1e300), u"1e+300");
}
