#include "foundation/StringConvert.h"

#include <gtest/gtest.h>

TEST(StringConvert, RoundTripsEveryPlane) {
  const std::u16string text = u"a\u00e9\u20ac\U0001F600z";
  bool valid = false;
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text, &valid)), text);
  EXPECT_TRUE(valid);
  EXPECT_EQ(Utf16ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
}

TEST(StringConvert, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string input;
    std::u16string expected;
  };
  const Case cases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    bool valid = true;
    EXPECT_EQ(Utf8ToUtf16(c.input, &valid), c.expected) << c.name;
    EXPECT_FALSE(valid) << c.name;
    EXPECT_FALSE(IsWellFormedUtf8(c.input)) << c.name;
  }
  EXPECT_TRUE(IsWellFormedUtf8(""));
  EXPECT_TRUE(IsWellFormedUtf8("\xF0\x9F\x98\x80"));
}

TEST(StringConvert, LoneSurrogatesBecomeReplacementCharacters) {
  bool valid = true;
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b', 0xDC00}, &valid),
            "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_FALSE(valid);
}
