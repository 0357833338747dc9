#include "console/PrintResultLine.h"

#include "console/ConsoleOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/PlainText.h"
#include "foundation/TextFormat.h"

void AppendResultLineBytes(const LValidateResult& finding, std::string& out) {
  // A finding placed in the text says where, also when it has a pointer.
  if (finding.jsonpointerInstance.empty() || finding.line != 0)
    AppendOutBytes(FormatText(u"Line: %d, Col: %d : ", finding.line, finding.column), false, out);
  AppendOutBytes(HTMLToPlainText(finding.description), true, out);
  if (!finding.jsonpointerInstance.empty())
    AppendOutBytes(u"Input location: " + finding.jsonpointerInstance, true, out);
  if (!finding.jsonpointerSchema.empty())
    AppendOutBytes(u"Schema location: " + finding.jsonpointerSchema, true, out);
  AppendOutBytes(u"", true, out);
}

void PrintResultLine(const LValidateResults& results) {
  const std::uint32_t count = results.GetCount();
  std::string bytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A copy handed out by the set is deleted by the handle after printing.
    const LValidateResultRef finding = results.GetAt(i);
    if (!finding) continue;
    bytes.clear();
    AppendResultLineBytes(*finding, bytes);
    WriteOutBytes(bytes);
  }
}
