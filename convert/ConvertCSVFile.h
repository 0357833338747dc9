#pragma once
// Writing a CSV output (JSON or XML) into a file as UTF-8 without byte-order
// mark while the records are read.

#include <cstdint>
#include <string_view>

#include "convert/LCSV2Output.h"
#include "foundation/LValidateResults.h"

// Runs `output` over its reader (all records when `recordLimit` is below 1)
// and replaces `targetPath` with the result once it is complete; a failure
// leaves the target as it was and adds an error finding to `results`.
// Characters of the input that XML cannot hold are reported as a warning.
// `progress` (may be null) is told of every record.
bool WriteCSVOutputToFile(LCSV2OutputBase& output, std::int32_t recordLimit,
                          std::u16string_view targetPath, LValidateResults& results,
                          LCSV2OutputBaseCallbackInterface* progress = nullptr);
