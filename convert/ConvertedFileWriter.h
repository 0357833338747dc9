#pragma once
// Writing the UTF-16 output of a converter into its target file while the
// conversion runs: the chunks of the output buffer are encoded and appended
// to a platform::ReplacementFile, so the target is replaced only by a
// complete result and a failed conversion leaves it as it was.
//
// Characters that the chosen encoding cannot hold are written as '?' and
// reported as warnings, never dropped silently.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextEncoding.h"
#include "platform/ReplacementFile.h"

class LConvertedFileWriter {
public:
  // Output buffers are written out once they hold this much.
  static constexpr std::uint64_t kDrainBytes = 1u << 20;
  // Characters reported one by one; further ones are only counted.
  static constexpr std::size_t kMaxReportedCharacters = 20;

  // `encoding` 0 to 22; a byte-order mark is written first when asked for
  // (and the encoding has one).
  LConvertedFileWriter(TextEncoding encoding, bool byteOrderMark);

  // Prepares replacing `target`. False with an error finding in `results`.
  bool Open(std::u16string_view target, LValidateResults& results);
  // Encodes and writes what `buffer` holds, then empties it. False when a
  // write failed (the reason is kept for Commit's finding).
  bool Drain(LMemChunkBuffer& buffer);
  // Drains once the buffer holds kDrainBytes or more.
  bool DrainWhenFull(LMemChunkBuffer& buffer);
  // Writes the rest of `buffer` and puts the file in place; adds a warning
  // per character that could not be encoded. False, with an error finding and
  // the target unchanged, when anything failed.
  bool Commit(LMemChunkBuffer& buffer, LValidateResults& results);
  // Drops what was written; the target stays as it was.
  void Discard() { file_.Discard(); }

  bool Failed() const { return failed_; }
  // Characters written as '?'.
  std::uint64_t GetUnencodableCount() const { return unencodable_; }

private:
  bool CanEncode(char32_t character);
  void NoteLostCharacters(std::u16string_view text);

  TextEncoding encoding_;
  bool byteOrderMark_;
  bool markWritten_ = false;
  bool failed_ = false;
  std::u16string target_;
  std::string errorText_;
  platform::ReplacementFile file_;
  std::string bytes_;
  std::uint64_t line_ = 1;
  std::uint64_t unencodable_ = 0;
  std::unordered_map<char32_t, bool> encodable_;
  // First line of each reported character, in order of code point.
  std::map<char32_t, std::uint64_t> lost_;
};
