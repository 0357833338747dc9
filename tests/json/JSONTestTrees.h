/*
 * Builds JSON node trees by hand for tests and writes them back as text. The leaf builders return
 * owning pointers; the container builders take those over, point the child's parent at the new
 * container and release the child into its list, so a test ends up holding just the outermost
 * pointer. Texts go in exactly as given, with no escaping or parsing, and the dump prints them the
 * same way, so comparing the dumps from before and after shows a change in names, values or order.
 */
#pragma once
// Small builders for node trees in tests that must not depend on the parser:
// Obj({{"a", Int("1")}}), Arr({Str("x"), Null()}), Doc(value).

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "json/JSONNode.h"

namespace testtrees {

using NodePtr = std::unique_ptr<LJSONNode>;

inline NodePtr Value(int subtype, std::u16string text) {
  auto node = CreateJSONValueNode(subtype, nullptr);
  node->valueText = std::move(text);
  return NodePtr(node.release());
}
inline NodePtr Str(std::u16string text) {
  return Value(kJSONValueString, std::move(text));
}
inline NodePtr Int(std::u16string text) {
  return Value(kJSONValueInteger, std::move(text));
}
inline NodePtr Dbl(std::u16string text) {
  return Value(kJSONValueDouble, std::move(text));
}
inline NodePtr Bool(bool b) {
  return Value(kJSONValueBoolean, b ? u"true" : u"false");
}
inline NodePtr Null() {
  return Value(kJSONValueNull, u"null");
}

struct Member {
  std::u16string name;
  // An initializer_list hands out const elements, so without mutable Obj could not release the
  // pointer.
  mutable NodePtr value;
};

inline NodePtr Obj(std::initializer_list<Member> members) {
  NodePtr object = CreateJSONNode(kJSONNodeKindObject);
  for (const Member& m : members) {
    m.value->name = m.name;
    m.value->parent = object.get();
    object->AddChild(m.value.release());
  }
  return object;
}

// The comma fold runs left to right, so items keep the argument order; no arguments give an empty
// array.
template <class... Items>
NodePtr Arr(Items... items) {
  NodePtr array = CreateJSONNode(kJSONNodeKindArray);
  (
      [&](NodePtr item) {
        item->parent = array.get();
        array->AddChild(item.release());
      }(std::move(items)),
      ...);
  return array;
}

inline NodePtr Doc(NodePtr value) {
  NodePtr doc = CreateJSONNode(kJSONNodeKindDocument);
  value->parent = doc.get();
  doc->AddChild(value.release());
  return doc;
}

}  // namespace testtrees

namespace testtrees {

// An order-preserving text of a tree (names and values as stored), to see
// that a tree did not change at all.
inline std::u16string Dump(const LJSONNode* node) {
  if (!node) return u"<null>";
  std::u16string out;
  if (!node->name.empty()) out += u"\"" + node->name + u"\":";
  switch (node->kind) {
    case kJSONNodeKindValue:
      if (node->valueSubtype == kJSONValueString) {
        out += u"\"" + static_cast<const LJSONNodeValue*>(node)->valueText + u"\"";
      } else {
        out += static_cast<const LJSONNodeValue*>(node)->valueText;
      }
      return out;
    case kJSONNodeKindObject:
      out += u"{";
      break;
    case kJSONNodeKindArray:
      out += u"[";
      break;
    default:
      out += u"<doc>(";
  }
  for (size_t i = 0; i < node->children.size(); ++i) {
    if (i) out += u",";
    out += Dump(node->children[i]);
  }
  out += node->kind == kJSONNodeKindObject ? u"}" : node->kind == kJSONNodeKindArray ? u"]" : u")";
  return out;
}

}  // namespace testtrees
