/*
 * Checks a small markup language for dialog texts in two stages. The tokenizer splits a text into
 * tags and words, decodes character references and notes whether a space came before a word. The
 * layout takes these tokens, asks a metrics object for widths and places each word as a run with
 * position, style and colour. Fixed fake widths make the expected positions simple sums, so
 * changing them changes nearly all the layout numbers below.
 */
#include "dialogs/controls/model/MarkupText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringConvert.h"

namespace {

// One line per token: "<b>", "</font: color=x>", a word as "word" or, with a
// space before it, "_word".
std::vector<std::string> Tokens(std::u16string_view text) {
  std::vector<std::string> out;
  LMarkupTokenizer tokenizer(text);
  for (LMarkupToken t = tokenizer.NextMarkupToken(); t.kind != LMarkupToken::Kind::End;
       t = tokenizer.NextMarkupToken()) {
    if (t.kind == LMarkupToken::Kind::Text) {
      out.push_back((t.spaceBefore ? "_" : "") + Utf16ToUtf8(t.text));
      continue;
    }
    // Indexed by the numeric value of the tag, so the order must follow the LMarkupTag
    // enumeration.
    static const char* const names[] = {"?", "b", "br", "i", "font", "p", "sub", "sup", "u"};
    std::string tag = std::string(t.closing ? "</" : "<") + names[static_cast<int>(t.tag)];
    // Only an opening font tag shows its parameters, which are kept as raw text.
    if (t.tag == LMarkupTag::Font && !t.closing) tag += ":" + Utf16ToUtf8(t.text);
    out.push_back(tag + ">");
  }
  return out;
}

using Strings = std::vector<std::string>;

// <strong> and <em> arrive as the same tags as <b> and <i>. A "<" that begins no complete tag is
// ordinary text, and in "<<b>x" the first one becomes a word while the second still opens a tag.
TEST(MarkupTokenizer, ReadsTagsOfTheTableAndWordsBetweenThem) {
  const std::pair<std::u16string, Strings> cases[] = {
      {u"plain  words\there", {"plain", "_words", "_here"}},
      {u"<B>x</b>", {"<b>", "x", "</b>"}},  // names without regard to case
      {u"<strong>s</STRONG><em>e</em>", {"<b>", "s", "</b>", "<i>", "e", "</i>"}},
      {u"<bold>x", {"<b>", "x"}},  // starts with b, not with br
      {u"<brx>x", {"<br>", "x"}},
      {u"a<br/>b", {"a", "<br>", "b"}},
      {u"<sub>2</sub><sup>3</sup><u>u</u><p>",
       {"<sub>", "2", "</sub>", "<sup>", "3", "</sup>", "<u>", "u", "</u>", "<p>"}},
      {u"<font color=\"#FF0000\">r</font>", {"<font: color=\"#FF0000\">", "r", "</font>"}},
      {u"<font>x", {"<font:>", "x"}},
      // A tag without parameters must end right after its name.
      {u"<br />x", {"<br", "_/>x"}},
      {u"<b class=x>y", {"<b", "_class=x>y"}},
      // Unknown opening tags are words with their brackets; closing ones vanish.
      {u"<script>alert(1)</script>", {"<script>", "alert(1)"}},
      {u"<foo>bar </foo> baz", {"<foo>", "bar", "_baz"}},
      {u"a < b", {"a", "_<", "_b"}},
      {u"x<", {"x", "<"}},
      {u"<b", {"<b"}},
      {u"<<b>x", {"<", "<b>", "x"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Tokens(text), expected) << Utf16ToUtf8(text);
}

// A space is remembered across tags and handed to the next word, however many spaces and tags lie
// between. In "a <b> <i> b" two of the three spaces vanish and b carries one. A line or paragraph
// break clears it, but a space at the very start of the text counts.
TEST(MarkupTokenizer, KeepsOneSpaceAroundTagsAndNoneAfterBreaks) {
  const std::pair<std::u16string, Strings> cases[] = {
      {u"a <b> b", {"a", "<b>", "_b"}},
      {u"a<b> b", {"a", "<b>", "_b"}},
      {u"a <b> <i> b", {"a", "<b>", "<i>", "_b"}},
      {u"a </b>b", {"a", "</b>", "_b"}},
      {u"a <br> b", {"a", "<br>", "b"}},
      {u"a <p>  b", {"a", "<p>", "b"}},
      {u"  lead", {"_lead"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Tokens(text), expected) << Utf16ToUtf8(text);
}

TEST(MarkupTokenizer, DecodesCharacterReferencesOfEscapedTexts) {
  EXPECT_EQ(Tokens(u"&lt;b&gt; &amp;&quot;&apos;&#39;&#x41;&#66;"), (Strings{"<b>", "_&\"''AB"}));
  // What is no reference stays as written.
  EXPECT_EQ(Tokens(u"&nbsp; &#0; &#xD800; &#x110000; & &;"),
            (Strings{"&nbsp;", "_&#0;", "_&#xD800;", "_&#x110000;", "_&", "_&;"}));
  // A code point above FFFF takes two UTF-16 units, a surrogate pair.
  EXPECT_EQ(DecodeMarkupReferences(u"&#x1F600;"), std::u16string(u"\U0001F600"));
}

TEST(ParseMarkupColour, ReadsSixHexDigitsAfterAnOptionalQuoteAndHash) {
  EXPECT_EQ(ParseMarkupColour(u"\"#ABCDEF\""), 0xABCDEFu);
  EXPECT_EQ(ParseMarkupColour(u"'abcdef'"), 0xABCDEFu);
  EXPECT_EQ(ParseMarkupColour(u"102030"), 0x102030u);
  EXPECT_EQ(ParseMarkupColour(u"#zz00ff"), 0x0000FFu);  // no hex digit counts as 0
  // Missing digits count as 0 too, filling from the right: 12 becomes 120000.
  EXPECT_EQ(ParseMarkupColour(u"#12"), 0x120000u);
}

// Every character 10 pixels wide (bold 12), spaces 5 (bold 6), lines 20 high.
class LFakeMetrics : public LMarkupMetrics {
public:
  int LineHeight() override { return 20; }
  int TextWidth(std::u16string_view word, unsigned style) override {
    return static_cast<int>(word.size()) * ((style & kMarkupBold) ? 12 : 10);
  }
  int SpaceWidth(unsigned style) override { return (style & kMarkupBold) ? 6 : 5; }
};

// A run reduced to its text and position, with a comparison so that whole lists can be checked at
// once.
struct LPlaced {
  std::string text;
  int x;
  int y;
  bool operator==(const LPlaced&) const = default;
};

std::vector<LPlaced> Placed(const LMarkupLayout& layout) {
  std::vector<LPlaced> out;
  for (const auto& run : layout.runs) out.push_back({Utf16ToUtf8(run.text), run.x, run.y});
  return out;
}

// The metrics last only for this call, so the returned layout must hold finished numbers.
LMarkupLayout Layout(std::u16string_view text, int width, unsigned flags) {
  LFakeMetrics metrics;
  return LayoutMarkupText(text, metrics, width, flags);
}

TEST(LayoutMarkupText, WrapsAtSpacesOnlyWithWordBreak) {
  // "aaa" ends at 30, and after a space of 5 "bbb" covers 35 to 65. "ccc" would run from 70 to
  // 100, past the width of 70, so it starts the next line, 20 lower. The widest line is therefore
  // 65.
  LMarkupLayout wrapped = Layout(u"aaa bbb ccc", 70, kDrawTextWordBreak);
  EXPECT_EQ(Placed(wrapped), (std::vector<LPlaced>{{"aaa", 0, 0}, {"bbb", 35, 0}, {"ccc", 0, 20}}));
  EXPECT_EQ(wrapped.lastLineTop, 20);
  EXPECT_EQ(wrapped.widest, 65);

  // Without word break the line grows.
  LMarkupLayout grown = Layout(u"aaa bbb ccc", 70, 0);
  EXPECT_EQ(grown.lastLineTop, 0);
  EXPECT_EQ(grown.widest, 100);
  EXPECT_EQ(grown.runs[2].right, 100);

  // A word that follows no space stays on its line, however long.
  LMarkupLayout glued = Layout(u"aaaa<b>bbbb</b>", 50, kDrawTextWordBreak);
  EXPECT_EQ(Placed(glued), (std::vector<LPlaced>{{"aaaa", 0, 0}, {"bbbb", 40, 0}}));
  // Four plain characters and four bold ones: 40 + 48, beyond the width of 50.
  EXPECT_EQ(glued.widest, 88);
}

// The first <p> adds nothing at the top. The second moves down one and a half lines, to 30, and
// <br> one line, to 50. The closing </br> breaks nothing, so d follows c directly. In single line
// mode both breaks are ignored and leave no space behind.
TEST(LayoutMarkupText, LineAndParagraphBreaks) {
  EXPECT_EQ(Placed(Layout(u"<p>a<p>b<br>c</br>d", 500, 0)),
            (std::vector<LPlaced>{{"a", 0, 0}, {"b", 0, 30}, {"c", 0, 50}, {"d", 10, 50}}));
  EXPECT_EQ(Placed(Layout(u"<p>a<p>b<br>c", 500, kDrawTextSingleLine)),
            (std::vector<LPlaced>{{"a", 0, 0}, {"b", 10, 0}, {"c", 20, 0}}));
  // The break at the end opens an empty third line.
  EXPECT_EQ(Layout(u"a<br/>b<br/>", 500, 0).lastLineTop, 40);
}

TEST(LayoutMarkupText, StylesMeasureAndMarkTheirWords) {
  LMarkupLayout layout = Layout(u"<b>ab</b> c <i><u>d</u></i><sub>e</sub><sup>f</sup>", 500, 0);
  ASSERT_EQ(layout.runs.size(), 5u);
  EXPECT_EQ(layout.runs[0].style, unsigned{kMarkupBold});
  // Two bold characters take 24. The space comes after </b>, so it has the plain width of 5 and
  // not the bold 6.
  EXPECT_EQ(layout.runs[1].x, 24 + 5);
  EXPECT_EQ(layout.runs[1].style, 0u);
  EXPECT_EQ(layout.runs[2].style, unsigned{kMarkupItalic | kMarkupUnderline});
  EXPECT_EQ(layout.runs[3].style, unsigned{kMarkupSubscript});
  EXPECT_EQ(layout.runs[4].style, unsigned{kMarkupSuperscript});
}

// gapWidth is the space before a word that the underline must cover as well. It is set only when
// the word is underlined and follows a space on the same line. The last word would start at 45 and
// end at 95, past 60, so it wraps and has no gap.
TEST(LayoutMarkupText, UnderlineRunsOnThroughTheSpaceBeforeAWord) {
  LMarkupLayout layout = Layout(u"<u>a b</u> c <u>ddddd</u>", 60, kDrawTextWordBreak);
  ASSERT_EQ(layout.runs.size(), 4u);
  EXPECT_EQ(layout.runs[0].gapWidth, 0);  // no space before
  EXPECT_EQ(layout.runs[1].gapWidth, 5);
  EXPECT_EQ(layout.runs[2].gapWidth, 0);  // not underlined
  EXPECT_EQ(layout.runs[3].y, 20);        // wrapped: nothing to fill at a line's start
  EXPECT_EQ(layout.runs[3].gapWidth, 0);
}

// Gives one colour per word, in reading order.
std::vector<std::uint32_t> Colours(std::u16string_view text) {
  std::vector<std::uint32_t> out;
  for (const auto& run : Layout(text, 5000, 0).runs) out.push_back(run.colour);
  return out;
}

TEST(LayoutMarkupText, FontColoursNestOnAStack) {
  EXPECT_EQ(Colours(u"a<font color=\"#FF8000\">b<font color='#00ff00'>c</font>d</font>e"),
            (std::vector<std::uint32_t>{kMarkupStartColour, 0xFF8000, 0x00FF00, 0xFF8000,
                                        kMarkupStartColour}));
  // Two spaces before "color=": no colour, but the closing tag still pops.
  EXPECT_EQ(
      Colours(u"<font color=#111111>a<font  color=#222222>b</font>c</font>d"),
      (std::vector<std::uint32_t>{0x111111, 0x111111, kMarkupStartColour, kMarkupStartColour}));
  // A stray closing tag falls back to the starting colour.
  EXPECT_EQ(Colours(u"</font>a"), (std::vector<std::uint32_t>{kMarkupStartColour}));
}

TEST(LayoutMarkupText, ColoursBeyondTheEighthNestedFontAreNotSaved) {
  std::u16string text;
  // Font k gets the colour value k, so each colour found below names its font. One word follows
  // each opening tag and one each closing tag, 18 in all.
  for (int k = 1; k <= 9; ++k) text += u"<font color=#00000" + std::u16string(1, u'0' + k) + u">w";
  for (int k = 9; k >= 1; --k) text += u"</font>c";
  const std::vector<std::uint32_t> colours = Colours(text);
  ASSERT_EQ(colours.size(), 18u);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(colours[k - 1], static_cast<std::uint32_t>(k));
  // Closing the k-th font restores colour k - 2 (one level too far out) from
  // the ninth down; the outermost ones restore the starting colour.
  for (int k = 9; k >= 2; --k) {
    const std::uint32_t expected = k == 2 ? kMarkupStartColour : static_cast<std::uint32_t>(k - 2);
    // The words after closing tags begin at index 9 with font 9, so k = 9 reads index 9 and k = 2
    // reads index 16.
    EXPECT_EQ(colours[9 + (9 - k)], expected) << "closing font " << k;
  }
  EXPECT_EQ(colours[17], kMarkupStartColour);
}

}  // namespace
