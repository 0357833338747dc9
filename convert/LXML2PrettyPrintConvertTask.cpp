#include "convert/LXML2PrettyPrintConvertTask.h"

#include <memory>

#include "convert/XMLConvertCommands.h"
#include "foundation/MarkupEscape.h"

LXML2PrettyPrintConvertTaskCallbacks::LXML2PrettyPrintConvertTaskCallbacks(
    std::u16string targetPath, LConvertedFileWriter& writer, LValidateResults& results,
    std::uint64_t pieceBytes)
    : targetPath(std::move(targetPath)),
      writer_(writer),
      results_(results),
      pieceBytes_(pieceBytes) {}

void LXML2PrettyPrintConvertTaskCallbacks::OnElementEnd(
    LXML2PrettyPrint_SAXDocumentHandler& handler) {
  if (failed_) return;
  const std::vector<LXML2PrettyPrintNode*>& stack = handler.GetNodeStack();
  if (stack.empty() || !stack.front() || stack.front()->writtenLength == 0) return;
  std::uint64_t sum = 0;
  for (const LXML2PrettyPrintNode* node : stack) {
    if (node) sum += node->writtenLength;
  }
  if (sum <= lastMark + pieceBytes_) return;
  for (LXML2PrettyPrintNode* node : stack) {
    if (!node) continue;
    if (node->writtenLength == 0) break;
    if (!node->ownText.HasData()) continue;
    if (!opened_) {
      opened_ = true;
      if (!OpenTaskTarget(writer_, targetPath, results_)) {
        failed_ = true;
        return;
      }
    }
    // A piece that cannot be written fails the run: it is never sent again,
    // so no bytes can reach the file twice.
    if (!writer_.Drain(node->ownText)) {
      failed_ = true;
      LMemChunkBuffer nothing;
      writer_.Commit(nothing, results_);  // reports the reason and removes the file
      return;
    }
    ++pieces_;
    lastMark = sum;
    return;
  }
}

bool LXML2PrettyPrintConvertTask::Run() {
  StampTaskResults(results, inputPath);
  lastRunPieces = 0;
  if (!overwrite && TaskTargetExists(outputPath)) {
    AddTaskResult(results, kTaskError, u"Already existing " + EscapeHTMLText(outputPath));
    return false;
  }
  // An existing target is not touched before the end: the new content goes
  // to a replacement file, so a target that is also the input is read whole
  // before it is replaced.
  LConvertedFileWriter writer(kEncodingUtf8, false);
  LXML2PrettyPrintConvertTaskCallbacks callbacks(outputPath, writer, results, pieceBytes);
  LMemChunkBuffer output;
  std::unique_ptr<LXercesValidateResults> parseResults;  // only the verdict is used
  const bool parsed =
      PrettyPrintXMLWithSAX(nullptr, inputPath, output, parseResults, settings, &callbacks);
  lastRunPieces = callbacks.GetPiecesWritten();
  if (callbacks.Failed()) return false;  // the writer's finding says why
  if (!parsed) {
    writer.Discard();
    AddTaskResult(results, kTaskError, u"Parser error on converting XML.");
    return false;
  }
  results.done = true;
  if (output.GetTotalSize() == 0 && callbacks.GetPiecesWritten() == 0) {
    writer.Discard();
    AddTaskResult(results, kTaskError, u"The generated output is empty.");
    return false;
  }
  if (!callbacks.IsOpen() && !OpenTaskTarget(writer, outputPath, results)) return false;
  if (!writer.Commit(output, results)) return false;
  AddTaskResult(results, kTaskMessage, u"Target path: " + EscapeHTMLText(outputPath));
  return true;
}
