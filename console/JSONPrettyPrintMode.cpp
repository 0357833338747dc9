#include "console/JSONPrettyPrintMode.h"

#include <algorithm>

#include "console/ConsoleDocumentLoader.h"
#include "console/ConsoleInOutArguments.h"
#include "console/ConsoleMain.h"
#include "console/ConsoleOutput.h"
#include "foundation/MemoryShortage.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "platform/InputFile.h"

namespace {

constexpr int kExitInputNotLoaded = 201;
constexpr int kExitOutputNotSaved = 202;
constexpr int kExitNotWellFormed = 203;
constexpr int kExitArguments = 204;
constexpr int kIndentBlanks = 2;
// Far more than the longest array text the printer puts on one line.
constexpr std::uint64_t kKeptArrayTailBytes = 64 * 1024;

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
  std::uint64_t pending = 0;
  for (const LJSONParseLevel& level : levels) pending += level.buffer.GetTotalSize();
  if (output_) pending += output_->GetTotalSize();
  largestPending_ = std::max(largestPending_, pending);
  if (pending <= spillThreshold_) return;
  // Text already in the output buffer comes before that of the open levels,
  // each level's before that of the levels inside it.
  LMemChunkBuffer local;
  if (output_) local.AppendChunksFrom(*output_, false);
  // The bytes of each level and of all levels inside it: the least text the
  // level will hold when it closes.
  std::vector<std::uint64_t> fromLevel(levels.size() + 1, 0);
  for (std::size_t i = levels.size(); i > 0; --i)
    fromLevel[i - 1] = fromLevel[i] + levels[i - 1].buffer.GetTotalSize();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    LJSONParseLevel& level = levels[i];
    if (!level.isArray) {
      local.AppendChunksFrom(level.buffer, false);
      continue;
    }
    // The printer puts a closing array on one line when its text is short;
    // an array whose start has moved out must not look short when it closes.
    // One that holds a long string, or will hold this much text, can never
    // be short: it moves out whole and is marked to stay on several lines, as
    // a long string keeps it. Otherwise it keeps its last chunks, and the
    // levels inside it (whose text follows those chunks) stay too.
    if (level.holdsLongString || fromLevel[i] >= kKeptArrayTailBytes) {
      level.holdsLongString = 1;
      local.AppendChunksFrom(level.buffer, false);
      continue;
    }
    LMemChunkBuffer::ChunkList chunks;
    level.buffer.SwapChunkList(chunks);
    std::size_t split = chunks.size();
    std::uint64_t kept = 0;
    while (split > 0 && kept < kKeptArrayTailBytes) kept += chunks[--split]->used;
    LMemChunkBuffer::ChunkList tail(std::make_move_iterator(chunks.begin() + split),
                                    std::make_move_iterator(chunks.end()));
    chunks.resize(split);
    level.buffer.SwapChunkList(tail);
    LMemChunkBuffer head;
    head.SwapChunkList(chunks);
    local.AppendChunksFrom(head, false);
    break;
  }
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
  LMemChunkBuffer buffer;
  LJSONPrettyPrintImplCallbacks callbacks(io.input, io.output, &buffer);
  const std::uint64_t shortages = MemoryShortageCount();
  const bool printed = PrettyPrintJSON(u"", Utf8ToUtf16(input.PinnedPath()), &buffer, 0,
                                       kIndentBlanks, &callbacks);
  // A parse that failed for want of memory says nothing about the input, and
  // output text that found no memory is missing from the result: nothing is
  // written then. The spill file, if one was started, is removed with the
  // callbacks.
  if (MemoryShortageCount() != shortages) {
    PrintErr(OutOfMemoryMessage());
    return kExitInputNotLoaded;
  }
  if (!printed) {
    PrintErr(u"Input parsing error on running pretty-print for JSON.");
    return kExitNotWellFormed;
  }
  LOutputSpillFile& spill = callbacks.Spill();
  if (!spill.Commit(buffer)) {
    PrintErr(u"Error on saving JSON pretty-print output: " + io.output + u"\n" + spill.ErrorText());
    return kExitOutputNotSaved;
  }
  return 0;
}
