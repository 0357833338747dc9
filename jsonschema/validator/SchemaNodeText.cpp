#include "jsonschema/validator/SchemaNodeText.h"

#include "foundation/JSONEscape.h"
#include "json/JSONNode.h"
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
