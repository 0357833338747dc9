#pragma once
// The mode -jsm: removes the insignificant white space of a JSON document (a
// file or an http/https URL) and writes the result to the output named by
// "-oj" or over the input, through the safe file replacement.
//
// A local file is read as a stream; whenever more than 50000000 bytes of
// output are pending they move into a temporary file beside the output, which
// replaces the output in one rename at the end, so neither the input nor the
// result is held whole.
//
// Exit codes: 0 written; 301 the input can't be loaded; 302 the output can't
// be saved; 303 the input is not well-formed; 304 wrong number of arguments.

#include <cstdint>
#include <vector>

#include "console/OutputSpillFile.h"
#include "json/JSONRemoveWhitespaceImpl.h"

// Moves the minifier's output into the spill file once enough is pending.
class LJSONMinifySpillCallbacks : public LJSONRemoveWhitespaceImplCallbacks {
public:
  static constexpr std::uint64_t kSpillThresholdBytes = 50000000;

  // `spillThreshold` is the pending size that must be exceeded.
  explicit LJSONMinifySpillCallbacks(LOutputSpillFile& spill,
                                     std::uint64_t spillThreshold = kSpillThresholdBytes)
      : spill_(spill), spillThreshold_(spillThreshold) {}
  virtual ~LJSONMinifySpillCallbacks() = default;

  void OnOutputGrown(std::vector<LJSONParseLevel>& levels, LMemChunkBuffer* output,
                     const LJSONParsePosition* pos) override;

  // The most output bytes held in memory at a growth point so far.
  std::uint64_t LargestPendingBytes() const { return largestPending_; }

private:
  LOutputSpillFile& spill_;
  std::uint64_t spillThreshold_;
  std::uint64_t largestPending_ = 0;
};

int RunJSONMinify(int argc, const char16_t* const* argv);
