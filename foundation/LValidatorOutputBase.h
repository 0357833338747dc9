#pragma once
// The output sinks of finished result sets: batch runs, the console program
// and the result panes hand each document's outcome to a sink, which writes it
// as a log, report rows or test results.

#include <string>

class LBatchUnit;
class LValidateResults;

class LValidatorOutputBase {
public:
  virtual ~LValidatorOutputBase() = default;

  // Writes one document's outcome; the caller keeps the result set.
  virtual bool OutputResults(const LValidateResults& results) = 0;
  // Writes a message of the run itself (an error that is no finding).
  virtual bool OutputMessage(const std::u16string& text) = 0;
  // Tells of an entry of a batch unit's folder that was not checked, with
  // why (plain text); the base writes the message "Skipped PATH: REASON".
  virtual bool OutputSkipped(const std::u16string& path, const std::u16string& reason) {
    return OutputMessage(u"Skipped " + path + u": " + reason);
  }
  // Called before the files of a batch unit are processed.
  virtual bool BeginBatchUnit(const LBatchUnit& unit) = 0;
  // Ends the output, writing it to `logPath` where the sink writes a file.
  // False when the log could not be written; the base has nothing to end.
  virtual bool Finish(const std::u16string& /*logPath*/) { return true; }
  // Writes the output so far to `logPath` while a batch goes on; a sink may
  // leave out calls that come too soon after its last write. The base
  // finishes each time.
  virtual bool WriteProgress(const std::u16string& logPath) { return Finish(logPath); }

  bool omitTime = false;      // no "time" on "file" elements
  bool isoTime = false;       // "%Y-%m-%dT%H:%M:%S" instead of "%c"
  bool omitFindings = false;  // no "results" element
};
