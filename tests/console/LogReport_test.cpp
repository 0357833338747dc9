// The report behind the JUnit and Markdown logs: statuses, locations, unit
// names, counters and how the batch run's calls fill it.

#include "console/LogReport.h"

#include <gtest/gtest.h>

#include <memory>

#include "batch/BatchUnitKinds.h"
#include "batch/JSONSchemaTestTasks.h"
#include "batch/LBatchUnit.h"
#include "console/JUnitValidatorOutput.h"
#include "foundation/DocumentLoader.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace {

// Builds a finding that carries a kind and a text; every other field keeps its default, so no
// location or pointer can influence a status check. Callers pass the returned pointer straight on
// as a temporary, so a test cannot change a finding once a result list has it.
std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::u16string text = u"f") {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->description = std::move(text);
  return finding;
}

// A unit whose kind mask is given, to reach every row of the name table.
class MaskUnit : public LBatchUnit {
public:
  explicit MaskUnit(std::uint32_t mask) : mask_(mask) {}
  std::uint32_t GetKindMask() const override { return mask_; }

private:
  std::uint32_t mask_;
};

}  // namespace

// The rows fix an order of precedence: a run that is not done is an error whatever it found, then
// a negative verdict fails, then the findings decide. In well-formed mode the verdict comes from
// wellFormed and valid is ignored, which the last two rows show from both sides.
TEST(LogReport, StatusOfResults) {
  const struct {
    const char* name;
    bool done, valid, wellFormedMode, wellFormed;
    // Kinds are given as plain numbers so that a row can also hold one without a constant: 9
    // stands beside message and undefined, and all three together must leave the status at passed.
    std::vector<std::int32_t> kinds;
    LLogTestStatus status;
  } cases[] = {
      {"not done, no findings", false, true, false, false, {}, kLogTestError},
      {"not done beats findings", false, true, false, false, {kValidateResultError}, kLogTestError},
      {"valid, messages only",
       true,
       true,
       false,
       false,
       {kValidateResultMessage, kValidateResultUndefined, 9},
       kLogTestPassed},
      {"valid with a warning", true, true, false, false, {kValidateResultWarning}, kLogTestWarning},
      {"not valid", true, false, false, false, {}, kLogTestFailed},
      {"fix finding", true, true, false, false, {kValidateResultValidationFix}, kLogTestFailed},
      {"build structure",
       true,
       true,
       false,
       false,
       {kValidateResultBuildStructure},
       kLogTestFailed},
      {"error beats warning",
       true,
       true,
       false,
       false,
       {kValidateResultWarning, kValidateResultError},
       kLogTestFailed},
      {"valid but not well-formed", true, true, true, false, {}, kLogTestFailed},
      // A well-formedness check leaves its valid flag off.
      {"well-formed check passed", true, false, true, true, {}, kLogTestPassed},
  };
  for (const auto& c : cases) {
    LValidateResults results;
    results.done = c.done;
    results.valid = c.valid;
    results.wellFormedMode = c.wellFormedMode;
    results.wellFormed = c.wellFormed;
    // Findings go in in the order of the row. "error beats warning" lists the warning first, so a
    // status taken from the first finding alone would come out as warning and miss the expected
    // failure.
    for (std::int32_t kind : c.kinds) results.AddFinding(Finding(kind));
    EXPECT_EQ(GetResultsStatus(results), c.status) << c.name;
  }
  // A conversion reports its errors as findings and no validity.
  LValidateResults converted;
  // valid is deliberately not set here: with false as second argument, the status rests on done
  // and the findings, so an empty result passes and one error turns it into a failure.
  converted.done = true;
  EXPECT_EQ(GetResultsStatus(converted, false), kLogTestPassed);
  converted.AddFinding(Finding(kValidateResultError));
  EXPECT_EQ(GetResultsStatus(converted, false), kLogTestFailed);
}

// A test-suite file is a test case of the log: it passes when each of its
// cases got the verdict it expects, fails on a case that did not, and is an
// error only when it ran no case.
TEST(LogReport, StatusOfTestSuiteFiles) {
  testsupport::TempFolder dir("log-suite");
  // An unfinished piece of JSON: it opens a group object and its tests array. The passing and
  // failing files close it with ]}] after their cases, while broken.json stops right after it and
  // so cannot be parsed.
  const std::string group = R"({"schema": {"type": "integer"}, "tests": [)";
  // Both verdicts match: 1 is an integer and expected to be valid, "a" is not an integer and
  // expected to be invalid. A rejected value therefore still counts towards a pass. In fail.json
  // the same "a" is expected to be valid, which it is not.
  testsupport::WriteWholeFile(dir / "pass.json", "[" + group + R"({"data": 1, "valid": true}, )" +
                                                     R"({"data": "a", "valid": false}]}])");
  testsupport::WriteWholeFile(dir / "fail.json",
                              "[" + group + R"({"data": "a", "valid": true}]}])");
  testsupport::WriteWholeFile(dir / "broken.json", "[" + group);
  const struct {
    const char* file;
    LLogTestStatus status;
  } cases[] = {
      {"pass.json", kLogTestPassed},
      {"fail.json", kLogTestFailed},
      {"broken.json", kLogTestError},
      {"missing.json", kLogTestError},
  };
  LFileDocumentLoader loader;
  const LJSONSchemaTestSuiteBatchUnit unit;
  for (const auto& c : cases) {
    // A new task for each file keeps the results of one file out of the status of the next.
    LJSONSchemaTestSuiteTask task;
    task.filePath = Utf8ToUtf16((dir / c.file).string());
    task.documentLoader = &loader;
    // Run returns true for the broken and the missing file as well, so its return value says
    // nothing about the outcome; that shows up in the status made from the results.
    ASSERT_TRUE(task.Run()) << c.file;
    EXPECT_EQ(MakeTestCaseFromResults(&unit, task.GetResults()).status, c.status) << c.file;
  }
}

TEST(LogReport, FindingLocationAndKindWord) {
  const struct {
    std::u16string pointer, xpath;
    std::uint32_t line, column;
    std::u16string location;
  } locations[] = {
      {u"/a/0", u"/r/x", 3, 4, u"/a/0"},
      {u"", u"/r/x", 3, 4, u"/r/x"},
      {u"", u"", 12, 0, u"Line 12, Col 0"},
      {u"", u"", 0, 5, u"Line 0, Col 5"},
      {u"", u"", 0, 0, u""},
  };
  for (const auto& c : locations) {
    LValidateResult result;
    result.jsonpointerInstance = c.pointer;
    result.xpath = c.xpath;
    result.line = c.line;
    result.column = c.column;
    EXPECT_EQ(GetFindingLocation(result), c.location);
  }
  // Kinds outside the known range, here 6 and -1, must fall back to "info" and not index past a
  // table.
  const struct {
    std::int32_t kind;
    std::u16string word;
  } words[] = {{0, u"info"},  {1, u"warning"}, {2, u"error"}, {3, u"message"},
               {4, u"error"}, {5, u"error"},   {6, u"info"},  {-1, u"info"}};
  for (const auto& c : words) {
    LValidateResult result;
    result.kind = c.kind;
    result.jsonpointerSchema = u"/s";
    const LLogFinding finding = MakeFinding(result);
    EXPECT_EQ(finding.kindWord, c.word) << c.kind;
    EXPECT_EQ(finding.schemaPointer, u"/s");
  }
}

// Every mask has bit 0x1 set, and alone it gives just the general name. The order of the tests on
// the other bits matters: 0x61 is 0x1 + 0x20 + 0x40 and so holds the bits of both 0x21 and 0x41,
// yet it must be named as verification.
TEST(LogReport, UnitNamesAndSchemas) {
  const struct {
    std::uint32_t mask;
    std::u16string name;
  } cases[] = {
      {0x5, u"Well-Formed Check"},
      {0x9, u"JSON Syntax Check"},
      {0x201, u"JSON Schema Test Suite"},
      {0x401, u"JSON Schema Testing"},
      {0x41, u"XML Signature Verification"},
      {0x61, u"XML Signature Verification"},
      {0x21, u"XML Signature"},
      {0x101, u"XML to JSON"},
      {0x11, u"JSON to XML"},
      {0x81, u"Batch Unit"},
      {0x1, u"Batch Unit"},
  };
  for (const auto& c : cases) {
    MaskUnit unit(c.mask);
    EXPECT_EQ(GetBatchUnitKindName(&unit), c.name) << c.mask;
    EXPECT_EQ(GetBatchUnitSchemaPath(&unit), u"");
  }
  // A null unit is a valid argument and gets the general name.
  EXPECT_EQ(GetBatchUnitKindName(nullptr), u"Batch Unit");
  LValidationBatchUnit validation;
  validation.validatorKind = kValidatorJSONSchema;
  validation.externalSchema = u"/s/schema.json";
  EXPECT_EQ(GetBatchUnitKindName(&validation), u"JSONSchema");
  EXPECT_EQ(GetBatchUnitSchemaPath(&validation), u"/s/schema.json");
  // A validation unit is named after its validator, so an unknown validator kind gives an empty
  // name and not "Batch Unit".
  validation.validatorKind = 42;
  EXPECT_EQ(GetBatchUnitKindName(&validation), u"");
}

TEST(LogReport, CollectingSuitesCasesAndCounters) {
  LJUnitValidatorOutput output;
  // Replaces measured time by half a second for each case, so the total at the end is exact: 5
  // cases * 0.5 = 2.5. Both values have an exact binary form, which allows the comparison with
  // EXPECT_EQ.
  output.SetFixedDuration(0.5);
  EXPECT_TRUE(output.GetReport().suites.empty());
  EXPECT_EQ(output.GetReport().GetTestCount(), 0);

  // Before any unit, cases go to a suite named "Batch Unit".
  LValidateResults passed;
  passed.done = passed.valid = true;
  passed.path = u"/d/a.json";
  EXPECT_TRUE(output.OutputResults(passed));

  LValidationBatchUnit unit;
  unit.validatorKind = kValidatorJSONSchema;
  unit.externalSchema = u"/s.json";
  EXPECT_TRUE(output.BeginBatchUnit(unit));
  LValidateResults warned;
  warned.done = warned.valid = true;
  warned.AddFinding(Finding(kValidateResultWarning));
  EXPECT_TRUE(output.OutputResults(warned));
  LValidateResults failed;
  failed.done = true;
  failed.path = u"/d/bad.json";
  failed.AddFinding(Finding(kValidateResultError, u"bad"));
  // Set around a single call, so that just this case loses its findings; its status must still be
  // computed from them.
  output.omitFindings = true;
  EXPECT_TRUE(output.OutputResults(failed));
  output.omitFindings = false;
  // Each message becomes an error case of the current suite. A text gives the case one finding, an
  // empty text gives it none, but both count as errors.
  EXPECT_TRUE(output.OutputMessage(u"Unable to start batch at /x"));
  EXPECT_TRUE(output.OutputMessage(u""));
  // A unit that checks nothing leaves an empty suite.
  EXPECT_TRUE(output.BeginBatchUnit(unit));

  const LLogReport& report = output.GetReport();
  // The size checks are assertions because the lines after them index into the vectors, which
  // would be undefined behaviour if an element were absent.
  ASSERT_EQ(report.suites.size(), 3u);
  EXPECT_EQ(report.suites[0].name, u"Batch Unit");
  EXPECT_EQ(report.suites[1].name, u"Validation against /s.json (JSONSchema)");
  EXPECT_EQ(report.suites[2].name, u"Validation against /s.json (JSONSchema) [unit 2]");
  EXPECT_TRUE(report.suites[2].testCases.empty());
  const auto& cases = report.suites[1].testCases;
  ASSERT_EQ(cases.size(), 4u);
  EXPECT_EQ(cases[0].name, u"JSONSchema") << "results without a path are named after the unit";
  EXPECT_EQ(cases[0].schema, u"/s.json");
  EXPECT_EQ(cases[1].status, kLogTestFailed);
  EXPECT_TRUE(cases[1].findings.empty()) << "omitted, but still failed";
  EXPECT_EQ(cases[2].status, kLogTestError);
  EXPECT_EQ(cases[2].artifact, u"");
  ASSERT_EQ(cases[2].findings.size(), 1u);
  EXPECT_EQ(cases[2].findings[0].kindWord, u"error");
  EXPECT_TRUE(cases[3].findings.empty());

  // A warning counts as a failure and as a warning; an error is no failure.
  EXPECT_EQ(report.GetTestCount(), 5);
  // The five cases are one passed, one warned, one failed and two messages. Failures are the
  // warned and the failed one, so 1 passed + 2 failures + 2 errors = 5; the warning count is a
  // part of the failures and must not be added again.
  EXPECT_EQ(report.GetFailureCount(), 2);
  EXPECT_EQ(report.GetWarningCount(), 1);
  EXPECT_EQ(report.GetErrorCount(), 2);
  EXPECT_EQ(report.suites[1].GetFailureCount(), 2);
  EXPECT_EQ(report.suites[0].GetFailureCount(), 0);
  EXPECT_EQ(report.GetTotalTime(), 2.5);
}
