/*
 * Turns a log report into JUnit XML: the document wraps the suites, a suite wraps its test cases,
 * and a case becomes one element whose child depends on its status. Report strings pass through
 * one of two escapers before they enter the markup, the attribute escaper building on the text
 * escaper. Finish joins the steps: it builds the whole document from `report_` in memory, then
 * writes it to the log path.
 */
#include "console/JUnitValidatorOutput.h"

#include "foundation/MarkupEscape.h"
#include "foundation/TextFormat.h"

namespace {

void AppendTestCase(std::u16string& out, const LLogTestCase& testCase) {
  out += FormatText(u"    <testcase name=\"%s\" classname=\"%s\" time=\"%.3f\"",
                    EscapeJUnitAttribute(testCase.name), EscapeJUnitAttribute(testCase.className),
                    testCase.duration);
  if (!testCase.artifact.empty())
    out += u" file=\"" + EscapeJUnitAttribute(testCase.artifact) + u"\"";
  // A passed case closes itself only when it has nothing to tell; with a finding or a summary it
  // goes on to the switch.
  if (testCase.status == kLogTestPassed && testCase.findings.empty() && testCase.summary.empty()) {
    out += u" />\n";
    return;
  }
  out += u">\n";
  // A summary shows twice in errors and failures: in the message attribute and as the first line
  // of this detail.
  const std::u16string detail = EscapeJUnitText(BuildTestCaseDetail(testCase));
  const auto summaryOr = [&](std::u16string_view fallback) {
    return EscapeJUnitAttribute(testCase.summary.empty() ? fallback : testCase.summary);
  };
  switch (testCase.status) {
    case kLogTestError:
      out += u"      <error message=\"" + summaryOr(u"Validation run error") + u"\">" + detail +
             u"</error>\n";
      break;
    case kLogTestWarning:
    case kLogTestFailed:
      out += u"      <failure type=\"";
      out += testCase.status == kLogTestWarning ? u"warning" : u"failure";
      out += u"\" message=\"" + summaryOr(u"Validation failed") + u"\">" + detail + u"</failure>\n";
      break;
    case kLogTestSkipped:
      // Only the summary is written here, without a fallback wording; the detail is left out.
      out += u"      <skipped message=\"" + EscapeJUnitAttribute(testCase.summary) + u"\"/>\n";
      break;
    case kLogTestPassed:
      if (!detail.empty()) out += u"      <system-out>" + detail + u"</system-out>\n";
      break;
  }
  out += u"    </testcase>\n";
}

}  // namespace

std::u16string EscapeJUnitText(std::u16string_view text) {
  std::u16string out = ReplaceNonXMLCharacters(text);
  EscapeXMLText(out);
  return out;
}

std::u16string EscapeJUnitAttribute(std::u16string_view text) {
  const std::u16string escaped = EscapeJUnitText(text);
  std::u16string out;
  out.reserve(escaped.size());
  // XML parsers turn raw line ends and tabs in attributes into blanks; character references
  // survive. They are added after the text escaping, which would otherwise escape their
  // ampersands.
  for (char16_t c : escaped) {
    switch (c) {
      case u'\n':
        out += u"&#10;";
        break;
      case u'\r':
        out += u"&#13;";
        break;
      case u'\t':
        out += u"&#9;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::u16string BuildTestCaseDetail(const LLogTestCase& testCase) {
  std::u16string text;
  if (!testCase.summary.empty()) text = testCase.summary + u"\n";
  // Kind word "Error", message "Bad" and location "/a" give the line "[Error] Bad", then
  // "Location: /a".
  for (const LLogFinding& finding : testCase.findings) {
    if (!finding.kindWord.empty()) text += u"[" + finding.kindWord + u"] ";
    text += finding.message;
    if (!finding.location.empty()) text += u"\nLocation: " + finding.location;
    if (!finding.schemaPointer.empty()) text += u"\nSchema: " + finding.schemaPointer;
    text += u"\n";
  }
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
  return text;
}

std::u16string BuildJUnitDocument(const LLogReport& report) {
  std::u16string out = FormatText(
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      u"<testsuites name=\"%s\" tests=\"%d\" failures=\"%d\" errors=\"%d\" skipped=\"%d\" "
      u"time=\"%.3f\">\n",
      EscapeJUnitAttribute(report.title), report.GetTestCount(), report.GetFailureCount(),
      report.GetErrorCount(), report.GetSkippedCount(), report.GetTotalTime());
  for (const LLogSuite& suite : report.suites) {
    out += FormatText(
        u"  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\" errors=\"%d\" skipped=\"%d\" "
        u"time=\"%.3f\">\n",
        EscapeJUnitAttribute(suite.name), suite.GetTestCount(), suite.GetFailureCount(),
        suite.GetErrorCount(), suite.GetSkippedCount(), suite.GetTotalTime());
    for (const LLogTestCase& testCase : suite.testCases) AppendTestCase(out, testCase);
    out += u"  </testsuite>\n";
  }
  out += u"</testsuites>\n";
  return out;
}

bool LJUnitValidatorOutput::Finish(const std::u16string& logPath) {
  writeError_.clear();
  // An empty path counts as success, with nothing built or written.
  if (logPath.empty()) return true;
  const bool written = WriteLogText(logPath, BuildJUnitDocument(report_), writeError_);
  // Reached after a failed write too, but not with an empty path.
  TakeElapsedSeconds();
  return written;
}
