#pragma once
// The input and output of the pretty-print and minify modes, taken from the
// arguments:
//   <program> <mode> <input>                      output over the input
//   <program> <mode> -oj <output> <input>         output to <output>
// Any other form (also five words without "-oj" in third place) is an
// argument error.

#include <string>

struct LConsoleInOut {
  std::u16string input;
  std::u16string output;
};

// False for an argument error.
bool TakeInOutArguments(int argc, const char16_t* const* argv, LConsoleInOut& inOut);
