#include "foundation/StringConvert.h"

#include <gtest/gtest.h>

#include "foundation/ShownBytes.h"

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
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_FALSE(valid);
}

// The conversion takes ASCII eight bytes at a time: a sequence or a bad byte
// at any place inside or after such a run converts as on its own.
TEST(StringConvert, SequencesAtEveryPlaceOfAnAsciiRun) {
  const struct {
    std::string bytes;
    std::u16string units;
    bool valid;
  } pieces[] = {
      {"\xC3\xA9", u"\u00e9", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\xFF", u"\uFFFD", false},
      {"\xE2\x82", u"\uFFFD\uFFFD", false},
  };
  for (const auto& piece : pieces)
    for (std::size_t before = 0; before <= 17; ++before)
      for (const std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string input = std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        const std::u16string expected =
            std::u16string(before, u'a') + piece.units + std::u16string(after, u'z');
        bool valid = !piece.valid;
        EXPECT_EQ(Utf8ToUtf16(input, &valid), expected) << before << " " << after;
        EXPECT_EQ(valid, piece.valid) << before << " " << after;
        EXPECT_EQ(IsWellFormedUtf8(input), piece.valid);
      }
}

// The other way ASCII goes four units at a time: a character outside ASCII,
// a surrogate pair or a lone surrogate at any place inside or after such a
// run converts as on its own, and an appending conversion keeps what the
// string held.
TEST(StringConvert, UnitsAtEveryPlaceOfAnAsciiRunToUtf8) {
  const struct {
    std::u16string units;
    std::string bytes;
    bool valid;
  } pieces[] = {
      {u"\u00e9", "\xC3\xA9", true},
      {u"\u20ac", "\xE2\x82\xAC", true},
      {u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD", false},
      {std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD", false},
      {u"\u007f", "\x7F", true},
      {u"\u0080", "\xC2\x80", true},
  };
  // Runs around the 4- and 16-unit steps of the ASCII sweeps.
  for (const auto& piece : pieces)
    for (std::size_t before = 0; before <= 33; ++before)
      for (const std::size_t after : {0, 1, 3, 4, 5, 15, 16, 17}) {
        const std::u16string input =
            std::u16string(before, u'a') + piece.units + std::u16string(after, u'z');
        const std::string expected =
            std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        bool valid = !piece.valid;
        EXPECT_EQ(Utf16ToUtf8(input, &valid), expected) << before << " " << after;
        EXPECT_EQ(valid, piece.valid) << before << " " << after;
        std::string appended = "head";
        AppendUtf16AsUtf8(input, appended);
        EXPECT_EQ(appended, "head" + expected) << before << " " << after;
      }
}

// A long text converts in blocks of 65,536 units: a character, a pair or a
// lone surrogate at and around a block's edge converts as on its own, and a
// text of several blocks as the sum of its pieces.
TEST(StringConvert, LongTextsConvertAsTheirPieces) {
  constexpr std::size_t kBlock = 65536;
  const struct {
    std::u16string units;
    std::string bytes;
    bool valid;
  } pieces[] = {
      {u"\u00e9", "\xC3\xA9", true},
      {u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD", false},
      {std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD", false},
  };
  for (const auto& piece : pieces)
    for (const std::size_t before : {kBlock - 3, kBlock - 2, kBlock - 1, kBlock, 2 * kBlock - 1})
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, kBlock + 5}) {
        const std::u16string input =
            std::u16string(before, u'a') + piece.units + std::u16string(after, u'z');
        const std::string expected =
            std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        bool valid = !piece.valid;
        std::string appended = "head";
        AppendUtf16AsUtf8(input, appended, &valid);
        EXPECT_TRUE(appended == "head" + expected) << before << " " << after;
        EXPECT_EQ(valid, piece.valid) << before << " " << after;
      }
  // Mostly not ASCII: the text outgrows the room made for it.
  std::u16string wide;
  std::string bytes;
  for (std::size_t i = 0; i < 3 * kBlock; ++i) {
    wide += i % 5 == 4 ? u"\U0001F600" : u"\u20ac";
    bytes += i % 5 == 4 ? "\xF0\x9F\x98\x80" : "\xE2\x82\xAC";
  }
  bool valid = false;
  EXPECT_TRUE(Utf16ToUtf8(wide, &valid) == bytes);
  EXPECT_TRUE(valid);
}

TEST(StringConvert, BytesAtEveryPlaceOfAnAsciiRunToUtf16) {
  const struct {
    std::string bytes;
    std::u16string units;
    bool valid;
  } pieces[] = {
      {"\xC3\xA9", u"\u00e9", true},
      {"\xE2\x82\xAC", u"\u20ac", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\x7F", u"\u007f", true},
      {"\xC2\x80", u"\u0080", true},
      {"\x80", u"\uFFFD", false},
      {"\xFF", u"\uFFFD", false},
      {"\xE2\x82", u"\uFFFD\uFFFD", false},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
  };
  // Runs around the 8- and 16-byte steps of the ASCII sweeps.
  for (const auto& piece : pieces)
    for (std::size_t before = 0; before <= 33; ++before)
      for (const std::size_t after : {0, 1, 7, 8, 9, 15, 16, 17}) {
        const std::string input = std::string(before, 'a') + piece.bytes + std::string(after, 'z');
        const std::u16string expected =
            std::u16string(before, u'a') + piece.units + std::u16string(after, u'z');
        bool valid = !piece.valid;
        EXPECT_EQ(Utf8ToUtf16(input, &valid), expected) << before << " " << after;
        EXPECT_EQ(valid, piece.valid) << before << " " << after;
        std::u16string appended = u"head";
        AppendUtf8AsUtf16(input, appended);
        EXPECT_EQ(appended, u"head" + expected) << before << " " << after;
      }
}

TEST(StringConvert, CodePointsCountAPairOnceAndALoneHalfOnItsOwn) {
  const char16_t high = 0xD83D, low = 0xDE00;
  struct Case {
    std::u16string text;
    std::size_t count;
  };
  const Case cases[] = {
      {u"", 0},
      {u"abc", 3},
      {u"a\U0001F600b", 3},
      {std::u16string{high}, 1},
      {std::u16string{low, high}, 2},
      {std::u16string{u'a', high}, 2},
      {std::u16string{high, high, low}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CountCodePoints(c.text), c.count) << c.text.size();
}

TEST(StringConvert, EscapedFormShowsEveryIllFormedByte) {
  const struct {
    std::string bytes;
    std::u16string shown;
  } cases[] = {
      {"plain.xml", u"plain.xml"},
      {"b\xFF.xml", u"b\\xFF.xml"},
      {"\xC3(\xE2\x82", u"\\xC3(\\xE2\\x82"},  // a stray lead, a truncated sequence
      {"\xED\xA0\x80", u"\\xED\\xA0\\x80"},    // an encoded surrogate
      {"\xC3\xA9\xF0\x9F\x98\x80\x80", u"\u00E9\U0001F600\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16Escaped(c.bytes), c.shown) << c.bytes;
    // The text form of a name keeps every byte, and shows alike.
    const std::u16string text = FileNameToText(c.bytes);
    EXPECT_EQ(FileNameToBytes(text), c.bytes) << c.bytes;
    EXPECT_EQ(ShownFileName(text), c.shown) << c.bytes;
  }
}

// A name that is not UTF-8 and the name its decoding with U+FFFD gives are
// two names; text that no name gives (a lone high surrogate, a pair) is
// written as UTF-8 is, so it opens no byte of its own.
TEST(StringConvert, FileNameTextsKeepNamesApart) {
  EXPECT_NE(FileNameToText("b\xFF.xml"), FileNameToText("b\xEF\xBF\xBD.xml"));
  EXPECT_EQ(FileNameToText("b\xEF\xBF\xBD.xml"), u"b\uFFFD.xml");
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {std::u16string{u'a', char16_t(0xDCFF)}, "a\xFF"},
      {std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {std::u16string{char16_t(0xD800), char16_t(0xDC80)}, "\xF0\x90\x82\x80"},
      {std::u16string{char16_t(0xD800)}, "\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xDC7F)}, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameToBytes(c.text), c.bytes) << c.bytes;
  EXPECT_EQ(ShownFileName(std::u16string{char16_t(0xD800), char16_t(0xDC80)}),
            (std::u16string{char16_t(0xD800), char16_t(0xDC80)}));
}
