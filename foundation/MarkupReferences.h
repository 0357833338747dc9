#pragma once
// Decoding of the character references in markup text. Every decoder of
// markup text reads the five entities through here, from the table that the
// escapers of foundation/MarkupEscape.h write them from.

#include <cstddef>
#include <string>
#include <string_view>

// The length of the markup entity ("&quot;" "&amp;" "&apos;" "&lt;" "&gt;")
// that starts at `at` of `text`, with its character in `c`; 0 when none
// starts there.
std::size_t MarkupEntityAt(std::u16string_view text, std::size_t at, char16_t& c);

// `text` with the five markup entities decoded in one scan from the start: what a decoding gives is
// not looked at again, so "&amp;lt;" gives "&lt;". Every other "&" is kept, as are numeric
// references.
std::u16string DecodeMarkupEntities(std::u16string_view text);
// The same over UTF-8 text.
std::string DecodeMarkupEntitiesUTF8(std::string_view text);

// The character that a reference's name stands for, the name taken without
// its "&" and ";": one of the five entities ("amp"), or a decimal ("#60") or
// hexadecimal ("#x3C", "#X3C") reference of one to eight digits. 0 for any
// other name, and for a reference to NUL, to a surrogate or beyond U+10FFFF.
char32_t MarkupReferenceCharacter(std::u16string_view name);
