#pragma once
// Bytes that may not be UTF-8 (file names as the file system gives them)
// shown to people without losing any of them.

#include <string>
#include <string_view>

// Well-formed UTF-8 decoded, each byte that starts no well-formed sequence
// written as "\xHH" (upper-case hex): two different names never show alike
// unless one holds such an escape as text.
std::u16string Utf8ToUtf16Escaped(std::string_view bytes);
