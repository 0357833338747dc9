#pragma once
// Locale-independent lower-casing of UTF-16 text, for comparisons that ignore
// letter case (file names, extensions, wildcard patterns).
//
// It maps the upper-case letters of Basic Latin, Latin-1, Latin Extended-A,
// Greek and Cyrillic to their lower-case forms one code unit for one; other
// characters stay as they are.

#include <string>
#include <string_view>

char16_t LowerCaseChar(char16_t c);
std::u16string LowerCaseText(std::u16string_view text);
// True when both texts are equal after LowerCaseText.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
