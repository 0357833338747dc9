#pragma once
// Encoding text in an encoding given by its name, for names outside the
// numbered table of TextEncoding.h (an XML declaration may name any encoding
// the system's iconv knows, such as "ISO-8859-15" or "KOI8-R"). Defined in
// TextEncoding.cpp beside the numbered encodings, which convert the same way.

#include <string>
#include <string_view>

// Encodes UTF-16 text with iconv into the encoding `iconvName`. Characters the
// encoding cannot hold become '?'; `lossless` (optional) tells whether that
// happened. False, with `bytes` empty, when iconv does not know the name.
bool EncodeTextWithIconv(std::u16string_view text, const char* iconvName, std::string& bytes,
                         bool* lossless = nullptr);

// The same for a name taken from a document: only names made of ASCII
// letters, digits and "-_.:" are given to iconv.
bool EncodeTextByName(std::u16string_view text, std::u16string_view name, std::string& bytes,
                      bool* lossless = nullptr);
