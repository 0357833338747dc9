#pragma once
// Numbers read by their exact decimal value, whatever their size or form:
// 1e309 is larger than every double, 99999999999999999999 is an integer
// larger than 2^64, and 1e3, 1000 and 10.0e2 are the same count.

#include <cstdint>
#include <optional>
#include <string_view>

// -1, 0 or 1 as the number text `a` is less than, equal to or greater than
// `b`; no answer when either is no decimal number.
std::optional<int> CompareJSONNumberTexts(std::u16string_view a, std::u16string_view b);

// Whether the number text stands for a whole number (1, 1.0, 1e3, -2E2);
// false for fractions and for texts that are no number.
bool IsWholeJSONNumberText(std::u16string_view text);

// The non-negative whole number a count keyword ("maxLength": 1e3) stands
// for; counts beyond INT64_MAX give INT64_MAX, which no real count reaches.
// No answer for negative numbers, fractions and texts that are no number.
std::optional<int64_t> ReadJSONCountText(std::u16string_view text);
