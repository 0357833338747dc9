#pragma once
// Pieces shared by the benchmark programs: a parse sink that only counts, and
// the process's peak resident memory.

#include <sys/resource.h>

#include <cstdint>

#include "json/JSONParseEvents.h"

// Counts events and errors and does nothing else: the parse on its own.
class BenchNullSink : public LJSON_ANTLR_Interface {
public:
  uint64_t events = 0;
  uint64_t errors = 0;
  void OnMemberName(const char16_t*, const LJSONParsePosition*) override { ++events; }
  void OnBeginObject(const LJSONParsePosition*) override { ++events; }
  void OnEndObject(const LJSONParsePosition*) override { ++events; }
  void OnBeginArray(const LJSONParsePosition*) override { ++events; }
  void OnEndArray(const LJSONParsePosition*) override { ++events; }
  void OnComma(const LJSONParsePosition*) override { ++events; }
  void OnString(const char16_t*, const LJSONParsePosition*) override { ++events; }
  void OnInteger(const char16_t*, const LJSONParsePosition*) override { ++events; }
  void OnDouble(const char16_t*, const LJSONParsePosition*) override { ++events; }
  void OnTrue(const LJSONParsePosition*) override { ++events; }
  void OnFalse(const LJSONParsePosition*) override { ++events; }
  void OnNull(const LJSONParsePosition*) override { ++events; }
  void OnParserError(bool, const char16_t*, const LJSONParsePosition*) override { ++errors; }
  void OnLexerError(const char16_t*, const LJSONParsePosition*) override { ++errors; }
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}
  bool ReadsTextsByLength() const override { return true; }
};

// The largest resident set the process has had, in kilobytes.
inline long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
