// The JSON language as the system reads it. The lexer and parser are generated
// from this file at build time (C target) and report everything they accept or
// reject to the parse-event sink in their context; they build nothing.
//
// Token texts are read straight from the input by the event bridge
// (JSONParserBridge.cpp) right after each token is matched, before the next
// token is requested: with the ring token stream a token object is reused
// once enough further tokens have been made.
grammar json_grammar;

options {
  language = C;
}

// Names declared for the token table; no rule produces them.
tokens {
  ARRAY;
  DOUBLE;
  ELEMENT;
  INTEGER;
  OBJECT;
  STRING;
}

@lexer::header {
#include "json/JSONParserBridge.h"
}

@parser::header {
#include "json/JSONParserBridge.h"
}

@lexer::context {
  /* Strict numbers: no leading zeros. On when the lexer is created. */
  ANTLR3_BOOLEAN strictNumbers;
  /* The attached LJSON_ANTLR_Interface (not owned); null for none. */
  void* sink;
  /* Non-zero when the input is an in-memory UTF-16 text that the lexer may
     scan directly instead of character by character through the stream. */
  ANTLR3_BOOLEAN directInput;
}

@parser::context {
  /* The attached LJSON_ANTLR_Interface (not owned); null for none. */
  void* sink;
  /* The character stream under the lexer, for texts and end positions. */
  pANTLR3_INPUT_STREAM charInput;
  /* Non-zero when token starts and stops point into an in-memory UTF-16 text. */
  ANTLR3_BOOLEAN directInput;
  /* The bridge's text buffer for this parser (owned, freed with the parser). */
  void* bridgeText;
  /* Objects and arrays open at the current rule. */
  ANTLR3_UINT32 depth;
  /* The generated free operation, called by the bridge's own. */
  void (*generatedFree)(struct json_grammarParser_Ctx_struct* ctx);
}

@lexer::apifuncs {
  ctx->strictNumbers = ANTLR3_TRUE;
  ctx->sink = NULL;
  ctx->directInput = ANTLR3_FALSE;
  json_grammarLexerInstallErrorHandling(ctx);
}

@parser::apifuncs {
  ctx->sink = NULL;
  ctx->charInput = NULL;
  ctx->directInput = ANTLR3_FALSE;
  ctx->bridgeText = NULL;
  ctx->depth = 0;
  ctx->generatedFree = NULL;
  json_grammarParserInstallErrorHandling(ctx);
}

// An error ends the rule it arose in; the reporter tells the sink and clears it
// so that the enclosing rule goes on with the current token. The catch runs on
// every exit of every rule, so it also closes the nesting count of objects and
// arrays (rules that open no container declare enteredContainer as 0).
@parser::rulecatch {
  if (HASEXCEPTION()) {
    json_grammarReportParserError(ctx);
  }
  if (enteredContainer) {
    json_grammarLeaveContainer(ctx);
  }
}

document
@init { int enteredContainer = 0; }
  : value { json_grammarDocumentEnd(ctx); }
  ;

// Nesting is bounded so that the recursive rules never exhaust the stack: a
// container too deep is reported as an error and skipped as a whole.
object
@init {
  int enteredContainer = json_grammarEnterContainer(ctx);
  if (!enteredContainer) goto ruleobjectEx;
}
  : t=LBrace { json_grammarTokenEvent(ctx, JSON_EVENT_BEGIN_OBJECT, t); }
    ( pair ( c=Comma { json_grammarTokenEvent(ctx, JSON_EVENT_COMMA, c); } pair )* )?
    e=RBrace { json_grammarTokenEvent(ctx, JSON_EVENT_END_OBJECT, e); }
  ;

pair
@init { int enteredContainer = 0; }
  : n=String { json_grammarTokenEvent(ctx, JSON_EVENT_MEMBER_NAME, n); } Colon value
  ;

array
@init {
  int enteredContainer = json_grammarEnterContainer(ctx);
  if (!enteredContainer) goto rulearrayEx;
}
  : t=LBracket { json_grammarTokenEvent(ctx, JSON_EVENT_BEGIN_ARRAY, t); }
    ( value ( c=Comma { json_grammarTokenEvent(ctx, JSON_EVENT_COMMA, c); } value )* )?
    e=RBracket { json_grammarTokenEvent(ctx, JSON_EVENT_END_ARRAY, e); }
  ;

value
@init { int enteredContainer = 0; }
  : ( s=String { json_grammarTokenEvent(ctx, JSON_EVENT_STRING, s); }
    | i=Integer { json_grammarTokenEvent(ctx, JSON_EVENT_INTEGER, i); }
    | d=Double { json_grammarTokenEvent(ctx, JSON_EVENT_DOUBLE, d); }
    | t=JSON_TRUE { json_grammarTokenEvent(ctx, JSON_EVENT_TRUE, t); }
    | f=JSON_FALSE { json_grammarTokenEvent(ctx, JSON_EVENT_FALSE, f); }
    | n=JSON_NULL { json_grammarTokenEvent(ctx, JSON_EVENT_NULL, n); }
    | object
    | array
    )
    { json_grammarAfterValue(ctx); }
  ;

Colon : ':' ;
Comma : ',' ;
LBrace : '{' ;
RBrace : '}' ;
LBracket : '[' ;
RBracket : ']' ;
JSON_TRUE : 'true' ;
JSON_FALSE : 'false' ;
JSON_NULL : 'null' ;

// One token per whitespace character, hidden from the parser.
WhiteSpace
  : ( '\t' | '\n' | '\f' | '\r' | ' ' ) { $channel = 99; }
  ;

// The plain characters of a string are taken in one sweep over the input when
// it allows direct access; escapes go through the rules.
String
  : '"' { json_grammarLexerSkipStringChars(ctx); }
    ( StringChar { json_grammarLexerSkipStringChars(ctx); } )*
    '"'
  ;

fragment StringChar : UnicodeChar | EscapeSequence ;

// Any character but the quote and the backslash, control characters included.
// The build widens the generated set to U+10FFFF so that characters beyond the
// Basic Multilingual Plane (surrogate pairs, read as one character) belong to it.
fragment UnicodeChar : ~( '"' | '\\' ) ;

fragment EscapeSequence
  : '\\' ( '"' | '/' | '\\' | 'b' | 'f' | 'n' | 'r' | 't' | 'u' HexDigit HexDigit HexDigit HexDigit )
  ;

fragment HexDigit : '0'..'9' | 'A'..'F' | 'a'..'f' ;
fragment Digit : '0'..'9' ;
fragment Dot : '.' ;
fragment Frac : Dot Digit+ ;
fragment Exp : ( 'e' | 'E' ) ( '+' | '-' )? Digit+ ;
fragment Int : '-'? Digit+ ;
fragment Double : Int ( Frac Exp? | Exp ) ;

// Integers and doubles. The choice looks at the digits only up to a leading
// zero: in lenient mode 01.5 is the integer 01 followed by a stray dot.
Integer
  : ( { LA(2) >= '0' && LA(2) <= '9' }?=> '-' )?
    ( '0'
      ( { !ctx->strictNumbers }?=> Digit+
      | Frac Exp? { $type = Double; }
      | Exp { $type = Double; }
      |
      )
    | '1'..'9' Digit*
      ( Frac Exp? { $type = Double; }
      | Exp { $type = Double; }
      |
      )
    )
  ;
