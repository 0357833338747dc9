#pragma once
// The small log file that the lint and streaming validation modes write: the
// findings of one check as XML (a "log" element with one "file" element) or
// as JSON (an array holding the set's "file" object).

#include <string>

class LValidateResults;

// Writes the log of `results` to `path` as XML or JSON and prints where it
// went; an empty path writes nothing. The file is replaced in one step, so a
// failed write leaves the old file as it was. False, after an error message
// and without the "written" line, when the log could not be made or written.
bool WriteConsoleLog(const LValidateResults& results, const std::u16string& path, bool xmlForm);

// The exit code of the lint and streaming validation modes when their log
// cannot be written: the batch mode's code for a log output that could not
// be created.
inline constexpr int kExitConsoleLogNotWritten = 4;
