#include "console/PrintResultLine.h"

#include "console/ConsoleOutput.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextFormat.h"

void PrintResultLine(const LValidateResults& results) {
  const std::uint32_t count = results.GetCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    // A copy handed out by the set is deleted by the handle after printing.
    const LValidateResultRef finding = results.GetAt(i);
    if (!finding) continue;
    if (finding->jsonpointerInstance.empty()) {
      WriteOut(FormatText(u"Line: %d, Col: %d : ", finding->line, finding->column));
    }
    PrintOut(finding->description);
    if (!finding->jsonpointerInstance.empty()) {
      PrintOut(u"Input location: " + finding->jsonpointerInstance);
    }
    if (!finding->jsonpointerSchema.empty()) {
      PrintOut(u"Schema location: " + finding->jsonpointerSchema);
    }
    PrintOut(u"");
  }
}
