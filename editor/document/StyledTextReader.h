#pragma once
// What the caret scans of the text view read of the editing component: its
// bytes, the lexer style of each byte and its lines. The text view answers
// through the component's direct-call function; tests answer from a text
// and a style string in memory, so the scans run without a window.

#include <cstdint>
#include <functional>

class LStyledTextReader {
public:
  virtual ~LStyledTextReader() = default;
  virtual std::int64_t Length() const = 0;
  // The byte at `position`; '\0' outside the text.
  virtual char CharAt(std::int64_t position) const = 0;
  // The lexer style of the byte at `position`; 0 outside the text.
  virtual int StyleAt(std::int64_t position) const = 0;
  virtual std::int64_t LineFromPosition(std::int64_t position) const = 0;
  // The first position of `line`; -1 for a line that does not exist.
  virtual std::int64_t PositionFromLine(std::int64_t line) const = 0;
  // The position of the line's end (before its line feed).
  virtual std::int64_t LineEndPosition(std::int64_t line) const = 0;
};

// Milliseconds of a steady clock; the time slices of the scans read it, and
// tests hand in a clock of their own.
using LMillisecondClock = std::function<std::uint64_t()>;
std::uint64_t SteadyClockMilliseconds();
