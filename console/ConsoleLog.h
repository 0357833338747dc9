#pragma once
// The small log file that the lint and streaming validation modes write: the
// findings of one check as XML (a "log" element with one "file" element) or
// as JSON (an array holding the set's "file" object).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/LValidateResults.h"
#include "jsonschema/validator/JSONValidation.h"
#include "platform/ReplacementFile.h"

// The findings of a long run on their way into an XML log, kept out of
// memory: each batch is turned into its log text at once and written to a
// temporary file beside the log, which WriteConsoleLog then puts after the
// findings of the set it writes. A run with few findings never makes the file.
// Where no such file can be made (the log is a device), the findings stay in
// memory and TakeKeptFindings hands them back.
class LConsoleLogFindingSpill : public LJSONStreamFindingSink {
public:
  explicit LConsoleLogFindingSpill(std::u16string logPath);

  void OnStreamFindings(LValidateResultList& findings) override;

  // Writes what is still waiting when the file was started; otherwise moves
  // every finding held in memory to the end of `results`.
  void Finish(LValidateResults& results);
  // The spilled log text was complete up to Finish (no write failed).
  bool Complete() const { return !failed_; }
  bool Spilled() const { return file_.IsOpen(); }
  // Copies the spilled text to `out`; false when it cannot be read back.
  bool CopyTo(platform::ReplacementFile& out) const;
  // Removes the temporary file, once the log is written or given up.
  void Discard() { file_.Discard(); }

private:
  void Spill();

  std::u16string logPath_;
  LValidateResults batch_;
  LValidateResultList kept_;  // when no file can be made
  platform::ReplacementFile file_;
  bool inMemory_ = false;
  bool failed_ = false;
};

// Writes the log of `results` to `path` as XML or JSON and prints where it
// went; an empty path writes nothing. The file is replaced in one step, so a
// failed write leaves the old file as it was. False, after an error message
// and without the "written" line, when the log could not be made or written.
// The XML log puts the findings of `more` (finished) after those of
// `results`, and removes its temporary file.
bool WriteConsoleLog(const LValidateResults& results, const std::u16string& path, bool xmlForm,
                     LConsoleLogFindingSpill* more = nullptr);

// The exit code of the lint and streaming validation modes when their log
// cannot be written: the batch mode's code for a log output that could not
// be created.
inline constexpr int kExitConsoleLogNotWritten = 4;
