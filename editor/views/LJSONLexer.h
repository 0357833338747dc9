#pragma once
// The program's own JSON lexer. The styled text control has none for JSON, so
// it runs as a container lexer: the text view answers the control's request for
// styling by calling LexJSON over an accessor of the control's text. The lexer
// styles JSON (or, with "lexer.json.is_schema", a JSON Schema), writes fold
// levels, and hands the member keys it met to the registered listeners, which
// merge them into their completion lists.

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>

// The lexer's number and name in the editing component's lexer catalogue, and
// the descriptions of its two word lists.
inline constexpr int kJSONLexerLanguage = 999;
inline constexpr std::string_view kJSONLexerName = "JSON";
inline constexpr std::string_view kJSONLexerWordListNames[] = {"Keywords", "JSON Schema"};
inline constexpr std::string_view kJSONSchemaLexerProperty = "lexer.json.is_schema";

// The lexer's styles.
enum JSONLexerStyle : char {
  kJSONStyleDefault = 0,
  kJSONStyleBrace = 1,
  kJSONStyleKey = 2,
  kJSONStyleArrayContent = 3,
  kJSONStyleString = 4,
  kJSONStyleMemberValue = 5,
  kJSONStyleObjectContent = 6,
  kJSONStyleBracket = 9,
  kJSONStyleKeyword = 10,
  kJSONStyleSchemaKeyword = 11,
};

// Fold level flags and base, as the editing component defines them.
inline constexpr int kFoldLevelBase = 0x400;
inline constexpr int kFoldLevelWhiteFlag = 0x1000;
inline constexpr int kFoldLevelHeaderFlag = 0x2000;
inline constexpr int kFoldLevelNumberMask = 0x0FFF;

using LJSONWordList = std::set<std::string, std::less<>>;

// What the lexer needs of the editing component: its text (UTF-8 bytes), its
// lines and fold levels, its lexer properties, and a place to put the styles.
class LJSONLexerAccessor {
public:
  virtual ~LJSONLexerAccessor() = default;
  virtual std::size_t Length() const = 0;
  // The byte at `position`; '\0' at and past the end.
  virtual char CharAt(std::size_t position) const = 0;
  virtual std::size_t LineFromPosition(std::size_t position) const = 0;
  virtual int LevelAt(std::size_t line) const = 0;
  virtual void SetLevel(std::size_t line, int level) = 0;
  virtual std::string Property(std::string_view name) const = 0;
  // Styles the bytes from `start` on, one style per byte.
  virtual void SetStyles(std::size_t start, std::span<const char> styles) = 0;
  // Tells listeners whose text was lexed.
  virtual const void* Document() const = 0;
};

class LJSONLexerEvents {
public:
  virtual ~LJSONLexerEvents() = default;
  virtual void OnPropertyNames(const std::set<std::u16string>& names, const void* document,
                               int lexer) = 0;
};

// Styles `length` bytes from `start` (the schema mode re-styles from the text's
// start so that the nesting is known). `initStyle` is the style of the byte
// before `start`; `lists` holds the predefined values (list 0) and the schema
// keywords (list 1), either of which may be missing or null.
void LexJSON(std::size_t start, std::size_t length, int initStyle,
             std::span<const LJSONWordList* const> lists, LJSONLexerAccessor& accessor);

// The lexer runs on the user-interface thread only, and so do these.
void AddJSONLexerListener(LJSONLexerEvents* listener);
void RemoveJSONLexerListener(LJSONLexerEvents* listener);
