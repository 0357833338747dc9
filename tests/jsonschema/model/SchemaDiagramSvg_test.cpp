/*
 * Compares the SVG elements written for schema diagrams with exact strings, and checks the text
 * helpers around them: node ids, shortening, line counting and break characters. The element tests
 * run a table of small lambdas, each writing one element to its own buffer, which Text then
 * converts to UTF-8 for comparison. Since attribute order and spacing are part of the expected
 * strings, a change in the writers' format has to be made here as well.
 */
#include "jsonschema/model/SchemaDiagramSvg.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "json/JSONNameUtils.h"

namespace {

std::string Text(LMemChunkBuffer& buffer) {
  std::u16string text;
  buffer.ToString(text, true);
  return Utf16ToUtf8(text);
}

TEST(SchemaDiagramSvg, ElementsAreWrittenWithMappedColours) {
  // The four numbers are edges, left, top, right and bottom, so the width is 110 - 10 = 100 and
  // the height 70 - 20 = 50.
  const LDiagramRect box{10, 20, 110, 70};
  struct Case {
    const char* what;
    void (*write)(LMemChunkBuffer&, const LDiagramRect&);
    const char* expected;
  } cases[] = {
      {"rect in a mapped colour",
       [](LMemChunkBuffer& b, const LDiagramRect& r) {
         // Some colours are replaced on output: black becomes 23, 32, 51. A colour without a
         // replacement is written unchanged, as in the next case.
         WriteSvgRect(nullptr, r, DiagramRGB(0, 0, 0), b);
       },
       "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" style=\"fill:rgb(23, 32, 51)\" />\n"},
      {"rect in a colour outside the table",
       [](LMemChunkBuffer& b, const LDiagramRect& r) {
         WriteSvgRect(nullptr, r, DiagramRGB(31, 93, 155), b);
       },
       "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" style=\"fill:rgb(31, 93, 155)\" />\n"},
      {"solid outline",
       [](LMemChunkBuffer& b, const LDiagramRect& r) {
         // The stroke width comes first, then the dash length; a dash of 0 leaves out
         // stroke-dasharray and gives a solid line.
         WriteSvgDashedRect(nullptr, r, DiagramRGB(120, 120, 120), 1, 0, b);
       },
       "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" rx=\"5\" ry=\"5\" style=\"fill: "
       "none; stroke-width: 1; stroke:rgb(138, 161, 184)\" />\n"},
      {"dashed outline",
       [](LMemChunkBuffer& b, const LDiagramRect& r) {
         WriteSvgDashedRect(nullptr, r, DiagramRGB(1, 2, 3), 2, 2, b);
       },
       "<rect x=\"10\" y=\"20\" width=\"100\" height=\"50\" rx=\"5\" ry=\"5\" "
       "stroke-dasharray=\"2, 2\" style=\"fill: none; stroke-width: 2; stroke:rgb(1, 2, 3)\" />\n"},
      {"line",
       [](LMemChunkBuffer& b, const LDiagramRect&) {
         WriteSvgLine(nullptr, 1, -2, 3, 4, DiagramRGB(250, 150, 150), 2, b);
       },
       "<line x1=\"1\" y1=\"-2\" x2=\"3\" y2=\"4\" style=\"stroke-width: 2; stroke:rgb(164, 65, "
       "37)\" />\n"},
      {"text with a width, centred",
       [](LMemChunkBuffer& b, const LDiagramRect& r) {
         WriteSvgText(nullptr, u"a<b", r, kDiagramAnchorMiddle, 14, DiagramRGB(0, 0, 0), b);
       },
       "<text x=\"10\" y=\"20\" width=\"100\" style=\"fill: rgb(23, 32, "
       "51);font-family:system-ui,-apple-system,BlinkMacSystemFont,'Segoe "
       "UI',sans-serif;font-size: 14px;text-anchor: middle;\">a&lt;b</text>\n"},
      {"text without width or size, anchored at its end",
       [](LMemChunkBuffer& b, const LDiagramRect&) {
         // Taken as edges, this rectangle is 0 - 5 = -5 wide, and no width attribute is written; a
         // font size of 0 likewise leaves out font-size.
         WriteSvgText(nullptr, u"x", {5, 6, 0, 0}, kDiagramAnchorEnd, 0, DiagramRGB(9, 9, 9), b);
       },
       "<text x=\"5\" y=\"6\" style=\"fill: rgb(9, 9, "
       "9);font-family:system-ui,-apple-system,BlinkMacSystemFont,'Segoe "
       "UI',sans-serif;text-anchor:"
       " end;\">x</text>\n"},
  };
  for (const Case& c : cases) {
    LMemChunkBuffer buffer;
    c.write(buffer, box);
    EXPECT_EQ(Text(buffer), c.expected) << c.what;
  }
}

TEST(SchemaDiagramSvg, HostileTextsStayInsideTheTextElement) {
  LMemChunkBuffer buffer;
  WriteSvgText(nullptr, u"</text><script>alert(\"&'\")</script>", {0, 0, 0, 0}, 0, 12, 0, buffer);
  const std::string svg = Text(buffer);
  // The ampersand and the quotes must each be escaped exactly once; escaping the ampersand after
  // the other characters would turn &lt; into &amp;lt;.
  EXPECT_NE(svg.find(">&lt;/text&gt;&lt;script&gt;alert(&quot;&amp;&apos;&quot;)&lt;/"
                     "script&gt;</text>\n"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("<script"), std::string::npos);
}

TEST(SchemaDiagramSvg, NodeIdsHaveSlugAndHash) {
  struct Case {
    std::u16string location;
    std::u16string id;
  } cases[] = {
      {u"/properties/first name", u"diagram-node-properties-first-name-31dbd4ff8ba18025"},
      {u"/", u"diagram-node-location-af63a24c860189fe"},
      {u"", u"diagram-node-location-cbf29ce484222325"},
      {u"/properties/a~1b", u"diagram-node-properties-a-1b-4958d483904b28a4"},
      {u"/properties/a/b", u"diagram-node-properties-a-b-66d0f3ef3d3f917e"},
  };
  // The hash keeps ids apart when slugs coincide: "/" and the empty location both get the slug
  // "location" but different hashes.
  for (const Case& c : cases) EXPECT_EQ(MakeDiagramNodeId(c.location), c.id);

  // The slug stops at 40 characters, and never ends in a hyphen.
  const std::u16string longId = MakeDiagramNodeId(u"/" + std::u16string(50, u'A') + u"/b");
  // "diagram-node-" has 13 characters; the 50 letters are lowercased and cut to 40, and a hyphen
  // and 16 hex digits of hash follow.
  EXPECT_EQ(longId.substr(0, 13 + 41), u"diagram-node-" + std::u16string(40, u'a') + u"-");
  EXPECT_EQ(longId.size(), 13u + 40u + 1u + 16u);
  // The 39 letters and the hyphen for the slash fill all 40 places, so the cut falls right after
  // that hyphen, which is dropped, leaving a slug of 39.
  const std::u16string cut = MakeDiagramNodeId(u"/" + std::u16string(39, u'x') + u"/yy");
  EXPECT_EQ(cut.substr(0, 13 + 40), u"diagram-node-" + std::u16string(39, u'x') + u"-");
  EXPECT_EQ(cut.size(), 13u + 39u + 1u + 16u);
}

TEST(SchemaDiagramSvg, AbbreviateMiddleKeepsBothEnds) {
  struct Case {
    std::u16string text;
    int limit;
    std::u16string expected;
  } cases[] = {
      {u"abcdefghijklmnop", 10, u"abcd...nop"}, {u"abcdefghijklmnop", 11, u"abcd...mnop"},
      {u"abcdefghij", 10, u"abcdefghij"},       {u"abcdefghijklmnop", 7, u"abcdefghijklmnop"},
      {u"abcdefghijklmnop", 8, u"abc...op"},
  };
  for (const Case& c : cases) {
    // The dots take 3 characters of the limit and the front gets the odd one: 10 leaves 7, split
    // into 4 and 3, and 8 leaves 5, split into 3 and 2. A limit of 7 returns the text whole, which
    // is why the length check below skips it.
    EXPECT_EQ(AbbreviateMiddle(c.text, c.limit), c.expected);
    if (c.limit > 7 && c.text.size() > static_cast<size_t>(c.limit)) {
      EXPECT_EQ(AbbreviateMiddle(c.text, c.limit).size(), static_cast<size_t>(c.limit));
    }
  }
}

TEST(SchemaDiagramSvg, WrappedLineCountsAndBreakCharacters) {
  EXPECT_EQ(CountWrappedLines(u"", 8), 0);
  EXPECT_EQ(CountWrappedLines(u"short", 8), 1);
  // "one two" fits in 8 characters, but "three four" needs 10 and is split, which makes 3 lines.
  // The 24 letters below have no break character and are cut every 8.
  EXPECT_EQ(CountWrappedLines(u"one two three four", 8), 3);
  EXPECT_EQ(CountWrappedLines(u"abcdefghijklmnopqrstuvwx", 8), 3);

  for (char16_t c : std::u16string(u" \t\n&,/;=?\u3000\u2028"))
    EXPECT_TRUE(IsLineBreakCharacter(c)) << int(c);
  // A no-break space must not break, and neither does the fullwidth comma, unlike the ASCII one
  // above.
  for (char16_t c : std::u16string(u"a-_.:<>\u00a0\uff0c"))
    EXPECT_FALSE(IsLineBreakCharacter(c)) << int(c);
}

}  // namespace
