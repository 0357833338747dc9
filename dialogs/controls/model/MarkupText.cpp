/*
 * Turns markup into words placed at pixel positions. LayoutMarkupText pulls one token at a time
 * from an LMarkupTokenizer until the End token; tag tokens only change its local style, colour and
 * position, while text tokens are measured in the current style and become runs. The tokenizer
 * keeps the text position and a pending-space flag, which carries white space from in front of a
 * tag to the next word. Character references are decoded after splitting, so a decoded "<" or
 * space never starts a tag or a new word.
 */
#include "dialogs/controls/model/MarkupText.h"

#include <algorithm>
#include <array>

#include "foundation/MarkupReferences.h"
#include "foundation/StringConvert.h"

namespace {

struct LTagRow {
  std::u16string_view name;
  LMarkupTag tag;
  bool skipsSpace;
};

// Searched from the last row to the first, so that "br" wins over "b" and
// "strong", "sub" and "sup" over "s"-less shorter names.
constexpr std::array<LTagRow, 10> kTagTable = {{
    {u"b", LMarkupTag::Bold, false},
    {u"br", LMarkupTag::LineBreak, true},
    {u"em", LMarkupTag::Italic, false},
    {u"font", LMarkupTag::Font, false},
    {u"i", LMarkupTag::Italic, false},
    {u"p", LMarkupTag::Paragraph, true},
    {u"strong", LMarkupTag::Bold, false},
    {u"sub", LMarkupTag::Subscript, false},
    {u"sup", LMarkupTag::Superscript, false},
    {u"u", LMarkupTag::Underline, false},
}};

constexpr int kColourStackDepth = 8;

bool IsMarkupSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

// Matches by prefix, so the text may run on after the name: "br/>" finds "br". A new row has to
// stand after each row whose name is a prefix of its own, otherwise the shorter name is found
// first.
const LTagRow* FindTagRow(std::u16string_view afterBracket) {
  for (auto row = kTagTable.rbegin(); row != kTagTable.rend(); ++row)
    if (StartsWithNoCase(afterBracket, row->name)) return &*row;
  return nullptr;
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  c = LowerAscii(c);
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// Makes one pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and not "<".
std::u16string DecodeMarkupReferences(std::u16string_view word) {
  std::u16string out;
  out.reserve(word.size());
  std::size_t i = 0;
  while (i < word.size()) {
    if (word[i] == u'&') {
      const std::size_t end = word.find(u';', i + 1);
      // At most 11 characters may stand between the ampersand and the semicolon. For "a&amp;b", i
      // is 1 and end is 5, so the name is the 3 characters at 2 and reading goes on at 6. A zero
      // result leaves the text as written.
      if (end != std::u16string_view::npos && end - i <= 12) {
        if (const char32_t c = MarkupReferenceCharacter(word.substr(i + 1, end - i - 1))) {
          AppendCodePoint(out, c);
          i = end + 1;
          continue;
        }
      }
    }
    out += word[i++];
  }
  return out;
}

std::uint32_t ParseMarkupColour(std::u16string_view parameter) {
  std::size_t i = 0;
  if (i < parameter.size() && (parameter[i] == u'"' || parameter[i] == u'\'')) ++i;
  if (i < parameter.size() && parameter[i] == u'#') ++i;
  std::uint32_t colour = 0;
  // Takes six steps whatever the input, so a short value is filled with zeros on the right: "#F"
  // gives 0xF00000. The result fits in 24 bits and cannot equal kMarkupStartColour.
  for (int k = 0; k < 6; ++k, ++i) {
    const int digit = i < parameter.size() ? HexDigitValue(parameter[i]) : -1;
    colour = (colour << 4) | static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
  }
  return colour;
}

bool LMarkupTokenizer::SkipWhiteSpace() {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && IsMarkupSpace(text_[pos_])) ++pos_;
  return pos_ != start;
}

// Reads the tag at '<'. True with a tag token; false when the text there is
// no tag of the table: an opening one is then a word (in `token`), a closing
// one is skipped and `token` stays empty.
bool LMarkupTokenizer::ReadTag(LMarkupToken& token) {
  const std::size_t start = pos_;
  const bool closing = start + 1 < text_.size() && text_[start + 1] == u'/';
  const std::size_t nameStart = start + (closing ? 2 : 1);
  std::size_t nameEnd = nameStart;
  while (nameEnd < text_.size() && !IsMarkupSpace(text_[nameEnd]) && text_[nameEnd] != u'<' &&
         text_[nameEnd] != u'>')
    ++nameEnd;
  const LTagRow* row = FindTagRow(text_.substr(nameStart));
  // A '<' ends an unfinished tag without being consumed, so the next tag is still read; with
  // neither bracket left, the tag takes the rest of the text.
  auto endOfTag = [this](std::size_t from) {
    const std::size_t end = text_.find_first_of(u"<>", from);
    if (end == std::u16string_view::npos) return text_.size();
    return text_[end] == u'>' ? end + 1 : end;
  };

  if (closing) {
    // The position moves on before the table result is tested, so an unknown closing tag is passed
    // over; token.kind stays End, which tells NextMarkupToken to go on.
    pos_ = endOfTag(nameEnd);
    if (!row) return false;
    token.kind = LMarkupToken::Kind::Tag;
    token.tag = row->tag;
    token.closing = true;
    return true;
  }
  // Font comes before the test for a bracket right after the name, because it may carry
  // parameters. For "<font color=#00FF00>" the token text is " color=#00FF00", with the leading
  // space that LayoutMarkupText compares.
  if (row && row->tag == LMarkupTag::Font) {
    const std::size_t end = endOfTag(nameStart + row->name.size());
    const std::size_t paramsEnd = end > 0 && text_[end - 1] == u'>' ? end - 1 : end;
    token.kind = LMarkupToken::Kind::Tag;
    token.tag = row->tag;
    token.text =
        text_.substr(nameStart + row->name.size(), paramsEnd - (nameStart + row->name.size()));
    pos_ = end;
    return true;
  }
  // The other opening tags need their '>' before any white space. In "<b x>" the name ends at the
  // space, so "<b" and "x>" come out as two words.
  const bool closed = nameEnd < text_.size() && text_[nameEnd] == u'>';
  if (row && closed) {
    token.kind = LMarkupToken::Kind::Tag;
    token.tag = row->tag;
    pos_ = nameEnd + 1;
    return true;
  }
  // Not a tag of ours: its text, brackets and all, is drawn as a word.
  pos_ = closed ? nameEnd + 1 : nameEnd;
  token.kind = LMarkupToken::Kind::Text;
  token.text = DecodeMarkupReferences(text_.substr(start, pos_ - start));
  return false;
}

void LMarkupTokenizer::ReadWord(LMarkupToken& token) {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !IsMarkupSpace(text_[pos_]) && text_[pos_] != u'<') ++pos_;
  token.kind = LMarkupToken::Kind::Text;
  token.text = DecodeMarkupReferences(text_.substr(start, pos_ - start));
}

LMarkupToken LMarkupTokenizer::NextMarkupToken() {
  for (;;) {
    if (SkipWhiteSpace()) spacePending_ = true;
    LMarkupToken token;
    token.begin = pos_;
    if (pos_ >= text_.size()) return token;
    if (text_[pos_] == u'<') {
      const bool pendingAtStart = spacePending_;
      if (ReadTag(token)) {
        const bool skipsSpace =
            token.tag == LMarkupTag::LineBreak || token.tag == LMarkupTag::Paragraph;
        // White space after a break vanishes; after another tag it does when
        // the space in front of the tag is still to be drawn, so that
        // "a <b> b" keeps one space.
        if (skipsSpace) {
          SkipWhiteSpace();
          spacePending_ = false;
        } else if (pendingAtStart) {
          SkipWhiteSpace();
        }
        token.spaceBefore = pendingAtStart;
        return token;
      }
      if (token.kind == LMarkupToken::Kind::End) continue;  // a dropped closing tag
    } else {
      ReadWord(token);
    }
    token.spaceBefore = spacePending_;
    spacePending_ = false;
    return token;
  }
}

LMarkupLayout LayoutMarkupText(std::u16string_view text, LMarkupMetrics& metrics,
                               int availableWidth, unsigned flags) {
  LMarkupLayout layout;
  layout.lineHeight = metrics.LineHeight();
  const int lineHeight = layout.lineHeight;
  const bool singleLine = (flags & kDrawTextSingleLine) != 0;
  const bool wordBreak = (flags & kDrawTextWordBreak) != 0;

  // Each drawing has its own colour stack; its bottom entry is the starting
  // colour, so a stray closing tag falls back to it.
  std::array<std::uint32_t, kColourStackDepth> colours;
  colours.fill(kMarkupStartColour);
  int depth = 0;
  std::uint32_t colour = kMarkupStartColour;
  unsigned style = 0;
  int x = 0;
  int y = 0;
  int width = availableWidth;

  LMarkupTokenizer tokens(text);
  for (LMarkupToken token = tokens.NextMarkupToken(); token.kind != LMarkupToken::Kind::End;
       token = tokens.NextMarkupToken()) {
    if (token.kind == LMarkupToken::Kind::Tag) {
      // Each style is one bit and not a nesting count, so tags may overlap, and one closing tag
      // ends the style however often it was opened.
      auto setStyle = [&](unsigned bit) { style = token.closing ? style & ~bit : style | bit; };
      switch (token.tag) {
        case LMarkupTag::Bold:
          setStyle(kMarkupBold);
          break;
        case LMarkupTag::Italic:
          setStyle(kMarkupItalic);
          break;
        case LMarkupTag::Underline:
          setStyle(kMarkupUnderline);
          break;
        case LMarkupTag::Subscript:
          setStyle(kMarkupSubscript);
          break;
        case LMarkupTag::Superscript:
          setStyle(kMarkupSuperscript);
          break;
        case LMarkupTag::LineBreak:
          if (!token.closing && !singleLine) {
            y += lineHeight;
            x = 0;
          }
          break;
        case LMarkupTag::Paragraph:
          if (!token.closing && !singleLine) {
            // Moves down one and a half lines, 15 pixels for a line height of 10, unless the tag
            // is the very first thing in the text.
            if (token.begin != 0) y += lineHeight * 3 / 2;
            x = 0;
          }
          break;
        case LMarkupTag::Font:
          if (token.closing) {
            colour = depth > 0 ? colours[--depth] : colours[0];
          } else if (StartsWithNoCase(token.text, u" color=")) {
            // The colour in force is saved before it is replaced; depth is the next free slot.
            // With red around green, the inner closing tag brings back red and the outer one the
            // starting colour.
            if (depth < kColourStackDepth) colours[depth++] = colour;
            colour = ParseMarkupColour(std::u16string_view(token.text).substr(7));
          }
          break;
        case LMarkupTag::None:
          break;
      }
      continue;
    }

    const int w = metrics.TextWidth(token.text, style);
    int gap = 0;
    if (token.spaceBefore) {
      gap = metrics.SpaceWidth(style);
      x += gap;
    }
    // A word without a space in front never wraps, so "foo<b>bar</b>" stays together. With a width
    // of 100, x at 80, a space of 5 and a word of 20, the end would be 105: the word goes to x 0
    // of the next line, or, without wrapping, the width grows to 105 for this and later words.
    if (x + w > width && token.spaceBefore) {
      if (wordBreak) {
        y += lineHeight;
        x = 0;
        gap = 0;
      } else {
        width = x + w;
      }
    }
    LMarkupRun run;
    run.text = std::move(token.text);
    run.style = style;
    run.colour = colour;
    run.x = x;
    run.y = y;
    run.right = width;
    if (style & kMarkupUnderline) run.gapWidth = gap;
    layout.runs.push_back(std::move(run));
    x += w;
    layout.widest = std::max(layout.widest, x);
  }
  // A trailing line break has moved this offset too, even though no word follows it.
  layout.lastLineTop = y;
  return layout;
}
