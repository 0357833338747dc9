#pragma once
// Generating a JSON Schema (draft-07) from instance data: the types seen at
// every position, the member names of objects as "properties" and, for
// arrays, one alternative per item type under "items" / "oneOf". The input is
// the instance path table that the tree-building parse sink collects in its
// instance-data mode (member names quoted).
//
// The result is a document wrapper node (type flags 2, draft-07) whose only
// child is the schema object; callers write that child with WriteJSON.

#include <memory>
#include <string>

#include "json/JSONInterfaceImpl.h"

class LJSONSchemaNode;

// Merges every entry of `table`, smallest path first, and empties it. Null
// when the table is empty.
std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromInstancePaths(LJSONInstancePathMap& table);

// The wrapper with its schema object ("$schema" and "description" set), for
// callers that merge entries in batches while a document is being parsed.
std::unique_ptr<LJSONSchemaNode> CreateGeneratedSchemaWrapper();

// Merges one table entry into the tree below `wrapper`. An entry's parent
// path must have been merged before (the table's order guarantees it).
void MergeInstanceIntoGeneratedSchema(const std::u16string& path,
                                      const LJSONInstanceValueInfo& value,
                                      LJSONSchemaNode* wrapper);

// Adds the array flag to `node` and gives it a new items group holding an
// empty oneOf group; returns the items group.
LJSONSchemaNode* MakeArraySchema(LJSONSchemaNode* node);

// The first alternative of the items group's oneOf whose type flags contain
// the type flag of the value's kind, else a new alternative of exactly that
// flag appended to the oneOf. Integers and fractions meet in one alternative
// of type number, so that the alternatives never overlap. Null when the items
// group has no oneOf group.
LJSONSchemaNode* FindOrAddItemAlternative(LJSONSchemaNode* items,
                                          const LJSONInstanceValueInfo& value);
