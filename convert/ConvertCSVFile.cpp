/*
 * Converts CSV records into a file without holding the whole result in memory. The converter calls
 * back as its output grows, the callback passes that buffer to the writer, and the final commit
 * writes the remainder and replaces the target. Problems end up as findings in the caller's
 * results.
 */
#include "convert/ConvertCSVFile.h"

#include "convert/ConvertedFileWriter.h"
#include "foundation/TextFormat.h"

namespace {

class FileDrainCallbacks : public LCSV2OutputBaseCallbackInterface {
public:
  FileDrainCallbacks(LConvertedFileWriter& writer, LCSV2OutputBaseCallbackInterface* next)
      : writer_(writer), next_(next) {}
  void OnRecordRead(std::int32_t recordsBefore) override {
    if (next_) next_->OnRecordRead(recordsBefore);
  }
  // A failed write is not reported here: the writer remembers it, and the commit after the
  // conversion turns it into a finding.
  void OnOutputGrown(LMemChunkBuffer& output) override { writer_.DrainWhenFull(output); }

private:
  LConvertedFileWriter& writer_;
  LCSV2OutputBaseCallbackInterface* next_;
};

}  // namespace

bool WriteCSVOutputToFile(LCSV2OutputBase& output, std::int32_t recordLimit,
                          std::u16string_view targetPath, LValidateResults& results,
                          LCSV2OutputBaseCallbackInterface* progress) {
  LConvertedFileWriter writer(kEncodingUtf8, false);
  if (!writer.Open(targetPath, results)) return false;
  LMemChunkBuffer buffer;
  FileDrainCallbacks callbacks(writer, progress);
  output.SetCallbacks(&callbacks);
  const bool converted = output.Convert(recordLimit, buffer);
  // The adapter lives on this stack frame, so the converter must stop pointing at it before any
  // return.
  output.SetCallbacks(progress);
  const LCSVReader& reader = output.GetReader();
  // The reader is checked apart from the converter's result, so a read error discards the file
  // even when the conversion returned true.
  if (!converted || reader.HasReadError()) {
    writer.Discard();
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->description = FormatText(u"%s was not written: the CSV input could not be converted.",
                                      EscapeHTMLText(std::u16string(targetPath)).c_str());
    if (reader.HasReadError()) finding->description += u" " + EscapeHTMLText(reader.GetReadError());
    results.AddFinding(std::move(finding));
    return false;
  }
  if (!writer.Commit(buffer, results)) return false;
  if (output.GetReplacedCharacterCount() > 0) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultWarning;
    finding->description = FormatText(
        u"%d characters of the CSV input cannot stand in XML and were written as U+FFFD.",
        static_cast<unsigned long long>(output.GetReplacedCharacterCount()));
    results.AddFinding(std::move(finding));
  }
  return true;
}
