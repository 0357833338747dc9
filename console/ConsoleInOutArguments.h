#pragma once
// The input and output of the pretty-print and minify modes, taken from the
// arguments:
//   <program> <mode> <input>                      output over the input
//   <program> <mode> -oj <output> <input>         output to <output>
//   <program> <mode> <input> <ignored> <ignored>  output over the input
// Any other argument count is an argument error.

#include <string>

struct LConsoleInOut {
  std::u16string input;
  std::u16string output;
};

// False for an argument count other than 3 or 5.
bool TakeInOutArguments(int argc, const char16_t* const* argv, LConsoleInOut& inOut);
