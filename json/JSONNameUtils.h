#pragma once
// Text helpers shared by the JSON and schema code, the converters and the
// views: decoding JSON string escapes, making XML element names, wrapping
// text for diagram boxes, and writing one scalar value as JSON.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/JSONEscape.h"

class LMemChunkBuffer;
class LJSONSchemaNode;

// UnescapeJSONString, which decodes the escapes of a JSON string value, is
// declared with the other escaping functions in foundation/JSONEscape.h.

// The characters of `text` that can stay in an XML name: each is kept when the
// name built so far plus that character is a valid XML 1.0 or 1.1 name.
std::u16string WriteIdentifierChars(std::u16string_view text);

// A valid XML element name made from `text`: a valid name stays as it is, the
// empty text gives "tag", anything else keeps its name characters, or becomes
// the name characters of "tag_" + text when none are left. Null gives "".
std::u16string MakeXMLElementName(const char16_t* text);
std::u16string MakeXMLElementName(std::u16string_view text);

// Breaks `text` into lines of at most `width` characters (at least 8): at
// white space where possible, else after one of & , / ; = ?, else hard.
std::vector<std::u16string> WrapTextToLines(std::u16string_view text, int width);

// True for the characters after which WrapTextToLines may end a line: white
// space (by the C library's wide classification) and & , / ; = ?
bool IsLineBreakCharacter(char16_t c);

// Appends the JSON form of a scalar of the given value subtype: a string
// between quotes (escapes as stored), numbers and booleans as stored, "null"
// for null, nothing for other subtypes. The schema node is the value's owner;
// it does not change what is written.
void WriteJSONScalarValue(const LJSONSchemaNode* node, std::u16string_view valueText,
                          int valueSubtype, LMemChunkBuffer& output);
