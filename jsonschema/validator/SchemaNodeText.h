#pragma once
// Small readings of schema node texts shared by the keyword checks of the
// tree and the streaming validator.

#include <string>

class LJSONSchemaNode;

// True when `text` equals the lower-case ASCII `word` ignoring ASCII case.
bool EqualsNoCase(const std::u16string& text, const char16_t* word);
// A name or value text as stored (JSON escapes kept) decoded to its characters.
std::u16string DecodedSchemaText(const std::u16string& text);
// True for a schema written as the value true or false.
bool IsBooleanSchema(const LJSONSchemaNode* node);
