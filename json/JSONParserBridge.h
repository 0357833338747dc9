/* The calls between the generated JSON lexer and parser (C) and the event
   sinks (C++). The generated code includes this header; the functions are
   implemented in JSONParserBridge.cpp. Nothing here is for other callers. */
#ifndef TESLOOM_JSON_PARSER_BRIDGE_H
#define TESLOOM_JSON_PARSER_BRIDGE_H

#include <antlr3.h>

#ifdef __cplusplus
extern "C" {
#endif

struct json_grammarLexer_Ctx_struct;
struct json_grammarParser_Ctx_struct;

/* Token events the parser sends right after matching their token. */
enum {
  JSON_EVENT_MEMBER_NAME,
  JSON_EVENT_BEGIN_OBJECT,
  JSON_EVENT_END_OBJECT,
  JSON_EVENT_BEGIN_ARRAY,
  JSON_EVENT_END_ARRAY,
  JSON_EVENT_COMMA,
  JSON_EVENT_STRING,
  JSON_EVENT_INTEGER,
  JSON_EVENT_DOUBLE,
  JSON_EVENT_TRUE,
  JSON_EVENT_FALSE,
  JSON_EVENT_NULL
};

void json_grammarLexerInstallErrorHandling(struct json_grammarLexer_Ctx_struct* ctx);
void json_grammarParserInstallErrorHandling(struct json_grammarParser_Ctx_struct* ctx);

/* Consumes the plain characters of a string (neither quote nor backslash) in
   one sweep when the lexer reads an in-memory text directly. */
void json_grammarLexerSkipStringChars(struct json_grammarLexer_Ctx_struct* ctx);

void json_grammarTokenEvent(struct json_grammarParser_Ctx_struct* ctx, int event,
                            pANTLR3_COMMON_TOKEN token);
/* After each complete value: the stop protocol. */
void json_grammarAfterValue(struct json_grammarParser_Ctx_struct* ctx);
/* After the document value: reports tokens that remain. */
void json_grammarDocumentEnd(struct json_grammarParser_Ctx_struct* ctx);
/* From every rule's catch: reports a pending error to the sink and clears it;
   without a sink the error stays pending and ends the parse. */
void json_grammarReportParserError(struct json_grammarParser_Ctx_struct* ctx);

/* Objects and arrays nested deeper than this are not parsed: the parser is
   recursive, and parses also run on threads with small stacks. */
#define JSON_MAX_NESTING_DEPTH 1000

/* At the start of an object or array rule: 1 when the container may be parsed
   (the nesting count grows), 0 when it lies too deep: then it has been
   reported and its tokens skipped, or, without a sink, an error is pending. */
int json_grammarEnterContainer(struct json_grammarParser_Ctx_struct* ctx);
void json_grammarLeaveContainer(struct json_grammarParser_Ctx_struct* ctx);

#ifdef __cplusplus
}
#endif

#endif
