#pragma once
// The JUnit XML form of the batch log: one "testsuite" per batch unit, one
// "testcase" per checked file or run message, with "failure" and "error"
// elements for those that did not pass, so that CI servers read a batch as
// a test run. The document is composed after the batch and written in one
// step.

#include <string>
#include <string_view>

#include "console/LogReport.h"

// The text fit for an XML attribute value or element content: characters
// XML does not allow become U+FFFD, then & < > " ' become entities.
std::u16string EscapeJUnitText(std::u16string_view text);
// EscapeJUnitText for an attribute value, with line feeds, carriage returns
// and tabs as character references: a reader normalises them to blanks
// when they are written as they are.
std::u16string EscapeJUnitAttribute(std::u16string_view text);

// The summary line, then per finding "[kind] message", "Location: ..." and
// "Schema: ..." lines; trailing line breaks removed. Not yet escaped.
std::u16string BuildTestCaseDetail(const LLogTestCase& testCase);

// The whole JUnit document of `report`.
std::u16string BuildJUnitDocument(const LLogReport& report);

class LJUnitValidatorOutput : public LLogReportOutput {
public:
  LJUnitValidatorOutput() : LLogReportOutput(u"Validation Run") {}

  // Writes the document to `logPath`; an empty path writes nothing. False,
  // with the reason in GetWriteError(), when the file was not written.
  bool Finish(const std::u16string& logPath) override;
  const std::u16string& GetWriteError() const { return writeError_; }

private:
  std::u16string writeError_;
};
