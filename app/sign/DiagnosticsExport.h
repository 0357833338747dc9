#pragma once
// The export of a signature verification's findings as an expert report:
// the file name the save dialog proposes for it.

#include <string>
#include <string_view>

class LValidateResults;

// The proposed report name: a base name and "-dsig-diagnostics.html". The
// base is the active document's display name when the document's own results
// (`documentResults`, may be null) are a verification's and belong to the same
// file as `exported`; otherwise the exported set's path; without either
// "signature-diagnostics". A name found loses its extension.
std::u16string DiagnosticsReportDefaultName(const LValidateResults& exported,
                                            const LValidateResults* documentResults,
                                            std::u16string_view documentPath,
                                            std::u16string_view documentDisplayName);
