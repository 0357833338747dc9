/*
 * Pins down the lenient text scanning beneath the settings files: escaping and decoding strings,
 * finding a key's scalar or list value, and replacing a file on disk. The key readers search the
 * text for a quoted key instead of parsing the document, so nesting, stray characters and repeated
 * keys have results that the tests fix one by one. The functions return whether they succeeded and
 * deliver the value through a reference, and what a failure does to that reference differs between
 * scalars and lists.
 */
#include "foundation/SettingsText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

TEST(SettingsText, EscapingFollowsTheFileRules) {
  EXPECT_EQ(EscapeJSONString("a\"b\\c\nd\te\rf\bg\fh"), "a\\\"b\\\\c\\nd\\te\\rf\\bg\\fh");
  EXPECT_EQ(EscapeJSONString(std::string("\x01\x1f/\xc3\xa9", 5)), "\\u0001\\u001f/\xc3\xa9");
  EXPECT_EQ(QuoteJSONString(u"\u00e9\"x"), "\"\xc3\xa9\\\"x\"");
}

TEST(SettingsText, QuotedStringsDecode) {
  struct Case {
    std::string text;
    bool found;
    std::string value;
    // Index just past the closing quote: "plain" has five letters and two quotes, which gives 7.
    std::size_t end;
  };
  const Case cases[] = {
      {R"("plain" rest)", true, "plain", 7},
      {R"("q\"b\\s\/")", true, "q\"b\\s/", 11},
      {R"("\b\f\n\r\t")", true, "\b\f\n\r\t", 12},
      {R"("a\u0041b")", true, "ab", 10},  // \u and its four characters are dropped
      {R"("a\u00")", true, "a00", 7},     // fewer than four left: only "\u" goes
      {R"("\x\q")", true, "xq", 6},       // other escaped letters stand for themselves
      {R"("unterminated)", false, "", 0},
      {R"("ends in \)", false, "", 0},
      {R"(no quote)", false, "", 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    // A marker value, to show that a failed parse leaves the output alone.
    std::string out = "unchanged";
    EXPECT_EQ(ParseJSONStringAt(c.text, pos, out), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(out, c.value) << c.text;
      EXPECT_EQ(pos, c.end) << c.text;
    } else {
      EXPECT_EQ(out, "unchanged") << c.text;
    }
  }
}

TEST(SettingsText, ScalarKeyScan) {
  const std::string text = R"({
  "Label": "Count", "Other": 5,
  "Count": 7,
  "Flag": trueish,
  "Off": false,
  "Minus": -1,
  "Big": 4294967296,
  "Max": 4294967295,
  "NumberAsBool": 1,
  "BoolAsNumber": true,
  "Name": "first",
  "Name": "second",
  "Nested": { "Inner": 3 },
  "Inner": 4,
  "NoColon"
})";
  std::uint32_t n = 99;
  // The first occurrence wins, even as a string value: the next colon is Other's.
  EXPECT_TRUE(ReadJSONUnsignedValue(text, "Count", n));
  EXPECT_EQ(n, 5u);
  // A minus sign is accepted and the value wraps modulo 2^32, so -1 reads as 4294967295.
  EXPECT_TRUE(ReadJSONUnsignedValue(text, "Minus", n));
  EXPECT_EQ(n, 4294967295u);
  n = 99;
  // One above the 32-bit maximum is refused rather than wrapped, and n keeps its 99.
  EXPECT_FALSE(ReadJSONUnsignedValue(text, "Big", n));
  EXPECT_EQ(n, 99u);
  EXPECT_TRUE(ReadJSONUnsignedValue(text, "Max", n));
  EXPECT_EQ(n, 4294967295u);
  EXPECT_FALSE(ReadJSONUnsignedValue(text, "BoolAsNumber", n));
  EXPECT_TRUE(ReadJSONUnsignedValue(text, "Inner", n));  // nested keys count too
  EXPECT_EQ(n, 3u);
  EXPECT_FALSE(ReadJSONUnsignedValue(text, "Missing", n));

  bool b = false;
  // Only the beginning of the word is compared, so "trueish" counts as true.
  EXPECT_TRUE(ReadJSONBoolValue(text, "Flag", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ReadJSONBoolValue(text, "Off", b));
  EXPECT_FALSE(b);
  b = true;
  EXPECT_FALSE(ReadJSONBoolValue(text, "NumberAsBool", b));
  EXPECT_TRUE(b);

  std::string s;
  EXPECT_TRUE(ReadJSONStringValue(text, "Name", s));
  EXPECT_EQ(s, "first");
  // The scan again stops at the "Count" that is Label's value and lands on Other's 5, which is not
  // a string.
  EXPECT_FALSE(ReadJSONStringValue(text, "Count", s));
  // A key without a colon after it takes the next colon anywhere later; here
  // there is none.
  EXPECT_FALSE(ReadJSONStringValue(text, "NoColon", s));

  std::size_t pos = 0;
  std::uint32_t value = 0;
  // A sign without digits is no number, and a failure leaves the position where it was.
  for (const char* bad : {"+", "-", "x1", ""}) {
    pos = 0;
    EXPECT_FALSE(ParseJSONUnsignedAt(bad, pos, value)) << bad;
    EXPECT_EQ(pos, 0u);
  }
  pos = 0;
  EXPECT_TRUE(ParseJSONUnsignedAt("+12,", pos, value));
  EXPECT_EQ(value, 12u);
  // The sign and two digits are consumed; the comma is left for the caller.
  EXPECT_EQ(pos, 3u);
}

TEST(SettingsText, ListKeyScan) {
  const std::string text = R"({
  "Texts": [
    "a",
    "b\"c",
    {
    "d"
  ],
  "Broken": [ "x", 5, "y" ],
  "Ints": [1, -1, 4294967295, 7 8],
  "BadInts": [1, x, 2],
  "NotAList": "x",
  "Empty": [],
  "Late": [ "z" ]
})";
  std::vector<std::u16string> texts{u"old"};
  // The stray brace before "d" is skipped, and the old content is replaced rather than extended.
  EXPECT_TRUE(ReadJSONStringArray(text, "Texts", texts));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"b\"c", u"d"}));
  // The list ends at the first item that is not a string, yet the call succeeds with what it has:
  // "x" is kept and "y" is not reached.
  EXPECT_TRUE(ReadJSONStringArray(text, "Broken", texts));
  EXPECT_EQ(texts, std::vector<std::u16string>{u"x"});
  // Refilled before each failing call to show that, unlike the scalar readers, a failed list read
  // clears its output.
  texts = {u"old"};
  EXPECT_FALSE(ReadJSONStringArray(text, "NotAList", texts));
  EXPECT_TRUE(texts.empty());
  texts = {u"old"};
  EXPECT_FALSE(ReadJSONStringArray(text, "Missing", texts));
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(ReadJSONStringArray(text, "Empty", texts));
  EXPECT_TRUE(texts.empty());

  std::vector<std::int32_t> ints{42};
  EXPECT_TRUE(ReadJSONIntArray(text, "Ints", ints));
  // 4294967295 wraps to -1 in 32 signed bits, and the missing comma between 7 and 8 does no harm.
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1, -1, -1, 7, 8}));
  EXPECT_TRUE(ReadJSONIntArray(text, "BadInts", ints));
  EXPECT_EQ(ints, std::vector<std::int32_t>{1});
  EXPECT_FALSE(ReadJSONIntArray(text, "Missing", ints));
  EXPECT_TRUE(ints.empty());
}

TEST(SettingsText, WritingReplacesTheFileOrSaysWhyNot) {
  const testsupport::TempFolder temp{"settings-text"};
  const std::string folder = temp.path().string();
  const std::u16string path = Utf8ToUtf16(folder + "/file.json");
  ASSERT_TRUE(WriteStringToFile(path, "first"));
  // The explicit length keeps the embedded zero byte, so the read below proves that bytes and line
  // endings pass unchanged.
  ASSERT_TRUE(WriteStringToFile(path, std::string("sec\0nd\r\n", 8)));
  std::string back;
  ASSERT_TRUE(ReadFileToString(path, back));
  EXPECT_EQ(back, std::string("sec\0nd\r\n", 8));

  std::u16string message;
  // The writer does not create missing folders, and its message names the path that failed.
  EXPECT_FALSE(WriteStringToFile(Utf8ToUtf16(folder + "/missing/file.json"), "x", &message));
  EXPECT_NE(message.find(u"missing"), std::u16string::npos);
  EXPECT_FALSE(ReadFileToString(Utf8ToUtf16(folder + "/missing/file.json"), back));
  EXPECT_FALSE(WriteStringToFile(u"", "x", &message));
}
