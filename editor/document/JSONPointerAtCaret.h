#pragma once
// The JSON Pointer (or JSONPath) of the caret in the text view: the member
// whose name comes last before the caret, or, without a name before it (an
// array at the top, "[1,2,3]"), the value at the caret itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/document/StyledTextReader.h"

// `text` is the whole text the reader shows; `mode` a path style of
// json/JSONParseLevel.h (kJSONPathStylePointer, kJSONPathStyleDotted). False with `message` when
// the caret has no position or the finder cannot place it (a syntax error first, or no value
// there).
bool FindJSONPointerAtCaret(const LStyledTextReader& reader, std::u16string_view text,
                            std::int64_t caret, std::uint8_t mode, std::u16string& pointer,
                            std::u16string& message);
