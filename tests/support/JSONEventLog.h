#pragma once
// A parse sink that writes down everything a parse engine tells it: each
// event with its text (by length), line, column, length, the start offset in
// the parsed text and isExtraInput, and each StopRequested question. Two
// engines agree when their logs are equal. Used by the engine tests and the
// differential fuzz target.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/JSONParseEvents.h"

class JSONEventLog : public LJSON_ANTLR_Interface {
public:
  // The parsed in-memory text, for start offsets; empty for file input.
  std::u16string_view text;
  // StopRequested answers true from this question on (counted from 1); 0: never.
  int stopAt = 0;
  bool wantsRest = false;
  bool byLength = false;
  std::u16string log;

  void OnMemberName(const char16_t* t, const LJSONParsePosition* p) override { Add(u"name", t, p); }
  void OnBeginObject(const LJSONParsePosition* p) override { Add(u"{", nullptr, p); }
  void OnEndObject(const LJSONParsePosition* p) override { Add(u"}", nullptr, p); }
  void OnBeginArray(const LJSONParsePosition* p) override { Add(u"[", nullptr, p); }
  void OnEndArray(const LJSONParsePosition* p) override { Add(u"]", nullptr, p); }
  void OnComma(const LJSONParsePosition* p) override { Add(u",", nullptr, p); }
  void OnString(const char16_t* t, const LJSONParsePosition* p) override { Add(u"str", t, p); }
  void OnInteger(const char16_t* t, const LJSONParsePosition* p) override { Add(u"int", t, p); }
  void OnDouble(const char16_t* t, const LJSONParsePosition* p) override { Add(u"dbl", t, p); }
  void OnTrue(const LJSONParsePosition* p) override { Add(u"true", nullptr, p); }
  void OnFalse(const LJSONParsePosition* p) override { Add(u"false", nullptr, p); }
  void OnNull(const LJSONParsePosition* p) override { Add(u"null", nullptr, p); }
  void OnParserError(bool extra, const char16_t* t, const LJSONParsePosition* p) override {
    Add(extra ? u"PERR+" : u"PERR", t, p, true);
  }
  void OnLexerError(const char16_t* t, const LJSONParsePosition* p) override {
    Add(u"LERR", t, p, true);
  }
  bool StopRequested() override {
    ++questions_;
    log += u" ?";
    return stopAt > 0 && questions_ >= stopAt;
  }
  bool WantsRestOfInput() override { return wantsRest; }
  void OnStop(const char16_t* t, const LJSONParsePosition* p, const char16_t* start) override {
    Add(u"STOP", t, p, true);
    if (!text.empty() && start != p->start) log += u"(start differs)";
  }
  bool ReadsTextsByLength() const override { return byLength; }

private:
  void Add(const char16_t* what, const char16_t* t, const LJSONParsePosition* p,
           bool zeroTerminated = false) {
    log += u' ';
    log += what;
    if (t) {
      log += u'(';
      // Error and stop texts are always zero-terminated; token texts by length.
      if (zeroTerminated || p->length == 0) {
        log += t;
      } else {
        log.append(t, static_cast<std::size_t>(p->length));
      }
      log += u')';
    }
    log += u'@' + Number(p->line) + u':' + Number(p->column) + u'+' + Number(p->length);
    if (!text.empty() && p->start) {
      const std::int64_t offset = p->start - text.data();
      log += u'#';
      if (offset >= 0 && offset <= static_cast<std::int64_t>(text.size())) {
        log += Number(offset);
      } else {
        log += u"outside";
      }
    }
  }
  static std::u16string Number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
  int questions_ = 0;
};
