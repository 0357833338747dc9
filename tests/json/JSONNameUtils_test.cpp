/*
 * Checks, mostly with tables of inputs and results, how names are made fit for XML, how text is
 * wrapped to a width and how scalar values are written.
 */
#include "json/JSONNameUtils.h"

#include <gtest/gtest.h>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"

namespace {

// Characters that cannot start a name are dropped from the front, so "1st value" gives stvalue.
// Digits alone are kept behind tag_, and an empty text gives tag.
TEST(XMLNameTest, MakeXMLElementName) {
  const struct {
    const char16_t* text;
    const char16_t* name;
  } cases[] = {
      {u"valid_name", u"valid_name"},
      {u"a:b", u"a:b"},
      {u"1st value", u"stvalue"},
      {u"123", u"tag_123"},
      {u"", u"tag"},
      {u"-.x y", u"xy"},
      {u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeXMLElementName(c.text), c.name) << Utf16ToUtf8(c.text);
  // Null gives an empty name, unlike the empty text.
  EXPECT_EQ(MakeXMLElementName(static_cast<const char16_t*>(nullptr)), u"");
  EXPECT_EQ(WriteIdentifierChars(u"a b"), u"ab");
  EXPECT_EQ(WriteIdentifierChars(u"12-.abc"), u"abc");
  EXPECT_EQ(WriteIdentifierChars(u"x\U0001F600y"), u"xy");
}

std::vector<std::u16string> Wrap(const char16_t* text, int width) {
  return WrapTextToLines(text, width);
}

TEST(WrapTextTest, BreaksAtSpacesSeparatorsOrHard) {
  using Lines = std::vector<std::u16string>;
  EXPECT_EQ(Wrap(u"", 10), Lines{u""});
  EXPECT_EQ(Wrap(u"     ", 10), Lines{u""});
  // A width of 3 still gives pieces of 8.
  EXPECT_EQ(Wrap(u"abcdefghijklmnopqrst", 3), (Lines{u"abcdefgh", u"ijklmnop", u"qrst"}));
  EXPECT_EQ(Wrap(u"one two three four", 9), (Lines{u"one two", u"three", u"four"}));
  // The last slash within the first 12 characters is at index 6, so the first line ends after it.
  // Separators stay on their line, while spaces at a break are dropped.
  EXPECT_EQ(Wrap(u"http://ex.com/abc/defgh", 12), (Lines{u"http://", u"ex.com/abc/", u"defgh"}));
  EXPECT_EQ(Wrap(u"short", 8), Lines{u"short"});
  EXPECT_EQ(Wrap(u"abcdefgh ", 8), (Lines{u"abcdefgh"}));
  EXPECT_EQ(Wrap(u"  abc  ", 8), (Lines{u"abc  "}));
  EXPECT_EQ(Wrap(u"abcdefgh   x", 8), (Lines{u"abcdefgh", u"x"}));
}

// Subtype 5 writes null whatever the text is, and 0, 6 and 7 write nothing.
TEST(WriteJSONScalarValueTest, BySubtype) {
  const struct {
    int subtype;
    const char16_t* text;
    const char16_t* written;
  } cases[] = {
      {1, u"a\\n", u"\"a\\n\""}, {2, u"12", u"12"}, {3, u"1.5", u"1.5"}, {4, u"true", u"true"},
      {5, u"whatever", u"null"}, {0, u"x", u""},    {6, u"x", u""},      {7, u"x", u""},
  };
  for (const auto& c : cases) {
    LMemChunkBuffer out;
    WriteJSONScalarValue(nullptr, c.text, c.subtype, out);
    std::u16string text;
    out.ToString(text, false);
    EXPECT_EQ(text, c.written) << c.subtype;
  }
}

}  // namespace
