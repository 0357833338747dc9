/*
 * Tests the functions that set up an editing component's lexer, properties, keywords and colors,
 * without a real component. StyledComponent takes its place: the functions get a plain function
 * and a pointer, send their messages through them, and the fake stores the values in public
 * members that the tests read back. SetUpLexer shortens the call and Scheme builds the colors for
 * it. State stays in a component between calls, which the tests on switching and forcing a lexer
 * rely on; the others start with a fresh one.
 */
#include "editor/views/EditorStyles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/views/ScintillaMessages.h"
#include "foundation/LColorScheme.h"

namespace {

// The state of an editing component that the style functions set, kept the
// way the component keeps it.
class StyledComponent {
public:
  // Static, so that its address fits the plain function type; the object travels as the first
  // argument. That pointer is the object's own address, so the object has to stay in place while
  // it is in use.
  static std::intptr_t Direct(std::intptr_t pointer, unsigned int message, std::uintptr_t w,
                              std::intptr_t l) {
    return reinterpret_cast<StyledComponent*>(pointer)->Answer(message, w, l);
  }
  LSciDirectFunction Function() const { return &Direct; }
  std::intptr_t Pointer() { return reinterpret_cast<std::intptr_t>(this); }

  int lexer = 1;  // the component's null lexer until someone sets one
  std::map<std::string, std::string> properties;
  std::map<int, std::string> keywords;
  std::map<int, std::uint32_t> fore;
  std::map<int, std::uint32_t> back;
  std::map<int, std::uint32_t> markerFore;
  std::map<int, std::uint32_t> markerBack;
  std::uint32_t caretLine = 0;
  std::uint32_t caretFore = 0;
  std::uint32_t selectionBack = 0;
  int colourised = 0;
  // Counts the messages, not the changes, which shows whether the lexer was set again even when
  // its number stayed the same.
  int setLexerCalls = 0;

private:
  std::intptr_t Answer(unsigned int message, std::uintptr_t w, std::intptr_t l) {
    // Style, marker and selection messages carry the color in l. The caret messages carry it in w
    // and read it from there.
    auto color = static_cast<std::uint32_t>(l);
    switch (message) {
      case sci::kSetLexer:
        lexer = static_cast<int>(w);
        ++setLexerCalls;
        return 0;
      case sci::kGetLexer:
        return lexer;
      case sci::kSetProperty:
        properties[reinterpret_cast<const char*>(w)] = reinterpret_cast<const char*>(l);
        return 0;
      case sci::kGetProperty: {
        // Looking up an unknown property creates an empty one, so the answer is length 0 and not
        // an error.
        std::string value = properties[reinterpret_cast<const char*>(w)];
        // A zero l asks for the length alone, which lets a caller size its buffer before fetching
        // the text.
        if (l != 0) value.copy(reinterpret_cast<char*>(l), value.size());
        return static_cast<std::intptr_t>(value.size());
      }
      case sci::kSetKeywords:
        keywords[static_cast<int>(w)] = reinterpret_cast<const char*>(l);
        return 0;
      case sci::kStyleSetFore:
        fore[static_cast<int>(w)] = color;
        return 0;
      case sci::kStyleSetBack:
        back[static_cast<int>(w)] = color;
        return 0;
      case sci::kMarkerSetFore:
        markerFore[static_cast<int>(w)] = color;
        return 0;
      case sci::kMarkerSetBack:
        markerBack[static_cast<int>(w)] = color;
        return 0;
      case sci::kSetCaretLineBack:
        caretLine = static_cast<std::uint32_t>(w);
        return 0;
      case sci::kSetCaretFore:
        caretFore = static_cast<std::uint32_t>(w);
        return 0;
      case sci::kSetSelBack:
        selectionBack = color;
        return 0;
      case sci::kColourise:
        ++colourised;
        return 0;
      // Messages without a case are answered with 0 and leave no trace, so a test can check just
      // the settings stored above.
      default:
        return 0;
    }
  }
};

LColorScheme Scheme(std::initializer_list<std::pair<const char16_t*, std::uint32_t>> entries) {
  LColorScheme scheme;
  for (const auto& [tag, color] : entries) scheme.SetColor(tag, color);
  return scheme;
}

void SetUpLexer(StyledComponent& c, int syntax, const LColorScheme& colors, bool force = false,
                bool isSchema = false, const char* keywords = nullptr, int mode = 1,
                LJSONLexerWordLists* lists = nullptr) {
  // The fixed false is the request to color the text right away. The YAML test needs it to be true
  // and therefore calls SetupEditorLexer directly.
  SetupEditorLexer(c.Function(), c.Pointer(), syntax, false, force, isSchema, colors, mode,
                   keywords, lists);
}

TEST(EditorStyles, SyntaxChoosesTheLexerAndItsFolding) {
  struct Case {
    int syntax;
    int lexer;
    const char* foldHtml;
  };
  // The last row is a syntax without a case of its own among the named ones: 7 ends up with lexer
  // 5 and HTML folding switched on.
  for (const Case& test : {Case{kEditorSyntaxXML, sci::kLexerXML, "1"},
                           Case{kEditorSyntaxJSON, sci::kLexerContainer, "0"},
                           Case{kEditorSyntaxYAML, sci::kLexerYAML, ""}, Case{7, 5, "1"}}) {
    StyledComponent c;
    SetUpLexer(c, test.syntax, LColorScheme{});
    EXPECT_EQ(c.lexer, test.lexer) << test.syntax;
    // Reading through the map yields an empty string for a property that was not set, which is how
    // the YAML row is to be understood.
    EXPECT_EQ(c.properties["fold.html"], test.foldHtml) << test.syntax;
  }
}

TEST(EditorStyles, AContainerLexerIsJSONOnlyWhenItCarriesTheName) {
  StyledComponent fresh;
  fresh.lexer = sci::kLexerContainer;
  // The number alone is not enough: without the name property the component is reported as a plain
  // container.
  EXPECT_EQ(EditorLexerOf(fresh.Function(), fresh.Pointer()), sci::kLexerContainer);
  // A fresh component already runs the container lexer; JSON still gets set up.
  SetUpLexer(fresh, kEditorSyntaxJSON, LColorScheme{});
  // Comparing lexer numbers would find nothing to do here, since the container lexer is already
  // set. One call proves that the setup went by the name.
  EXPECT_EQ(fresh.setLexerCalls, 1);
  EXPECT_EQ(EditorLexerOf(fresh.Function(), fresh.Pointer()), kJSONLexerLanguage);
  // Leaving JSON drops the name, so a later container lexer is not taken for it.
  SetUpLexer(fresh, kEditorSyntaxXML, LColorScheme{});
  EXPECT_EQ(fresh.properties[std::string(kContainerLexerProperty)], "");
  // Without a function there is nobody to ask, and -1 stands for no lexer.
  EXPECT_EQ(EditorLexerOf(nullptr, 0), -1);
}

TEST(EditorStyles, CurrentJSONLexerKeepsItsListsUnlessForcedButIsRecoloured) {
  StyledComponent c;
  LJSONLexerWordLists lists;
  SetUpLexer(c, kEditorSyntaxJSON, LColorScheme{}, false, true, "alpha beta", 1, &lists);
  EXPECT_EQ(c.properties["lexer.json.is_schema"], "1");
  EXPECT_TRUE(lists.SchemaKeywords.contains("alpha"));
  EXPECT_TRUE(lists.Keywords.contains("null"));

  // Emptied so that the color found below must come from the second call.
  c.fore.clear();
  // Asks for no schema mode and passes no keywords, yet neither takes effect: the lexer is already
  // JSON and nothing is forced. The colors are applied all the same.
  SetUpLexer(c, kEditorSyntaxJSON, Scheme({{u"color_json_name", 0x123456}}), false, false, nullptr,
             1, &lists);
  EXPECT_EQ(c.setLexerCalls, 1);
  EXPECT_EQ(c.properties["lexer.json.is_schema"], "1");
  EXPECT_TRUE(lists.SchemaKeywords.contains("alpha"));
  EXPECT_EQ(c.fore[kJSONStyleKey], 0x123456u);

  // Forcing sets the lexer again and rebuilds the lists from these arguments, so "alpha" goes and
  // the built-in words such as "$ref" take its place.
  SetUpLexer(c, kEditorSyntaxJSON, LColorScheme{}, true, false, nullptr, 1, &lists);
  EXPECT_EQ(c.setLexerCalls, 2);
  EXPECT_EQ(c.properties["lexer.json.is_schema"], "0");
  EXPECT_FALSE(lists.SchemaKeywords.contains("alpha"));
  EXPECT_TRUE(lists.SchemaKeywords.contains("$ref"));
}

TEST(EditorStyles, CallersKeywordListCountsOnlyInSchemaMode) {
  StyledComponent c;
  LJSONLexerWordLists lists;
  // Forced, so the lists are certainly built; the word is ignored because schema mode is off.
  SetUpLexer(c, kEditorSyntaxJSON, LColorScheme{}, true, false, "alpha", 1, &lists);
  EXPECT_FALSE(lists.SchemaKeywords.contains("alpha"));
  EXPECT_EQ(c.keywords[1], BuiltInSchemaKeywords());
  EXPECT_EQ(c.keywords[0], "true false null");
}

TEST(EditorStyles, BackgroundComesFromTheLexersTagOrTheDefault) {
  const LColorScheme colors =
      Scheme({{u"color_xml_background", 0x101010}, {u"color_json_background", 0x202020}});
  struct Case {
    int syntax;
    std::uint32_t background;
  };
  // The scheme has no entry for YAML, so its row gets the default 0xFAFAFA.
  for (const Case& test : {Case{kEditorSyntaxXML, 0x101010}, Case{kEditorSyntaxJSON, 0x202020},
                           Case{kEditorSyntaxYAML, 0xFAFAFA}}) {
    StyledComponent c;
    SetUpLexer(c, test.syntax, colors);
    // A style that was not set would read as 0 and fail, so this also proves that styles 0 to 32
    // are covered without a gap.
    for (int style = 0; style <= 32; ++style) EXPECT_EQ(c.back[style], test.background) << style;
  }
  StyledComponent json;
  SetUpLexer(json, kEditorSyntaxJSON, LColorScheme{});
  EXPECT_EQ(json.back[0], 0xFAFAFAu);
}

TEST(EditorStyles, CaretLineIsTheBackgroundLoweredByTwelve) {
  // Red is the lowest byte. 32 - 12 = 20, which is 0x14, while green 10 and blue 5 would fall
  // below zero and stop there instead of borrowing from the next byte.
  EXPECT_EQ(CaretLineColor(0x050A20), 0x000014u);  // red 32, green 10, blue 5
  // 0xFA is 250, and 250 - 12 = 238 is 0xEE; the next line is the limit, where 12 - 12 gives
  // exactly 0.
  EXPECT_EQ(CaretLineColor(0xFAFAFA), 0xEEEEEEu);
  EXPECT_EQ(CaretLineColor(0x0C0C0C), 0x000000u);
  StyledComponent c;
  SetUpLexer(c, kEditorSyntaxJSON, Scheme({{u"color_json_background", 0x050A20}}));
  EXPECT_EQ(c.caretLine, 0x000014u);
}

TEST(EditorStyles, JSONStylesTakeTheirTagsAndDefaults) {
  StyledComponent c;
  SetUpLexer(c, kEditorSyntaxJSON,
             Scheme({{u"color_json_default", 0x111111}, {u"color_json_selback", 0x222222}}));
  EXPECT_EQ(c.fore[kJSONStyleDefault], 0x111111u);
  // Array content has no color of its own here and follows the tag for the default style, as the
  // caret does below.
  EXPECT_EQ(c.fore[kJSONStyleArrayContent], 0x111111u);
  // The scheme has no entry for this style, so the built-in default shows; the same goes for the
  // next three.
  EXPECT_EQ(c.fore[kJSONStyleKey], 0x140096u);
  EXPECT_EQ(c.fore[kJSONStyleBrace], 0xF03C6Eu);
  EXPECT_EQ(c.fore[kJSONStyleSchemaKeyword], 0x008000u);
  EXPECT_EQ(c.fore[kJSONStyleString], 0x0A0A0Au);
  EXPECT_EQ(c.caretFore, 0x111111u);
  EXPECT_EQ(c.selectionBack, 0x222222u);
  EXPECT_EQ(c.back[sci::kStyleBraceLight], 0xC8C8C8u);
  EXPECT_EQ(c.back[sci::kStyleBraceBad], 0xC8C8FFu);
  EXPECT_EQ(c.back[100], 0xC8C8FAu);
  EXPECT_EQ(c.back[101], 0x9BE6FFu);
  EXPECT_EQ(c.markerFore[sci::kMarkNumFolderOpen], 0xFAFAFAu);
  EXPECT_EQ(c.markerBack[sci::kMarkNumFolderEnd], EditorSystemColors().GrayText);
}

TEST(EditorStyles, DarkModeRecolorsXMLStylesAfterTheTable) {
  const LColorScheme colors = Scheme({{u"color_xml_default", 0x010203}});
  StyledComponent light;
  SetUpLexer(light, kEditorSyntaxXML, colors);
  EXPECT_EQ(light.fore[4], 0x010203u);
  // Uses count because reading through the brackets would create the entry.
  EXPECT_EQ(light.fore.count(26), 0u);
  StyledComponent dark;
  SetUpLexer(dark, kEditorSyntaxXML, colors, false, false, nullptr, kDarkUIMode);
  // The scheme's color for style 4 is overwritten, so the dark colors must be applied after the
  // table. Style 0 below keeps the scheme's color, which shows that the dark pass replaces
  // selected styles.
  EXPECT_EQ(dark.fore[4], 0xC0C0C0u);
  EXPECT_EQ(dark.fore[26], 0xBD5777u);
  EXPECT_EQ(dark.fore[0], 0x010203u);
  EXPECT_EQ(dark.fore[17], 0x960000u);
  StyledComponent json;
  SetUpLexer(json, kEditorSyntaxJSON, colors, false, false, nullptr, kDarkUIMode);
  // The dark colors belong to XML; JSON gets none of them even in the same mode.
  EXPECT_EQ(json.fore.count(26), 0u);
}

TEST(EditorStyles, FirstEntryOfATagWins) {
  LColorScheme colors;
  // Entries are pushed directly to get the same tag in twice.
  colors.Entries.push_back({u"color_json_name", u"", 0x000001});
  colors.Entries.push_back({u"color_json_name", u"", 0x000002});
  colors.Entries.push_back({u"Color_json_string", u"", 0x000003});
  EXPECT_EQ(SchemeColor(colors, u"color_json_name", 9), 1u);
  // Tags are compared with case, so the capitalized entry does not match and the fallback 9 is
  // returned.
  EXPECT_EQ(SchemeColor(colors, u"color_json_string", 9), 9u);
}

TEST(EditorStyles, YAMLHasFixedForegroundsAndColouriseIsAsked) {
  StyledComponent c;
  // The first true asks for coloring, and exactly one such message is expected below.
  SetupEditorLexer(c.Function(), c.Pointer(), kEditorSyntaxYAML, true, false, false, LColorScheme{},
                   1, nullptr, nullptr);
  EXPECT_EQ(c.fore[2], 0x548CB4u);
  EXPECT_EQ(c.fore[9], 0x960000u);
  EXPECT_EQ(c.colourised, 1);
}

// Messages sent with a function but no component.
int messagesWithoutComponent = 0;
// Has the signature of a component's function but reads no pointer, so a call with a zero
// component would be counted instead of crashing.
std::intptr_t CountMessage(std::intptr_t, unsigned int, std::uintptr_t, std::intptr_t) {
  ++messagesWithoutComponent;
  return 0;
}

TEST(EditorStyles, NothingHappensWithoutAComponent) {
  // These four calls have no assertion of their own; getting past them without calling through the
  // null function is the check.
  SetupEditorLexer(nullptr, 0, kEditorSyntaxJSON, true, true, false, LColorScheme{}, 1, nullptr,
                   nullptr);
  ApplyEditorBaseColors(nullptr, 0, LColorScheme{});
  ApplyEditorStyleColors(nullptr, 0, true, LColorScheme{}, 1);
  SetStyleForeFromScheme(nullptr, 0, LColorScheme{}, u"color_json_name", 2, 0);
  // A function without a component is not called either.
  messagesWithoutComponent = 0;
  SetupEditorLexer(&CountMessage, 0, kEditorSyntaxJSON, true, true, false, LColorScheme{}, 1,
                   nullptr, nullptr);
  ApplyEditorBaseColors(&CountMessage, 0, LColorScheme{});
  ApplyEditorStyleColors(&CountMessage, 0, true, LColorScheme{}, 1);
  SetStyleForeFromScheme(&CountMessage, 0, LColorScheme{}, u"color_json_name", 2, 0);
  EXPECT_EQ(messagesWithoutComponent, 0);
}

}  // namespace
