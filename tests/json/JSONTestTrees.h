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
