#pragma once
// Bytes that may not be UTF-8 (file names as the file system gives them)
// shown to people without losing any of them, and carried through the
// system's UTF-16 texts so that they open the very file they came from.

#include <string>
#include <string_view>

// Well-formed UTF-8 decoded, each byte that starts no well-formed sequence
// written as "\xHH" (upper-case hex): two different names never show alike
// unless one holds such an escape as text.
std::u16string Utf8ToUtf16Escaped(std::string_view bytes);

// A file name's bytes as text without loss: well-formed UTF-8 decoded, each
// byte that starts no well-formed sequence (always 0x80 or above) kept as
// the lone low surrogate U+DC00 + byte, which no decoded text holds. The
// name of another file (the same name decoded with U+FFFD) stays apart.
std::u16string FileNameToText(std::string_view bytes);
// The bytes FileNameToText was given: each lone surrogate U+DC80..U+DCFF
// becomes its byte again, the rest is UTF-8 as Utf16ToUtf8 gives it. Every
// opener of a path that can come from a folder walk goes through it.
std::string FileNameToBytes(std::u16string_view text);
// A path of FileNameToText shown as Utf8ToUtf16Escaped shows its bytes.
std::u16string ShownFileName(std::u16string_view text);
