#pragma once
// The mode "-dsigverify": verifies the XML signatures of one or more files,
// prints one outcome line per file and, when asked, writes an expert
// diagnostics report per file as JSON, XML or HTML. Exit codes: 0 every
// signature valid and every report written; -1 a signature invalid (no
// report failure after it); 5 a report not written (no invalid signature
// after it); 2 invalid arguments, nothing verified.

#include <string>
#include <string_view>

inline constexpr int kExitSignatureInvalid = -1;
inline constexpr int kExitSignatureArguments = 2;
inline constexpr int kExitSignatureReportNotWritten = 5;

int RunSignatureVerification(int argc, const char16_t* const* argv);

// "normal" 0, "failure" 1, "verbose" 2 in any case; false for anything else.
bool ParseDiagnosticsLevel(std::u16string_view word, int& level);
// "json" 0, "xml" 1, "html" or "htm" 2 in any case; false for anything else.
bool ParseReportFormat(std::u16string_view word, int& format);
// 0 "json", 1 "xml", anything else "html".
std::u16string ReportFormatExtension(int format);
// `folder` without trailing separators, '/', the input's file name without
// its last extension (kept whole when its only dot starts it; "signature"
// without an input), ".dsig-diagnostics." and the format's extension.
std::u16string MakeExpertReportPath(std::u16string_view folder, std::u16string_view inputPath,
                                    int format);
