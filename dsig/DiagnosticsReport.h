#pragma once
// The expert diagnostics report of a signature verification: the results as
// JSON, XML or HTML, every line ended by CR LF, written as UTF-8 without a
// byte-order mark.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LValidateResults.h"

inline constexpr int kDiagnosticsReportJSON = 0;
inline constexpr int kDiagnosticsReportXML = 1;
inline constexpr int kDiagnosticsReportHTML = 2;

// "undefined", "warning", "error", "message"; "info" for any other kind.
std::u16string_view DSIGSeverityName(std::int32_t kind);

// Empties `out` and writes the report of `results` in `format` into it;
// false (and `out` empty) for an unknown format.
bool FormatDSIGDiagnosticsReport(const LValidateResults& results, int format, std::u16string& out);

// The format named by the path's extension: json, xml, html or htm in any
// case. False (and `format` unchanged) for anything else.
bool DiagnosticsReportFormatFromPath(std::u16string_view path, int& format);

// Writes the report to `outputPath` (missing folders created, an existing
// file replaced whole); false with the reason in `errorText`.
bool WriteDSIGDiagnosticsReport(const LValidateResults* results, std::u16string_view outputPath,
                                int format, std::u16string& errorText);
