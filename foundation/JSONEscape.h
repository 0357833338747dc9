#pragma once
// Escaping of texts that are written into JSON strings by hand (not through a
// serialiser), and decoding of the escape sequences that the JSON node tree
// keeps in its names and string values.

#include <cstddef>
#include <string>
#include <string_view>

// Where a text handed to EscapeJSONStringValue comes from.
enum class LEscapeSource {
  // Ordinary text: every character stands for itself, so "&amp;" stays "&amp;".
  PlainText,
  // Text that is still XML-escaped (messages of the XML library, XML attribute
  // values): the five named entities and numeric character references are
  // decoded as part of the escaping.
  XMLEscapedText,
};

// Appends one code unit of a text as content of a JSON string: backslash and
// double quote are escaped, backspace, form feed, carriage return, line feed
// and tab become \b \f \r \n \t, every other unit below 0x20 becomes \u00XX
// (lowercase hexadecimal digits), and all others are appended as they are. For
// UTF-16 texts (std::u16string) and UTF-8 bytes (std::string) alike.
template <typename String>
void AppendJSONEscapedUnit(String& out, typename String::value_type unit);

// Turns `text` into the content of a JSON string (without the quotes), each
// code unit as by AppendJSONEscapedUnit.
//
// With LEscapeSource::XMLEscapedText, "&apos;" "&quot;" "&amp;" "&lt;" "&gt;"
// are decoded to their characters and a numeric reference ("&#65;", "&#x41;")
// becomes a \uXXXX escape (a surrogate pair for characters above U+FFFF). A
// reference is read only when its ";" is at most 10 characters after the "&",
// decimal digits or a lowercase "x" and hexadecimal digits fill it completely,
// and it names a character up to U+10FFFF; otherwise it is kept as it is. Text
// produced by decoding is never decoded a second time: "&amp;lt;" gives "&lt;".
void EscapeJSONStringValue(std::u16string& text, LEscapeSource source = LEscapeSource::PlainText);

// Reads the numeric character reference that starts with "&#" at `at` of
// `text`: its ";" lies at most 10 characters after the "&", and decimal
// digits, or a lowercase "x" and hexadecimal digits, fill it completely (no
// sign, no blank), naming a character up to U+10FFFF. On success `code` is the
// character and `end` the position after the ";".
bool ReadNumericCharacterReference(std::u16string_view text, std::size_t at, char32_t& code,
                                   std::size_t& end);

// Appends a character as JSON escapes: "\u" and four lowercase hexadecimal
// digits, a surrogate pair of them for a character above U+FFFF.
void AppendJSONUnicodeEscape(std::u16string& out, char32_t code);

// Makes `text` safe inside a JSON string while keeping the escape sequences it
// already holds: \" \\ \b \f \n \r \t and \u are left as they are, any other
// backslash is doubled (so "\/" becomes "\\/"), an unescaped double quote gets
// a backslash, and control characters are escaped as by AppendJSONEscapedUnit.
void EscapeJSONStringInPlace(std::u16string& text);

// Decodes the JSON escape sequences of `text` in place: \" \\ \/ \b \f \n \r \t
// and \u with four hexadecimal digits (each \u gives one UTF-16 code unit, so a
// pair of them gives a surrogate pair). A backslash that starts no valid
// sequence is kept with the character after it. `count` receives the number
// of sequences decoded.
void UnescapeJSONString(std::u16string& text, int& count);
