/*
 * Checks that a description written in HTML turns into plain text: its tags vanish, br becomes a
 * line break, and references are decoded once. Anything that is not a recognised tag or reference
 * has to survive as written, so that messages with "<empty>" in them lose nothing.
 */
#include "foundation/PlainText.h"

#include <gtest/gtest.h>

#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"

namespace {

TEST(HTMLToPlainText, DropsDescriptionTagsAndDecodesReferences) {
  const struct {
    std::u16string html;
    std::u16string plain;
  } cases[] = {
      {u"Remove property <strong>a&quot;b</strong>.", u"Remove property a\"b."},
      {u"&lt;tag&gt; &amp;amp; &#39;x&apos;", u"<tag> &amp; 'x'"},
      {u"line<br>two<BR/>three<br />", u"line\ntwo\nthree\n"},
      {u"<font color=\"#0000FF\">XPath:</font> /a", u"XPath: /a"},
      {u"<font color='a>b'>x</font>", u"x"},
      {u"&#x1F600;&#128512;&#x1b;", u"\U0001F600\U0001F600\u001B"},
      // Text that is no tag or reference of a description stays as written.
      {u"URI: <empty> & <unnamed certificate>", u"URI: <empty> & <unnamed certificate>"},
      {u"a < b, &unknown; &#; &#xD800; &#0; &#x110000; <strong",
       u"a < b, &unknown; &#; &#xD800; &#0; &#x110000; <strong"},
      {u"]]> \U0001F600", u"]]> \U0001F600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(HTMLToPlainText(c.html)), Utf16ToUtf8(c.plain)) << Utf16ToUtf8(c.html);
  }
  // Plain text escaped for a description comes back unchanged.
  const std::u16string hostile = u"\"<&]]>\u0007\U0001F600'>";
  // Escaping leaves no '<' for the tag removal to find, so even this mix of markup characters and
  // a control character makes the round trip.
  EXPECT_EQ(HTMLToPlainText(EscapeHTMLText(hostile)), hostile);
}

}  // namespace
