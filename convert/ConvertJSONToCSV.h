#pragma once
// The JSON to CSV conversion: over a text or a file into a buffer, and from a
// JSON file into a CSV file in the settings' encoding.

#include <string>
#include <string_view>

#include "convert/LCSVOutputFromJSON.h"
#include "convert/LJSON2CSVSettings.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"

// The message that heads the input's errors in the caller's results.
inline constexpr char16_t kJSONToCSVErrorsMessage[] =
    u"The JSON parser reported one or more errors. Not all of the JSON input was converted.";

// Converts `text`, or the file at `path` when the text is empty (read block
// by block, never whole), into CSV text in `output`. When the input has
// errors the message above and then each error are added to `results`.
// True when the parse ran, also over input with errors; false when neither
// text nor path is given or the input cannot be set up.
bool ConvertJSONToCSV(std::u16string_view text, std::u16string_view path,
                      const LJSON2CSVSettings& settings, LMemChunkBuffer& output,
                      LValidateResults& results, LCSVOutputFromJSONCallbackInterface* callbacks);

// Converts the JSON file at `inputPath` into the CSV file `targetPath`,
// written in the settings' encoding (a byte-order mark only for UTF-16; an
// unset encoding writes UTF-8) while the input is read. The target is
// replaced only when the whole input converted without errors; otherwise it
// stays as it was and `results` says why. Characters the encoding cannot
// hold are written as '?' and reported as warnings.
// `writeFailed`, when given, tells a false result that comes from writing
// the target apart from one of the input.
bool ConvertJSONFileToCSVFile(std::u16string_view inputPath, const LJSON2CSVSettings& settings,
                              std::u16string_view targetPath, LValidateResults& results,
                              LCSVOutputFromJSONCallbackInterface* progress = nullptr,
                              bool* writeFailed = nullptr);
