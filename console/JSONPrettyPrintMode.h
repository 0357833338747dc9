#pragma once
// The mode -jspp: pretty-prints a JSON file of any size with two blanks per
// level, to the output named by "-oj" or over the input.
//
// The input is read as a stream. Whenever more than 50000000 bytes of output
// are pending at one of the printer's flush points, they move into a
// temporary file beside the output, which replaces the output in one rename
// at the end; smaller outputs are written through the safe file replacement.
// Either way the output (and the input, when it is overwritten) changes only
// once the whole result exists.
//
// Exit codes: 0 written; 201 the input can't be read; 202 the output can't be
// saved; 203 the input is not well-formed; 204 wrong number of arguments.

#include <cstdint>
#include <string>
#include <vector>

#include "console/OutputSpillFile.h"
#include "json/JSONPrettyPrintImpl.h"

// The console's host of a pretty-printing run.
class LJSONPrettyPrintImplCallbacks : public LJSON_ANTLR_PrettyPrintImplCallbacks {
public:
  static constexpr std::uint64_t kSpillThresholdBytes = 50000000;

  // `output` is the printer's output buffer; `targetPath` the file the result
  // is meant for. `spillThreshold` is the pending size that must be exceeded.
  LJSONPrettyPrintImplCallbacks(std::u16string inputPath, std::u16string targetPath,
                                LMemChunkBuffer* output,
                                std::uint64_t spillThreshold = kSpillThresholdBytes);
  virtual ~LJSONPrettyPrintImplCallbacks() = default;

  void ReportProgress(const LJSONParsePosition* /*pos*/) override {}
  void FlushLevels(std::vector<LJSONParseLevel>& levels) override;

  LOutputSpillFile& Spill() { return spill_; }
  // The most output bytes held in memory at a flush point so far.
  std::uint64_t LargestPendingBytes() const { return largestPending_; }

private:
  std::u16string inputPath_;
  LMemChunkBuffer* output_;
  std::uint64_t spillThreshold_;
  LOutputSpillFile spill_;
  std::uint64_t largestPending_ = 0;
};

int RunJSONPrettyPrint(int argc, const char16_t* const* argv);
