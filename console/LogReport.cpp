/*
 * Turns the calls of a batch run into a report of suites, test cases and findings, and derives the
 * counts, names and statuses that a log prints from it. BeginBatchUnit opens a suite;
 * OutputResults, OutputMessage and OutputSkipped each build one test case, stamp it with the time
 * since the clock was last restarted and append it to the current suite. The free functions above
 * them work without the output's state: they read a unit or its results and return text, a status
 * or a finished test case. The output's methods share the report, the current unit and one clock,
 * so the order of calls decides which suite and which duration a case gets.
 */
#include "console/LogReport.h"

#include <algorithm>

#include "batch/LBatchUnit.h"
#include "foundation/LValidateResults.h"
#include "foundation/PlainText.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"

namespace {

// Counts are taken afresh from the statuses on each call and nothing is cached, so a report may be
// counted while cases are still being added.
template <class Predicate>
std::int32_t CountCases(const LLogSuite& suite, Predicate counts) {
  std::int32_t n = 0;
  for (const LLogTestCase& c : suite.testCases) {
    if (counts(c.status)) ++n;
  }
  return n;
}

bool AnyStatus(LLogTestStatus /*status*/) {
  return true;
}
// A warning counts as a failure and, through IsWarning, as a warning too, so the counts overlap
// and must not be added up. One passed, one warning and one failed case give 3 tests, 2 failures
// and 1 warning.
bool IsFailure(LLogTestStatus status) {
  return status == kLogTestWarning || status == kLogTestFailed;
}
bool IsError(LLogTestStatus status) {
  return status == kLogTestError;
}
bool IsWarning(LLogTestStatus status) {
  return status == kLogTestWarning;
}
bool IsSkipped(LLogTestStatus status) {
  return status == kLogTestSkipped;
}

// `count` is a pointer to a const member function of LLogSuite, so one loop serves every integer
// total of the report; an empty report sums to 0.
template <class Count>
std::int32_t SumSuites(const LLogReport& report, Count count) {
  std::int32_t n = 0;
  for (const LLogSuite& suite : report.suites) n += (suite.*count)();
  return n;
}

// GetResultsStatus and MakeFinding both ask this function, which keeps the two in step: a finding
// of a kind listed here fails its test case and is also worded "error".
bool IsErrorKind(std::int32_t kind) {
  return kind == kValidateResultError || kind == kValidateResultValidationFix ||
         kind == kValidateResultBuildStructure;
}

}  // namespace

std::int32_t LLogSuite::GetTestCount() const {
  return CountCases(*this, AnyStatus);
}
std::int32_t LLogSuite::GetFailureCount() const {
  return CountCases(*this, IsFailure);
}
std::int32_t LLogSuite::GetErrorCount() const {
  return CountCases(*this, IsError);
}
std::int32_t LLogSuite::GetWarningCount() const {
  return CountCases(*this, IsWarning);
}
std::int32_t LLogSuite::GetSkippedCount() const {
  return CountCases(*this, IsSkipped);
}
double LLogSuite::GetTotalTime() const {
  double total = 0;
  for (const LLogTestCase& c : testCases) total += c.duration;
  return total;
}

std::int32_t LLogReport::GetTestCount() const {
  return SumSuites(*this, &LLogSuite::GetTestCount);
}
std::int32_t LLogReport::GetFailureCount() const {
  return SumSuites(*this, &LLogSuite::GetFailureCount);
}
std::int32_t LLogReport::GetErrorCount() const {
  return SumSuites(*this, &LLogSuite::GetErrorCount);
}
std::int32_t LLogReport::GetWarningCount() const {
  return SumSuites(*this, &LLogSuite::GetWarningCount);
}
std::int32_t LLogReport::GetSkippedCount() const {
  return SumSuites(*this, &LLogSuite::GetSkippedCount);
}
double LLogReport::GetTotalTime() const {
  double total = 0;
  for (const LLogSuite& suite : suites) total += suite.GetTotalTime();
  return total;
}

// The mask is tested for validation first, because that name comes from the unit's own validator
// and not from the table below.
std::u16string GetBatchUnitKindName(const LBatchUnit* unit) {
  if (!unit) return u"Batch Unit";
  const std::uint32_t mask = unit->GetKindMask();
  if (mask & kBatchUnitKindValidation) {
    // The kind bit is what justifies this cast: the mask must be tested before the unit is treated
    // as an LValidationBatchUnit.
    return ValidatorKindToName(static_cast<const LValidationBatchUnit*>(unit)->validatorKind);
  }
  // Verification units carry the signing bit too: verification is tested first.
  const struct {
    std::uint32_t bit;
    const char16_t* name;
  } names[] = {
      {kBatchUnitKindWellFormed, u"Well-Formed Check"},
      {kBatchUnitKindJSONSyntax, u"JSON Syntax Check"},
      {kBatchUnitKindTestSuite, u"JSON Schema Test Suite"},
      {kBatchUnitKindSchemaTesting, u"JSON Schema Testing"},
      {kBatchUnitKindVerify, u"XML Signature Verification"},
      {kBatchUnitKindSign, u"XML Signature"},
      {kBatchUnitKindXMLToJSON, u"XML to JSON"},
      {kBatchUnitKindJSONToXML, u"JSON to XML"},
  };
  // The first matching row wins, so the order of the table is part of the result: a unit with both
  // the verify and the sign bit reads "XML Signature Verification".
  for (const auto& entry : names) {
    if (mask & entry.bit) return entry.name;
  }
  return u"Batch Unit";
}

std::u16string GetBatchUnitSchemaPath(const LBatchUnit* unit) {
  if (!unit || !(unit->GetKindMask() & kBatchUnitKindValidation)) return {};
  return static_cast<const LValidationBatchUnit*>(unit)->GetExternalSchema();
}

// Each part is added only when it has text. A validation unit with folder "in" and schema "a.xsd"
// reads "Validation of in against a.xsd", then its validator's name in parentheses; a
// well-formedness unit with the same folder reads "Well-Formed Check of in".
std::u16string GetBatchUnitTitle(const LBatchUnit* unit) {
  if (!unit) return u"Batch Unit";
  const bool validation = unit->GetKindMask() & kBatchUnitKindValidation;
  std::u16string title = validation ? u"Validation" : GetBatchUnitKindName(unit);
  if (const LBatchFolderSettings* folder = unit->GetFolderSettings();
      folder && !folder->path.empty())
    title += u" of " + folder->path;
  if (const std::u16string schema = GetBatchUnitSchemaPath(unit); !schema.empty())
    title += u" against " + schema;
  if (validation) title += u" (" + GetBatchUnitKindName(unit) + u")";
  return title;
}

LLogTestStatus GetResultsStatus(const LValidateResults& results, bool hasValidity) {
  // This comes before the findings are looked at, so an unfinished check stays an error even if it
  // had already gathered error findings.
  if (!results.done) return kLogTestError;
  // A well-formedness check has no validity to report: its verdict is the
  // well-formed flag alone.
  bool error = results.wellFormedMode ? !results.wellFormed : hasValidity && !results.valid;
  bool warning = false;
  // The loop has no early exit: an error may follow a warning, and the verdict is settled only
  // after all findings are seen.
  for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
    const LValidateResultRef finding = results.GetAt(i);
    if (!finding) continue;
    if (IsErrorKind(finding->kind)) error = true;
    if (finding->kind == kValidateResultWarning) warning = true;
  }
  // An error outranks a warning: one warning and one error finding give kLogTestFailed.
  if (error) return kLogTestFailed;
  return warning ? kLogTestWarning : kLogTestPassed;
}

std::u16string GetFindingLocation(const LValidateResult& result) {
  if (!result.jsonpointerInstance.empty()) return result.jsonpointerInstance;
  if (!result.xpath.empty()) return result.xpath;
  if (result.line != 0 || result.column != 0) {
    return FormatText(u"Line %lu, Col %lu", result.line, result.column);
  }
  return {};
}

LLogFinding MakeFinding(const LValidateResult& result) {
  LLogFinding finding;
  // Descriptions are HTML; both logs of the report are not.
  finding.message = HTMLToPlainText(result.description);
  finding.location = GetFindingLocation(result);
  finding.schemaPointer = result.jsonpointerSchema;
  if (result.kind == kValidateResultWarning) {
    finding.kindWord = u"warning";
  } else if (IsErrorKind(result.kind)) {
    finding.kindWord = u"error";
  } else if (result.kind == kValidateResultMessage) {
    finding.kindWord = u"message";
  } else {
    finding.kindWord = u"info";
  }
  return finding;
}

LLogTestCase MakeTestCaseFromResults(const LBatchUnit* unit, const LValidateResults& results) {
  LLogTestCase testCase;
  testCase.className = GetBatchUnitKindName(unit);
  // Results without a path still need a name to be listed under, so the kind name stands in;
  // `artifact` stays empty in that case.
  testCase.name = results.path.empty() ? testCase.className : results.path;
  testCase.artifact = results.path;
  testCase.schema = GetBatchUnitSchemaPath(unit);
  testCase.summary = results.general;
  // A conversion's results carry no validity: its errors are findings.
  const bool conversion =
      unit && (unit->GetKindMask() & (kBatchUnitKindXMLToJSON | kBatchUnitKindJSONToXML));
  // The status is computed from the results themselves, not from the findings copied below, so the
  // copied list can be dropped later without changing it.
  testCase.status = GetResultsStatus(results, !conversion);
  for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
    const LValidateResultRef finding = results.GetAt(i);
    if (finding) testCase.findings.push_back(MakeFinding(*finding));
  }
  return testCase;
}

LLogTestCase MakeTestCaseFromMessage(const LBatchUnit* unit, const std::u16string& text) {
  LLogTestCase testCase;
  testCase.className = GetBatchUnitKindName(unit);
  testCase.name = testCase.className;
  testCase.schema = GetBatchUnitSchemaPath(unit);
  testCase.summary = text;
  testCase.status = kLogTestError;
  // The braces fill LLogFinding in the order of its members: message, kind word, location, schema
  // pointer. An empty text adds no finding, but the case still counts as an error.
  if (!text.empty()) testCase.findings.push_back({text, u"error", {}, {}});
  return testCase;
}

// The returned reference points into the report's vector of suites and holds only until another
// suite is added. Results or messages that arrive before the first unit land in a suite named
// "Batch Unit".
LLogSuite& LLogReportOutput::EnsureCurrentSuite() {
  if (!hasCurrentSuite_) {
    std::u16string name = GetBatchUnitTitle(currentUnit_);
    // Two units that read alike are told apart by their place in the batch.
    const bool taken = std::any_of(report_.suites.begin(), report_.suites.end(),
                                   [&](const LLogSuite& suite) { return suite.name == name; });
    // If the third unit has a title already in use, its suite gets " [unit 3]" after the title.
    if (taken) name += FormatText(u" [unit %d]", unitCount_);
    report_.suites.push_back({std::move(name), {}});
    hasCurrentSuite_ = true;
  }
  return report_.suites.back();
}

bool LLogReportOutput::WriteProgress(const std::u16string& logPath) {
  const auto now = std::chrono::steady_clock::now();
  if (lastProgressWrite_ && now - *lastProgressWrite_ < progressPeriod_) return true;
  // The time is noted before the write and whatever its outcome, so a failed write is also not
  // tried again until the period is over. With the default 1000 ms, calls at 0, 400 and 1000 ms
  // write at 0 and 1000; the skipped one returns true.
  lastProgressWrite_ = now;
  return Finish(logPath);
}

double LLogReportOutput::TakeElapsedSeconds() {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - lastCall_).count();
  // The clock restarts even when a fixed duration is returned.
  lastCall_ = now;
  return fixedDuration_ >= 0 ? fixedDuration_ : seconds;
}

bool LLogReportOutput::BeginBatchUnit(const LBatchUnit& unit) {
  currentUnit_ = &unit;
  // The count goes up before the suite is made, because the suite's name may carry it, and the
  // flag is cleared so that EnsureCurrentSuite does not return the previous unit's suite. Making
  // the suite here keeps a unit without any files in the report.
  ++unitCount_;
  hasCurrentSuite_ = false;
  EnsureCurrentSuite();
  // The result is dropped: the call only restarts the clock, so that time before the unit began is
  // not charged to its first file.
  TakeElapsedSeconds();
  return true;
}

bool LLogReportOutput::OutputResults(const LValidateResults& results) {
  // The reference stays valid down to the push_back, as nothing in between adds a suite.
  LLogSuite& suite = EnsureCurrentSuite();
  LLogTestCase testCase = MakeTestCaseFromResults(currentUnit_, results);
  testCase.duration = TakeElapsedSeconds();
  // The status was taken from every finding; only the listing is left out.
  if (omitFindings) testCase.findings.clear();
  suite.testCases.push_back(std::move(testCase));
  return true;
}

bool LLogReportOutput::OutputMessage(const std::u16string& text) {
  LLogTestCase testCase = MakeTestCaseFromMessage(currentUnit_, text);
  testCase.duration = TakeElapsedSeconds();
  EnsureCurrentSuite().testCases.push_back(std::move(testCase));
  return true;
}

bool LLogReportOutput::OutputSkipped(const std::u16string& path, const std::u16string& reason) {
  LLogTestCase testCase;
  testCase.className = GetBatchUnitKindName(currentUnit_);
  testCase.name = path;
  testCase.artifact = path;
  testCase.schema = GetBatchUnitSchemaPath(currentUnit_);
  testCase.summary = reason;
  testCase.status = kLogTestSkipped;
  // Taking the time here also restarts the clock, so what was spent on the skipped entry is not
  // added to the next file.
  testCase.duration = TakeElapsedSeconds();
  EnsureCurrentSuite().testCases.push_back(std::move(testCase));
  return true;
}

bool LLogReportOutput::WriteLogText(const std::u16string& logPath, const std::u16string& text,
                                    std::u16string& error) {
  if (logPath.empty()) return true;
  std::string reason;
  // The path and the text are converted to bytes here, and the reason for a failure back to
  // UTF-16. `error` is set only on failure, so a caller that reuses the string must clear it
  // first.
  if (platform::ReplaceFileContent(FileNameToBytes(logPath), Utf16ToUtf8(text), reason))
    return true;
  error = Utf8ToUtf16(reason);
  return false;
}
