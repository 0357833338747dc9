#pragma once
// Formatting of a time value (seconds since 1970) as local time.

#include <cstdint>
#include <string>

// Converts `time` to local time and formats it with the strftime-style
// `format` ("%Y-%m-%dT%H:%M:%S", "%c", ...). `out` receives the text and is
// returned. It is empty for a null format, when the time cannot be converted
// (a year out of range) and when the result would not fit 127 characters.
// "%c" and the names of days and months follow the C library's current
// locale, which is "C" unless the program changed it.
std::u16string& FormatTime(std::int64_t time, std::u16string& out, const char16_t* format);
