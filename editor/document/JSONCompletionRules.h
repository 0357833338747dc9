#pragma once
// What the text view offers while JSON is typed, decided from the characters
// and lexer styles of the caret's line alone: member names, values, or
// nothing; whether a key separator or a closing quote goes in after the
// caret; and the part of the name or value already typed.

#include <cstdint>
#include <string>

#include "editor/document/StyledTextReader.h"

struct LJSONCompletionDecision {
  enum Outcome { kNothing, kNames, kValues };
  Outcome outcome = kNothing;
  bool insertColon = false;  // the key separator '": ' goes in after the caret
  bool insertQuote = false;  // a closing quote goes in after the caret
  std::string prefix;        // what was typed of the name or value (UTF-8)
  int lengthEntered = 0;     // the prefix's length in bytes, as the list filters
  int firstStyle = 0;        // the first significant style before the caret
};

// The key separator inserted after a chosen name.
inline constexpr std::string_view kJSONKeySeparator = "\": ";

// `ch` is the character just typed (0 for Ctrl+Space) and `position` the
// caret, after it. The line must be styled.
LJSONCompletionDecision DecideJSONCompletion(const LStyledTextReader& text, int ch,
                                             std::int64_t position);

// The last brace or bracket style (1 or 9) on `line`, -1 without one: tells
// whether the container a line opens is an object or an array.
int LastBracketStyleOnLine(const LStyledTextReader& text, std::int64_t line);
