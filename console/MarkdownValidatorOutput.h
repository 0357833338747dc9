#pragma once
// The Markdown form of the batch log, for people: the totals, a table of the
// suites, then per suite every test case that did not pass with its
// findings. Texts from the checked documents stay text: their line breaks
// cannot break a table row, heading or list item, and "<" and "&" cannot
// start markup. The document is composed after the batch and written in one
// step.

#include <string>
#include <string_view>

#include "console/LogReport.h"

// Line ends normalised to "\n", "|" written as "\|", "&" and "<" as
// entities, so that a document's text never becomes markup, and other
// control characters as "\u001B"-style escapes, so that it never reaches a
// terminal as a command.
std::u16string EscapeMarkdownText(std::u16string_view text);

// The whole Markdown document of `report`.
std::u16string BuildMarkdownDocument(const LLogReport& report);

class LMarkdownValidatorOutput : public LLogReportOutput {
public:
  // Stamps the creation time (local time, "%Y-%m-%d %H:%M:%S").
  LMarkdownValidatorOutput();

  // Writes the document to `logPath`; an empty path writes nothing. False,
  // with the reason in GetWriteError(), when the file was not written.
  bool Finish(const std::u16string& logPath) override;
  const std::u16string& GetWriteError() const { return writeError_; }

  // For tests: the creation time the document prints.
  void SetCreationTime(std::u16string time) { report_.creationTime = std::move(time); }

private:
  std::u16string writeError_;
};
