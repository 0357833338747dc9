#include "console/ConsoleInOutArguments.h"

#include <string_view>

bool TakeInOutArguments(int argc, const char16_t* const* argv, LConsoleInOut& inOut) {
  if (argc != 3 && argc != 5) return false;
  if (argc == 5 && std::u16string_view(argv[2]) == u"-oj") {
    inOut.output = argv[3];
    inOut.input = argv[4];
  } else {
    inOut.input = argv[2];
    inOut.output = argv[2];
  }
  return true;
}
