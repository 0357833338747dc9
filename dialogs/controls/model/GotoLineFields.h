#pragma once
// The rules of the "Go to line" dialog's two number fields, without a window.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int64_t kGotoLineMaximum = 999999999;
inline constexpr std::int64_t kGotoPositionMaximum = 999999999999;

// Reads a whole number from 1 to `maximum` (blanks around it allowed); false
// for anything else, leaving `value` alone.
bool ReadGotoLineField(std::u16string_view text, std::int64_t maximum, std::int64_t& value);
// "Please enter an integer between 1 and 999999999."
std::u16string GotoLineRangeMessage(std::int64_t maximum);
