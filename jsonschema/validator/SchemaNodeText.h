#pragma once
// Small readings of schema node texts shared by the keyword checks of the
// tree and the streaming validator.

#include <string>
#include <string_view>

class LJSONSchemaNode;

// True when `text` equals the lower-case ASCII `word` ignoring ASCII case.
bool EqualsNoCase(const std::u16string& text, const char16_t* word);
// A name or value text as stored (JSON escapes kept) decoded to its characters.
std::u16string DecodedSchemaText(const std::u16string& text);
// True for a schema written as the value true or false.
bool IsBooleanSchema(const LJSONSchemaNode* node);

// Member names compare by the characters they stand for: a schema written
// with "caf\u00e9" names the member café. `a` and `b` are escaped as in the
// source text.
bool SameMemberName(std::u16string_view a, std::u16string_view b);
// The child of `group` whose name stands for the member `name`; `decoded`
// tells whether `name` is already decoded (streaming) or escaped as in the
// source text (the tree). Null when none.
LJSONSchemaNode* FindChildByMemberName(const LJSONSchemaNode* group, std::u16string_view name,
                                       bool decoded);
