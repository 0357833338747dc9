/*
 * Sets up the lexer, keyword lists, folding and colours of an editing component by sending it
 * messages through a direct function and its pointer. SetupEditorLexer chooses the lexer first and
 * then runs ApplyEditorBaseColors and ApplyEditorStyleColors, which ask the component what lexer
 * it now has and colour to match, so that order has to stay. Colours are looked up by tag in the
 * scheme's table, with a built-in fallback for a missing tag; YAML takes a fixed list instead. The
 * system colours are the only state kept here, and a change to them shows at the next colouring.
 */
#include "editor/views/EditorStyles.h"

#include <array>
#include <sstream>

#include "editor/views/ScintillaMessages.h"
#include "foundation/LColorScheme.h"

namespace {

// Colours hold red in the low byte and blue in the high one, as CaretLineColor takes them apart:
// 0xC8C8FA is red 250, green 200, blue 200, a light red.
constexpr std::uint32_t kDefaultBackground = 0xFAFAFA;
constexpr std::uint32_t kDefaultText = 0x0A0A0A;
constexpr std::uint32_t kDefaultSelection = 0x646464;
constexpr std::uint32_t kErrorAnnotationBack = 0xC8C8FA;
constexpr std::uint32_t kWarningAnnotationBack = 0x9BE6FF;
constexpr std::uint32_t kBraceLightBack = 0xC8C8C8;
constexpr std::uint32_t kBraceBadBack = 0xC8C8FF;
// Both annotation styles lie above kLastLexerStyle, so the background loop in
// ApplyEditorBaseColors does not paint over them.
constexpr int kErrorAnnotationStyle = 100;
constexpr int kWarningAnnotationStyle = 101;
constexpr int kFoldMarginWidth = 18;
constexpr int kFoldMargin = 2;
constexpr int kLastLexerStyle = 31;

constexpr std::string_view kPredefinedValues = "true false null";
// The pieces join into one string, so each piece but the last has to end in a blank; otherwise its
// last word would fuse with the first word of the next piece.
constexpr std::string_view kSchemaKeywords =
    "type properties patternProperties additionalProperties items additionalItems required "
    "dependencies minimum maximum exclusiveMinimum exclusiveMaximum minItems maxItems "
    "uniqueItems pattern minLength maxLength enum default title description format divisibleBy "
    "disallow extends id $ref $schema allOf oneOf anyOf not maxProperties minProperties "
    "multipleOf definitions examples $id propertyNames contains const if then else $comment "
    "readOnly writeOnly contentMediaType contentEncoding";

// Created on the first call, so the defaults of the struct are available even before
// SetEditorSystemColors has run.
LEditorSystemColors& SystemColors() {
  static LEditorSystemColors colors;
  return colors;
}

// Holds the direct function and its pointer without owning or checking them. The functions outside
// the namespace test both for null before they build one.
class Component {
public:
  Component(LSciDirectFunction function, std::intptr_t pointer)
      : function_(function), pointer_(pointer) {}
  std::intptr_t Send(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const {
    return function_(pointer_, message, w, l);
  }
  void SetProperty(std::string_view name, std::string_view value) const {
    // A string_view need not end in a zero byte, but the message takes C strings, so both are
    // copied. The copies live only until this method returns.
    std::string n(name), v(value);
    Send(sci::kSetProperty, reinterpret_cast<std::uintptr_t>(n.c_str()),
         reinterpret_cast<std::intptr_t>(v.c_str()));
  }
  std::string Property(std::string_view name) const {
    std::string n(name);
    // The first call has no buffer and only asks for the length; the second fills one that has
    // room for the closing zero, which the resize then drops. "JSON" gives length 4, a buffer of 5
    // and a result of 4 bytes.
    auto length = Send(sci::kGetProperty, reinterpret_cast<std::uintptr_t>(n.c_str()), 0);
    if (length <= 0) return {};
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    Send(sci::kGetProperty, reinterpret_cast<std::uintptr_t>(n.c_str()),
         reinterpret_cast<std::intptr_t>(value.data()));
    value.resize(static_cast<std::size_t>(length));
    return value;
  }
  void SetKeywords(int list, std::string_view words) const {
    std::string w(words);
    Send(sci::kSetKeywords, static_cast<std::uintptr_t>(list),
         reinterpret_cast<std::intptr_t>(w.c_str()));
  }
  void StyleFore(int style, std::uint32_t color) const {
    Send(sci::kStyleSetFore, static_cast<std::uintptr_t>(style), color);
  }
  void StyleBack(int style, std::uint32_t color) const {
    Send(sci::kStyleSetBack, static_cast<std::uintptr_t>(style), color);
  }

private:
  LSciDirectFunction function_;
  std::intptr_t pointer_;
};

// Splits at white space, so repeated blanks give no empty words, and a word given twice is kept
// once.
LJSONWordList SplitWords(std::string_view words) {
  LJSONWordList list;
  std::istringstream in{std::string(words)};
  for (std::string word; in >> word;) list.insert(word);
  return list;
}

void SetFoldMargin(const Component& c) {
  c.Send(sci::kSetMarginWidthN, kFoldMargin, kFoldMarginWidth);
  // The component itself handles the clicks, shows hidden lines and reacts to changed fold levels;
  // the margin must also be made sensitive, or it gets no clicks.
  c.Send(sci::kSetAutomaticFold, sci::kAutomaticFoldShowClickChange);
  c.Send(sci::kSetMarginSensitiveN, kFoldMargin, 1);
}

// The loop relies on the folder markers having consecutive numbers. The XML and JSON colouring
// call this with their own background, so that the fold margin blends with the text.
void SetFoldColors(const Component& c, std::uint32_t background) {
  const std::uint32_t gray = SystemColors().GrayText;
  for (int marker = sci::kMarkNumFolderEnd; marker <= sci::kMarkNumFolderOpen; ++marker) {
    c.Send(sci::kMarkerSetBack, static_cast<std::uintptr_t>(marker), gray);
    c.Send(sci::kMarkerSetFore, static_cast<std::uintptr_t>(marker), background);
  }
  // The 1 tells the component to use the given colour instead of its own.
  c.Send(sci::kSetFoldMarginColour, 1, background);
  c.Send(sci::kSetFoldMarginHiColour, 1, background);
}

void ApplyXMLStyles(const Component& c, LSciDirectFunction f, std::intptr_t p,
                    const LColorScheme& colors, int mode) {
  SetFoldColors(c, SchemeColor(colors, u"color_xml_background", kDefaultBackground));
  for (int style : {0, 8, 19, 4})
    SetStyleForeFromScheme(f, p, colors, u"color_xml_default", style, kDefaultText);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_tag", 1, 0x140082);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_tagend", 11, 0x140082);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_attribute", 3, 0x960000);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_comment", 9, 0x008200);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_entity", 10, 0x0000B4);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_xmlstart", 12, 0x646400);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_xmlend", 13, 0x646400);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_attribute_value", 6, kDefaultText);
  SetStyleForeFromScheme(f, p, colors, u"color_xml_attribute_value", 7, kDefaultText);
  // Shares its tag with styles 6 and 7 but not their fallback: with a table entry all three look
  // alike, without one this style is told apart.
  SetStyleForeFromScheme(f, p, colors, u"color_xml_attribute_value", 17, 0x960000);
  // Style 4 also got the default colour above, so the order matters: in dark mode the later colour
  // here wins.
  if (mode == kDarkUIMode) {
    // The lexer's unknown-tag, unknown-attribute and SGML styles have no
    // table colour; on a dark background they would be unreadable.
    for (int style : {2, 4, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31}) c.StyleFore(style, 0xC0C0C0);
    c.StyleFore(26, 0xBD5777);
  }
  c.Send(sci::kSetCaretFore, SchemeColor(colors, u"color_xml_default", kDefaultText));
  c.Send(sci::kSetSelBack, 1, SchemeColor(colors, u"color_xml_selback", kDefaultSelection));
}

// The array index is the style number, so the order of the entries is fixed. Neither the scheme
// nor the mode is read, and the caret and selection colours are left as they were.
void ApplyYAMLStyles(const Component& c) {
  static constexpr std::array<std::uint32_t, 10> kYAMLColors = {
      0x000000, 0x008200, 0x548CB4, 0x960000, 0xA646EA,
      0x646400, 0x140082, 0x960000, 0x0000B4, 0x960000};
  for (std::size_t style = 0; style < kYAMLColors.size(); ++style)
    c.StyleFore(static_cast<int>(style), kYAMLColors[style]);
}

// Default text, object content, member values and array content share one tag; the lexer keeps
// them as separate styles, but they look the same. The schema keyword style is produced by the
// lexer's schema mode only.
void ApplyJSONStyles(const Component& c, LSciDirectFunction f, std::intptr_t p,
                     const LColorScheme& colors) {
  SetFoldColors(c, SchemeColor(colors, u"color_json_background", kDefaultBackground));
  for (int style : {kJSONStyleDefault, kJSONStyleObjectContent, kJSONStyleMemberValue})
    SetStyleForeFromScheme(f, p, colors, u"color_json_default", style, kDefaultText);
  SetStyleForeFromScheme(f, p, colors, u"color_json_name", kJSONStyleKey, 0x140096);
  SetStyleForeFromScheme(f, p, colors, u"color_json_brace", kJSONStyleBrace, 0xF03C6E);
  SetStyleForeFromScheme(f, p, colors, u"color_json_bracket", kJSONStyleBracket, 0xF03C6E);
  SetStyleForeFromScheme(f, p, colors, u"color_json_keyword", kJSONStyleKeyword, 0xF03C6E);
  SetStyleForeFromScheme(f, p, colors, u"color_jsonschema_keyword", kJSONStyleSchemaKeyword,
                         0x008000);
  SetStyleForeFromScheme(f, p, colors, u"color_json_string", kJSONStyleString, kDefaultText);
  SetStyleForeFromScheme(f, p, colors, u"color_json_default", kJSONStyleArrayContent, kDefaultText);
  c.Send(sci::kSetCaretFore, SchemeColor(colors, u"color_json_default", kDefaultText));
  c.Send(sci::kSetSelBack, 1, SchemeColor(colors, u"color_json_selback", kDefaultSelection));
}

}  // namespace

// Only stores the colours. A component that is already coloured keeps the old ones until
// ApplyEditorStyleColors runs for it again.
void SetEditorSystemColors(const LEditorSystemColors& colors) {
  SystemColors() = colors;
}

LEditorSystemColors EditorSystemColors() {
  return SystemColors();
}

// A table colour of 0 (black) counts as found; only a missing tag leads to the fallback.
std::uint32_t SchemeColor(const LColorScheme& colors, std::u16string_view tag,
                          std::uint32_t fallback) {
  for (const auto& entry : colors.Entries)
    if (entry.Tag == tag) return entry.Color;
  return fallback;
}

// The comparison comes before the subtraction because an unsigned value below 12 would wrap round
// to a huge one. 0xFAFAFA becomes 0xEEEEEE (250 - 12 = 238), and a part of 5 becomes 0.
std::uint32_t CaretLineColor(std::uint32_t background) {
  auto lower = [](std::uint32_t value) { return value > 12 ? value - 12 : 0u; };
  const std::uint32_t red = lower(background & 0xFF);
  const std::uint32_t green = lower((background >> 8) & 0xFF);
  const std::uint32_t blue = lower((background >> 16) & 0xFF);
  return red | (green << 8) | (blue << 16);
}

std::string_view BuiltInSchemaKeywords() {
  return kSchemaKeywords;
}

// Returns -1 when there is no component to ask.
int EditorLexerOf(LSciDirectFunction function, std::intptr_t pointer) {
  if (function == nullptr || pointer == 0) return -1;
  Component c(function, pointer);
  const int lexer = static_cast<int>(c.Send(sci::kGetLexer));
  // The container lexer's number alone is not enough, since it only says that someone outside the
  // component does the styling; the name property tells that it is the JSON lexer.
  if (lexer == sci::kLexerContainer && c.Property(kContainerLexerProperty) == kJSONLexerName)
    return kJSONLexerLanguage;
  return lexer;
}

void SetupEditorLexer(LSciDirectFunction function, std::intptr_t pointer, int syntax,
                      bool colourise, bool force, bool isSchema, const LColorScheme& colors,
                      int mode, const char* keywordList, LJSONLexerWordLists* wordLists) {
  if (function == nullptr || pointer == 0) return;
  Component c(function, pointer);
  const int current = EditorLexerOf(function, pointer);
  if (syntax == kEditorSyntaxJSON) {
    // With the JSON lexer already running, a changed isSchema or keywordList is taken up only when
    // `force` is set.
    if (force || current != kJSONLexerLanguage) {
      c.Send(sci::kSetLexer, sci::kLexerContainer);
      c.SetProperty(kContainerLexerProperty, kJSONLexerName);
      // The caller's list counts only in schema mode. It has to stay valid just for this call, as
      // the words are copied below.
      std::string_view schemaWords =
          isSchema && keywordList != nullptr ? std::string_view(keywordList) : kSchemaKeywords;
      // The component keeps the lists only for its own lexers; they are set
      // anyway so that its state reads the same as for them.
      c.SetKeywords(0, kPredefinedValues);
      c.SetKeywords(1, schemaWords);
      // These are the lists for the program's own lexer, built from the same two strings as the
      // component's, so the two stay in step. For YAML and XML they are left untouched.
      if (wordLists != nullptr) {
        wordLists->Keywords = SplitWords(kPredefinedValues);
        wordLists->SchemaKeywords = SplitWords(schemaWords);
      }
      c.SetProperty("fold", "1");
      c.SetProperty("fold.html", "0");
      SetFoldMargin(c);
      c.SetProperty(kJSONSchemaLexerProperty, isSchema ? "1" : "0");
      c.Send(sci::kAutoCSetFillUps, 0, reinterpret_cast<std::intptr_t>(""));
      c.StyleBack(sci::kStyleBraceLight, kBraceLightBack);
      c.StyleBack(sci::kStyleBraceBad, kBraceBadBack);
    }
  } else if (syntax == kEditorSyntaxYAML) {
    // YAML gets no fold properties or fold margin here; a margin set up earlier for another syntax
    // is not taken away.
    if (force || current != sci::kLexerYAML) {
      c.SetProperty(kContainerLexerProperty, "");
      c.Send(sci::kSetLexer, sci::kLexerYAML);
    }
  } else if (force || current != sci::kLexerXML) {
    c.SetProperty(kContainerLexerProperty, "");
    c.Send(sci::kSetLexer, sci::kLexerXML);
    c.SetProperty("fold", "1");
    // The component's XML lexer folds elements only when both of these properties are on.
    c.SetProperty("fold.html", "1");
    SetFoldMargin(c);
  }
  // Runs even when the lexer was kept, so calling again with another scheme or mode recolours the
  // component. Both functions ask for the lexer anew and so see the one just set.
  ApplyEditorBaseColors(function, pointer, colors);
  ApplyEditorStyleColors(function, pointer, colourise, colors, mode);
}

// Only XML and JSON have a background tag; YAML and other lexers get the default background.
void ApplyEditorBaseColors(LSciDirectFunction function, std::intptr_t pointer,
                           const LColorScheme& colors) {
  if (function == nullptr || pointer == 0) return;
  Component c(function, pointer);
  const int lexer = EditorLexerOf(function, pointer);
  std::uint32_t background = kDefaultBackground;
  if (lexer == sci::kLexerXML)
    background = SchemeColor(colors, u"color_xml_background", kDefaultBackground);
  else if (lexer == kJSONLexerLanguage)
    background = SchemeColor(colors, u"color_json_background", kDefaultBackground);
  for (int style = 0; style <= kLastLexerStyle; ++style) c.StyleBack(style, background);
  // The default style lies outside the loop's range and needs its own call; it also colours the
  // area that no text covers.
  c.StyleBack(sci::kStyleDefault, background);
  c.Send(sci::kSetCaretLineBack, CaretLineColor(background));
}

void ApplyEditorStyleColors(LSciDirectFunction function, std::intptr_t pointer, bool colourise,
                            const LColorScheme& colors, int mode) {
  if (function == nullptr || pointer == 0) return;
  Component c(function, pointer);
  c.StyleBack(kErrorAnnotationStyle, kErrorAnnotationBack);
  c.StyleBack(kWarningAnnotationStyle, kWarningAnnotationBack);
  c.StyleBack(sci::kStyleLineNumber, SystemColors().ButtonFace);
  c.StyleFore(sci::kStyleLineNumber, SystemColors().GrayText);
  // A lexer other than these three keeps its foreground colours; only the annotation and
  // line-number colours above are set for it.
  const int lexer = EditorLexerOf(function, pointer);
  if (lexer == sci::kLexerXML)
    ApplyXMLStyles(c, function, pointer, colors, mode);
  else if (lexer == sci::kLexerYAML)
    ApplyYAMLStyles(c);
  else if (lexer == kJSONLexerLanguage)
    ApplyJSONStyles(c, function, pointer, colors);
  // The range 0 to -1 means the whole text. New colours show without this, but a change of lexer
  // needs the text to be styled again.
  if (colourise) c.Send(sci::kColourise, 0, -1);
}

void SetStyleForeFromScheme(LSciDirectFunction function, std::intptr_t pointer,
                            const LColorScheme& colors, std::u16string_view tag, int style,
                            std::uint32_t fallback) {
  // Does its own null check because it can be called directly, not only from the functions above
  // that have already checked.
  if (function == nullptr || pointer == 0) return;
  Component(function, pointer).StyleFore(style, SchemeColor(colors, tag, fallback));
}
