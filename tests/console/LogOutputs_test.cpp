// The JUnit and Markdown logs of one report against their golden files, and
// the JUnit files read back by two XML parsers with their counts checked.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "batch/BatchUnitKinds.h"
#include "batch/LBatchUnit.h"
#include "console/JUnitValidatorOutput.h"
#include "console/MarkdownValidatorOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "platform/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

std::filesystem::path GoldenFolder() {
  return std::filesystem::path(testsupport::TestDataDir()) / "console";
}

// Texts a document can bring: markup, quotes, table bars, Windows and bare
// line ends, and characters XML does not allow.
const std::u16string kHostile = u"a & b < c > d \" e ' f | g";
// The space after each hex escape matters: an escape takes in every hex digit that follows, so
// "\xFFFFend" would swallow the "e".
const std::u16string kControl = u"ctl \x01 and \xFFFF end";

std::unique_ptr<LValidateResult> Finding(std::int32_t kind, std::u16string text,
                                         std::u16string pointer = u"",
                                         std::u16string schema = u"") {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->description = std::move(text);
  finding->jsonpointerInstance = std::move(pointer);
  finding->jsonpointerSchema = std::move(schema);
  return finding;
}

// One report with a passed, a noted, a warning, a failed, an error and a
// skipped case, and a unit that checked nothing; every text of it hostile
// somewhere.
void FillReport(LLogReportOutput& output) {
  // Results belong to the unit begun last, so the three units get four, two and no cases. The
  // uneven split makes a count written on the wrong suite show up.
  LValidationBatchUnit unit;
  unit.validatorKind = kValidatorJSONSchema;
  unit.externalSchema = u"/s/schema & co.json";
  output.BeginBatchUnit(unit);

  LValidateResults passed;
  passed.done = passed.valid = true;
  passed.path = u"/d/ok.json";
  output.OutputResults(passed);

  LValidateResults noted;
  noted.done = noted.valid = true;
  noted.path = u"/d/it's.json";
  noted.general = u"checked | fine";
  output.OutputResults(noted);

  LValidateResults warned;
  warned.done = warned.valid = true;
  warned.path = u"/d/warn.json";
  warned.AddFinding(Finding(kValidateResultWarning, kHostile, u"/a|b", u"/properties/`x`"));
  output.OutputResults(warned);

  LValidateResults failed;
  failed.done = true;
  // The line end inside the path tests names, while the general text below mixes CRLF with a bare
  // CR.
  failed.path = u"/d/two\nlines.json";
  failed.general = u"first\r\nsecond\rthird";
  // This finding is located by line and column and has no pointer; the message after it has only a
  // schema pointer. Together they cover findings that lack an instance pointer.
  auto located = Finding(kValidateResultError, kControl);
  located->line = 3;
  located->column = 7;
  failed.AddFinding(std::move(located));
  failed.AddFinding(Finding(kValidateResultMessage, u"note\r\nmore", u"", u"/s"));
  output.OutputResults(failed);

  LWellFormedBatchUnit wellFormed;
  output.BeginBatchUnit(wellFormed);
  output.OutputMessage(u"Unable to start batch at /x|<y>");
  // The doubled backslash puts the four characters \xFF into the path as plain text, not a
  // character with that code.
  output.OutputSkipped(u"/x/f\\xFF|\"<q>.xml", u"it is a FIFO, not a regular file.");

  LBatchUnit empty;
  output.BeginBatchUnit(empty);
}

// Compares with the golden file; TESLOOM_WRITE_GOLDEN=1 writes it instead.
void ExpectGolden(const std::u16string& text, const std::string& name) {
  const std::string bytes = Utf16ToUtf8(text);
  const std::filesystem::path path = GoldenFolder() / name;
  // Only the presence of the variable counts, so a value of 0 also rewrites the file. Nothing is
  // compared in that mode, so a run with it set says nothing about whether the output was right.
  if (std::getenv("TESLOOM_WRITE_GOLDEN")) {
    WriteWholeFile(path, bytes);
    return;
  }
  EXPECT_EQ(bytes, ReadWholeFile(path)) << name;
}

// xmllint and python3's parser both read the file, and the counts of every
// testsuite and of the root match its elements.
void ExpectJUnitParses(const std::filesystem::path& file) {
  platform::ChildProcessOptions options;
  options.timeoutMs = 60000;
  const auto lint = platform::RunChildProcess({"xmllint", "--noout", file.string()}, options);
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  // A mismatch ends the script through sys.exit with a string, which prints the string and gives
  // exit code 1. A parse error or a missing count attribute raises an exception and also ends with
  // a nonzero code, so the exit code alone decides. The root is checked against the cases of all
  // suites together.
  const char* script = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
def check(node, cases):
    counts = (len(cases), sum(1 for c in cases if c.find('failure') is not None),
              sum(1 for c in cases if c.find('error') is not None),
              sum(1 for c in cases if c.find('skipped') is not None))
    attrs = tuple(int(node.get(a)) for a in ('tests', 'failures', 'errors', 'skipped'))
    if counts != attrs:
        sys.exit('%s: elements %s, attributes %s' % (node.get('name'), counts, attrs))
for suite in root.findall('testsuite'):
    check(suite, suite.findall('testcase'))
check(root, root.findall('testsuite/testcase'))
)";
  // With -c, Python puts "-c" in sys.argv[0], so the file arrives as sys.argv[1].
  const auto parsed =
      platform::RunChildProcess({"/usr/bin/python3", "-c", script, file.string()}, options);
  EXPECT_EQ(parsed.exitCode, 0) << parsed.output;
}

}  // namespace

TEST(LogOutputs, JUnitGoldenFilesParseAndCountRight) {
  TempFolder dir;
  const struct {
    bool fill;
    bool omitFindings;
    const char* golden;
  } cases[] = {{true, false, "report.junit.xml"},
               {true, true, "report-omit.junit.xml"},
               {false, false, "empty.junit.xml"}};
  for (const auto& c : cases) {
    LJUnitValidatorOutput output;
    // Measured times differ from run to run; a fixed duration keeps the bytes comparable with the
    // golden file.
    output.SetFixedDuration(0.25);
    output.omitFindings = c.omitFindings;
    if (c.fill) FillReport(output);
    const std::filesystem::path file = dir / c.golden;
    ASSERT_TRUE(output.Finish(Utf8ToUtf16(file.string()))) << Utf16ToUtf8(output.GetWriteError());
    ExpectGolden(Utf8ToUtf16(ReadWholeFile(file)), c.golden);
    // Parses the file just written, not the golden one, so the counts are checked even when golden
    // files are being rewritten.
    ExpectJUnitParses(file);
  }
}

TEST(LogOutputs, MarkdownGoldenFiles) {
  TempFolder dir;
  const struct {
    bool fill;
    bool omitFindings;
    const char* golden;
  } cases[] = {
      {true, false, "report.md"}, {true, true, "report-omit.md"}, {false, false, "empty.md"}};
  for (const auto& c : cases) {
    LMarkdownValidatorOutput output;
    // The creation time has to be pinned as well as the duration, or the text would change with
    // each run.
    output.SetCreationTime(u"2026-01-02 03:04:05");
    output.SetFixedDuration(0.25);
    output.omitFindings = c.omitFindings;
    if (c.fill) FillReport(output);
    const std::filesystem::path file = dir / c.golden;
    ASSERT_TRUE(output.Finish(Utf8ToUtf16(file.string())));
    ExpectGolden(Utf8ToUtf16(ReadWholeFile(file)), c.golden);
  }
}

TEST(LogOutputs, EscapesAndDetail) {
  // Both quote kinds are escaped, the control character becomes U+FFFD, and CR LF passes through
  // unchanged.
  EXPECT_EQ(EscapeJUnitText(u"&<>\"'\x01\r\n"), u"&amp;&lt;&gt;&quot;&apos;\xFFFD\r\n");
  // Here line ends are unified instead: CR LF and a bare CR both become LF. The bar gets a
  // backslash, "<" and "&" become entities, and ">", the backtick and the star stay as they are.
  EXPECT_EQ(EscapeMarkdownText(u"a|b\r\nc\rd<e>&f`*"), u"a\\|b\nc\nd&lt;e>&amp;f`*");

  LLogTestCase testCase;
  testCase.summary = u"sum";
  testCase.findings.push_back({u"m1", u"error", u"/a", u"/s"});
  testCase.findings.push_back({u"m2\r\n", u"", u"", u""});
  // Empty parts leave no trace: the second finding has no severity, so no brackets, and no
  // pointers, so no Location or Schema line. Its trailing CR LF is dropped too, leaving "m2" at
  // the end.
  EXPECT_EQ(BuildTestCaseDetail(testCase), u"sum\n[error] m1\nLocation: /a\nSchema: /s\nm2");
  EXPECT_EQ(BuildTestCaseDetail(LLogTestCase()), u"");
}

TEST(LogOutputs, AFinishThatCannotWriteSaysSo) {
  TempFolder dir;
  // The folder "no" is never created, so the log file cannot be opened there.
  const std::u16string missingFolder = Utf8ToUtf16((dir / "no" / "log.xml").string());
  LJUnitValidatorOutput junit;
  EXPECT_FALSE(junit.Finish(missingFolder));
  EXPECT_FALSE(junit.GetWriteError().empty());
  LMarkdownValidatorOutput markdown;
  EXPECT_FALSE(markdown.Finish(missingFolder));
  EXPECT_FALSE(markdown.GetWriteError().empty());
  // An empty path writes nothing and is no failure.
  EXPECT_TRUE(junit.Finish(u""));
  EXPECT_TRUE(markdown.Finish(u""));
}

// Progress writes of both logs come at most once per period; the first one
// and Finish always write.
TEST(LogOutputs, ProgressIsWrittenOncePerPeriod) {
  TempFolder dir;
  LJUnitValidatorOutput junit;
  LMarkdownValidatorOutput markdown;
  const struct {
    const char* name;
    LLogReportOutput* output;
  } cases[] = {{"junit", &junit}, {"markdown", &markdown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir / (std::string("progress-") + c.name);
    const std::u16string log = Utf8ToUtf16(path.string());
    // An hour is far longer than the test runs, so the second progress write surely falls within
    // the period of the first.
    c.output->SetProgressPeriod(std::chrono::hours(1));
    LValidationBatchUnit unit;
    unit.validatorKind = kValidatorJSONSchema;
    c.output->BeginBatchUnit(unit);
    // Failed cases: both logs list them.
    LValidateResults results;
    results.done = true;
    results.AddFinding(Finding(kValidateResultError, u"bad"));
    results.path = u"/d/first.json";
    c.output->OutputResults(results);
    ASSERT_TRUE(c.output->WriteProgress(log));
    results.path = u"/d/second.json";
    c.output->OutputResults(results);
    // A write held back by the period still returns true; the file keeps the first case only, as
    // the checks below show.
    ASSERT_TRUE(c.output->WriteProgress(log));
    std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("first.json"), std::string::npos) << text;
    EXPECT_EQ(text.find("second.json"), std::string::npos) << text;
    // Finish does not wait for the period, so the case held back before now reaches the file.
    ASSERT_TRUE(c.output->Finish(log));
    text = ReadWholeFile(path);
    EXPECT_NE(text.find("second.json"), std::string::npos) << text;
  }
}

TEST(LogOutputs, SuitesAreNamedByTheirUnitsAndCasesByTheirTime) {
  const auto unit = [](std::int32_t validator, const char16_t* folder, const char16_t* schema) {
    auto made = std::make_unique<LValidationBatchUnit>();
    made->validatorKind = validator;
    made->folderSettings = std::make_unique<LBatchFolderSettings>();
    made->folderSettings->path = folder;
    made->externalSchema = schema;
    return made;
  };
  const auto xml = unit(kValidatorXercesC, u"/d/xml", u"");
  const auto againstSchema = unit(kValidatorXercesC, u"/d/xml", u"/s/a.xsd");
  // Same validator, folder and schema as the first unit, so its name would repeat. The suffix
  // expected below is [unit 3], the unit's place in the run, not 2 for the second use of the name.
  const auto sameAgain = unit(kValidatorXercesC, u"/d/xml", u"");
  LWellFormedBatchUnit wellFormed;

  LJUnitValidatorOutput output;
  LValidateResults results;
  results.done = results.valid = true;
  results.path = u"/d/xml/a.xml";
  output.BeginBatchUnit(*xml);
  // The case takes the time from the unit's start to its report.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  output.OutputResults(results);
  output.BeginBatchUnit(*againstSchema);
  output.BeginBatchUnit(*sameAgain);
  output.BeginBatchUnit(wellFormed);

  // The report is read from memory; no Finish is needed before its suites and times can be used.
  const LLogReport& report = output.GetReport();
  std::vector<std::u16string> names;
  for (const LLogSuite& suite : report.suites) names.push_back(suite.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Validation of /d/xml (XercesC)",
                                                u"Validation of /d/xml against /s/a.xsd (XercesC)",
                                                u"Validation of /d/xml (XercesC) [unit 3]",
                                                u"Well-Formed Check"}));
  ASSERT_EQ(report.suites[0].testCases.size(), 1u);
  // Only a lower bound is checked, since the sleep lasts at least 30 ms but may last longer on a
  // busy machine.
  EXPECT_GE(report.suites[0].testCases[0].duration, 0.03);
  EXPECT_GE(report.GetTotalTime(), 0.03);
}
