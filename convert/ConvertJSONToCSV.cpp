/*
 * Converts JSON into CSV text, and on top of that streams a JSON file into a CSV file. The file
 * version probes the input, opens the writer, then runs the buffer version with callbacks that
 * drain the growing output into the writer. Errors travel through the shared results: the buffer
 * version can return true although the input had errors, so the file version compares error counts
 * before it commits.
 */
#include "convert/ConvertJSONToCSV.h"

#include <memory>

#include "convert/ConvertedFileWriter.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONParseCall.h"
#include "platform/InputFile.h"

namespace {

// Moves the CSV text out to the file as it grows, passing the events on.
class FileDrainCallbacks : public LCSVOutputFromJSONCallbackInterface {
public:
  FileDrainCallbacks(LConvertedFileWriter& writer, LCSVOutputFromJSONCallbackInterface* next)
      : writer_(writer), next_(next) {}
  void OnRowWritten(std::int32_t rowsBefore) override {
    if (next_) next_->OnRowWritten(rowsBefore);
  }
  // The result is ignored because the writer keeps its failed state, which the final commit
  // reports.
  void OnOutputGrown(LMemChunkBuffer& output) override { writer_.DrainWhenFull(output); }

private:
  LConvertedFileWriter& writer_;
  LCSVOutputFromJSONCallbackInterface* next_;
};

}  // namespace

bool ConvertJSONToCSV(std::u16string_view text, std::u16string_view path,
                      const LJSON2CSVSettings& settings, LMemChunkBuffer& output,
                      LValidateResults& results, LCSVOutputFromJSONCallbackInterface* callbacks) {
  if (text.empty() && path.empty()) return false;
  // The hand-written engine reads a file block by block, never whole.
  std::unique_ptr<LJSONParseCall> call =
      !text.empty() ? std::make_unique<LJSONParseCall>(text)
                    : std::make_unique<LJSONParseCall>(LJSONParseCall::kFile, path);
  LCSVOutputFromJSON converter(nullptr, &output, settings);
  converter.SetCallbacks(callbacks);
  const bool ran = converter.Run(*call);
  LValidateResults& errors = converter.GetResults();
  if (errors.GetCount() > 0) {
    auto message = std::make_unique<LValidateResult>();
    message->kind = kValidateResultMessage;
    message->description = kJSONToCSVErrorsMessage;
    results.AddFinding(std::move(message));
    // The converter holds these findings and is destroyed on return, so the caller gets copies.
    for (auto& finding : errors.findings) results.AddFinding(finding->Clone());
  }
  return ran;
}

bool ConvertJSONFileToCSVFile(std::u16string_view inputPath, const LJSON2CSVSettings& settings,
                              std::u16string_view targetPath, LValidateResults& results,
                              LCSVOutputFromJSONCallbackInterface* progress, bool* writeFailed) {
  if (writeFailed) *writeFailed = false;
  // Only a regular file is read: a FIFO would block the run and a device
  // such as /dev/zero would be read for ever.
  platform::InputFile probe;
  if (!probe.Open(Utf16ToUtf8(inputPath))) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->description =
        FormatText(u"Unable to open %s", EscapeHTMLText(Utf8ToUtf16(probe.ErrorText())).c_str());
    results.AddFinding(std::move(finding));
    return false;
  }
  // The probe only tests that the path opens; the parse call made later is given the path, not
  // this handle.
  probe.Close();
  const TextEncoding encoding =
      settings.encoding == kEncodingNotSet ? kEncodingUtf8 : settings.encoding;
  LConvertedFileWriter writer(encoding, encoding == kEncodingUtf16);
  if (!writer.Open(targetPath, results)) {
    if (writeFailed) *writeFailed = true;
    return false;
  }
  LMemChunkBuffer output;
  FileDrainCallbacks callbacks(writer, progress);
  // The caller's results may already hold errors. With 2 before and 3 after, this run added one
  // and the target is kept; with 2 and 2, a run that returned true is committed.
  const std::int32_t errorsBefore = results.GetErrorCount();
  const bool ran = ConvertJSONToCSV(u"", inputPath, settings, output, results, &callbacks);
  // Parts of the output may already have gone to the writer by now, so they are discarded rather
  // than committed.
  if (!ran || results.GetErrorCount() != errorsBefore) {
    writer.Discard();
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->description =
        FormatText(u"%s was not written: the JSON input could not be converted completely.",
                   EscapeHTMLText(std::u16string(targetPath)).c_str());
    results.AddFinding(std::move(finding));
    return false;
  }
  if (writer.Commit(output, results)) return true;
  // The input has converted without errors by this point, so the failure comes from writing the
  // target.
  if (writeFailed) *writeFailed = true;
  return false;
}
