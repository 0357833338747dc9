#pragma once
// The report behind the JUnit and Markdown batch logs: one suite per batch
// unit, one test case per checked file or run message, the findings of each.
// Both outputs collect the batch run's calls into it and write nothing until
// Finish, which turns the whole report into one document.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/LValidatorOutputBase.h"

class LBatchUnit;
class LValidateResult;
class LValidateResults;

enum LLogTestStatus : std::uint32_t {
  kLogTestPassed = 0,   // ran to its end, valid, no warning or error finding
  kLogTestWarning = 1,  // as passed, with at least one warning finding
  kLogTestFailed = 2,   // invalid, not well-formed, or an error finding
  kLogTestError = 3,    // did not run to its end, or a message of the run
  kLogTestSkipped = 4,  // an entry of the unit's folder that was not checked
};

struct LLogFinding {
  std::u16string message;   // plain text
  std::u16string kindWord;  // "warning", "error", "message" or "info"
  std::u16string location;  // where in the document; may be empty
  std::u16string schemaPointer;
};

struct LLogTestCase {
  std::u16string name;
  std::u16string artifact;   // the checked file; empty for a run message
  std::u16string className;  // the unit's display name
  std::u16string schema;     // the external schema of a validation unit
  std::u16string summary;    // the general text, or the run message
  double duration = 0;       // seconds the check took (see LLogReportOutput)
  LLogTestStatus status = kLogTestPassed;
  std::vector<LLogFinding> findings;
};

struct LLogSuite {
  std::u16string name;
  std::vector<LLogTestCase> testCases;

  std::int32_t GetTestCount() const;
  std::int32_t GetFailureCount() const;  // warning or failed
  std::int32_t GetErrorCount() const;
  std::int32_t GetWarningCount() const;
  std::int32_t GetSkippedCount() const;
  double GetTotalTime() const;
};

struct LLogReport {
  std::u16string title;
  std::u16string creationTime;  // printed by the Markdown log only
  std::vector<LLogSuite> suites;

  // The sums over all suites.
  std::int32_t GetTestCount() const;
  std::int32_t GetFailureCount() const;
  std::int32_t GetErrorCount() const;
  std::int32_t GetWarningCount() const;
  std::int32_t GetSkippedCount() const;
  double GetTotalTime() const;
};

// "Batch Unit" without a unit; else the name of the first kind bit of the
// unit's mask in the order validation (its validator's name), well-formed,
// JSON syntax, test suite, schema testing, verification, signing, XML to
// JSON, JSON to XML; "Batch Unit" for none of them.
std::u16string GetBatchUnitKindName(const LBatchUnit* unit);
// The external schema of a validation unit; empty for any other unit.
std::u16string GetBatchUnitSchemaPath(const LBatchUnit* unit);
// What a suite of the unit is called: what the unit does (the kind name,
// "Validation" for a validation unit), " of " its folder, " against " its
// external schema, and for a validation unit its validator's name in
// parentheses; "Batch Unit" without a unit.
std::u16string GetBatchUnitTitle(const LBatchUnit* unit);

// Not done: error. Failed for an error, fix or build-structure finding, for
// results not valid, and for a well-formedness check that failed (whose
// valid flag says nothing). Warning for a warning finding; passed otherwise.
// `hasValidity` false: the valid flag is not read (the results of a
// conversion, whose errors are findings).
LLogTestStatus GetResultsStatus(const LValidateResults& results, bool hasValidity = true);
// The instance pointer, else the XPath, else "Line %lu, Col %lu" when either
// is set; else empty.
std::u16string GetFindingLocation(const LValidateResult& result);
LLogFinding MakeFinding(const LValidateResult& result);
LLogTestCase MakeTestCaseFromResults(const LBatchUnit* unit, const LValidateResults& results);
LLogTestCase MakeTestCaseFromMessage(const LBatchUnit* unit, const std::u16string& text);

// What the JUnit and Markdown outputs share: collecting the report. The
// batch unit is only remembered for naming; the batch run keeps it alive
// while its files are reported. Suites are named by GetBatchUnitTitle, a
// title that an earlier suite has gets the unit's number after it. A test
// case's duration is the time from the previous call of the batch run (the
// start of the unit, or the previous file reported) to its own: the time its
// file's check took.
class LLogReportOutput : public LValidatorOutputBase {
public:
  bool OutputResults(const LValidateResults& results) override;
  bool OutputMessage(const std::u16string& text) override;
  // A skipped test case of `path`, with the reason as its summary.
  bool OutputSkipped(const std::u16string& path, const std::u16string& reason) override;
  bool BeginBatchUnit(const LBatchUnit& unit) override;

  // Finish while the batch goes on, but at most once per progress period
  // (the first call always writes): each write replaces the whole file, so
  // an interrupted run leaves the last complete log, at most a period old,
  // and a long batch spends its time on its files, not on rewriting its log.
  bool WriteProgress(const std::u16string& logPath) override;
  void SetProgressPeriod(std::chrono::milliseconds period) { progressPeriod_ = period; }

  const LLogReport& GetReport() const { return report_; }
  // For tests: every test case takes `seconds` instead of its measured time.
  void SetFixedDuration(double seconds) { fixedDuration_ = seconds; }

protected:
  explicit LLogReportOutput(std::u16string title) { report_.title = std::move(title); }
  // Writes `text` (UTF-16) as UTF-8 to `logPath` in one step. False with the
  // reason in `error` when it was not written; an empty path writes nothing
  // and counts as written.
  static bool WriteLogText(const std::u16string& logPath, const std::u16string& text,
                           std::u16string& error);

  LLogReport report_;
  // Seconds since the last call, and the clock restarted; a log written
  // between two files calls it after writing, so that the writing counts for
  // neither file.
  double TakeElapsedSeconds();

private:
  // The last suite, made first (named after the current unit) when none is current.
  LLogSuite& EnsureCurrentSuite();
  bool hasCurrentSuite_ = false;
  const LBatchUnit* currentUnit_ = nullptr;
  std::int32_t unitCount_ = 0;
  std::chrono::steady_clock::time_point lastCall_ = std::chrono::steady_clock::now();
  double fixedDuration_ = -1;  // negative: measured
  std::chrono::milliseconds progressPeriod_{1000};
  std::optional<std::chrono::steady_clock::time_point> lastProgressWrite_;
};
