// The console program Quorri. Process arguments arrive as UTF-8 and are handed
// to the entry point as UTF-16, the system's inner text form; the bytes of a
// file name that are not UTF-8 are kept (FileNameToText), so that such a name
// opens that file and not the one its decoding with U+FFFD would name.

#include <string>
#include <vector>

#include "console/ConsoleMain.h"
#include "foundation/ShownBytes.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(FileNameToText(argv[i]));
  std::vector<const char16_t*> vector;
  vector.reserve(arguments.size() + 1);
  for (const std::u16string& argument : arguments) vector.push_back(argument.c_str());
  vector.push_back(nullptr);
  return ConsoleMain(argc, vector.data());
}
