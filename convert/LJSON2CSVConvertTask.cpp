#include "convert/LJSON2CSVConvertTask.h"

#include "convert/ConvertJSONToCSV.h"
#include "convert/ConvertedFileWriter.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextFile.h"

namespace {

// Moves the CSV text into the output file as it grows and counts what went
// there; the caller's callbacks hear of every row.
class OutputFileDrain : public LCSVOutputFromJSONCallbackInterface {
public:
  OutputFileDrain(LConvertedFileWriter& writer, LCSVOutputFromJSONCallbackInterface* next)
      : writer_(writer), next_(next) {}
  void OnRowWritten(std::int32_t rowsBefore) override {
    if (next_) next_->OnRowWritten(rowsBefore);
  }
  void OnOutputGrown(LMemChunkBuffer& output) override {
    const std::uint64_t size = output.GetTotalSize();
    if (size >= LConvertedFileWriter::kDrainBytes && writer_.Drain(output)) drained_ += size;
  }
  std::uint64_t Drained() const { return drained_; }

private:
  LConvertedFileWriter& writer_;
  LCSVOutputFromJSONCallbackInterface* next_;
  std::uint64_t drained_ = 0;
};

// As the JSON to CSV conversion writes it: an unset encoding is UTF-8.
TextEncoding OutputEncoding(const LJSON2CSVSettings& settings) {
  return settings.encoding == kEncodingNotSet ? kEncodingUtf8 : settings.encoding;
}

}  // namespace

void LJSON2CSVConvertTask::AddError(std::u16string_view text) {
  AddTaskResult(results, kTaskError, text);
}

bool LJSON2CSVConvertTask::Fail(LJSON2CSVOutcome failure, std::u16string_view text) {
  AddError(text);
  outcome = failure;
  return false;
}

bool LJSON2CSVConvertTask::Run() {
  StampTaskResults(results, inputPath);
  if (!overwrite && TaskTargetExists(outputPath))
    return Fail(LJSON2CSVOutcome::TargetExists, u"Already existing " + EscapeHTMLText(outputPath));
  output.Clear();
  if (streamOutput && !outputPath.empty()) return RunIntoOutputFile();
  // Input with errors (a missing or truncated file reads as such) converts
  // only in part: writing that would replace the user's file with a part of
  // the data and report success, so it fails like a conversion that did not run.
  const std::int32_t errorsBefore = results.GetErrorCount();
  if (!ConvertJSONToCSV(u"", inputPath, settings, output, results, callbacks) ||
      results.GetErrorCount() != errorsBefore)
    return Fail(LJSON2CSVOutcome::NotConverted, u"Parser error on converting JSON to CSV.");
  if (output.GetTotalSize() == 0)
    return Fail(LJSON2CSVOutcome::Empty, u"The generated CSV output is empty.");
  if (outputPath.empty()) {
    outcome = LJSON2CSVOutcome::KeptInBuffer;
    return false;
  }
  // Only UTF-16 gets a byte-order mark.
  const TextEncoding encoding = OutputEncoding(settings);
  if (!WriteTaskTarget(output, outputPath, encoding, encoding == kEncodingUtf16, results)) {
    outcome = LJSON2CSVOutcome::NotWritten;
    return false;
  }
  results.done = true;
  output.Clear();
  outcome = LJSON2CSVOutcome::Written;
  AddTaskResult(results, kTaskMessage, u"Output path: " + EscapeHTMLText(outputPath));
  return true;
}

bool LJSON2CSVConvertTask::RunIntoOutputFile() {
  // Only a regular file is read: a FIFO would block the run and a device
  // such as /dev/zero would be read for ever.
  if (const std::u16string failure = FileReadFailure(inputPath); !failure.empty()) {
    AddError(u"Unable to read the input file " + EscapeHTMLText(failure));
    return Fail(LJSON2CSVOutcome::NotConverted, u"Parser error on converting JSON to CSV.");
  }
  const TextEncoding encoding = OutputEncoding(settings);
  LConvertedFileWriter writer(encoding, encoding == kEncodingUtf16);
  auto notWritten = [this](const LValidateResults& saving) {
    return Fail(LJSON2CSVOutcome::NotWritten,
                u"Error on saving CSV output:\n" + EscapeHTMLText(outputPath) + u"\n\n" +
                    (saving.findings.empty() ? std::u16string() : saving.findings[0]->description));
  };
  LValidateResults saving;
  if (!(createFolders ? OpenTaskTarget(writer, outputPath, saving)
                      : writer.Open(outputPath, saving)))
    return notWritten(saving);
  OutputFileDrain drain(writer, callbacks);
  const std::int32_t errorsBefore = results.GetErrorCount();
  const bool ran = ConvertJSONToCSV(u"", inputPath, settings, output, results, &drain);
  // Input with errors converts only in part: the existing file stays.
  if (!ran || results.GetErrorCount() != errorsBefore) {
    writer.Discard();
    output.Clear();
    return Fail(LJSON2CSVOutcome::NotConverted, u"Parser error on converting JSON to CSV.");
  }
  // Whatever went into the file already counts.
  if (drain.Drained() == 0 && output.GetTotalSize() == 0) {
    writer.Discard();
    return Fail(LJSON2CSVOutcome::Empty, u"The generated CSV output is empty.");
  }
  LValidateResults committed;
  if (!writer.Commit(output, committed)) return notWritten(committed);
  // Characters the encoding could not hold are reported as warnings.
  results.AppendFrom(committed);
  results.done = true;
  outcome = LJSON2CSVOutcome::Written;
  AddTaskResult(results, kTaskMessage, u"Output path: " + EscapeHTMLText(outputPath));
  return true;
}
