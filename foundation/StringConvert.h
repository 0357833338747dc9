#pragma once
// Conversions between the UTF-16 text used inside the system and the UTF-8 text
// at its edges (files, the console, process arguments, the GUI toolkit).
//
// Ill-formed input never fails: each ill-formed UTF-8 sequence or lone
// surrogate becomes U+FFFD, and the optional `valid` flag tells the caller that
// it happened.

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8, bool* valid = nullptr);
// Appends the UTF-16 form of `utf8` to `text`, as Utf8ToUtf16 gives it, with
// runs of ASCII widened directly: for blocks of files that are mostly ASCII.
void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& text);
std::string Utf16ToUtf8(std::u16string_view utf16, bool* valid = nullptr);
// Appends the UTF-8 form of `utf16` to `out`, as Utf16ToUtf8 gives it, with
// runs of ASCII narrowed four units at a time: `out` keeps its room, so a
// writer that converts block after block into one string allocates once.
void AppendUtf16AsUtf8(std::u16string_view utf16, std::string& out, bool* valid = nullptr);

// True when `utf8` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsWellFormedUtf8(std::string_view utf8);
// The offset of the first byte that starts no well-formed UTF-8 sequence (a
// stray or truncated sequence, an overlong form, an encoded surrogate), or
// std::string_view::npos when there is none.
std::size_t FindIllFormedUtf8(std::string_view utf8);

// Appends the UTF-16 form of one code point (U+FFFD for a value that is not a scalar value).
void AppendCodePoint(std::u16string& out, char32_t cp);
// The number of code points in `text`: a surrogate pair counts as one, a lone
// surrogate as one of its own.
std::size_t CountCodePoints(std::u16string_view text);
