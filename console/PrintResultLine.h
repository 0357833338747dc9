#pragma once
// Listing the findings of a check on standard output.

#include <string>

class LValidateResult;
class LValidateResults;

// For each finding: "Line: <l>, Col: <c> : " (when it has no instance JSON
// Pointer or a line) and the description's plain text, then "Input location: " and
// "Schema location: " lines for the pointers it has, then an empty line.
void PrintResultLine(const LValidateResults& results);
// Appends the bytes PrintResultLine writes for one finding to `out`.
void AppendResultLineBytes(const LValidateResult& finding, std::string& out);
