/*
 * Runs one XML to JSON conversion, from the checks on its paths to the finished file. An optional
 * stylesheet pass comes first and hands its text to the parser in place of the input file. The
 * conversion then fills a memory buffer, and the target is opened only once that buffer holds
 * something. With the well-formed check on, the JSON moves from the buffer into one string that
 * serves both the write and the check.
 */
#include "convert/LXML2JSONConvertTask.h"

#include <memory>
#include <new>

#include "convert/XMLConvertCommands.h"
#include "foundation/LStringInputSource.h"
#include "foundation/MarkupEscape.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "xml/java/LXSLEngine.h"

namespace {

// The produced JSON goes to the writer in slices of this many code units, so
// that writing it from the checked string needs no second full copy.
constexpr std::size_t kWriteSliceUnits = 1u << 19;

bool WriteStringTarget(const std::u16string& text, std::u16string_view outputPath,
                       LValidateResults& results) {
  LConvertedFileWriter writer(kEncodingUtf8, false);
  if (!OpenTaskTarget(writer, outputPath, results)) return false;
  LMemChunkBuffer slice;
  // A text of 1,200,000 units goes out as slices of 524,288, 524,288 and 151,424, since substr
  // stops at the end of the text.
  for (std::size_t at = 0; at < text.size(); at += kWriteSliceUnits) {
    slice.AppendString(std::u16string_view(text).substr(at, kWriteSliceUnits));
    writer.Drain(slice);
  }
  return writer.Commit(slice, results);
}

}  // namespace

bool LXML2JSONConvertTask::Run() {
  StampTaskResults(results, inputPath);
  if (!overwrite && TaskTargetExists(outputPath)) {
    AddTaskResult(results, kTaskError, u"Already existing " + EscapeHTMLText(outputPath));
    return false;
  }

  if (!CheckTaskInput(inputPath, u"Parser error on converting XML to JSON.", results)) return false;
  std::unique_ptr<LStringInputSource> transformed;
  // Without an engine or a stylesheet path `transformed` stays null, and the input file itself is
  // converted.
  if (xslEngine_ && settings.TransformFirst && !settings.StylesheetPath.empty()) {
    std::u16string text;
    LXSLMessageList messages;
    if (!xslEngine_->TransformFileToText(settings.StylesheetPath.c_str(), inputPath.c_str(), text,
                                         messages)) {
      AddTaskResult(results, kTaskError,
                    u"Error on transforming input XML with stylesheet " +
                        EscapeHTMLText(settings.StylesheetPath));
      // The engine says why, as text that quotes the documents.
      for (const LXSLMessage& message : messages) {
        // Positions of zero or below are stored as 0; a bare cast would turn -1 into 4294967295.
        AddTaskResult(results, !message.IsError(), EscapeHTMLText(message.text),
                      message.line > 0 ? static_cast<std::uint32_t>(message.line) : 0,
                      message.column > 0 ? static_cast<std::uint32_t>(message.column) : 0);
      }
      return false;
    }
    transformed = std::make_unique<LStringInputSource>(text);
    // The parser resolves relative references against the system id, so the transformed text keeps
    // that of the input file.
    transformed->SetSystemId(inputPath);
  }

  LMemChunkBuffer output;
  std::unique_ptr<LXercesValidateResults> parseResults;
  if (!ConvertXMLToJSON(transformed.get(), inputPath, output, parseResults, settings, callbacks)) {
    AddTaskResult(results, kTaskError, u"Parser error on converting XML to JSON.");
    // Where and why: the parser's findings follow.
    for (std::uint32_t i = 0; parseResults && i < parseResults->GetCount(); ++i) {
      const LValidateResultRef finding = parseResults->GetAt(i);
      if (finding)
        AddTaskResult(results, finding->kind != kValidateResultError, finding->description,
                      finding->line, finding->column);
    }
    return false;
  }
  transformed.reset();
  // Marks the conversion as finished, not the file as written: it stays true when the output is
  // empty or the write fails.
  results.done = true;
  if (output.GetTotalSize() == 0) {
    AddTaskResult(results, kTaskError, u"The generated JSON output is empty.");
    return false;
  }

  // The check reads the output as one string; it is built before the write
  // consumes the buffer, and the file is then written from it.
  std::u16string json;
  bool haveString = false;
  bool stringFailed = false;
  if (settings.WellFormedCheckOutput) {
    try {
      output.ReadWholeString(json);
      // Reached only when the string is complete. If building it throws, this is skipped and the
      // file is written from the buffer instead; clearing here avoids holding the JSON twice.
      output.Clear();
      haveString = true;
    } catch (const std::bad_alloc&) {
      json.clear();
      json.shrink_to_fit();
      stringFailed = true;
    }
  }
  const bool written = haveString
                           ? WriteStringTarget(json, outputPath, results)
                           : WriteTaskTarget(output, outputPath, kEncodingUtf8, false, results);
  if (written) AddTaskResult(results, kTaskMessage, u"Target path: " + EscapeHTMLText(outputPath));
  // From here on only findings are added: ill-formed JSON or a failed string leaves the return
  // value at the outcome of the write.
  if (stringFailed) {
    AddTaskResult(results, kTaskError, u"Error on generating JSON string for well-formed check.");
  } else if (haveString && !json.empty()) {
    CheckOutputWellFormed(json);
  }
  return written;
}

void LXML2JSONConvertTask::CheckOutputWellFormed(const std::u16string& json) {
  LJSONValidator validator;
  LValidateRequest request;
  request.path = outputPath;
  // The check gets the text in memory, so it can run even when the write failed.
  request.text = &json;
  const std::unique_ptr<LJSONValidatorResults> checked =
      CheckJSONWellFormed(&validator, request, false, nullptr);
  if (!checked) return;
  if (checked->done && checked->wellFormed)
    AddTaskResult(results, kTaskMessage, u"The output JSON is well-formed.");
  for (const auto& finding : checked->findings) {
    AddTaskResult(results, finding->kind != kValidateResultError, finding->description,
                  finding->line, finding->column);
  }
}
