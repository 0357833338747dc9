#pragma once
// The identifiers and anchors of one schema document, filled while its tree is
// loaded and read by reference resolution. Keys are ordered by UTF-16 code
// units; entries with equal keys stay in insertion order. The record does not
// own the nodes: the tree does.

#include <map>
#include <string>

class LJSONSchemaNode;

struct LJSONSchemaReferenceSets {
  using Multimap = std::multimap<std::u16string, LJSONSchemaNode*>;

  Multimap identifiers;     // resolved "id" / "$id" of every schema that has one
  Multimap anchors;         // "$anchor" texts as written (2019-09 on)
  Multimap dynamicAnchors;  // "$dynamicAnchor" texts as written (2020-12 on)

  // The node of the first entry under `key`, or null.
  static LJSONSchemaNode* FindFirst(const Multimap& map, const std::u16string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
  }
};
