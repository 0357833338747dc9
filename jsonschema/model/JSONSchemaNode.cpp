/*
 * Holds the structural core of a schema tree node: ownership of children, lookup in the child list
 * and the keyword map, and the translation of group ids and type flags to their JSON Schema words.
 * Children are raw pointers that the node deletes, while parent links only point upwards and own
 * nothing. Lookups scan the children in document order or search the sorted keyword map. The free
 * functions at the end convert between type flags and names and share one switch as their source
 * of names.
 */
#include "jsonschema/model/JSONSchemaNode.h"

#include "json/JSONNode.h"

LJSONSchemaNode::LJSONSchemaNode(int32_t group, uint32_t flags, int32_t groupMinDraft)
    : keywordGroup(group), typeFlags(flags), minDraft(groupMinDraft) {}

LJSONSchemaNode::~LJSONSchemaNode() {
  // Subtrees are taken apart without recursion, so that a deeply nested
  // schema does not exhaust the stack, and without allocating: a tree is
  // also freed while a lack of memory unwinds its loading. The walk goes
  // down through the last child, taken from its parent's list, and back up
  // through the parent link set on the way down, deleting each node once
  // its list is empty.
  LJSONSchemaNode* node = this;
  while (true) {
    if (!node->children.empty()) {
      LJSONSchemaNode* child = node->children.back();
      node->children.pop_back();
      if (!child) continue;
      // The climb back relies on this link, so it is set anew here in case the child's own link
      // named another node.
      child->parent = node;
      node = child;
      continue;
    }
    // The node being destroyed is left to the delete that is already running; only its descendants
    // are deleted here.
    if (node == this) break;
    LJSONSchemaNode* above = node->parent;
    // This enters the destructor again, but with an empty list, so the nested call ends at once
    // and the depth stays at one.
    delete node;
    node = above;
  }
}

// A former parent's list is not changed, so a node listed twice would be deleted twice unless one
// list is emptied with ClearChildList first.
void LJSONSchemaNode::AddChild(LJSONSchemaNode* child) {
  if (!child) return;
  child->parent = this;
  children.push_back(child);
}

LJSONSchemaNode* LJSONSchemaNode::FindGroup(int32_t group) const {
  for (LJSONSchemaNode* child : children)
    if (child->keywordGroup == group) return child;
  return nullptr;
}

LJSONSchemaNode* LJSONSchemaNode::FindChildByName(std::u16string_view wanted,
                                                  size_t& position) const {
  for (position = 0; position < children.size(); ++position)
    if (children[position]->name == wanted) return children[position];
  return nullptr;
}

// When the key is absent, `text` keeps what it held before; GetRootSchemaPath relies on this for
// its empty result.
bool LJSONSchemaNode::GetKeywordValue(std::u16string_view key, std::u16string& text) const {
  auto it = keywords.find(std::u16string(key));
  if (it == keywords.end()) return false;
  text = it->second.text;
  return true;
}

bool LJSONSchemaNode::HasKeyword(std::u16string_view key) const {
  return keywords.count(std::u16string(key)) != 0;
}

void LJSONSchemaNode::SetKeywordValue(std::u16string_view key,
                                      const LJSONSchemaKeywordValue& value) {
  keywords.emplace(std::u16string(key), value);
}

std::u16string LJSONSchemaNode::GetKeywordAt(size_t index, LJSONSchemaKeywordValue& value) const {
  if (index >= keywords.size()) return {};
  auto it = keywords.begin();
  // Map iterators move one entry at a time, so the cost grows with the index; to visit the whole
  // map, iterate from KeywordsBegin instead.
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  value = it->second;
  return it->first;
}

namespace {
// Indexed by group id, so the order must follow the kSchemaGroup constants, and a new group needs
// both an entry here and a new kSchemaGroupLast. Slot 0 is null because KeywordNameView answers
// group 0 before it reads the table.
const char16_t* const kGroupKeywords[] = {
    nullptr,
    u"enum",
    u"properties",
    u"items",
    u"required",
    u"additionalProperties",
    u"patternProperties",
    u"oneOf",
    u"anyOf",
    u"allOf",
    u"definitions",
    u"default",
    u"dependencies",
    u"not",
    u"additionalItems",
    u"examples",
    u"propertyNames",
    u"contains",
    u"const",
    u"if",
    u"then",
    u"else",
    u"$vocabulary",
    u"dependentSchemas",
    u"dependentRequired",
    u"unevaluatedItems",
    u"unevaluatedProperties",
    u"contentSchema",
    u"prefixItems",
};
}  // namespace

std::u16string LJSONSchemaNode::GetKeywordName() const {
  return std::u16string(KeywordNameView());
}

std::u16string_view LJSONSchemaNode::KeywordNameView() const {
  if (keywordGroup == kSchemaGroupNone) return name;
  // Keeps the table index in range; an unknown group id gives an empty view.
  if (keywordGroup < 0 || keywordGroup > kSchemaGroupLast) return {};
  if (keywordGroup == kSchemaGroupDefinitions)
    return draft < kSchemaDraft2019 ? u"definitions" : u"$defs";
  return kGroupKeywords[keywordGroup];
}

std::u16string LJSONSchemaNode::GetRootSchemaPath() const {
  const LJSONSchemaNode* top = this;
  while (top->parent) top = top->parent;
  std::u16string path;
  top->GetKeywordValue(u"schema-path", path);
  return path;
}

// Matches a single flag only: 4 gives "object", but 12 (object and array together) gives an empty
// text, as do 1 and 2.
std::u16string SchemaTypeFlagToName(uint32_t flag) {
  switch (flag) {
    case kSchemaTypeObject:
      return u"object";
    case kSchemaTypeArray:
      return u"array";
    case kSchemaTypeString:
      return u"string";
    case kSchemaTypeInteger:
      return u"integer";
    case kSchemaTypeNumber:
      return u"number";
    case kSchemaTypeBoolean:
      return u"boolean";
    case kSchemaTypeNull:
      return u"null";
    default:
      return {};
  }
}

uint32_t SchemaTypeNameToFlag(std::u16string_view text) {
  static const uint32_t kFlags[] = {kSchemaTypeObject,  kSchemaTypeArray,  kSchemaTypeString,
                                    kSchemaTypeInteger, kSchemaTypeNumber, kSchemaTypeBoolean,
                                    kSchemaTypeNull};
  // Comparison is exact and case-sensitive. The result 0 is distinct from kSchemaTypeAny, which is
  // 1.
  for (uint32_t flag : kFlags)
    if (SchemaTypeFlagToName(flag) == text) return flag;
  return 0;
}

void SchemaTypeFlagsToNames(uint32_t flags, std::vector<std::u16string>& names) {
  static const uint32_t kOrder[] = {kSchemaTypeObject,  kSchemaTypeArray,  kSchemaTypeString,
                                    kSchemaTypeBoolean, kSchemaTypeNumber, kSchemaTypeInteger,
                                    kSchemaTypeNull};
  // Flags 96 (32 + 64) append "number" and then "integer"; the bits 1 and 2 append nothing.
  for (uint32_t flag : kOrder)
    if (flags & flag) names.push_back(SchemaTypeFlagToName(flag));
}

void JoinStringList(const std::vector<std::u16string>& texts, std::u16string& out) {
  for (const auto& text : texts) {
    out += text;
    out += u", ";
  }
}
