#pragma once
// The entry point of the console program Quorri: start-up, one mode chosen by
// the arguments, the closing line, shut-down. The value returned is the exit
// code (the shell sees it modulo 256: -1 as 255, 303 as 47).

#include <string>
#include <string_view>

// `argv[0]` is the program as it was called; the vector holds `argc` entries.
int ConsoleMain(int argc, const char16_t* const* argv);

// What the option scan finds between the mode word and the first operand.
struct LConsoleOptions {
  bool verbose = false;  // "-verbose" was given
  bool schema = false;   // "-s" was given
  int firstOperand = 2;  // index of the first argument from 2 on not starting with '-'
};

// Walks the arguments from index 2: "-verbose" and "-s" set their flags, other
// words beginning with '-' are skipped, and the first other word ends the walk.
// When every argument begins with '-', the first operand index is argc (2 when
// argc is below 3).
LConsoleOptions ScanConsoleOptions(int argc, const char16_t* const* argv);

// The message of a run that ran out of memory (printed to standard error by
// the dispatch, or by a mode that notices a shortage an engine turned into a
// failure).
std::u16string OutOfMemoryMessage();
