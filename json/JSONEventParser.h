#pragma once
// The fast parse engine: a recursive-descent parser over LJSONLexer that sends
// the parse events of JSONParseEvents.h exactly as the generated parser and
// its bridge do: the same events in the same order with the same texts and
// positions, the same error events and the same recovery (an error ends the
// rule it arose in and the enclosing rule goes on with the same token), the
// nesting limit, and the stop protocol. Tokens are read one ahead, when the
// grammar looks at them, so lexical errors interleave as they do there.
//
// Callers use LJSONParseCall (JSONParseCall.h), which also runs the generated
// parser, the reference this engine is checked against.

#include <cstdint>
#include <string>

#include "json/JSONLexer.h"
#include "json/JSONParseEvents.h"

// Objects and arrays nested deeper than this are reported and skipped.
inline constexpr std::uint32_t kJSONMaxNestingDepth = 1000;

class LJSONEventParser {
public:
  // `sink` (not owned, may be null) receives the events; the lexer sends its
  // own errors to whatever sink it was given.
  LJSONEventParser(LJSONLexer& lexer, LJSON_ANTLR_Interface* sink);

  LJSONEventParser(const LJSONEventParser&) = delete;
  LJSONEventParser& operator=(const LJSONEventParser&) = delete;

  // Parses one document.
  void Run();

private:
  enum class Event : std::uint8_t {
    MemberName,
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Comma,
    String,
    Integer,
    Double,
    True,
    False,
    Null
  };

  LJSONTokenKind Peek(LJSONStringRole role = LJSONStringRole::Whole) {
    if (!haveToken_) {
      lexer_.Next(token_, role);
      haveToken_ = true;
    }
    return token_.kind;
  }
  // Where the grammar takes a string as a value: a long one may come in parts.
  LJSONTokenKind PeekValue() { return Peek(LJSONStringRole::Value); }
  // Tokens read only to be dropped.
  LJSONTokenKind PeekSkipped() { return Peek(LJSONStringRole::Skipped); }
  // Peek at a place where the grammar expects the one-unit token `mark`
  // most of the time: it is taken without the lexer's general dispatch.
  LJSONTokenKind PeekMark(char16_t mark, LJSONTokenKind kind) {
    if (!haveToken_) {
      if (lexer_.StartToken(token_) == mark) {
        lexer_.TakeMark(kind, token_);
      } else {
        lexer_.Next(token_);
      }
      haveToken_ = true;
    }
    return token_.kind;
  }
  // Peek where a member name is expected.
  LJSONTokenKind PeekName() {
    if (!haveToken_) {
      if (lexer_.StartToken(token_) != u'"' || !lexer_.TakeString(token_, LJSONStringRole::Whole))
        lexer_.Next(token_);
      haveToken_ = true;
    }
    return token_.kind;
  }
  void Consume() { haveToken_ = false; }
  // The position of the current token and its text (empty at the end):
  // zero-terminated when `terminated` or when the sink does not read by length.
  const char16_t* Describe(LJSONParsePosition& pos, bool terminated);
  // Sends the event of the token just consumed.
  void Send(Event event);
  // A mismatch at the current token: reported at once when there is a sink;
  // without one it stays pending and ends every enclosing rule.
  void Fail();
  void Document();
  void Value();
  void Object();
  void Pair();
  void Array();
  bool EnterContainer();
  void AfterValue();
  void SendStop();

  LJSONLexer& lexer_;
  LJSON_ANTLR_Interface* sink_;
  bool byLength_ = false;
  LJSONToken token_;
  bool haveToken_ = false;
  bool pending_ = false;
  std::uint32_t depth_ = 0;
  std::u16string text_;  // zero-terminated copies for sinks that need them
};
