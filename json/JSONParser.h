#pragma once
// Running the JSON lexer and parser.
//
// ParseJSONTextToTree is the general call that turns a JSON text into a node
// tree, ParseJSONTextWithSink runs any sink over a text, and LJSONParseCall
// (JSONParseCall.h) does the same for texts and files with every option; all
// three run the fast engine.
//
// The rest of this header assembles the generated lexer and parser by hand
// (RunJSONDocument still hands in-memory text to the fast engine; the
// generated parser itself, the reference, runs through RunGeneratedJSONDocument):
//
//   pANTLR3_INPUT_STREAM input = CreateJSONTextInputStream(text, length);
//   LJSONParserStreams streams;
//   json_grammarLexer* lexer = nullptr;
//   json_grammarParser* parser = CreateJSONParser(streams, input, lexer);
//   SetJSONParserSink(parser, &sink);   // and SetJSONLexerSink for lexical errors
//   RunJSONDocument(parser);
//   FreeJSONParser(parser); FreeJSONLexer(lexer); streams.Release(); input->close(input);
//
// The generated lexer and parser are reached through these functions only, so
// that their headers (which define every token name as a macro) stay out of
// the rest of the code.

#include <antlr3.h>

#include <memory>
#include <string_view>

#include "json/JSONNode.h"
#include "json/RingTokenStream.h"

class LJSON_ANTLR_Interface;
struct json_grammarLexer_Ctx_struct;
struct json_grammarParser_Ctx_struct;
using json_grammarLexer = json_grammarLexer_Ctx_struct;
using json_grammarParser = json_grammarParser_Ctx_struct;

// Tokens kept by the ring factory; the ring stream keeps twice as many.
constexpr int64_t kJSONRingTokenCount = 500;

// The ring token factory (handed to the lexer, which frees it) and the ring
// token stream (freed by Release) of one parse.
struct LJSONParserStreams {
  RingTokenFactory* factory = nullptr;
  RingTokenStream* stream = nullptr;

  LJSONParserStreams() = default;
  LJSONParserStreams(const LJSONParserStreams&) = delete;
  LJSONParserStreams& operator=(const LJSONParserStreams&) = delete;
  ~LJSONParserStreams() { Release(); }
  // Frees the ring token stream when present (after parser and lexer).
  void Release();
};

// The generated constructors, under their generated names. The SSD forms take
// a shared recognizer state (null for none).
extern "C" {
json_grammarLexer* json_grammarLexerNew(pANTLR3_INPUT_STREAM instream);
json_grammarLexer* json_grammarLexerNewSSD(pANTLR3_INPUT_STREAM instream,
                                           pANTLR3_RECOGNIZER_SHARED_STATE state);
json_grammarParser* json_grammarParserNew(pANTLR3_COMMON_TOKEN_STREAM instream);
json_grammarParser* json_grammarParserNewSSD(pANTLR3_COMMON_TOKEN_STREAM instream,
                                             pANTLR3_RECOGNIZER_SHARED_STATE state);
}

// Creates the lexer over `input` (stored in `lexer`), replaces its token
// factory with a ring factory, and returns a parser over a ring token stream;
// null on failure, with what was made left in the out parameters to be freed.
json_grammarParser* CreateJSONParser(LJSONParserStreams& streams, pANTLR3_INPUT_STREAM input,
                                     json_grammarLexer*& lexer);

// The runtime's in-memory UTF-16 little-endian stream over `text` (not
// copied: the text must outlive the stream), named "dummy". Null when the text
// is too long for the runtime (4 GB of UTF-16) or memory runs out.
pANTLR3_INPUT_STREAM CreateJSONTextInputStream(const char16_t* text, size_t length);

void SetJSONParserSink(json_grammarParser* parser, LJSON_ANTLR_Interface* sink);
void SetJSONLexerSink(json_grammarLexer* lexer, LJSON_ANTLR_Interface* sink);
// Strict numbers (on by default) reject leading zeros.
void SetJSONLexerStrictNumbers(json_grammarLexer* lexer, bool strict);
// Parses the document: over in-memory text the fast engine reads it (with the
// sinks and the number rule set on this parser and its lexer, sending the
// same events); over other streams the generated parser runs its document
// rule.
void RunJSONDocument(json_grammarParser* parser);
// Always the generated parser's document rule: the reference the fast engine
// is checked against.
void RunGeneratedJSONDocument(json_grammarParser* parser);
// Free through the runtime's own free operations; null is ignored.
void FreeJSONParser(json_grammarParser* parser);
void FreeJSONLexer(json_grammarLexer* lexer);

// Parses `text` with `sink` attached to the parser and, with lexerErrors, to
// the lexer as well. False only when the parse could not be set up.
bool ParseJSONTextWithSink(std::u16string_view text, LJSON_ANTLR_Interface* sink,
                           bool strictNumbers, bool lexerErrors);
// The switches of ParseJSONTextWithSink by name.
inline constexpr bool kStrictNumbers = true;
inline constexpr bool kLenientNumbers = false;
inline constexpr bool kWithLexerErrors = true;
inline constexpr bool kWithoutLexerErrors = false;

// The node tree of a text: the first form reads up to a zero code unit, the
// second takes every unit (a raw U+0000 is a character like any other).
// wellFormed tells whether there was no syntax or lexical error; the tree is
// returned either way and then holds what could be built. Null for a null text (wellFormed
// untouched) or when the parse cannot be set up.
std::unique_ptr<LJSONNodeDoc> ParseJSONTextToTree(const char16_t* text, bool strictNumbers,
                                                  bool& wellFormed);
std::unique_ptr<LJSONNodeDoc> ParseJSONTextToTree(std::u16string_view text, bool strictNumbers,
                                                  bool& wellFormed);
