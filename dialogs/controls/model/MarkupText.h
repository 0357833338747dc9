#pragma once
// The small HTML-like markup of finding descriptions and info tips: bold,
// italic, underline, subscript, superscript, coloured text, line and paragraph
// breaks. This is the window-free half of the markup drawing: the tokenizer
// and the layout of words into lines, measured through an interface, so that
// both are tested with fake metrics. DrawMarkupText
// (dialogs/controls/DrawMarkupText.h) puts the laid-out words on a device
// context.
//
// Nothing in the markup is ever run or fetched: tags outside the table are
// text, and the only attribute read is a colour.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The drawing flags the markup drawing understands, with the values of the
// platform's text-drawing flags the callers know.
enum LDrawTextFlag : unsigned {
  kDrawTextCenter = 0x1,
  kDrawTextRight = 0x2,
  kDrawTextVCenter = 0x4,
  kDrawTextBottom = 0x8,
  kDrawTextWordBreak = 0x10,   // wrap at spaces
  kDrawTextSingleLine = 0x20,  // line and paragraph breaks ignored
  kDrawTextExpandTabs = 0x40,
  kDrawTextTabStop = 0x80,
  kDrawTextCalcRect = 0x400,  // measure only
  kDrawTextNoPrefix = 0x800,
  kDrawTextEndEllipsis = 0x8000,
};

// Style bits of a run of text; 32 combinations, each one font variant.
enum LMarkupStyle : unsigned {
  kMarkupBold = 0x1,
  kMarkupItalic = 0x2,
  kMarkupUnderline = 0x4,
  kMarkupSuperscript = 0x8,
  kMarkupSubscript = 0x10,
};

// The tags of the markup table.
enum class LMarkupTag {
  None,         // a text token
  Bold,         // "b", "strong"
  LineBreak,    // "br"
  Italic,       // "em", "i"
  Font,         // "font", with "color="
  Paragraph,    // "p"
  Subscript,    // "sub"
  Superscript,  // "sup"
  Underline,    // "u"
};

struct LMarkupToken {
  enum class Kind { End, Text, Tag };
  Kind kind = Kind::End;
  LMarkupTag tag = LMarkupTag::None;
  bool closing = false;
  // White space came before the token (and no tag since swallowed it).
  bool spaceBefore = false;
  // Offset of the token's first character in the text.
  std::size_t begin = 0;
  // A text token's word, character references decoded; an unmatched opening
  // tag is a word with its brackets. For "font": what follows the tag name,
  // up to the closing bracket.
  std::u16string text;
};

// Reads the tokens of a markup text one after the other.
class LMarkupTokenizer {
public:
  explicit LMarkupTokenizer(std::u16string_view text) : text_(text) {}

  // The next token; Kind::End once the text is used up. Unmatched closing
  // tags are dropped, never returned.
  LMarkupToken NextMarkupToken();

private:
  bool SkipWhiteSpace();
  bool ReadTag(LMarkupToken& token);
  void ReadWord(LMarkupToken& token);

  std::u16string_view text_;
  std::size_t pos_ = 0;
  bool spacePending_ = false;
};

// The colour of a "color=" parameter: an optional quotation mark, an optional
// "#", then six hex digits RRGGBB (a character that is no hex digit counts as
// 0), as 0xRRGGBB.
std::uint32_t ParseMarkupColour(std::u16string_view parameter);

// Decodes the character references of a word: the five XML entities and
// decimal or hexadecimal character numbers. Anything else stays as written.
std::u16string DecodeMarkupReferences(std::u16string_view word);

// The sizes the layout needs, of the font selected at the start of a drawing
// and of its variants.
class LMarkupMetrics {
public:
  virtual ~LMarkupMetrics() = default;
  // The height of one line: that of the text "Åy" in the starting font.
  virtual int LineHeight() = 0;
  // The width of a word in the variant of `style` (LMarkupStyle bits).
  virtual int TextWidth(std::u16string_view word, unsigned style) = 0;
  virtual int SpaceWidth(unsigned style) = 0;
};

// The colour a text starts with (the device context's), as a colour value.
inline constexpr std::uint32_t kMarkupStartColour = 0xFF000000u;

// One word placed by the layout, relative to the start of the text.
struct LMarkupRun {
  std::u16string text;
  unsigned style = 0;                         // LMarkupStyle bits
  std::uint32_t colour = kMarkupStartColour;  // 0xRRGGBB or kMarkupStartColour
  int x = 0;
  int y = 0;      // top of the word's line
  int right = 0;  // the available width at the time: the word's box ends there
  // An underlined word after a space on the same line: the space before it is
  // drawn too, at x - gapWidth, so that the underline runs on.
  int gapWidth = 0;
};

struct LMarkupLayout {
  std::vector<LMarkupRun> runs;
  int lastLineTop = 0;  // the vertical offset of the last line's top
  int widest = 0;       // the widest x reached
  int lineHeight = 0;
};

// Lays the words of `text` out in lines of `availableWidth` pixels (wrapping
// at spaces with kDrawTextWordBreak; without it a line grows instead). Only
// kDrawTextWordBreak and kDrawTextSingleLine of `flags` matter here.
LMarkupLayout LayoutMarkupText(std::u16string_view text, LMarkupMetrics& metrics,
                               int availableWidth, unsigned flags);
