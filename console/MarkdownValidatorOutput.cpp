/*
 * Renders the collected report as one Markdown text and writes it out. BuildMarkdownDocument puts
 * the totals first, then a table of suites, then a section for each suite in which AppendTestCase
 * lists the cases that did not pass. Report texts go through one of three helpers, chosen by where
 * they land: OneLine for headings and table cells, ListItemText for list items, CodeSpan for
 * locations and pointers. Finish rebuilds the document from the whole report on each call, so it
 * can run repeatedly during a batch.
 */
#include "console/MarkdownValidatorOutput.h"

#include <ctime>

#include "console/ConsoleOutput.h"
#include "foundation/MarkupEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// One line of a table cell or heading: its line breaks become blanks.
std::u16string OneLine(std::u16string_view text) {
  // Escaping comes first because it turns "\r\n" and a lone "\r" into "\n", which leaves one kind
  // of line break to replace: "a\r\nb" becomes "a b".
  std::u16string line = EscapeMarkdownText(text);
  for (char16_t& c : line) {
    if (c == u'\n') c = u' ';
  }
  return line;
}

// The text of a list item whose content starts `indent` columns in: its
// further lines are indented to stay inside the item.
std::u16string ListItemText(std::u16string_view text, std::size_t indent) {
  const std::u16string escaped = EscapeMarkdownText(text);
  // With an indent of 2, "a\nb" becomes "a\n  b"; without the blanks the second line could end the
  // item or start a new block.
  const std::u16string continuation = u"\n" + std::u16string(indent, u' ');
  std::u16string out;
  for (char16_t c : escaped) {
    if (c == u'\n') {
      out += continuation;
    } else {
      out += c;
    }
  }
  return out;
}

// A code span of `text` on one line; a fence longer than any run of
// backticks inside keeps the span closed.
std::u16string CodeSpan(std::u16string_view text) {
  std::u16string inner;
  std::size_t run = 0;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // The "\r" of a "\r\n" pair is dropped, so the pair gives one blank and not two.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (c == u'\r' || c == u'\n') c = u' ';
    run = c == u'`' ? run + 1 : 0;
    if (run > longest) longest = run;
    inner += c;
  }
  // Line breaks are blanks by now, so they are not escaped as control characters.
  // EscapeMarkdownText is not used here because entities and most backslash escapes would show
  // literally inside a code span.
  inner = EscapeControlCharacters(inner);
  const std::u16string fence(longest + 1, u'`');
  if (longest == 0) return fence + inner + fence;
  // The blanks keep a backtick at either end of the text apart from the fence. For "a``b" the
  // longest run is 2, so the fence has three backticks.
  return fence + u" " + inner + u" " + fence;
}

const char16_t* StatusWord(LLogTestStatus status) {
  switch (status) {
    case kLogTestWarning:
      return u"Warning";
    case kLogTestFailed:
      return u"Failed";
    case kLogTestError:
      return u"Error";
    case kLogTestSkipped:
      return u"Skipped";
    case kLogTestPassed:
      break;
  }
  // Reached for kLogTestPassed and for any value outside the enum.
  return u"Passed";
}

void AppendTestCase(std::u16string& out, const LLogTestCase& testCase) {
  out += u"### " + OneLine(testCase.name) + u"\n\n";
  out += u"- Status: " + std::u16string(StatusWord(testCase.status)) + u"\n";
  // The content of a top-level item starts after "- ", of a nested one after "  - ".
  if (!testCase.artifact.empty())
    out += u"- Artifact: " + ListItemText(testCase.artifact, 2) + u"\n";
  if (!testCase.schema.empty()) out += u"- Schema: " + ListItemText(testCase.schema, 2) + u"\n";
  if (!testCase.summary.empty()) out += u"- Summary: " + ListItemText(testCase.summary, 2) + u"\n";
  if (!testCase.findings.empty()) {
    out += u"- Findings:\n";
    for (const LLogFinding& finding : testCase.findings) {
      out += u"  - " + ListItemText(finding.message, 4);
      if (!finding.location.empty()) out += u" (" + CodeSpan(finding.location) + u")";
      if (!finding.schemaPointer.empty()) out += u" schema " + CodeSpan(finding.schemaPointer);
      out += u"\n";
    }
  }
  out += u"\n";
}

std::u16string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The format gives 19 characters for a four-digit year, plus the terminator; strftime returns 0
  // if the text does not fit, and the time is then left empty.
  char text[32];
  if (!localtime_r(&now, &local) ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return {};
  }
  return Utf8ToUtf16(text);
}

}  // namespace

std::u16string EscapeMarkdownText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A control character would reach the terminal of whoever shows the
    // log with cat or less as a command.
    if ((c < 0x20 && c != u'\r' && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F)) {
      out += EscapeControlCharacters(text.substr(i, 1));
      continue;
    }
    switch (c) {
      case u'\r':
        out += u'\n';
        // Skips the "\n" of a pair, so "\r\n" yields one line break; a lone "\r" yields one too.
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        break;
      case u'|':
        out += u"\\|";
        break;
      case u'&':
      case u'<':
        out += MarkupEntity(c, MarkupDialect::XML);
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::u16string BuildMarkdownDocument(const LLogReport& report) {
  std::u16string out = u"# " + OneLine(report.title) + u"\n\n";
  out += u"Generated: " + OneLine(report.creationTime) + u"\n\n";
  // Failures include the warning cases, so a single warning adds one to both figures.
  out += FormatText(u"- Tests: %d\n- Failures: %d\n- Errors: %d\n- Warnings: %d\n\n",
                    report.GetTestCount(), report.GetFailureCount(), report.GetErrorCount(),
                    report.GetWarningCount());
  out +=
      u"## Suites\n\n| Suite | Tests | Failures | Errors | Warnings |\n"
      u"| --- | ---: | ---: | ---: | ---: |\n";
  for (const LLogSuite& suite : report.suites) {
    out += FormatText(u"| %s | %d | %d | %d | %d |\n", OneLine(suite.name), suite.GetTestCount(),
                      suite.GetFailureCount(), suite.GetErrorCount(), suite.GetWarningCount());
  }
  out += u"\n";
  for (const LLogSuite& suite : report.suites) {
    out += u"## " + OneLine(suite.name) + u"\n\n";
    for (const LLogTestCase& testCase : suite.testCases) {
      // Passed cases appear only in the counts; a suite in which all passed still gets its
      // heading.
      if (testCase.status != kLogTestPassed) AppendTestCase(out, testCase);
    }
  }
  return out;
}

LMarkdownValidatorOutput::LMarkdownValidatorOutput() : LLogReportOutput(u"Validation Summary") {
  // Stamped once at construction, so logs written repeatedly during a batch carry the same time.
  report_.creationTime = LocalTimeNow();
}

bool LMarkdownValidatorOutput::Finish(const std::u16string& logPath) {
  // Clears the reason left by an earlier failed write, which would otherwise outlive a later
  // success.
  writeError_.clear();
  if (logPath.empty()) return true;
  const bool written = WriteLogText(logPath, BuildMarkdownDocument(report_), writeError_);
  TakeElapsedSeconds();
  return written;
}
