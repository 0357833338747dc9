#include "console/ConsoleInOutArguments.h"

#include <string_view>

#include "console/ConsoleDocumentLoader.h"

bool TakeInOutArguments(int argc, const char16_t* const* argv, LConsoleInOut& inOut) {
  if (argc == 3) {
    inOut.input = argv[2];
    inOut.output = argv[2];
    inOut.inPlace = true;
    return true;
  }
  // Five words without "-oj" in third place would overwrite the input while
  // the user named another output: an argument error, nothing is written.
  if (argc != 5 || std::u16string_view(argv[2]) != u"-oj") return false;
  inOut.output = argv[3];
  inOut.input = argv[4];
  return true;
}

bool WritesOverFetchedInput(const LConsoleInOut& inOut) {
  return inOut.inPlace && IsFetchedConsoleInput(inOut.input);
}
