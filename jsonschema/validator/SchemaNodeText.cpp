/*
 * Compares and decodes schema names and texts, which are stored with their JSON escapes kept. The
 * comparisons try the plain texts first and decode when a backslash shows that an escape may be
 * present. FindChildByMemberName relies on SameMemberName for a name that is still escaped, and
 * decodes the child's name itself when the caller's name is already plain characters.
 */
#include "jsonschema/validator/SchemaNodeText.h"

#include "foundation/JSONEscape.h"
#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"

bool EqualsNoCase(const std::u16string& text, const char16_t* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != word[i]) return false;
  }
  return i == text.size();
}

std::u16string DecodedSchemaText(const std::u16string& text) {
  if (text.find(u'\\') == std::u16string::npos) return text;
  std::u16string decoded(text);
  int count = 0;
  UnescapeJSONString(decoded, count);
  return decoded;
}

bool IsBooleanSchema(const LJSONSchemaNode* node) {
  return node->GetJSONKind() == kJSONNodeKindValue && node->GetValueSubtype() == kJSONValueBoolean;
}

bool SameMemberName(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  const bool escaped =
      a.find(u'\\') != std::u16string_view::npos || b.find(u'\\') != std::u16string_view::npos;
  return escaped && JSONStringTextsEqual(a, b);
}

LJSONSchemaNode* FindChildByMemberName(const LJSONSchemaNode* group, std::u16string_view name,
                                       bool decoded) {
  for (LJSONSchemaNode* child : group->GetChildren()) {
    const std::u16string& childName = child->GetName();
    // A decoded name may hold a real backslash, so it is not decoded again; here just the child's
    // name goes through the decoder.
    if (decoded ? (childName == name || (childName.find(u'\\') != std::u16string::npos &&
                                         DecodeJSONStringText(childName) == name))
                : SameMemberName(childName, name))
      return child;
  }
  return nullptr;
}
