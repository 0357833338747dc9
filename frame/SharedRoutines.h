#pragma once
// Small text routines that several windows share. None needs a window.

#include <cstdint>
#include <string>
#include <string_view>

// The integer part of a number text, rounded half away from zero, with groups
// of three digits joined by '.', whatever the user's locale: "1234567" gives
// "1.234.567". A negative number is put in parentheses ("(1.234)"). A text
// that is not a number gives an empty text.
std::u16string FormatNumberGrouped(std::u16string_view number);

// The status line of a long read of JSON input: "Processing JSON input at
// position: Line 1.234; Pos 56".
std::u16string JSONInputProgressText(std::int64_t line, std::int64_t position);

// Reads a decimal 64-bit integer. False at once for an empty text; otherwise
// the value read from the start of the text is stored (0 when none could be
// read) and the result says whether the whole text was consumed.
bool ParseDecimalInteger(std::u16string_view text, std::int64_t& value);

// The strftime format of a date and time in the order and with the separator
// of a locale's date format (nl_langinfo(D_FMT), "%d.%m.%Y" and the like):
// month-day-year, day-month-year or year-month-day, each followed by " %X".
// Empty when the date format follows none of the three orders. The separator
// is the text between the first two fields, at most 4 characters.
std::string DateTimeFormatForLocale(std::string_view localeDateFormat);

// A time (seconds since 1970) as local date and time in the user's date order
// and separator (the C library's current locale). Empty when the locale's date
// order is none of the three, when the time cannot be converted or when the
// text would exceed 127 characters.
std::u16string FormatLocalDateTime(std::int64_t time);
