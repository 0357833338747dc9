#pragma once
// The values that fixes insert: fixed placeholders for the fixes offered in
// the editor, generated samples for sample-document generation.

#include <string>

class LJSONSchemaNode;

// The text a fix inserts when the fix list does not ask for samples, by the
// first type of the node in the order object "{}", array "[]", boolean
// "true", integer "42", number "42.1", string "\"\"", null "null". False
// for a node of any type.
bool PlaceholderValueText(const LJSONSchemaNode* schemaNode, std::u16string& text);

// The text when no value could be built.
inline constexpr char16_t kUnresolvedSampleText[] = u"\"Unresolved type - default string\"";
