#pragma once
// Findings of signing and verification runs: each step adds a message,
// warning or error with the location path of the signature it concerns.
// Descriptions are markup, as every finding's: texts taken from documents or
// certificates are escaped where the diagnostics insert them.

#include <string>
#include <string_view>
#include <xercesc/util/XercesDefs.hpp>

#include "foundation/LValidateResults.h"

// Appends a finding of `kind` (kValidateResultWarning, ...Error, ...Message);
// nothing without results.
void AppendDiagnosticFinding(LValidateResults* results, int kind, std::u16string_view text,
                             std::u16string_view xpath);

// Inserts the outcome of a verification before every other finding: a
// message when `valid`, an error otherwise.
void InsertVerificationOutcome(LValidateResults* results, bool valid, std::u16string_view text,
                               std::u16string_view xpath);

// The text of a string of the signature library; empty for none.
std::u16string LibraryStringText(const XMLCh* text);
