/*
 * Builds the findings that conversion tasks hand back and puts their output on disk. The input
 * check, the opening of the target and the write each return false on failure, with the reason
 * already in the caller's results, so a task can stop there. Writing a complete buffer uses the
 * same opening step as a caller that drains its own writer, so missing folders are created either
 * way.
 */
#include "convert/ConversionTaskResults.h"

#include <ctime>
#include <filesystem>

#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFile.h"

void AddTaskResult(LValidateResults& results, bool isMessage, std::u16string_view text,
                   std::uint32_t line, std::uint32_t column) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = isMessage ? kValidateResultMessage : kValidateResultError;
  finding->description = std::u16string(text);
  finding->line = line;
  finding->column = column;
  results.AddFinding(std::move(finding));
}

void StampTaskResults(LValidateResults& results, std::u16string_view inputPath) {
  results.path = std::u16string(inputPath);
  results.time = static_cast<std::int64_t>(std::time(nullptr));
}

bool TaskTargetExists(std::u16string_view outputPath) {
  return !outputPath.empty() && PathExists(outputPath);
}

bool CheckTaskInput(std::u16string_view inputPath, std::u16string_view failed,
                    LValidateResults& results) {
  // A URL or an empty path names no local file to probe, so both pass here.
  if (inputPath.empty() || PathIsURL(inputPath)) return true;
  const std::u16string failure = FileReadFailure(inputPath);
  if (failure.empty()) return true;
  AddTaskResult(results, kTaskError, failed);
  // The caller's text is already HTML, but the system's reason is plain text and must be escaped
  // before it joins a description.
  AddTaskResult(results, kTaskError, u"Unable to read the input file " + EscapeHTMLText(failure));
  return false;
}

bool OpenTaskTarget(LConvertedFileWriter& writer, std::u16string_view outputPath,
                    LValidateResults& results) {
  // The folders a converted file is written into are made on demand; a
  // folder that cannot be made shows in the writer's finding.
  const std::filesystem::path folder =
      std::filesystem::path(FileNameToBytes(outputPath)).parent_path();
  // A bare name such as out.csv has an empty parent path, which leaves nothing to create.
  if (!folder.empty()) {
    const std::u16string folderText = Utf8ToUtf16(folder.string());
    if (!PathExists(folderText)) CreateFolderPath(folderText);
  }
  return writer.Open(outputPath, results);
}

bool WriteTaskTarget(LMemChunkBuffer& buffer, std::u16string_view outputPath, TextEncoding encoding,
                     bool byteOrderMark, LValidateResults& results) {
  LConvertedFileWriter writer(encoding, byteOrderMark);
  if (!OpenTaskTarget(writer, outputPath, results)) return false;
  return writer.Commit(buffer, results);
}
