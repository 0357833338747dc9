#include "console/JSONPrettyPrintMode.h"

#include <algorithm>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleInOutArguments.h"
#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "console/JSONSyntaxError.h"
#include "convert/ConversionSpillFile.h"
#include "foundation/MemoryShortage.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "platform/InputFile.h"
#include "platform/LargeBuffer.h"

namespace {

constexpr int kExitInputNotLoaded = 201;
constexpr int kExitOutputNotSaved = 202;
constexpr int kExitNotWellFormed = 203;
constexpr int kExitArguments = 204;
constexpr int kIndentBlanks = 2;

}  // namespace

LJSONPrettyPrintImplCallbacks::LJSONPrettyPrintImplCallbacks(std::u16string inputPath,
                                                             std::u16string targetPath,
                                                             LMemChunkBuffer* output,
                                                             std::uint64_t spillThreshold)
    : inputPath_(std::move(inputPath)),
      output_(output),
      spillThreshold_(spillThreshold),
      spill_(std::move(targetPath)) {}

void LJSONPrettyPrintImplCallbacks::FlushLevels(std::vector<LJSONParseLevel>& levels) {
  if (inputPath_.empty() || spill_.Failed()) return;
  const std::uint64_t pending = PendingPrettyPrintBytes(levels, output_);
  largestPending_ = std::max(largestPending_, pending);
  if (pending <= spillThreshold_) return;
  LMemChunkBuffer local;
  TakePendingPrettyPrintText(levels, output_, local);
  // A failed append is remembered by the spill file and ends the run with 202.
  if (local.HasChunks()) spill_.Append(local);
}

int RunJSONPrettyPrint(int argc, const char16_t* const* argv) {
  LConsoleInOut io;
  if (!TakeInOutArguments(argc, argv, io)) {
    PrintErr(u"Wrong number of arguments for JSON pretty-print operation.");
    return kExitArguments;
  }
  if (WritesOverFetchedInput(io)) {
    PrintErr(u"The input " + io.input + u" is a URL: name the output with -oj.");
    return kExitArguments;
  }
  // The input is opened once and read through that open file for the whole
  // run: replacing the file meanwhile cannot mix two files into one output.
  platform::InputFile input;
  std::u16string error;
  if (!OpenConsoleInputFile(io.input, input, error)) {
    PrintErr(u"The JSON input file can't be loaded: " + error);
    return kExitInputNotLoaded;
  }
  // The pending output is held and written in rounds of up to 50 MB.
  platform::KeepFreedMemoryForReuse();
  LMemChunkBuffer buffer;
  LJSONPrettyPrintImplCallbacks callbacks(io.input, io.output, &buffer);
  const std::uint64_t shortages = MemoryShortageCount();
  const bool printed =
      PrettyPrintJSON(u"", Utf8ToUtf16(input.PinnedPath()), &buffer, 0, kIndentBlanks, &callbacks);
  // A parse that failed for want of memory says nothing about the input, and
  // output text that found no memory is missing from the result: nothing is
  // written then. The spill file, if one was started, is removed with the
  // callbacks.
  if (MemoryShortageCount() != shortages) {
    PrintErr(OutOfMemoryMessage());
    return kExitInputNotLoaded;
  }
  if (!printed) {
    const std::u16string place = FirstJSONSyntaxErrorOfFile(Utf8ToUtf16(input.PinnedPath()));
    PrintErr(u"Input parsing error on running pretty-print for JSON." +
             (place.empty() ? u"" : u"\n" + place));
    return kExitNotWellFormed;
  }
  LOutputSpillFile& spill = callbacks.Spill();
  if (!spill.Commit(buffer)) {
    PrintErr(u"Error on saving JSON pretty-print output: " + io.output + u"\n" + spill.ErrorText());
    return kExitOutputNotSaved;
  }
  return 0;
}
