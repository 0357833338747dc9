#pragma once
// The results records of the conversion tasks and the helpers they share:
// findings, the target check and the one way a task writes its target.
//
// A task's target is written through an LConvertedFileWriter: the file is
// replaced only by the complete output, so a failed write leaves an existing
// target as it was and no half-written file behind.

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/ConvertedFileWriter.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "foundation/TextEncoding.h"

// The findings of an XML to JSON, JSON to XML or XML pretty-print task.
class LXML2JSONConvertTaskResults : public LValidateResults {
public:
  LXML2JSONConvertTaskResults() { status = kValidateStatusConversion; }
};

// The findings of a JSON to CSV task.
class LJSON2CSVConvertTaskResults : public LValidateResults {
public:
  LJSON2CSVConvertTaskResults() { status = kValidateStatusJSONToCSV; }
};

// Switches of AddTaskResult.
inline constexpr bool kTaskMessage = true;
inline constexpr bool kTaskError = false;

// Appends a finding with `text` (HTML) at `line` and `column`: a message when
// `isMessage`, else an error, which the error count counts.
void AddTaskResult(LValidateResults& results, bool isMessage, std::u16string_view text,
                   std::uint32_t line = 0, std::uint32_t column = 0);

// Path and time of a run that starts now.
void StampTaskResults(LValidateResults& results, std::u16string_view inputPath);

// True when `outputPath` names something that exists.
bool TaskTargetExists(std::u16string_view outputPath);

// False, with the error `failed` (HTML) and an error that names the file and
// the system's reason, when the local file `inputPath` cannot be opened for
// reading (missing, a folder, a link that leads nowhere, a file the user may
// not read). URLs pass.
bool CheckTaskInput(std::u16string_view inputPath, std::u16string_view failed,
                    LValidateResults& results);

// Opens `writer` on `outputPath`, creating its missing folders first. False
// with the writer's error finding in `results`.
bool OpenTaskTarget(LConvertedFileWriter& writer, std::u16string_view outputPath,
                    LValidateResults& results);

// Writes all of `buffer` (emptied once the target is open) as the new content of `outputPath` in
// `encoding`, with a byte-order mark when asked for. False with an error
// finding, the target left as it was, when anything failed.
bool WriteTaskTarget(LMemChunkBuffer& buffer, std::u16string_view outputPath, TextEncoding encoding,
                     bool byteOrderMark, LValidateResults& results);
