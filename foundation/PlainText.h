#pragma once
// The plain text of a finding's HTML description, for the outputs that are
// not HTML (the terminal, text and XML logs), which write it in their own form.

#include <string>
#include <string_view>

// The tags of the markup descriptions use (strong, b, i, em, code, font,
// span, u, tt) are dropped, a br tag becomes a line break, and character
// references (the five markup entities, "&nbsp;", decimal and hexadecimal
// ones) become their characters. Anything else, such as a "<" or "&" that
// starts no tag or reference of that kind, is kept as written.
std::u16string HTMLToPlainText(std::u16string_view html);
