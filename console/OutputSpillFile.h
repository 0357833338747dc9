#pragma once
// Output that is too large to keep in memory, collected in a temporary file
// beside its target and moved over the target in one rename when complete.
//
// The producer hands over buffers of UTF-16 text as they fill; the file holds
// their UTF-8 form. A write that fails marks the spill as failed for good: the
// part already handed over is gone from memory, so the output can no longer
// be complete and must not be committed.

#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "platform/ReplacementFile.h"

class LOutputSpillFile {
public:
  // `targetPath` is the file the output is meant for; the temporary file is a
  // platform::ReplacementFile of it.
  explicit LOutputSpillFile(std::u16string targetPath);

  // Appends the UTF-16 text of `buffer` and empties the buffer, freeing each
  // chunk once it is written. False (and Failed() from then on) when the
  // temporary file cannot be created or written.
  bool Append(LMemChunkBuffer& buffer);

  // Appends `rest` (as Append does) and renames the temporary file over the
  // target; also for an output that never needed a spill. On failure the
  // temporary file is removed and ErrorText() tells why; the target is
  // unchanged.
  bool Commit(LMemChunkBuffer& rest);

  bool Started() const { return started_; }
  bool Failed() const { return failed_; }
  // The temporary file while one exists.
  std::u16string TempPath() const;
  const std::u16string& ErrorText() const { return errorText_; }

private:
  bool Start();
  bool WriteUtf8(const std::string& bytes);
  bool WriteChunks(LMemChunkBuffer& buffer, bool final);

  std::u16string targetPath_;
  std::u16string errorText_;
  platform::ReplacementFile file_;
  char16_t pendingHighSurrogate_ = 0;
  std::string utf8Slice_;  // the UTF-8 of the slice being written; keeps its room
  bool started_ = false;
  bool failed_ = false;
};

// Appends the UTF-8 form of the UTF-16 text held in `buffer` to `out`. A high
// surrogate at the end of one call is kept in `pendingHigh` and joined with the
// first unit of the next call; pass `final` for the last piece.
void AppendChunkBufferAsUtf8(const LMemChunkBuffer& buffer, std::string& out, char16_t& pendingHigh,
                             bool final);
