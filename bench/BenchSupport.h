#pragma once
// Pieces shared by the benchmark programs: a parse sink that only counts, the
// process's peak resident memory, and a writer of large generated JSON files.

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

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

// Writes a JSON array of about `bytes`, one record at a time (never held in
// memory): `record(i, text)` appends record i, from its first member to its
// closing brace. False when the file cannot be written.
inline bool WriteRecordArray(const std::string& path, unsigned long long bytes,
                             const std::function<void(unsigned long long, std::string&)>& record) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fputs("[\n", out);
  unsigned long long written = 2;
  std::string text;
  for (unsigned long long i = 0; written < bytes; ++i) {
    text.assign(i == 0 ? "  {" : ",\n  {");
    record(i, text);
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      std::fclose(out);
      return false;
    }
    written += text.size();
  }
  std::fputs("\n]\n", out);
  return std::fclose(out) == 0;
}
