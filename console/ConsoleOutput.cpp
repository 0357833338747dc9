#include "console/ConsoleOutput.h"

#include <cstdio>
#include <string>

#include "foundation/StringConvert.h"

namespace {

void Put(std::FILE* stream, std::u16string_view text, bool lineEnd) {
  std::string bytes = Utf16ToUtf8(text);
  if (lineEnd) bytes.push_back('\n');
  // Anything already waiting on standard output comes first.
  if (stream != stdout) std::fflush(stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

}  // namespace

void PrintOut(std::u16string_view text) {
  Put(stdout, text, true);
}
void WriteOut(std::u16string_view text) {
  Put(stdout, text, false);
}
void PrintErr(std::u16string_view text) {
  Put(stderr, text, true);
}
