#pragma once
// The events through which the JSON parser reports what it reads. Every
// consumer of JSON text (tree building, pretty-printing, minifying, pointer
// tracking, validation, conversion) is a sink that implements
// LJSON_ANTLR_Interface; the parser calls it for each accepted token and each
// error, in document order.
//
// Calling order, guaranteed by the parser:
//  - document: the events of one value; when tokens remain after it,
//    OnParserError(isExtraInput = true, first remaining token) and, when
//    WantsRestOfInput answers true, OnStop with that token;
//  - object: OnBeginObject, members as OnMemberName plus the events of its
//    value separated by OnComma, OnEndObject;
//  - array: OnBeginArray, values separated by OnComma, OnEndArray;
//  - after every value (a matched scalar, or a whole object or array, also one
//    with errors inside): StopRequested. On true: WantsRestOfInput, and on true
//    OnStop with the next token; then every remaining token is skipped, so the
//    open containers report OnParserError at "<EOF>".
// Errors interleave where they are found; after an error the events need not
// balance (an unclosed container gets no end event).

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where a token stands in the parsed text.
struct LJSONParsePosition {
  // Line of the token, from 1; a line ends at each line feed.
  int64_t line = 0;
  // Column of the token's first character in characters (a surrogate pair is
  // one): from 1 for every event except OnParserError, where it is from 0.
  int64_t column = 0;
  // The token's first character inside the parsed text (for OnLexerError the
  // offending character, at the end of the input the end of the text). Only
  // meaningful for in-memory input; for file input it points at a temporary
  // copy of the token text or is null.
  const char16_t* start = nullptr;
  // Token length in UTF-16 code units; 0 for OnParserError and OnLexerError.
  int32_t length = 0;
};

// The parse-event sink. Texts live only during the call and are
// zero-terminated unless the sink reads them by length (ReadsTextsByLength);
// names and strings come with their quotes and undecoded escapes.
class LJSON_ANTLR_Interface {
public:
  // The String token of a member.
  virtual void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) = 0;
  virtual void OnBeginObject(const LJSONParsePosition* pos) = 0;
  virtual void OnEndObject(const LJSONParsePosition* pos) = 0;
  virtual void OnBeginArray(const LJSONParsePosition* pos) = 0;
  virtual void OnEndArray(const LJSONParsePosition* pos) = 0;
  // Each comma between members or elements.
  virtual void OnComma(const LJSONParsePosition* pos) = 0;
  // A string value; after OnStringPiece parts only its rest (StringPieceUnits).
  virtual void OnString(const char16_t* text, const LJSONParsePosition* pos) = 0;
  // Numbers as written.
  virtual void OnInteger(const char16_t* text, const LJSONParsePosition* pos) = 0;
  virtual void OnDouble(const char16_t* text, const LJSONParsePosition* pos) = 0;
  virtual void OnTrue(const LJSONParsePosition* pos) = 0;
  virtual void OnFalse(const LJSONParsePosition* pos) = 0;
  virtual void OnNull(const LJSONParsePosition* pos) = 0;
  // A syntax error at the token `text` ("<EOF>" at the end of the input);
  // isExtraInput when tokens follow the complete document value.
  virtual void OnParserError(bool isExtraInput, const char16_t* text,
                             const LJSONParsePosition* pos) = 0;
  // A character that starts or continues no token (only when the sink is
  // attached to the lexer too); `text` is that character.
  virtual void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) = 0;
  // Asked after each complete value: true ends the parse.
  virtual bool StopRequested() = 0;
  // Asked when stopping and after the extra-input error: true asks for OnStop.
  virtual bool WantsRestOfInput() = 0;
  // The first token not parsed (text null at the end of the input), its
  // position, and where it begins in the input.
  virtual void OnStop(const char16_t* text, const LJSONParsePosition* pos,
                      const char16_t* start) = 0;

  // Asked once before a parse: true when the sink takes every text by the
  // length in its position. Its texts are then not zero-terminated copies but
  // point into the input (in-memory text) or the reader's window (file input).
  virtual bool ReadsTextsByLength() const { return false; }

  // Asked once before a parse, of sinks that read texts by length: a number
  // n > 0 asks for string values longer than n code units in parts, so that
  // a string of any length passes in bounded memory. Only file input is
  // parted (in-memory text is held whole by its owner anyway), and only
  // string values: member names and the texts of error events stay whole.
  virtual std::size_t StringPieceUnits() const { return 0; }
  // A leading part of a long string value, before the OnString that brings
  // its rest. The first part starts with the opening quote; every part ends
  // between two characters, never inside an escape or a surrogate pair, so
  // each part decodes on its own. `pos` holds the string's line and column
  // and the part's length. A string whose end is a lexical error gets parts
  // and no OnString.
  virtual void OnStringPiece(const char16_t* /*text*/, const LJSONParsePosition* /*pos*/) {}

protected:
  ~LJSON_ANTLR_Interface() = default;
};

// A token text as a view: by the length in its position, so that a raw
// U+0000 inside a string does not cut it short; texts without a length (none,
// or the error texts) up to their terminator.
inline std::u16string_view EventText(const char16_t* text, const LJSONParsePosition* pos) {
  if (!text) return {};
  if (pos && pos->length > 0)
    return std::u16string_view(text, static_cast<std::size_t>(pos->length));
  return std::u16string_view(text);
}
