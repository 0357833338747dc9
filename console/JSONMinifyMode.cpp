#include "console/JSONMinifyMode.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleInOutArguments.h"
#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/JSONSyntaxError.h"
#include "console/OutputSpillFile.h"
#include "foundation/MemoryShortage.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "platform/InputFile.h"
#include "platform/LargeBuffer.h"

namespace {

constexpr int kExitInputNotLoaded = 301;
constexpr int kExitOutputNotSaved = 302;
constexpr int kExitNotWellFormed = 303;
constexpr int kExitArguments = 304;

// A parse that failed for want of memory says nothing about the input.
// `place` is where the input's first syntax error is, when known.
void ReportFailedMinify(int& exitCode, const std::u16string& place) {
  if (MemoryShortageCount() != 0) {
    PrintErr(OutOfMemoryMessage());
    exitCode = kExitInputNotLoaded;
    return;
  }
  PrintErr(u"Parser error on running minify operation for JSON." +
           (place.empty() ? u"" : u"\n" + place));
  exitCode = kExitNotWellFormed;
}

// Minifies the input into `buffer`: a local file is read as a stream, so that
// its text is never held beside the result, and its output moves into `spill`
// as it grows; a URL is loaded whole. False with the exit code in `exitCode`.
bool Minify(const std::u16string& input, LMemChunkBuffer& buffer, LOutputSpillFile& spill,
            int& exitCode) {
  std::u16string error;
  platform::InputFile file;
  if (OpenConsoleInputFile(input, file, error)) {
    LJSONMinifySpillCallbacks host(spill);
    // An empty file would make the minifier read nothing; it is not a JSON document.
    if (file.Size() == 0 ||
        !RemoveJSONWhitespace(u"", Utf8ToUtf16(file.PinnedPath()), &buffer, &host)) {
      ReportFailedMinify(
          exitCode, file.Size() == 0 ? std::u16string(u"The file is empty.")
                                     : FirstJSONSyntaxErrorOfFile(Utf8ToUtf16(file.PinnedPath())));
      return false;
    }
    return true;
  }
  std::u16string text;
  if (file.ErrorCode() != ENOENT || !PathIsURL(input) ||
      !LoadConsoleDocumentText(input, text, error)) {
    PrintErr(u"The JSON input file can't be loaded: " + error);
    exitCode = kExitInputNotLoaded;
    return false;
  }
  // An empty text would make the minifier read a file instead.
  if (text.empty() || !RemoveJSONWhitespace(text, u"", &buffer, nullptr)) {
    ReportFailedMinify(exitCode, text.empty() ? std::u16string(u"The document is empty.")
                                              : FirstJSONSyntaxError(text));
    return false;
  }
  return true;
}

}  // namespace

void LJSONMinifySpillCallbacks::OnOutputGrown(std::vector<LJSONParseLevel>& /*levels*/,
                                              LMemChunkBuffer* output,
                                              const LJSONParsePosition* /*pos*/) {
  if (!output || spill_.Failed()) return;
  largestPending_ = std::max(largestPending_, output->GetTotalSize());
  // A failed append is remembered by the spill file and ends the run with 302.
  if (output->GetTotalSize() > spillThreshold_) spill_.Append(*output);
}

int RunJSONMinify(int argc, const char16_t* const* argv) {
  LConsoleInOut io;
  if (!TakeInOutArguments(argc, argv, io)) {
    PrintErr(u"Wrong number of arguments for JSON minify operation.");
    return kExitArguments;
  }
  if (WritesOverFetchedInput(io)) {
    PrintErr(u"The input " + io.input + u" is a URL: name the output with -oj.");
    return kExitArguments;
  }
  // The pending output is held and written in rounds of up to 50 MB.
  platform::KeepFreedMemoryForReuse();
  LMemChunkBuffer buffer;
  int exitCode = 0;
  // The output is written chunk by chunk as UTF-8, each chunk freed once
  // written; a spill file that was started is removed when the run fails.
  LOutputSpillFile output(io.output);
  const std::uint64_t shortages = MemoryShortageCount();
  if (!Minify(io.input, buffer, output, exitCode)) return exitCode;
  // Output text that found no memory is missing from the result.
  if (MemoryShortageCount() != shortages) {
    PrintErr(OutOfMemoryMessage());
    return kExitInputNotLoaded;
  }
  if (!output.Commit(buffer)) {
    PrintErr(u"Error on saving JSON minified output: " + io.output + u"\n" + output.ErrorText());
    return kExitOutputNotSaved;
  }
  return 0;
}
