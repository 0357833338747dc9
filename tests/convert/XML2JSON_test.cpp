// The XML to JSON converter: the layout of its output, its typing rules, its
// text escaping and its behaviour on wide and broken documents.

#include <gtest/gtest.h>

#include "tests/convert/XMLConvertTestSupport.h"

namespace {

// With the prefix an attribute sku is written as "@sku". Without it, attributes and child elements
// share their names, and the two can even merge into one array, as
// AttributeAndChildOfOneNameFormARun shows.
LXML2JSONSettings WithPrefix() {
  LXML2JSONSettings settings;
  settings.AddAttributePrefix = true;
  return settings;
}

// One document for both layouts, with a typed attribute, two neighbours of one name, an empty
// element and a literal.
constexpr char kOrder[] =
    "<order id='42'><item sku='A1'>2</item><item sku='B7'>1</item><note/><paid>true</paid>"
    "</order>";

TEST(XML2JSONLayout, OrderExamplePretty) {
  XMLConvertRun run = RunXMLToJSON(kOrder, WithPrefix());
  EXPECT_TRUE(run.ok);
  // An element with both attributes and text becomes an array of two, the object of its attributes
  // and then its value: <item sku='A1'>2</item> gives [{"@sku":"A1"},2]. The two items stand side
  // by side, so an outer array holds them. The blank line and the spaces after the bracket are
  // part of the exact layout.
  EXPECT_EQ(run.text,
            "{\n"
            "  \"order\":\n"
            "  {\n"
            "    \"@id\": 42,\n"
            "\n"
            "    \"item\": [     [\n"
            "      { \"@sku\": \"A1\" },\n"
            "      2\n"
            "    ],     [\n"
            "      { \"@sku\": \"B7\" },\n"
            "      1\n"
            "    ] ],\n"
            "    \"note\": \"\",\n"
            "    \"paid\": true\n"
            "  }\n"
            "}");
}

TEST(XML2JSONLayout, OrderExampleMinified) {
  LXML2JSONSettings settings = WithPrefix();
  // Takes out line ends and indent but must leave nesting, order and types as in the pretty form.
  settings.MinifyOutput = true;
  EXPECT_EQ(RunXMLToJSON(kOrder, settings).text,
            "{\"order\":{\"@id\":42,\"item\":[[{\"@sku\":\"A1\"},2],[{\"@sku\":\"B7\"},1]],"
            "\"note\":\"\",\"paid\":true}}");
}

TEST(XML2JSONLayout, RunOfSimpleValuesStaysOnOneLine) {
  // Values in a run are typed one by one, so numbers and a string can share the array. The empty
  // line in front of the member belongs to the layout of a run.
  EXPECT_EQ(RunXMLToJSON("<list><v>1</v><v>2</v><v>x</v></list>").text,
            "{\n  \"list\":\n  {\n\n    \"v\": [ 1, 2, \"x\" ]\n  }\n}");
}

struct LayoutCase {
  // Also ends up in the test's name through the lambda after the cases, so gtest needs it unique
  // and made of letters, digits and underscores.
  const char* name;
  const char* xml;
  const char* json;
};

class XML2JSONEdge : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(XML2JSONEdge, WritesExactText) {
  // Runs with default settings: no attribute prefix, two spaces per level, text trimmed.
  XMLConvertRun run = RunXMLToJSON(GetParam().xml);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.text, GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XML2JSONEdge,
    ::testing::Values(
        LayoutCase{"RootWithOnlyText", "<r>hi</r>", "{\n\"r\": \"hi\"\n}"},
        LayoutCase{"EmptyElement", "<r><e/></r>", "{\n  \"r\":\n  {\n    \"e\": \"\"\n  }\n}"},
        LayoutCase{"OneAttributeNoContent", "<r a='1'/>", "{\n  \"r\":\n  {\n    \"a\": 1\n  }\n}"},
        LayoutCase{"WhitespaceBetweenElementsMakesNoValue", "<r>\n  <a>x</a>\n</r>",
                   "{\n  \"r\":\n  {\n    \"a\": \"x\"\n  }\n}"},
        LayoutCase{"ElementTextTrimmed", "<r> x </r>", "{\n\"r\": \"x\"\n}"},
        LayoutCase{"AttributeStringNotTrimmed", "<r a=' x '/>",
                   "{\n  \"r\":\n  {\n    \"a\": \" x \"\n  }\n}"},
        LayoutCase{"TypedAttributeTrimmed", "<r a=' 5 '/>",
                   "{\n  \"r\":\n  {\n    \"a\": 5\n  }\n}"},
        LayoutCase{"CaseSensitiveLiterals",
                   "<r><a>True</a><b>NULL</b><c>0</c><d>-0</d><e>-12</e>"
                   "<f>null</f><g>false</g></r>",
                   "{\n  \"r\":\n  {\n    \"a\": \"True\",\n    \"b\": \"NULL\",\n"
                   "    \"c\": \"0\",\n    \"d\": -0,\n    \"e\": -12,\n    \"f\": null,\n"
                   "    \"g\": false\n  }\n}"},
        LayoutCase{"SeparatedSiblingsNotJoined", "<r><a>1</a><b>2</b><a>3</a></r>",
                   "{\n  \"r\":\n  {\n    \"a\": 1,\n    \"b\": 2,\n    \"a\": 3\n  }\n}"},
        LayoutCase{"NamespaceDeclarationsAsMembers",
                   "<r xmlns='urn:d' xmlns:p='urn:p'><p:x>1</p:x></r>",
                   "{\n  \"r\":\n  {\n    \"xmlns\": \"urn:d\",\n    \"p\": \"urn:p\",\n"
                   "    \"p_x\": 1\n  }\n}"},
        LayoutCase{"MixedContent", "<p>Hello <b>bold</b> end</p>",
                   "{\n  \"p\":\n  [\n    \"Hello\",\n    { \"b\": \"bold\" },\n"
                   "    \"end\"\n  ]\n}"},
        LayoutCase{"ReferenceDecodedTwice", "<r>&amp;#65;</r>", "{\n\"r\": \"\\u0041\"\n}"},
        LayoutCase{"EntityDecodedTwice", "<r>&amp;lt;</r>", "{\n\"r\": \"<\"\n}"},
        LayoutCase{"TabAndControl", "<?xml version='1.1'?><r a='x&#9;y'>a\tb&#x1;</r>",
                   "{\n  \"r\":\n  [\n    { \"a\": \"x\\ty\" },\n    \"a\\tb\\u0001\"\n  ]\n}"},
        LayoutCase{"QuoteAndBackslash", "<r>say \"hi\" \\o/</r>",
                   "{\n\"r\": \"say \\\"hi\\\" \\\\o/\"\n}"},
        LayoutCase{"AttributeAndChildOfOneNameFormARun", "<r v='1'><v>2</v></r>",
                   "{\n  \"r\":\n  {\n\n    \"v\": [ 1, 2 ]\n  }\n}"},
        LayoutCase{"RunOfAComplexMemberThenSimpleOnes", "<r><a x='1'/><a>2</a><a>y</a></r>",
                   "{\n  \"r\":\n  {\n\n    \"a\": [     {\n      \"x\": 1\n    }, 2, \"y\" ]\n"
                   "  }\n}"},
        LayoutCase{"RunOfASimpleMemberThenAComplexOne",
                   "<r><a>1</a><a x='2'><b>3</b></a><a>z</a></r>",
                   "{\n  \"r\":\n  {\n\n    \"a\": [ 1,     {\n      \"x\": 2,\n      \"b\": 3\n"
                   "    }, \"z\" ]\n  }\n}"},
        LayoutCase{"RunAndSimpleMemberInMixedContent", "<p>t <a>1</a><a>2</a> u<b k='v'/></p>",
                   "{\n  \"p\":\n  [\n    \"t\", \n    [ 1, 2 ],\n    \"u\",\n{     \"b\":\n"
                   "    {\n      \"k\": \"v\"\n    } }\n  ]\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XML2JSONSettings, StripNamespaceJoinsPrefixedRuns) {
  LXML2JSONSettings settings;
  // Without their prefixes a:x and b:x are both x, so the two neighbours form one run although
  // their namespaces differ. The declarations themselves stay as members.
  settings.StripNamespace = true;
  EXPECT_EQ(
      RunXMLToJSON("<r xmlns:a='urn:a' xmlns:b='urn:b'><a:x>1</a:x><b:x>2</b:x></r>", settings)
          .text,
      "{\n  \"r\":\n  {\n    \"a\": \"urn:a\",\n    \"b\": \"urn:b\", \n"
      "    \"x\": [ 1, 2 ]\n  }\n}");
}

TEST(XML2JSONSettings, PreserveWhitespaceKeepsTextButMakesNoBlankValues) {
  LXML2JSONSettings settings;
  // Spaces inside <a> are kept, but the line ends around it are whitespace between elements and
  // must not turn <r> into mixed content.
  settings.PreserveWhitespace = true;
  EXPECT_EQ(RunXMLToJSON("<r>\n <a> x </a>\n</r>", settings).text,
            "{\n  \"r\":\n  {\n    \"a\": \" x \"\n  }\n}");
}

TEST(XML2JSONSettings, ForcedStrings) {
  const char* xml = "<r n='5'><v>7</v><b>true</b></r>";
  LXML2JSONSettings all;
  // Covers attributes and element text alike, so the literal true is quoted too.
  all.ForceStringType = true;
  EXPECT_EQ(RunXMLToJSON(xml, all).text,
            "{\n  \"r\":\n  {\n    \"n\": \"5\",\n    \"v\": \"7\",\n    \"b\": \"true\"\n  }\n}");
  LXML2JSONSettings attributes;
  // Touches just the attribute n; the element values 7 and true are still typed.
  attributes.ForceAttributesStringType = true;
  EXPECT_EQ(RunXMLToJSON(xml, attributes).text,
            "{\n  \"r\":\n  {\n    \"n\": \"5\",\n    \"v\": 7,\n    \"b\": true\n  }\n}");
}

TEST(XML2JSONSettings, Indentation) {
  LXML2JSONSettings tabs;
  // -1 asks for one tab per level in place of spaces.
  tabs.Indentation = -1;
  EXPECT_EQ(RunXMLToJSON("<r><a>1</a></r>", tabs).text, "{\n\t\"r\":\n\t{\n\t\t\"a\": 1\n\t}\n}");
  LXML2JSONSettings none;
  // 0 removes the indent but keeps the line ends, which sets it apart from MinifyOutput.
  none.Indentation = 0;
  EXPECT_EQ(RunXMLToJSON("<r><a>1</a></r>", none).text, "{\n\"r\":\n{\n\"a\": 1\n}\n}");
}

TEST(XML2JSONSettings, ColonReplacementIsEscaped) {
  LXML2JSONSettings settings;
  // The replacement becomes part of a member name, so it has to be escaped like other text or the
  // JSON would break: p:r turns into "p\"r". The name of the declaration xmlns:p is just p and
  // takes no replacement.
  settings.ColonReplacement = u"\"";
  EXPECT_EQ(RunXMLToJSON("<p:r xmlns:p='urn:p'/>", settings).text,
            "{\n  \"p\\\"r\":\n  {\n    \"p\": \"urn:p\"\n  }\n}");
}

// Shared by two suites that use json differently. XML2JSONNumbers wants the quotes of a string in
// it, while XML2JSONReferences adds them itself and wants just what stands between them.
struct TextCase {
  const char* xml;   // element text as written in the source
  const char* json;  // the value written
};

class XML2JSONNumbers : public ::testing::TestWithParam<TextCase> {};

TEST_P(XML2JSONNumbers, TypesOnlyJSONNumbers) {
  EXPECT_EQ(RunXMLToJSON(std::string("<r>") + GetParam().xml + "</r>").text,
            std::string("{\n\"r\": ") + GetParam().json + "\n}");
}

// Text is written bare when it has the form of a JSON number, and then digit for digit: 30 digits
// are not rounded and 1E-7 keeps its capital E. A plus sign, a leading zero, a missing digit
// beside the point or a hexadecimal float makes it a string. A lone 0 is a string as well, though
// -0 and 0.5 are numbers.
INSTANTIATE_TEST_SUITE_P(
    Rules, XML2JSONNumbers,
    ::testing::Values(TextCase{"-3", "-3"}, TextCase{"12", "12"}, TextCase{"1.5e3", "1.5e3"},
                      TextCase{"-0", "-0"}, TextCase{"0.5", "0.5"}, TextCase{"1E-7", "1E-7"},
                      TextCase{"123456789012345678901234567890", "123456789012345678901234567890"},
                      TextCase{"0", "\"0\""}, TextCase{"007", "\"007\""}, TextCase{"+4", "\"+4\""},
                      TextCase{"1.", "\"1.\""}, TextCase{"-012", "\"-012\""},
                      TextCase{"00.5", "\"00.5\""}, TextCase{".5", "\".5\""},
                      TextCase{"+1.5", "\"+1.5\""}, TextCase{"0x1.8p3", "\"0x1.8p3\""},
                      TextCase{"1,5", "\"1,5\""}, TextCase{"1e", "\"1e\""}, TextCase{"-", "\"-\""},
                      TextCase{"Infinity", "\"Infinity\""}));

class XML2JSONReferences : public ::testing::TestWithParam<TextCase> {};

TEST_P(XML2JSONReferences, ReadsLeftOverReferences) {
  // "&amp;" in the source leaves the reference for the converter to read.
  EXPECT_EQ(RunXMLToJSON(std::string("<r>") + GetParam().xml + "</r>").text,
            std::string("{\n\"r\": \"") + GetParam().json + "\"\n}");
}

// A code point above FFFF is written as a surrogate pair: 1F600 less 10000 is F600, whose upper
// ten bits 3D and lower ten bits 200 give d83d and de00. A reference with a sign, a capital X, no
// digits, too many digits, no semicolon or a value beyond 10FFFF stays as plain text. The
// converter decodes once, so "&amp;amp;lt;" ends as "&lt;".
INSTANTIATE_TEST_SUITE_P(
    Rules, XML2JSONReferences,
    ::testing::Values(TextCase{"&amp;#x1F600;", "\\ud83d\\ude00"},
                      TextCase{"&amp;#128512;", "\\ud83d\\ude00"},
                      TextCase{"&amp;#xe9;", "\\u00e9"}, TextCase{"&amp;#-1;", "&#-1;"},
                      TextCase{"&amp;#+65;", "&#+65;"}, TextCase{"&amp;#x110000;", "&#x110000;"},
                      TextCase{"&amp;#X41;", "&#X41;"}, TextCase{"&amp;#x;", "&#x;"},
                      TextCase{"&amp;#00000000065;", "&#00000000065;"},
                      TextCase{"&amp;quot;", "\\\""}, TextCase{"&amp;amp;lt;", "&lt;"},
                      // Plain text around a reference, escapes beside and inside one.
                      TextCase{"ab&amp;#65;c", "ab\\u0041c"},
                      TextCase{"&quot;&amp;#65;\\", "\\\"\\u0041\\\\"},
                      TextCase{"&amp;#6&quot;5;", "&#6\\\"5;"},
                      TextCase{"&amp;#65;&#9;x", "\\u0041\\tx"}, TextCase{"x&amp;#65", "x&#65"}));

TEST(XML2JSONDocument, RootThatNeverEndsLeavesOutputEmpty) {
  // The child <a> is complete but the root is not, so the output has to be empty and not half an
  // object.
  XMLConvertRun run = RunXMLToJSON("<r><a>1</a>");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.text, "");
  EXPECT_GT(run.results->GetErrorCount(), 0);
}

TEST(XML2JSONDocument, WideParentIsWrittenAsInOnePiece) {
  // 20000 children are flushed in pieces; the text must be what one write gives.
  std::string xml = "<r>";
  std::string expected = "{\n  \"r\":\n  {\n";
  // The names alternate between e1 and e0, so no two neighbours form a run and each child is
  // written as a member of its own, with its attribute object and value.
  for (int i = 1; i <= 20000; ++i) {
    const std::string n = std::to_string(i);
    xml +=
        "<e" + std::to_string(i % 2) + " a='" + n + "'>" + n + "</e" + std::to_string(i % 2) + ">";
    // The comma goes in front of each member but the first, so none is left before the closing
    // brace.
    if (i > 1) expected += ",\n";
    expected += "    \"e" + std::to_string(i % 2) + "\":\n    [\n      { \"a\": " + n +
                " },\n      " + n + "\n    ]";
  }
  xml += "</r>";
  expected += "\n  }\n}";
  XMLConvertRun run = RunXMLToJSON(xml);
  EXPECT_TRUE(run.ok);
  // Compared whole: a diff of texts this long takes minutes.
  EXPECT_TRUE(run.text == expected) << run.text.substr(0, 400);
}

TEST(XML2JSONDocument, WideRunIsOneArray) {
  std::string xml = "<r>";
  std::string values;
  for (int i = 1; i <= 20000; ++i) {
    xml += "<v>" + std::to_string(i) + "</v>";
    values += (i > 1 ? ", " : "") + std::to_string(i);
  }
  // The closing <w/> ends the run: the array must be closed just once, after 20000 values, and be
  // followed by a comma.
  xml += "<w/></r>";
  EXPECT_TRUE(RunXMLToJSON(xml).text ==
              "{\n  \"r\":\n  {\n\n    \"v\": [ " + values + " ],\n    \"w\": \"\"\n  }\n}");
}

TEST(XML2JSONDocument, LongTextSplitByTheParserStaysOneValue) {
  // Digits alone, so the value must come out as one bare number. Typing or writing the parser's
  // pieces one by one would break it up.
  std::string digits(100000, '7');
  EXPECT_TRUE(RunXMLToJSON("<r>" + digits + "</r>").text == "{\n\"r\": " + digits + "\n}");
  std::string words;
  // Trimming has to wait for the end of the whole text. Just the last space goes, hence size() - 1
  // below, while a space at the edge of one of the parser's pieces has to stay.
  for (int i = 0; i < 20000; ++i) words += "word ";
  EXPECT_TRUE(RunXMLToJSON("<r>" + words + "</r>").text ==
              "{\n\"r\": \"" + words.substr(0, words.size() - 1) + "\"\n}");
}

}  // namespace
