// The generated lexer and parser call these functions to report tokens and
// errors to the attached LJSON_ANTLR_Interface, and to replace the runtime's
// error display and recovery with the system's rules:
//  - a mismatched token never leads to single-token insertion or deletion: it
//    becomes a pending error, the rule stops, the reporter tells the sink and
//    clears the error, and the enclosing rule goes on with the same token;
//  - every lexical error is reported (the runtime would report only the first)
//    and its exception freed at once.
#include "json/JSONParserBridge.h"

#include <string>

#include "json/FileInputStream.h"
#include "json/JSONParseEvents.h"

// The generated headers define every token name as a macro (String, Double,
// Int ...); they come last and nothing below uses those words.
#include "json_grammarLexer.h"
#include "json_grammarParser.h"

namespace {

// Columns: the runtime counts characters from 0 on every line but the first,
// where it starts at -1; the events count from 1 on every line.
int64_t ColumnFromRuntime(ANTLR3_UINT32 line, ANTLR3_INT32 charPositionInLine) {
  return static_cast<int64_t>(charPositionInLine) + (line <= 1 ? 2 : 1);
}

// Each parser has its own storage for the zero-terminated texts handed to the
// sink, so that a sink may even run another parse inside an event.
std::u16string& TextOf(pjson_grammarParser ctx) {
  return *static_cast<std::u16string*>(ctx->bridgeText);
}

void FreeParser(pjson_grammarParser ctx) {
  delete static_cast<std::u16string*>(ctx->bridgeText);
  ctx->bridgeText = nullptr;
  ctx->generatedFree(ctx);
}

LJSON_ANTLR_Interface* SinkOf(pjson_grammarParser ctx) {
  return static_cast<LJSON_ANTLR_Interface*>(ctx->sink);
}

bool IsEof(pANTLR3_COMMON_TOKEN token) {
  return token == nullptr || token->type == ANTLR3_TOKEN_EOF;
}

// Fills `pos` and `tokenText` for a token. In-memory input (the runtime's
// UTF-16 string stream) marks tokens with pointers into the text; other input
// streams mark them with character indexes, and the text comes from the
// stream's substring operation (released at once so that token texts never
// pile up in the string factory).
void DescribeToken(pjson_grammarParser ctx, pANTLR3_COMMON_TOKEN token, LJSONParsePosition& pos) {
  std::u16string& tokenText = TextOf(ctx);
  tokenText.clear();
  pos.line = token->line;
  pos.column = ColumnFromRuntime(token->line, token->charPosition);
  pos.length = 0;
  pos.start = nullptr;
  if (IsEof(token)) {
    if (ctx->charInput) {
      pos.column = ColumnFromRuntime(token->line, ctx->charInput->charPositionInLine);
    }
    if (ctx->directInput) pos.start = reinterpret_cast<const char16_t*>(token->start);
    return;
  }
  if (ctx->directInput) {
    const auto* first = reinterpret_cast<const char16_t*>(token->start);
    const auto* last = reinterpret_cast<const char16_t*>(token->stop + 1);
    tokenText.assign(first, last);
    pos.start = first;
  } else if (ctx->charInput) {
    pANTLR3_INPUT_STREAM input = ctx->charInput;
    pANTLR3_STRING text = input->substr(input, token->start, token->stop);
    if (text) {
      tokenText.assign(reinterpret_cast<const char16_t*>(text->chars), text->len);
      input->strFactory->destroy(input->strFactory, text);
    }
    pos.start = tokenText.c_str();
  }
  pos.length = static_cast<int32_t>(tokenText.size());
}

void FreeExceptions(pANTLR3_BASE_RECOGNIZER rec) {
  pANTLR3_EXCEPTION ex = rec->state->exception;
  if (ex) ex->freeEx(ex);
  rec->state->exception = nullptr;
  rec->state->error = ANTLR3_FALSE;
  rec->state->errorRecovery = ANTLR3_FALSE;
  rec->state->failed = ANTLR3_FALSE;
}

void SilentDisplay(pANTLR3_BASE_RECOGNIZER, pANTLR3_UINT8*) {}

void* NoMismatchRecovery(pANTLR3_BASE_RECOGNIZER rec, ANTLR3_UINT32 ttype, pANTLR3_BITSET_LIST) {
  if (!rec->state->error) {
    rec->exConstruct(rec);
    if (rec->state->exception) {
      rec->state->exception->type = ANTLR3_MISMATCHED_TOKEN_EXCEPTION;
      rec->state->exception->expecting = ttype;
    }
    rec->state->error = ANTLR3_TRUE;
  }
  return nullptr;
}

void LexerReportError(pANTLR3_BASE_RECOGNIZER rec) {
  auto* lexer = static_cast<pANTLR3_LEXER>(rec->super);
  auto* ctx = static_cast<pjson_grammarLexer>(lexer->ctx);
  pANTLR3_EXCEPTION ex = rec->state->exception;
  auto* sink = static_cast<LJSON_ANTLR_Interface*>(ctx->sink);
  if (sink && ex) {
    char16_t text[3] = {0, 0, 0};
    const ANTLR3_UINT32 c = ex->c;
    if (c < 0x10000) {
      text[0] = static_cast<char16_t>(c);
    } else if (c <= 0x10FFFF) {
      text[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      text[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }  // end of input: empty text
    LJSONParsePosition pos;
    pos.line = ex->line;
    pos.column = ColumnFromRuntime(ex->line, ex->charPositionInLine);
    pos.start = ctx->directInput ? reinterpret_cast<const char16_t*>(ex->index) : nullptr;
    pos.length = 0;
    sink->OnLexerError(text, &pos);
  }
  FreeExceptions(rec);
}

ANTLR3_UINT32 LA1(pjson_grammarParser ctx) {
  pANTLR3_INT_STREAM is = ctx->pParser->tstream->istream;
  return is->_LA(is, 1);
}

pANTLR3_COMMON_TOKEN LT1(pjson_grammarParser ctx) {
  pANTLR3_TOKEN_STREAM ts = ctx->pParser->tstream;
  return static_cast<pANTLR3_COMMON_TOKEN>(ts->_LT(ts, 1));
}

// OnStop with the next token, when it has a start.
void SendStop(pjson_grammarParser ctx, LJSON_ANTLR_Interface* sink) {
  pANTLR3_COMMON_TOKEN token = LT1(ctx);
  if (!token) return;
  LJSONParsePosition pos;
  DescribeToken(ctx, token, pos);
  const std::u16string& tokenText = TextOf(ctx);
  if (!pos.start) return;
  sink->OnStop(IsEof(token) ? nullptr : tokenText.c_str(), &pos, pos.start);
}

}  // namespace

extern "C" {

void json_grammarLexerInstallErrorHandling(pjson_grammarLexer ctx) {
  pANTLR3_BASE_RECOGNIZER rec = ctx->pLexer->rec;
  rec->displayRecognitionError = SilentDisplay;
  rec->reportError = LexerReportError;
}

void json_grammarParserInstallErrorHandling(pjson_grammarParser ctx) {
  pANTLR3_BASE_RECOGNIZER rec = ctx->pParser->rec;
  rec->displayRecognitionError = SilentDisplay;
  rec->recoverFromMismatchedToken = NoMismatchRecovery;
  ctx->bridgeText = new std::u16string;
  ctx->generatedFree = ctx->free;
  ctx->free = FreeParser;
}

void json_grammarLexerSkipStringChars(pjson_grammarLexer ctx) {
  if (!ctx->directInput) {
    SkipFileStreamStringChars(ctx->pLexer->input);
    return;
  }
  pANTLR3_INPUT_STREAM input = ctx->pLexer->input;
  const auto* p = static_cast<const char16_t*>(input->nextChar);
  const auto* end =
      reinterpret_cast<const char16_t*>(static_cast<const char*>(input->data) + input->sizeBuf);
  ANTLR3_INT32 column = input->charPositionInLine;
  ANTLR3_UINT32 line = input->line;
  const void* lineStart = input->currentLine;
  // The same bookkeeping as the stream's own consume: a column per character,
  // a surrogate pair being one; a line feed starts a new line.
  while (p < end) {
    const char16_t c = *p;
    if (c == u'"' || c == u'\\') break;
    ++column;
    if (c == u'\n') {
      ++line;
      column = 0;
      lineStart = p + 1;
    }
    ++p;
    if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) ++p;
  }
  input->nextChar = const_cast<char16_t*>(p);
  input->charPositionInLine = column;
  input->line = line;
  input->currentLine = const_cast<void*>(lineStart);
}

void json_grammarTokenEvent(pjson_grammarParser ctx, int event, pANTLR3_COMMON_TOKEN token) {
  LJSON_ANTLR_Interface* sink = SinkOf(ctx);
  if (!sink || !token) return;
  LJSONParsePosition pos;
  DescribeToken(ctx, token, pos);
  const char16_t* text = TextOf(ctx).c_str();
  switch (event) {
    case JSON_EVENT_MEMBER_NAME:
      sink->OnMemberName(text, &pos);
      break;
    case JSON_EVENT_BEGIN_OBJECT:
      sink->OnBeginObject(&pos);
      break;
    case JSON_EVENT_END_OBJECT:
      sink->OnEndObject(&pos);
      break;
    case JSON_EVENT_BEGIN_ARRAY:
      sink->OnBeginArray(&pos);
      break;
    case JSON_EVENT_END_ARRAY:
      sink->OnEndArray(&pos);
      break;
    case JSON_EVENT_COMMA:
      sink->OnComma(&pos);
      break;
    case JSON_EVENT_STRING:
      sink->OnString(text, &pos);
      break;
    case JSON_EVENT_INTEGER:
      sink->OnInteger(text, &pos);
      break;
    case JSON_EVENT_DOUBLE:
      sink->OnDouble(text, &pos);
      break;
    case JSON_EVENT_TRUE:
      sink->OnTrue(&pos);
      break;
    case JSON_EVENT_FALSE:
      sink->OnFalse(&pos);
      break;
    case JSON_EVENT_NULL:
      sink->OnNull(&pos);
      break;
    default:
      break;
  }
}

void json_grammarAfterValue(pjson_grammarParser ctx) {
  LJSON_ANTLR_Interface* sink = SinkOf(ctx);
  if (!sink || !sink->StopRequested()) return;
  if (sink->WantsRestOfInput()) SendStop(ctx, sink);
  pANTLR3_INT_STREAM is = ctx->pParser->tstream->istream;
  while (is->_LA(is, 1) != ANTLR3_TOKEN_EOF) is->consume(is);
}

void json_grammarDocumentEnd(pjson_grammarParser ctx) {
  LJSON_ANTLR_Interface* sink = SinkOf(ctx);
  if (!sink || LA1(ctx) == static_cast<ANTLR3_UINT32>(ANTLR3_TOKEN_EOF)) return;
  pANTLR3_COMMON_TOKEN token = LT1(ctx);
  if (!token) return;
  LJSONParsePosition pos;
  DescribeToken(ctx, token, pos);
  pos.column -= 1;
  pos.length = 0;
  sink->OnParserError(true, TextOf(ctx).c_str(), &pos);
  if (sink->WantsRestOfInput()) SendStop(ctx, sink);
}

void json_grammarReportParserError(pjson_grammarParser ctx) {
  LJSON_ANTLR_Interface* sink = SinkOf(ctx);
  pANTLR3_BASE_RECOGNIZER rec = ctx->pParser->rec;
  if (!sink || !rec->state->error) return;
  pANTLR3_COMMON_TOKEN token = LT1(ctx);
  std::u16string& tokenText = TextOf(ctx);
  LJSONParsePosition pos;
  if (token) {
    DescribeToken(ctx, token, pos);
    if (IsEof(token)) tokenText = u"<EOF>";
  } else {
    tokenText = u"<EOF>";
  }
  pos.column -= 1;
  pos.length = 0;
  sink->OnParserError(false, tokenText.c_str(), &pos);
  FreeExceptions(rec);
}

int json_grammarEnterContainer(pjson_grammarParser ctx) {
  if (ctx->depth < JSON_MAX_NESTING_DEPTH) {
    ++ctx->depth;
    return 1;
  }
  pANTLR3_BASE_RECOGNIZER rec = ctx->pParser->rec;
  LJSON_ANTLR_Interface* sink = SinkOf(ctx);
  if (!sink) {
    // As with any error without a sink: it stays pending and ends the parse.
    rec->exConstruct(rec);
    rec->state->error = ANTLR3_TRUE;
    return 0;
  }
  pANTLR3_COMMON_TOKEN token = LT1(ctx);
  if (token) {
    LJSONParsePosition pos;
    DescribeToken(ctx, token, pos);
    pos.column -= 1;
    pos.length = 0;
    sink->OnParserError(false, TextOf(ctx).c_str(), &pos);
  }
  // Skip the whole container, up to its closing token or the end of the input.
  pANTLR3_INT_STREAM is = ctx->pParser->tstream->istream;
  uint64_t open = 0;
  for (;;) {
    const ANTLR3_UINT32 type = is->_LA(is, 1);
    if (type == static_cast<ANTLR3_UINT32>(ANTLR3_TOKEN_EOF)) break;
    is->consume(is);
    if (type == LBrace || type == LBracket) {
      ++open;
    } else if (type == RBrace || type == RBracket) {
      if (--open == 0) break;
    }
  }
  return 0;
}

void json_grammarLeaveContainer(pjson_grammarParser ctx) {
  if (ctx->depth > 0) --ctx->depth;
}

}  // extern "C"
