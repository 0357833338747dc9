/*
 * Turns a run of parse callbacks into a single comparable string. The event handlers pass a short
 * tag, the text if there is one and the position to one private helper, which appends to the
 * public log; the two yes-or-no callbacks answer from public flags and leave no trace in it. The
 * log is not cleared between parses, so use a fresh object or empty it first.
 */
#pragma once
// A parse sink for tests that writes every event it receives as one line of
// text, so that whole event streams can be compared.

#include <string>

#include "foundation/StringConvert.h"
#include "json/JSONParseEvents.h"

class EventRecorder : public LJSON_ANTLR_Interface {
public:
  std::string log;
  bool stopAfterValue = false;  // StopRequested answer
  bool wantsRest = false;       // WantsRestOfInput answer
  bool showPositions = true;

  void OnMemberName(const char16_t* t, const LJSONParsePosition* p) override { Add("name", t, p); }
  void OnBeginObject(const LJSONParsePosition* p) override { Add("{", nullptr, p); }
  void OnEndObject(const LJSONParsePosition* p) override { Add("}", nullptr, p); }
  void OnBeginArray(const LJSONParsePosition* p) override { Add("[", nullptr, p); }
  void OnEndArray(const LJSONParsePosition* p) override { Add("]", nullptr, p); }
  void OnComma(const LJSONParsePosition* p) override { Add(",", nullptr, p); }
  void OnString(const char16_t* t, const LJSONParsePosition* p) override { Add("str", t, p); }
  void OnInteger(const char16_t* t, const LJSONParsePosition* p) override { Add("int", t, p); }
  void OnDouble(const char16_t* t, const LJSONParsePosition* p) override { Add("dbl", t, p); }
  void OnTrue(const LJSONParsePosition* p) override { Add("true", nullptr, p); }
  void OnFalse(const LJSONParsePosition* p) override { Add("false", nullptr, p); }
  void OnNull(const LJSONParsePosition* p) override { Add("null", nullptr, p); }
  void OnParserError(bool extra, const char16_t* t, const LJSONParsePosition* p) override {
    Add(extra ? "PERR+" : "PERR", t, p);
  }
  void OnLexerError(const char16_t* t, const LJSONParsePosition* p) override { Add("LERR", t, p); }
  bool StopRequested() override { return stopAfterValue; }
  bool WantsRestOfInput() override { return wantsRest; }
  void OnStop(const char16_t* t, const LJSONParsePosition* p, const char16_t*) override {
    Add("STOP", t, p);
  }

private:
  void Add(const char* what, const char16_t* text, const LJSONParsePosition* p) {
    if (!log.empty()) log += ' ';
    log += what;
    if (text) log += "(" + Utf16ToUtf8(text) + ")";
    if (showPositions && p) {
      log += "@" + std::to_string(p->line) + ":" + std::to_string(p->column);
      if (p->length) log += "+" + std::to_string(p->length);
    }
  }
};
