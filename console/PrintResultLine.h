#pragma once
// Listing the findings of a check on standard output.

#include <string>

class LValidateResult;
class LValidateResults;

// For each finding: "Line: <l>, Col: <c> : " (only when it has no instance
// JSON Pointer) and the description on one line, then "Input location: " and
// "Schema location: " lines for the pointers it has, then an empty line.
void PrintResultLine(const LValidateResults& results);
// Appends the bytes PrintResultLine writes for one finding to `out`.
void AppendResultLineBytes(const LValidateResult& finding, std::string& out);
