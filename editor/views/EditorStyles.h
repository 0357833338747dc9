#pragma once
// The lexer, keyword lists, folding and colours of an editing component,
// shared by every window that shows a document's text: the text view, the
// large-file window, the preview pane and the colour page's live preview.
// They reach the component through its direct-call function only, so any
// component (or a stand-in in tests) can be set up the same way.
//
// The component has no JSON lexer of its own: the program's JSON lexer runs as
// the component's container lexer. A component is "JSON" when its lexer is the
// container lexer and it carries the container-lexer name property set here.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/views/LJSONLexer.h"
#include "editor/views/LQuorriScintillaAccessor.h"

class LColorScheme;

// The syntaxes a component can be set up for.
enum LEditorSyntax : int {
  kEditorSyntaxXML = 0,
  kEditorSyntaxJSON = 1,
  kEditorSyntaxYAML = 2,
};

// The user-interface mode in which the dark colours apply.
inline constexpr int kDarkUIMode = 2;

// The component property that names the container lexer running for it.
inline constexpr std::string_view kContainerLexerProperty = "lexer.container.name";

// The JSON lexer's two word lists as the container window keeps them for its
// component (the component itself keeps no word lists for a container lexer).
struct LJSONLexerWordLists {
  LJSONWordList Keywords;        // list 0: the predefined values
  LJSONWordList SchemaKeywords;  // list 1
};

// The two system colours the line-number margin and the fold markers use,
// kept as the frame last read them (COLORREF values).
struct LEditorSystemColors {
  std::uint32_t ButtonFace = 0xF0F0F0;
  std::uint32_t GrayText = 0x6D6D6D;
};
void SetEditorSystemColors(const LEditorSystemColors& colors);
LEditorSystemColors EditorSystemColors();

using LSciDirectFunction = LQuorriScintillaAccessor::DirectFunction;

// The lexer the component runs, in the lexer catalogue's numbers:
// kJSONLexerLanguage for the program's JSON lexer, else the component's own.
int EditorLexerOf(LSciDirectFunction function, std::intptr_t pointer);

// Chooses the syntax (kEditorSyntax*, any other value means XML) and then
// applies the base and style colours. `force` sets the lexer up again even
// when it is the current one; `keywordList` (UTF-8 words separated by single
// blanks, or null) replaces the built-in JSON Schema keywords in schema mode.
// `wordLists` receives the JSON lexer's lists; null when the caller runs no
// JSON lexer for this component.
void SetupEditorLexer(LSciDirectFunction function, std::intptr_t pointer, int syntax,
                      bool colourise, bool force, bool isSchema, const LColorScheme& colors,
                      int mode, const char* keywordList, LJSONLexerWordLists* wordLists);
// Background of every style and the caret line.
void ApplyEditorBaseColors(LSciDirectFunction function, std::intptr_t pointer,
                           const LColorScheme& colors);
// The colours of the current lexer's styles, annotations, margins and fold
// markers; `colourise` re-colours the whole text afterwards.
void ApplyEditorStyleColors(LSciDirectFunction function, std::intptr_t pointer, bool colourise,
                            const LColorScheme& colors, int mode);
// The style's foreground from the table's tag, or `fallback` without one.
void SetStyleForeFromScheme(LSciDirectFunction function, std::intptr_t pointer,
                            const LColorScheme& colors, std::u16string_view tag, int style,
                            std::uint32_t fallback);

// The colour of the table's first entry with exactly this tag, or `fallback`.
std::uint32_t SchemeColor(const LColorScheme& colors, std::u16string_view tag,
                          std::uint32_t fallback);
// Each of the colour's red, green and blue lowered by 12, and 0 where that
// leaves 0 or less.
std::uint32_t CaretLineColor(std::uint32_t background);

// The built-in JSON Schema keywords of the lexer's list 1, separated by blanks.
std::string_view BuiltInSchemaKeywords();
