#include "foundation/JSONEscape.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"

namespace {

struct EscapeCase {
  const char* name;
  std::u16string input;
  const char* expected;  // UTF-8
};

std::string EscapedPlain(std::u16string text) {
  EscapeJSONStringValue(text);
  return Utf16ToUtf8(text);
}

std::string EscapedXML(std::u16string text) {
  EscapeJSONStringValue(text, LEscapeSource::XMLEscapedText);
  return Utf16ToUtf8(text);
}

TEST(EscapeJSONStringValue, PlainTextGetsOnlyJSONEscaping) {
  const EscapeCase cases[] = {
      {"backslash quote tab", u"a\\b\"c\td", R"(a\\b\"c\td)"},
      {"short control escapes", u"\b\f\r\n\t", R"(\b\f\r\n\t)"},
      {"other controls", std::u16string(u"\x01\x1f") + u'\0' + u"x", R"(\u0001\u001f\u0000x)"},
      {"entities stay literal", u"&amp; &lt; &gt; &quot; &apos;", "&amp; &lt; &gt; &quot; &apos;"},
      {"references stay literal", u"&#65; &#x41;", "&#65; &#x41;"},
      {"non-ASCII unchanged", u"\u00e9\u4e2d/\x7f", "\xc3\xa9\xe4\xb8\xad/\x7f"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedPlain(c.input), c.expected) << c.name;
}

TEST(EscapeJSONStringValue, XMLTextHasEntitiesAndReferencesDecoded) {
  const EscapeCase cases[] = {
      {"named entities", u"&apos;&quot;&amp;&lt;&gt;", R"('\"&<>)"},
      {"decimal reference", u"&#65;", R"(\u0041)"},
      {"hex reference either case of digits", u"x&#x4A;y&#x4a;", R"(x\u004ay\u004a)"},
      {"uppercase X is no reference", u"&#X41;", "&#X41;"},
      {"semicolon 10 after the ampersand", u"&#00000065;", R"(\u0041)"},
      {"semicolon 11 after the ampersand", u"&#000000065;", "&#000000065;"},
      {"no semicolon", u"&#65 and more", "&#65 and more"},
      {"empty decimal", u"&#;", "&#;"},
      {"empty hex", u"&#x;", "&#x;"},
      {"not all digits", u"&#6a5;", "&#6a5;"},
      {"sign is no digit", u"&#-5;", "&#-5;"},
      {"control character reference", u"&#10;", R"(\u000a)"},
      {"beyond the BMP as surrogate pair", u"&#x1F600;", R"(\ud83d\ude00)"},
      {"beyond Unicode kept", u"&#x110000;", "&#x110000;"},
      {"decoded text is not decoded again", u"&amp;lt;&amp;#65;", "&lt;&#65;"},
      {"search goes on after a bad reference", u"&#x;&#66;", R"(&#x;\u0042)"},
      {"JSON escaping still applies", u"\\ \" \t &unknown;", R"(\\ \" \t &unknown;)"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedXML(c.input), c.expected) << c.name;
}

TEST(EscapeJSONStringInPlace, KeepsExistingEscapes) {
  const EscapeCase cases[] = {
      {"escaped quote kept", u"a\\\"b", R"(a\"b)"},
      {"unicode escape kept", u"\\u0041", R"(\u0041)"},
      {"all escape letters kept", u"\\\\\\b\\f\\n\\r\\t", R"(\\\b\f\n\r\t)"},
      {"lone backslash before q doubled", u"\\q", R"(\\q)"},
      {"backslash before slash doubled", u"\\/", R"(\\/)"},
      {"trailing backslash doubled", u"a\\", R"(a\\)"},
      {"lone quote escaped", u"say \"hi\"", R"(say \"hi\")"},
      {"quote after an escaped backslash escaped", u"\\\\\"", R"(\\\")"},
      {"controls escaped", u"\n\x02", R"(\n\u0002)"},
      {"plain text unchanged", u"plain & simple", "plain & simple"},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    EscapeJSONStringInPlace(text);
    EXPECT_EQ(Utf16ToUtf8(text), c.expected) << c.name;
  }
}

TEST(UnescapeJSONString, DecodesEscapeSequences) {
  struct Case {
    const char* name;
    std::u16string input;
    std::u16string expected;
    int count;
  };
  const Case cases[] = {
      {"two-character escapes", uR"(\"\\\/\b\f\n\r\t)", u"\"\\/\b\f\n\r\t", 8},
      {"unicode escape", uR"(A\u00e9\u4E2D)", u"A\u00e9\u4e2d", 2},
      {"surrogate pair", uR"(\ud83d\ude00)", u"\U0001F600", 2},
      {"unknown escape kept", uR"(\q)", uR"(\q)", 0},
      {"short unicode escape kept", uR"(\u12)", uR"(\u12)", 0},
      {"bad hex digit kept", uR"(\u12g4)", uR"(\u12g4)", 0},
      {"trailing backslash kept", u"a\\", u"a\\", 0},
      {"quotes stay", u"\"x\"", u"\"x\"", 0},
  };
  for (const auto& c : cases) {
    std::u16string text = c.input;
    int count = -1;
    UnescapeJSONString(text, count);
    EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.expected)) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

TEST(UnescapeJSONString, UndoesEscapeJSONStringValue) {
  std::u16string original = u"C:\\dir\\\"file\"\t\x01 &amp;";
  std::u16string text = original;
  EscapeJSONStringValue(text);
  int count = 0;
  UnescapeJSONString(text, count);
  EXPECT_EQ(text, original);
}

}  // namespace
