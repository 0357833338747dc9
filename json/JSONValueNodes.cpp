/*
 * Adds single nodes to a JSON tree and reads boolean and string members back by name. A new node
 * is filled, named and linked to its parent before the parent's child list receives it. String
 * text is escaped on the way in and unescaped on a copy on the way out, so reading leaves the
 * node's stored form alone.
 */
#include "json/JSONValueNodes.h"

#include <memory>
#include <utility>

#include "foundation/JSONEscape.h"

LJSONNode* CreateJSONNodeWithValue(LJSONNode* parent, int kind, const char16_t* name,
                                   const char16_t* value, int subtype) {
  if (!parent) return nullptr;
  std::unique_ptr<LJSONNode> node;
  if (kind == kJSONNodeKindValue) {
    std::unique_ptr<LJSONNodeValue> valueNode = CreateJSONValueNode(subtype, nullptr);
    if (!valueNode) return nullptr;
    if (value) {
      std::u16string text(value);
      if (subtype == kJSONValueString) EscapeJSONStringValue(text);
      valueNode->SetValueText(std::move(text));
    }
    node = std::move(valueNode);
  } else {
    node = CreateJSONNode(kind);
    if (!node) return nullptr;
  }
  node->name = name ? name : u"";
  node->parent = parent;
  // The parent takes the node only once it is in the child list.
  parent->AddChild(node.get());
  return node.release();
}

namespace {
// Gives null both for a missing member and for one of another kind or subtype; the cast below
// relies on the kind test.
const LJSONNodeValue* FindValueMember(const LJSONNode& node, std::u16string_view memberName,
                                      int subtype) {
  const LJSONNode* member = node.FindChildByName(memberName);
  if (!member || member->kind != kJSONNodeKindValue || member->valueSubtype != subtype)
    return nullptr;
  return static_cast<const LJSONNodeValue*>(member);
}
}  // namespace

LJSONNode* LJSONNode::GetBooleanMember(std::u16string_view memberName, bool& value) const {
  const LJSONNodeValue* member = FindValueMember(*this, memberName, kJSONValueBoolean);
  if (!member) return nullptr;
  // Only the exact text "true" gives true; when the member is not found, `value` keeps what the
  // caller put in it.
  value = member->valueText == u"true";
  return const_cast<LJSONNodeValue*>(member);
}

LJSONNode* LJSONNode::GetStringMember(std::u16string_view memberName, std::u16string& value) const {
  const LJSONNodeValue* member = FindValueMember(*this, memberName, kJSONValueString);
  if (!member) return nullptr;
  // Decoding works in place, so it runs on a copy and the node keeps its escaped text.
  std::u16string text = member->valueText;
  int decoded = 0;
  UnescapeJSONString(text, decoded);
  value = std::move(text);
  return const_cast<LJSONNodeValue*>(member);
}
