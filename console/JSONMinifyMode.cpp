#include "console/JSONMinifyMode.h"

#include <string>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleInOutArguments.h"
#include "console/ConsoleOutput.h"
#include "console/OutputSpillFile.h"
#include "console/SafeFileWrite.h"
#include "json/JSONFormatCommands.h"

namespace {

constexpr int kExitInputNotLoaded = 301;
constexpr int kExitOutputNotSaved = 302;
constexpr int kExitNotWellFormed = 303;
constexpr int kExitArguments = 304;

}  // namespace

int RunJSONMinify(int argc, const char16_t* const* argv) {
  LConsoleInOut io;
  if (!TakeInOutArguments(argc, argv, io)) {
    PrintErr(u"Wrong number of arguments for JSON minify operation.");
    return kExitArguments;
  }
  std::u16string text;
  std::u16string error;
  if (!LoadConsoleDocumentText(io.input, text, error)) {
    PrintErr(u"The JSON input file can't be loaded: " + error);
    return kExitInputNotLoaded;
  }
  LMemChunkBuffer buffer;
  // An empty text would make the minifier read a file instead; an empty input
  // is not a JSON document.
  if (text.empty() || !RemoveJSONWhitespace(text, u"", &buffer, nullptr)) {
    PrintErr(u"Parser error on running minify operation for JSON.");
    return kExitNotWellFormed;
  }
  text.clear();
  text.shrink_to_fit();
  std::string bytes;
  char16_t pendingHigh = 0;
  AppendChunkBufferAsUtf8(buffer, bytes, pendingHigh, true);
  buffer.Clear();
  if (!WriteFileSafely(io.output, bytes, error)) {
    PrintErr(u"Error on saving JSON minified output: " + io.output + u"\n" + error);
    return kExitOutputNotSaved;
  }
  return 0;
}
