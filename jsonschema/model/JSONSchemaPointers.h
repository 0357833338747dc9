#pragma once
// Pointer texts that name places in schemas and documents, the flattened
// location map of a schema, and the copy of a schema node's own data.

#include <cstdint>
#include <map>
#include <string>

#include "json/JSONNode.h"

class LJSONNode;
class LJSONSchemaNode;

// One entry of a location map. Kinds: the value kinds of json/JSONNode.h
// (kJSONValueString ... kJSONValueArray).
struct LJSONSchemaLocationEntry {
  int32_t kind = 0;
  std::u16string text;
};
// Pointer text -> entry; inserting a pointer already present keeps the old entry.
using LJSONSchemaLocationMap = std::map<std::u16string, LJSONSchemaLocationEntry>;

// BuildJSONPointer, the pointer of a document node, is declared with the node
// tree in json/JSONNode.h.

// Adds the locations of the subtree of `node`: objects, their types, keyword
// values and required marks, values and arrays.
void CollectTypeAndRequiredLocations(const LJSONSchemaNode& node, LJSONSchemaLocationMap& map);

// Copies group, type flags, JSON kind, value subtype, required mark, draft,
// min draft, name, value text and the keyword entries of `source` into
// `target`; children are not copied.
void CopySchemaNodeForView(LJSONSchemaNode& target, const LJSONSchemaNode& source);
