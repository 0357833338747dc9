/*
 * Checks the conversion between encoded bytes and UTF-16 text, mostly through tables of rows that
 * a loop feeds to one or two functions. Small numbers stand for encodings: 0 is UTF-8, 1 is
 * UTF-16, 2 to 22 are the other encodings, and 24 means none chosen or none matched. The path runs
 * from the lookup table through detection of a mark or byte order to decoding, then back through
 * encoding and writing a mark. Decoding takes the encoding as an in-out argument, so a caller that
 * passes 24 learns what was detected.
 */
#include "foundation/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace std::string_literals;

namespace {

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

struct Decoded {
  bool ok;
  std::u16string text;
  TextEncoding encoding;
  bool mark;
  bool notLittleEndian;
};

// The outputs start with values that a correct call has to overwrite: old text and both flags
// true. A row that expects false for a flag therefore proves that the call wrote it. The encoding
// is copied into the result first because the call both reads and changes it.
Decoded Decode(const std::string& bytes, TextEncoding encoding, int hint = 1) {
  Decoded d{false, u"stale", encoding, true, true};
  d.ok = DecodeTextBytes(Bytes(bytes), bytes.size(), hint, d.encoding, d.mark, d.notLittleEndian,
                         d.text);
  return d;
}

}  // namespace

TEST(TextEncoding, TableMapsNumbersCodePagesAndNames) {
  struct Case {
    TextEncoding encoding;
    int codePage;
    std::u16string name, displayName;
  };
  // Each row is checked in both directions, so a number, its code page and its short name must
  // stay in step. The display name is checked one way, because where it differs from the short
  // name it is not accepted as a name.
  const Case cases[] = {
      {0, 65001, u"UTF-8", u"UTF-8"},
      {1, 1200, u"UTF-16", u"UTF-16"},
      {2, 932, u"Shift-Jis", u"Shift-Jis"},
      {3, 950, u"Big5", u"Big5"},
      {4, 1250, u"Windows-1250", u"Windows-1250 Central European"},
      {12, 1258, u"Windows-1258", u"Windows-1258 Vietnamese"},
      {13, 28591, u"ISO-8859-1", u"ISO-8859-1 Western European"},
      {15, 28593, u"ISO-8859-3", u"ISO-8859-3 Latin 3"},
      {21, 28599, u"ISO-8859-9", u"ISO-8859-9 Turkish"},
      {22, 20127, u"ASCII", u"ASCII US"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingToCodePage(c.encoding), c.codePage);
    EXPECT_EQ(CodePageToEncoding(c.codePage), c.encoding);
    EXPECT_EQ(EncodingToName(c.encoding), c.name);
    EXPECT_EQ(EncodingToDisplayName(c.encoding), c.displayName);
    EXPECT_EQ(EncodingNameToEncoding(c.name), c.encoding);
  }
  // Row 22 is the last, so 23 is the first number past the table. The number 24 gets the same
  // empty answers, although the reverse lookups return it when nothing matches.
  for (TextEncoding outside : {-1, 23, 24, 25, 1000}) {
    EXPECT_EQ(EncodingToCodePage(outside), 0);
    EXPECT_EQ(EncodingToName(outside), u"");
    EXPECT_EQ(EncodingToDisplayName(outside), u"");
  }
  // Code page 1201, big-endian UTF-16, has no entry of its own, even though the decoder can read
  // such bytes and then reports encoding 1.
  for (int codePage : {0, 1201, 437, -1}) EXPECT_EQ(CodePageToEncoding(codePage), 24);
}

TEST(TextEncoding, NamesMatchWithoutCaseAndWithTheUnderscoreForms) {
  struct Case {
    std::u16string name;
    TextEncoding expected;
  };
  // Case is ignored and an underscore may replace the hyphen, but the rest must match exactly: a
  // trailing space, a display name or an alias such as latin1 gives 24.
  const Case cases[] = {
      {u"utf_8", 0},       {u"Utf-8", 0},
      {u"UTF_16", 1},      {u"shift_jis", 2},
      {u"SHIFT-JIS", 2},   {u"windows-1252", 6},
      {u"iso-8859-9", 21}, {u"ascii", 22},
      {u"ASCII US", 24},   {u"Windows-1252 Western European", 24},
      {u"", 24},           {u"UTF-8 ", 24},
      {u"latin1", 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodingNameToEncoding(c.name), c.expected)
        << std::string(c.name.begin(), c.name.end());
  }
}

TEST(TextEncoding, DetectsMarksByteOrderAndDeclarations) {
  struct Case {
    std::string bytes;
    int hint;
    int expected;
  };
  // The expected numbers are sums. In these rows 16 goes with 8-bit text and 32 with 16-bit text,
  // to which 2 is added for little-endian, 1 for a mark and 4 for a leading declaration. The bytes
  // FF FE 41 00 thus give 32 + 2 + 1 = 35. The declaration counts with hints 0 and 5 but not with
  // 1, which is why the same bytes appear with different hints.
  const Case cases[] = {
      {"", 1, 16},
      {"a", 5, 16},
      {std::string("a\0", 2), 1, 34},  // two bytes: any zero means little-endian 16-bit
      {std::string("\0a", 2), 1, 34},
      {"<?", 5, 20},
      {"\xFE\xFF", 1, 16},  // a mark needs a third byte
      {"\xFE\xFF\x00"s, 1, 33},
      {"\xFF\xFE\x41\x00"s, 5, 35},
      {"\xEF\xBB\xBF\x7B", 1, 17},
      {"\xEF\xBB\xBF", 1, 16},
      {std::string("<\0?\0x\0", 6), 5, 38},
      {std::string("<\0?\0x\0", 6), 1, 34},
      {std::string("<\0?", 3), 5, 34},  // too short for the declaration
      {std::string("\0<\0?\0x", 6), 0, 36},
      {std::string("\0<\0?\0x", 6), 1, 32},
      {std::string("\0\0AB", 4), 5, 16},  // two zero bytes are not 16-bit text
      {"<?xml", 5, 20},
      {"<?xml", 1, 16},
      {"{\"a\":1}", 5, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectByteOrderMark(Bytes(c.bytes), c.bytes.size(), c.hint), c.expected)
        << c.bytes.size() << " bytes, hint " << c.hint;
  }
  // A null pointer gives the same answer as no bytes, whatever size is passed with it.
  EXPECT_EQ(DetectByteOrderMark(nullptr, 100, 5), 16);
}

TEST(TextEncoding, DecodesByMarkDetectionOrChoice) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::u16string text;
    TextEncoding encodingOut;
    bool mark, notLittleEndian;
  };
  // With 24 the bytes decide and the detected encoding comes back; another number is kept, even
  // 23, whose bytes are read as UTF-8. The last flag follows detection, not decoding: "ab" read as
  // UTF-16 gives the single unit 0x6261, low byte first, yet the flag stays true because the bytes
  // look like 8-bit text. A zero byte ends 8-bit text but is kept as a unit in UTF-16.
  const Case cases[] = {
      {"UTF-16 with mark", "\xFF\xFE\x41\x00\x42\x00"s, 24, u"AB", 1, true, false},
      {"UTF-16 big-endian with mark", std::string("\xFE\xFF\0A\0B", 6), 24, u"AB", 1, true, true},
      {"UTF-16 big-endian without mark", std::string("\0{\0}", 4), 24, u"{}", 1, false, true},
      {"UTF-16 odd byte dropped", std::string("a\0b\0c", 5), 24, u"ab", 1, false, false},
      {"UTF-16 keeps zero units", std::string("a\0\0\0b\0", 6), 24, std::u16string(u"a\0b", 3), 1,
       false, false},
      {"UTF-8 with mark", "\xEF\xBB\xBF{\xC3\xA9}", 24, u"{\u00e9}", 0, true, true},
      {"plain bytes as UTF-8", "abc", 24, u"abc", 0, false, true},
      {"plain bytes as Windows-1252", "abc", 6, u"abc", 6, false, true},
      {"Windows-1252 euro", "\x80 \xE9", 6, u"\u20ac \u00e9", 6, false, true},
      {"Windows-1251", "\xCF\xF0\xE8", 5, u"\u041f\u0440\u0438", 5, false, true},
      {"ISO-8859-1", "\xE9\xFF", 13, u"\u00e9\u00ff", 13, false, true},
      {"ISO-8859-7", "\xE1", 19, u"\u03b1", 19, false, true},
      {"Shift-Jis", "\x93\xFA\x96\x7B", 2, u"\u65e5\u672c", 2, false, true},
      {"Big5", "\xA4\xA4", 3, u"\u4e2d", 3, false, true},
      {"zero byte ends 8-bit text", std::string("ab\0cd", 5), 24, u"ab", 0, false, true},
      {"zero byte ends code page text", std::string("ab\0cd", 5), 6, u"ab", 6, false, true},
      {"invalid UTF-8", "a\xFFz", 0, u"a\uFFFDz", 0, false, true},
      {"invalid ASCII", "a\xE9z", 22, u"a\uFFFDz", 22, false, true},
      {"Shift-Jis cut off", "a\x93", 2, u"a\uFFFD", 2, false, true},
      {"empty", "", 24, u"", 0, false, true},
      {"chosen UTF-16 over 8-bit bytes", "ab", 1, u"\u6261", 1, false, true},
      {"number outside the table", "caf\xC3\xA9", 23, u"caf\u00e9", 23, false, true},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.bytes, c.encoding);
    EXPECT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.text, c.text) << c.name;
    EXPECT_EQ(d.encoding, c.encodingOut) << c.name;
    EXPECT_EQ(d.mark, c.mark) << c.name;
    EXPECT_EQ(d.notLittleEndian, c.notLittleEndian) << c.name;
  }
}

TEST(TextEncoding, RefusesBlocksOfTwoGigabytes) {
  TextEncoding encoding = 24;
  bool mark = false, notLittleEndian = false;
  std::u16string text = u"kept";
  // One real byte stands behind a claimed size of 2^31, one more than a signed 32-bit integer
  // holds, so a call that read on would leave the variable.
  const unsigned char byte = 'a';
  // The size is checked before any byte is read.
  EXPECT_FALSE(DecodeTextBytes(&byte, 2147483648ull, 1, encoding, mark, notLittleEndian, text));
  // A refusal leaves the caller's text alone, whereas the null block below counts as empty input:
  // it succeeds, clears the text and settles on UTF-8.
  EXPECT_EQ(text, u"kept");
  EXPECT_TRUE(DecodeTextBytes(nullptr, 10, 1, encoding, mark, notLittleEndian, text));
  EXPECT_EQ(text, u"");
  EXPECT_EQ(encoding, 0);
}

TEST(TextEncoding, EveryCodePageRoundTrips) {
  // Text that each encoding can hold, encoded and decoded again.
  struct Case {
    TextEncoding encoding;
    std::u16string text;
  };
  const Case cases[] = {
      {0, u"{\"k\":\"\U0001F600\u00e9\"}"},
      {1, u"\U0001F600 \u00e9"},
      {2, u"\u65e5\u672c\u8a9e abc"},
      {3, u"\u4e2d\u6587"},
      {4, u"\u0141\u00f3d\u017a"},
      {5, u"\u041c\u043e\u0441\u043a\u0432\u0430"},
      {6, u"caf\u00e9 \u20ac"},
      {7, u"\u0391\u03b8\u03ae\u03bd\u03b1"},
      {8, u"\u0130stanbul \u011f"},
      {9, u"\u05e9\u05dc\u05d5\u05dd"},
      {10, u"\u0633\u0644\u0627\u0645"},
      {11, u"R\u012bga \u0161"},
      {12, u"Vi\u1ec7t"},
      {13, u"gar\u00e7on"},
      {14, u"\u0141\u00f3d\u017a"},
      {15, u"\u0127\u0109"},
      {16, u"\u0101\u012b"},
      {17, u"\u041c\u0438\u0440"},
      {18, u"\u0633\u0644\u0627\u0645"},
      {19, u"\u0391\u03b8\u03ae\u03bd\u03b1"},
      {20, u"\u05e9\u05dc\u05d5\u05dd"},
      {21, u"\u0130stanbul \u011f"},
      {22, u"plain text"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    // Starts false so that the call itself has to report that nothing was lost.
    bool lossless = false;
    ASSERT_TRUE(EncodeText(c.text, c.encoding, bytes, &lossless)) << c.encoding;
    EXPECT_TRUE(lossless) << c.encoding;
    // The encoding is passed explicitly, since code page bytes carry no mark from which it could
    // be detected.
    const Decoded d = Decode(bytes, c.encoding);
    EXPECT_EQ(d.text, c.text) << c.encoding;
  }
}

TEST(TextEncoding, EncodingMarksWhatItCannotHold) {
  struct Case {
    TextEncoding encoding;
    std::u16string text;
    std::string expected;
    bool lossless;
  };
  // Code pages put one question mark for each character they lack, so U+1F600, two UTF-16 units,
  // becomes a single one. A lone surrogate is also a loss: a code page writes a question mark,
  // UTF-8 writes EF BF BD, the bytes of U+FFFD.
  const Case cases[] = {
      {6, u"a\u4e2dz", "a?z", false},
      {22, u"caf\u00e9", "caf?", false},
      {13, u"\U0001F600!", "?!", false},
      {6, std::u16string{u'a', 0xD800, u'b'}, "a?b", false},
      {0, std::u16string{u'a', 0xDC00}, "a\xEF\xBF\xBD", false},
      {1, u"ab", std::string("a\0b\0", 4), true},
  };
  for (const Case& c : cases) {
    std::string bytes;
    // Starts as the opposite of the expected value, so a call that forgot to set it would fail in
    // each row.
    bool lossless = !c.lossless;
    ASSERT_TRUE(EncodeText(c.text, c.encoding, bytes, &lossless));
    EXPECT_EQ(bytes, c.expected) << c.encoding;
    EXPECT_EQ(lossless, c.lossless) << c.encoding;
  }
  std::string bytes = "stale";
  // The number 24 names no encoding to write, so the call fails and also clears what the output
  // held before.
  EXPECT_FALSE(EncodeText(u"abc", 24, bytes));
  EXPECT_EQ(bytes, "");
}

TEST(TextEncoding, WritesMarksOnlyForUnicodeAndOnlyWhenAsked) {
  struct Case {
    TextEncoding encoding;
    bool write;
    std::string expected;
  };
  const Case cases[] = {
      {0, true, "\xEF\xBB\xBF"},
      {1, true, "\xFF\xFE"},
      {6, true, ""},
      {24, true, ""},
      {0, false, ""},
  };
  for (const Case& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Having no mark to write still counts as success, so rows with an empty expectation return
    // true as well.
    EXPECT_TRUE(WriteByteOrderMark(file, c.encoding, c.write));
    std::fflush(file);
    // Going back to the start is needed before reading, because the write left the position behind
    // the mark. Eight bytes of buffer leave room to notice anything written beyond the longest
    // mark, which has three.
    std::rewind(file);
    char buffer[8];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), c.expected) << c.encoding;
  }
  EXPECT_FALSE(WriteByteOrderMark(nullptr, 0, true));
}
