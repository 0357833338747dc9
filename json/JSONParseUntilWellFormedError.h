#pragma once
// LJSON_ANTLR_ParseUntilWellFormedError: a sink that stops at the first error
// and splits the text there. After the parse the output buffer holds the
// longest prefix of the text before the first error, lexical or syntactic
// (followed by one zero character) and GetRestText everything from the error on; callers use it to
// take a sequence of JSON values apart one by one. On a text without errors
// nothing is written and the rest stays empty.
//
// It needs `input` (the parsed in-memory stream) set to fill the output; with
// `fromMemory` false it only stops.

#include <string>

#include "json/JSONInterfaceImpl.h"

class LJSON_ANTLR_ParseUntilWellFormedError : public LJSON_ANTLR_InterfaceImpl {
public:
  explicit LJSON_ANTLR_ParseUntilWellFormedError(LMemChunkBuffer* outputBuffer)
      : LJSON_ANTLR_InterfaceImpl(outputBuffer) {}

  const std::u16string& GetRestText() const { return restText; }
  bool ParserErrorSeen() const { return hasError; }
  bool LexerErrorSeen() const { return lexerErrorSeen; }
  bool LastErrorWasExtraInput() const { return lastIsExtraInput; }
  bool Stopped() const { return stopped; }
  const LJSONParsePosition& FirstParserError() const { return firstParserError; }
  const LJSONParsePosition& FirstLexerError() const { return firstLexerError; }

  void OnMemberName(const char16_t*, const LJSONParsePosition*) override {}
  void OnBeginObject(const LJSONParsePosition*) override {}
  void OnEndObject(const LJSONParsePosition*) override {}
  void OnBeginArray(const LJSONParsePosition*) override {}
  void OnEndArray(const LJSONParsePosition*) override {}
  void OnComma(const LJSONParsePosition*) override {}
  void OnString(const char16_t*, const LJSONParsePosition*) override {}
  void OnInteger(const char16_t*, const LJSONParsePosition*) override {}
  void OnDouble(const char16_t*, const LJSONParsePosition*) override {}
  void OnTrue(const LJSONParsePosition*) override {}
  void OnFalse(const LJSONParsePosition*) override {}
  void OnNull(const LJSONParsePosition*) override {}
  void OnParserError(bool isExtraInput, const char16_t* text,
                     const LJSONParsePosition* pos) override;
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override;
  bool StopRequested() override { return hasError || lexerErrorSeen; }
  bool WantsRestOfInput() override { return (hasError || lexerErrorSeen) && !stopped; }
  void OnStop(const char16_t* text, const LJSONParsePosition* pos, const char16_t* start) override;

private:
  std::u16string restText;
  bool lexerErrorSeen = false;
  bool lastIsExtraInput = false;
  bool stopped = false;
  LJSONParsePosition firstParserError;
  LJSONParsePosition firstLexerError;
};
