#pragma once
// The observer a parse-event sink tells of its progress: the JSON Pointer
// sink reports every member name it meets, so that a caller (the syntax
// check) can show where a long parse stands.

#include <cstdint>
#include <string_view>

struct LJSONParseProgress {
  int64_t line = 0;          // line of the event, from 1
  int64_t column = 0;        // column of the event, from 1
  int64_t events = 0;        // parse events this report stands for
  std::u16string_view name;  // the member name without its quotes (escapes kept)
};

class LJSON_ANTLR_ImplBaseCallbacks {
public:
  virtual void OnProgress(const LJSONParseProgress& progress) = 0;

protected:
  ~LJSON_ANTLR_ImplBaseCallbacks() = default;
};
