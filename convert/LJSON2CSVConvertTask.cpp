#include "convert/LJSON2CSVConvertTask.h"

#include "convert/ConvertJSONToCSV.h"
#include "foundation/MarkupEscape.h"

void LJSON2CSVConvertTask::AddError(std::u16string_view text) {
  AddTaskResult(results, kTaskError, text);
}

bool LJSON2CSVConvertTask::Run() {
  StampTaskResults(results, inputPath);
  if (!overwrite && TaskTargetExists(outputPath)) {
    AddError(u"Already existing " + EscapeHTMLText(outputPath));
    return false;
  }
  output.Clear();
  // Input with errors (a missing or truncated file reads as such) converts
  // only in part: writing that would replace the user's file with a part of
  // the data and report success, so it fails like a conversion that did not run.
  const std::int32_t errorsBefore = results.GetErrorCount();
  if (!ConvertJSONToCSV(u"", inputPath, settings, output, results, callbacks) ||
      results.GetErrorCount() != errorsBefore) {
    AddError(u"Parser error on converting JSON to CSV.");
    return false;
  }
  if (output.GetTotalSize() == 0) {
    AddError(u"The generated CSV output is empty.");
    return false;
  }
  if (outputPath.empty()) return false;
  // As the JSON to CSV file conversion writes it: an unset encoding is
  // UTF-8, and only UTF-16 gets a byte-order mark.
  const TextEncoding encoding =
      settings.encoding == kEncodingNotSet ? kEncodingUtf8 : settings.encoding;
  if (!WriteTaskTarget(output, outputPath, encoding, encoding == kEncodingUtf16, results))
    return false;
  results.done = true;
  output.Clear();
  AddTaskResult(results, kTaskMessage, u"Output path: " + EscapeHTMLText(outputPath));
  return true;
}
