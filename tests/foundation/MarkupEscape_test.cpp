#include "foundation/MarkupEscape.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"

namespace {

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

}  // namespace
