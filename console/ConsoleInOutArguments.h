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
  bool inPlace = false;  // the output is the input (no "-oj")
};

// False for an argument error.
bool TakeInOutArguments(int argc, const char16_t* const* argv, LConsoleInOut& inOut);

// True when the output would go over an input that is fetched from a URL: it
// would land in a local path spelt like the URL. The modes refuse that as an
// argument error.
bool WritesOverFetchedInput(const LConsoleInOut& inOut);
