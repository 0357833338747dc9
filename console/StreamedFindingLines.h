#pragma once
// The -verbose listing of the findings of -v runs, made while the runs go on
// so that the number of findings costs no memory: each finding is turned into
// its lines as it comes and let go, and past a megabyte the text moves to an
// unnamed temporary file (removed by the system when the program ends). Each
// file's listing is a range of the text, written out after its verdict line.
// Where no temporary file can be made or written, the text stays in memory.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/LValidateFindingSink.h"

class LStreamedFindingLines : public LValidateFindingSink {
public:
  // `keepLines` false: the findings are dropped as they come (no listing is
  // asked for).
  explicit LStreamedFindingLines(bool keepLines) : keepLines_(keepLines) {}

  void OnStreamFindings(LValidateResultList& findings) override;

  // The length of the listing so far: where the next file's range begins.
  std::uint64_t Size() const { return fileSize_ + pending_.size(); }
  // Writes the listing from `begin` to `end` to standard output; false when
  // the temporary file could not be read back.
  bool WriteOut(std::uint64_t begin, std::uint64_t end);
  // Whether the listing went (partly) to a temporary file.
  bool Spilled() const { return fileSize_ > 0; }

  // The text kept in memory at most before it goes to the temporary file.
  static constexpr std::size_t kPendingBytes = std::size_t{1} << 20;

private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  void Spill();

  bool keepLines_;
  std::string pending_;  // the text after the file's
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::uint64_t fileSize_ = 0;
  bool inMemory_ = false;  // no temporary file: everything stays in pending_
};
