#pragma once
// Whether one decimal number is an exact multiple of another, decided on
// their decimal texts: 0.0075 is a multiple of 0.0001 although neither has
// an exact binary form.

#include <optional>
#include <string_view>

// True or false when both texts are JSON numbers whose quotient can be
// decided exactly; no answer when a text is no number, the divisor is zero,
// or the digits needed would be unreasonably many (callers fall back to
// floating point then).
std::optional<bool> IsDecimalMultiple(std::u16string_view value, std::u16string_view divisor);
