/*
 * Runs the markup escapers and decoders over tables of literal inputs and compares the results
 * with expected text. UTF-16 results pass through Utf16ToUtf8 first, so that a failure prints as
 * readable text. The entity decoders undo the five named entities only, so the &#39; that
 * EscapeHTMLText writes for an apostrophe is not theirs to decode; numeric references are the
 * business of MarkupReferenceCharacter.
 */
#include "foundation/MarkupEscape.h"

#include <gtest/gtest.h>

#include "foundation/MarkupReferences.h"
#include "foundation/StringConvert.h"

namespace {

// Escaping is not idempotent: "&amp;" becomes "&amp;amp;", so a text must be escaped exactly once.
// The function changes its argument in place, hence the copy of each input.
TEST(EscapeXMLText, EscapesTheFiveSpecialCharacters) {
  const struct {
    std::u16string input;
    const char* expected;
  } cases[] = {
      {u"a<b&c\"d", "a&lt;b&amp;c&quot;d"},
      {u"'>", "&apos;&gt;"},
      {u"&amp;", "&amp;amp;"},
      {u"plain \u00e9 text\n", "plain \xc3\xa9 text\n"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    EscapeXMLText(text);
    EXPECT_EQ(Utf16ToUtf8(text), c.expected);
  }
}

TEST(EscapeHTMLText, MakesDocumentTextsInertInMarkup) {
  EXPECT_EQ(Utf16ToUtf8(EscapeHTMLText(u"<script>alert('x&y')</script>")),
            "&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;");
  EXPECT_EQ(Utf16ToUtf8(EscapeHTMLText(u"<a href=\"x\">")), "&lt;a href=&quot;x&quot;&gt;");
  EXPECT_EQ(Utf16ToUtf8(EscapeHTMLText(u"/properties/name")), "/properties/name");
}

TEST(DecodeMarkupEntities, DecodesTheFiveOnceAndKeepsEverythingElse) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"&lt;a b=&quot;c&apos;&gt; &amp; d", "<a b=\"c'> & d"},
      {"&amp;lt;", "&lt;"},  // what a decoding gives is not decoded again
      {"&#60; &nbsp; &amp &LT; & ;", "&#60; &nbsp; &amp &LT; & ;"},
      {"\xc3\xa9&gt;\xc3\xa9", "\xc3\xa9>\xc3\xa9"},
      {"&", "&"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeMarkupEntitiesUTF8(c.input), c.expected) << c.input;
    EXPECT_EQ(Utf16ToUtf8(DecodeMarkupEntities(Utf8ToUtf16(c.input))), c.expected) << c.input;
  }
}

// Names come without the '&' and ';'. The result 0 means "no character". Leading zeros count
// towards the length: "#00000060" has eight digits and gives '<', while nine digits give 0.
TEST(MarkupReferenceCharacter, NamesTheEntitiesAndNumbersUpToUnicode) {
  const struct {
    std::u16string_view name;
    char32_t expected;
  } cases[] = {
      {u"amp", U'&'},       {u"quot", U'"'},    {u"apos", U'\''},
      {u"lt", U'<'},        {u"gt", U'>'},      {u"#60", U'<'},
      {u"#x3c", U'<'},      {u"#X3C", U'<'},    {u"#x1F600", U'\U0001F600'},
      {u"#00000060", U'<'}, {u"#000000060", 0}, {u"#x110000", 0},
      {u"#xD800", 0},       {u"#0", 0},         {u"#", 0},
      {u"#x", 0},           {u"#6a", 0},        {u"nbsp", 0},
      {u"AMP", 0},          {u"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MarkupReferenceCharacter(c.name), c.expected) << Utf16ToUtf8(std::u16string(c.name));
}

}  // namespace
