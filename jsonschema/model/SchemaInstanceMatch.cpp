// Equality of a literal value held as schema nodes (enum items, const values)
// with an instance node. It is the equality of JSON values that "enum",
// "const" and the patch "test" operation share: arrays in order, object members
// in any order. The walk keeps its own stack, so deeply nested literals are safe.

#include <utility>
#include <vector>

#include "json/JSONNode.h"
#include "json/JSONValueEquality.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

bool ScalarsEqual(const LJSONSchemaNode& literal, const LJSONNode& instance) {
  const int a = literal.GetValueSubtype();
  const int b = instance.valueSubtype;
  const LJSONValueText& text = static_cast<const LJSONNodeValue&>(instance).valueText;
  const bool aNumber = a == kJSONValueInteger || a == kJSONValueDouble;
  const bool bNumber = b == kJSONValueInteger || b == kJSONValueDouble;
  if (aNumber || bNumber)
    return aNumber && bNumber && JSONNumberTextsEqual(literal.GetValueText(), text);
  if (a != b) return false;
  if (a == kJSONValueString) return JSONStringTextsEqual(literal.GetValueText(), text);
  return literal.GetValueText() == text;
}

// The members of `instance` paired with the children of `literal` by decoded
// name; false when a name is missing or the counts differ.
bool PairMembers(const LJSONSchemaNode& literal, const LJSONNode& instance,
                 std::vector<std::pair<const LJSONSchemaNode*, const LJSONNode*>>& pending) {
  if (literal.GetChildCount() != instance.GetChildCount()) return false;
  std::vector<bool> used(instance.GetChildCount(), false);
  for (const LJSONSchemaNode* member : literal.GetChildren()) {
    bool found = false;
    for (size_t i = 0; i < instance.children.size(); ++i) {
      if (!used[i] && JSONStringTextsEqual(member->GetName(), instance.children[i]->name)) {
        used[i] = found = true;
        pending.emplace_back(member, instance.children[i]);
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

bool LJSONSchemaNode::MatchesInstanceNode(const LJSONNode* instance, bool compareNames,
                                          bool refuseGroups) const {
  if (!instance) return false;
  if (refuseGroups && keywordGroup != kSchemaGroupNone) return false;
  if (compareNames && instance->parent && instance->parent->kind != kJSONNodeKindArray &&
      !JSONStringTextsEqual(name, instance->name))
    return false;
  // Most literals are scalars: they need no stack.
  if (jsonKind == kJSONNodeKindValue)
    return instance->kind == kJSONNodeKindValue && ScalarsEqual(*this, *instance);

  std::vector<std::pair<const LJSONSchemaNode*, const LJSONNode*>> pending{{this, instance}};
  while (!pending.empty()) {
    auto [literal, value] = pending.back();
    pending.pop_back();
    if (literal->GetJSONKind() != value->kind) return false;
    switch (value->kind) {
      case kJSONNodeKindValue:
        if (!ScalarsEqual(*literal, *value)) return false;
        break;
      case kJSONNodeKindObject:
        if (!PairMembers(*literal, *value, pending)) return false;
        break;
      case kJSONNodeKindArray:
        if (literal->GetChildCount() != value->GetChildCount()) return false;
        for (size_t i = 0; i < value->children.size(); ++i)
          pending.emplace_back(literal->GetChildren()[i], value->children[i]);
        break;
      default:
        return false;
    }
  }
  return true;
}
