#pragma once
// Output of a conversion that grows too large to keep in memory: moved, while
// the converter runs, into a temporary file "<GUID>.tmp" in the input's
// folder, and at the end written to the target the user chose.
//
// The temporary file is created exclusively (never an existing file or a
// planted link) and only this object writes and removes it: every way out
// that does not finish the output (a converter error, a cancelled save, the
// object going away) deletes it. A spill write that fails leaves the buffer
// as it was and the file as it was before that write, so the text written at
// the end is still complete and in order. Finishing never deletes the target
// first: the target is replaced through a platform::ReplacementFile, so a
// failure leaves it as it was, also when the temporary file lies on another
// file system.
//
// Text arrives as UTF-16 in chunk buffers and is written as UTF-8 without a
// byte-order mark.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/LMemChunkBuffer.h"

struct LJSONParseLevel;

class LConversionSpillFile {
public:
  // Spill when the pending output is larger than this (pretty-print, minify).
  static constexpr std::uint64_t kJSONOutputThreshold = 50000000;

  LConversionSpillFile(std::u16string inputPath, std::uint64_t threshold);
  ~LConversionSpillFile();
  LConversionSpillFile(const LConversionSpillFile&) = delete;
  LConversionSpillFile& operator=(const LConversionSpillFile&) = delete;

  // Moves `buffer` into the temporary file when it holds more than the
  // threshold; true when it did. Without an input path, or an input without
  // a folder, nothing is spilled.
  bool SpillIfLarger(LMemChunkBuffer& buffer);
  // Moves `buffer` into the temporary file whatever its size (the caller
  // measured); false, with `buffer` unchanged, when that failed.
  bool Spill(LMemChunkBuffer& buffer);

  // True once a spill write succeeded.
  bool Spilled() const { return spilled_; }
  // The threshold given.
  std::uint64_t Threshold() const { return threshold_; }
  // The temporary file; empty before the first spill.
  const std::u16string& TempPath() const { return tempPath_; }

  // Writes the whole output to `target`: what was spilled followed by
  // `rest`. The temporary file is gone afterwards, whatever the outcome. On
  // failure `error` tells why and the target is as it was.
  bool Finish(const std::u16string& target, LMemChunkBuffer& rest, std::u16string& error);
  // Deletes the temporary file without writing anything.
  void Discard();

private:
  bool Create();

  std::u16string inputPath_;
  std::uint64_t threshold_;
  std::u16string tempPath_;
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;
  char16_t pendingHigh_ = 0;
  bool spilled_ = false;
};

// The pretty printer's pending text at one of its flush points, in output
// order: `output` first, then each open level's text, as much of it as may
// leave memory. An array keeps its last chunks (and the levels inside it stay
// whole) unless it holds a long string or will hold this much text anyway:
// the printer puts a short array on one line when it closes, which it could
// not do for an array whose start has already moved out. What is taken is
// appended to `taken` and removed from the buffers.
void TakePendingPrettyPrintText(std::vector<LJSONParseLevel>& levels, LMemChunkBuffer* output,
                                LMemChunkBuffer& taken);
// The bytes pending at a flush point: `output` and every level's text.
std::uint64_t PendingPrettyPrintBytes(const std::vector<LJSONParseLevel>& levels,
                                      const LMemChunkBuffer* output);
