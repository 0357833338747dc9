#pragma once
// The text rules of the XML to JSON converter: which element and attribute
// texts are written as bare JSON numbers, and how a text becomes the content
// of a JSON string.

#include <string>
#include <string_view>

// True when the trimmed, non-empty `text` is written as a bare number: an
// integer that does not begin with "+" or "0", or a decimal with ".", ",",
// "e" or "E" that does not end with "." or ","; and in both cases a number of
// the JSON grammar, so that "-012", "00.5", ".5", "+1.5" and hexadecimal
// floats stay strings while "-3", "12", "1.5e3" and "-0" are numbers.
bool IsXML2JSONNumber(std::u16string_view text);

// The content of a JSON string (without the quotes) for text the parser
// delivered, in this order: backslash and double quote are escaped; the
// sequences "&apos;" "&quot;" "&amp;" "&lt;" "&gt;" that are still in the
// text are decoded a second time; numeric references ("&#65;", "&#x1F600;")
// become \u escapes, a surrogate pair above U+FFFF, while one with a sign or
// above U+10FFFF stays as written; backspace, form feed, CR, LF and tab become
// \b \f \r \n \t and every other character below U+0020 a \u escape.
std::u16string EscapeXML2JSONText(std::u16string_view text);
// Appends EscapeXML2JSONText(text) to `out`; a text that needs none of it is
// appended as it is.
void AppendEscapedXML2JSONText(std::u16string& out, std::u16string_view text);

// Space, tab, LF and CR: the white space the converter trims and skips.
inline bool IsXML2JSONSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
