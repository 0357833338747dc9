/*
 * Runs JSON text through one of two engines and delivers what is found to an event sink. The text
 * calls at the end go through LJSONParseCall; the tree form attaches a sink that builds nodes and
 * then takes the root from it. The other functions wire a generated lexer and parser to ring
 * storage for tokens, and the directInput flag set during wiring decides which engine
 * RunJSONDocument uses. Sinks and the number rule must be set between creation and the run, which
 * reads them from the two contexts.
 */
#include "json/JSONParser.h"

#include <cstdint>
#include <limits>

#include "json/JSONEventParser.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONLexer.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseEvents.h"

// Token-name macros follow; nothing below uses those words.
#include "json_grammarLexer.h"
#include "json_grammarParser.h"

namespace {

// The consume operation of the runtime's UTF-16 little-endian string stream:
// an input stream that has it holds its whole text in `data`, and tokens mark
// their starts and stops with pointers into it.
void (*RuntimeUtf16Consume())(pANTLR3_INT_STREAM) {
  // The lambda runs once, on the first call, and later calls reuse its pointer. If the probe
  // stream cannot be made the pointer stays null, so IsDirectInput accepts no stream that has a
  // consume operation and parsing takes the generated route.
  static void (*const consume)(pANTLR3_INT_STREAM) = [] {
    static char16_t probe[1] = {u' '};
    pANTLR3_INPUT_STREAM stream = antlr3StringStreamNew(
        reinterpret_cast<pANTLR3_UINT8>(probe), ANTLR3_ENC_UTF16LE, sizeof probe,
        reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>("probe")));
    void (*found)(pANTLR3_INT_STREAM) = nullptr;
    if (stream) {
      found = stream->istream->consume;
      stream->close(stream);
    }
    return found;
  }();
  return consume;
}

bool IsDirectInput(pANTLR3_INPUT_STREAM input) {
  return input && input->data && input->istream && input->istream->consume == RuntimeUtf16Consume();
}

// The generated lexer under a parser made by CreateJSONParser: the ring
// stream's token source belongs to it.
json_grammarLexer* LexerOf(json_grammarParser* parser) {
  // A null at any link makes the result null, and RunJSONDocument then falls back to the generated
  // rule.
  pANTLR3_TOKEN_STREAM tokens = parser->pParser ? parser->pParser->tstream : nullptr;
  pANTLR3_TOKEN_SOURCE source = tokens ? tokens->tokenSource : nullptr;
  auto* lexer = source ? static_cast<pANTLR3_LEXER>(source->super) : nullptr;
  return lexer ? static_cast<json_grammarLexer*>(lexer->ctx) : nullptr;
}

}  // namespace

void LJSONParserStreams::Release() {
  DestroyRingTokenStream(stream);
  // Clearing the pointer lets the destructor follow an explicit Release without freeing twice.
  stream = nullptr;
}

json_grammarParser* CreateJSONParser(LJSONParserStreams& streams, pANTLR3_INPUT_STREAM input,
                                     json_grammarLexer*& lexer) {
  lexer = json_grammarLexerNew(input);
  if (!lexer) return nullptr;
  pANTLR3_RECOGNIZER_SHARED_STATE state = lexer->pLexer->rec->state;
  // The lexer frees whatever factory its state holds, so the one it was created with has to be
  // closed before the ring factory takes its place.
  if (state->tokFactory) {
    state->tokFactory->close(state->tokFactory);
    state->tokFactory = nullptr;
  }
  streams.factory = CreateRingTokenFactory(input, kJSONRingTokenCount);
  if (!streams.factory) return nullptr;
  state->tokFactory = &streams.factory->base;
  streams.stream = CreateRingTokenStream(kJSONRingTokenCount, TOKENSOURCE(lexer));
  if (!streams.stream) return nullptr;
  json_grammarParser* parser = json_grammarParserNew(streams.stream->commonStream);
  if (!parser) return nullptr;
  const bool direct = IsDirectInput(input);
  lexer->directInput = direct ? ANTLR3_TRUE : ANTLR3_FALSE;
  parser->directInput = direct ? ANTLR3_TRUE : ANTLR3_FALSE;
  parser->charInput = input;
  return parser;
}

pANTLR3_INPUT_STREAM CreateJSONTextInputStream(const char16_t* text, size_t length) {
  static char16_t empty[1] = {0};
  // The runtime takes a 32-bit byte count: at two bytes a unit, 2147483647 units is the longest
  // text that fits, and one more is refused before the cast below could wrap.
  if (length > std::numeric_limits<ANTLR3_UINT32>::max() / sizeof(char16_t)) return nullptr;
  auto* data = text ? const_cast<char16_t*>(text) : empty;
  return antlr3StringStreamNew(reinterpret_cast<pANTLR3_UINT8>(data), ANTLR3_ENC_UTF16LE,
                               static_cast<ANTLR3_UINT32>(length * sizeof(char16_t)),
                               reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>("dummy")));
}

void SetJSONParserSink(json_grammarParser* parser, LJSON_ANTLR_Interface* sink) {
  if (parser) parser->sink = sink;
}

void SetJSONLexerSink(json_grammarLexer* lexer, LJSON_ANTLR_Interface* sink) {
  if (lexer) lexer->sink = sink;
}

void SetJSONLexerStrictNumbers(json_grammarLexer* lexer, bool strict) {
  if (lexer) lexer->strictNumbers = strict ? ANTLR3_TRUE : ANTLR3_FALSE;
}

void RunJSONDocument(json_grammarParser* parser) {
  if (!parser) return;
  json_grammarLexer* lexer = LexerOf(parser);
  if (parser->directInput && parser->charInput && lexer) {
    // In-memory text: the fast engine reads it, with the same sinks and
    // number rule, and sends the same events.
    pANTLR3_INPUT_STREAM input = parser->charInput;
    // sizeBuf counts bytes, so the text [1] has 6 there and 3 units here.
    LJSONLexer fast(static_cast<const char16_t*>(input->data), input->sizeBuf / sizeof(char16_t));
    fast.SetStrictNumbers(lexer->strictNumbers == ANTLR3_TRUE);
    fast.SetSink(static_cast<LJSON_ANTLR_Interface*>(lexer->sink));
    LJSONEventParser(fast, static_cast<LJSON_ANTLR_Interface*>(parser->sink)).Run();
    return;
  }
  parser->document(parser);
}

void RunGeneratedJSONDocument(json_grammarParser* parser) {
  if (parser) parser->document(parser);
}

void FreeJSONParser(json_grammarParser* parser) {
  if (parser) parser->free(parser);
}

void FreeJSONLexer(json_grammarLexer* lexer) {
  if (lexer) lexer->free(lexer);
}

bool ParseJSONTextWithSink(std::u16string_view text, LJSON_ANTLR_Interface* sink,
                           bool strictNumbers, bool lexerErrors) {
  LJSONParseCall call(text);
  call.strictNumbers = strictNumbers;
  call.lexerErrors = lexerErrors;
  return call.Run(sink);
}

std::unique_ptr<LJSONNodeDoc> ParseJSONTextToTree(const char16_t* text, bool strictNumbers,
                                                  bool& wellFormed) {
  if (!text) return nullptr;
  return ParseJSONTextToTree(std::u16string_view(text), strictNumbers, wellFormed);
}

std::unique_ptr<LJSONNodeDoc> ParseJSONTextToTree(std::u16string_view text, bool strictNumbers,
                                                  bool& wellFormed) {
  // Declared before the sink that points to it, so it is destroyed after the sink.
  LMemChunkBuffer buffer;
  LJSON_ANTLR_InterfaceImpl sink(&buffer);
  sink.buildsTree = true;
  if (!sink.rootDocument) return nullptr;
  if (!ParseJSONTextWithSink(text, &sink, strictNumbers, true)) return nullptr;
  // Written only after a parse that ran, so the null returns above leave the caller's flag
  // untouched.
  wellFormed = !sink.HasError();
  return sink.TakeRootDocument();
}
