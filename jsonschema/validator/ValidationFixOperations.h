#pragma once
// The JSON Patch operations of the proposed fixes, one text per operation
// object, for example
//   { "op": "add", "path": "/address/city", "value": "" }
// Pointers inside the texts name every member by its decoded name escaped as
// a JSON Pointer reference token ("a/b" becomes "a~1b"), and the whole
// pointer is escaped as JSON string content, so each operation applies to the
// node it is about whatever its name holds.

#include <cstdint>
#include <string>

#include "jsonschema/validator/ValidationFix.h"

class LJSONNode;
class LJSONSchemaNode;
class LSampleRandom;

// What the operations take from the validator: the value a fix inserts.
class LFixValueSource {
public:
  // The JSON text of one value that `schemaNode` accepts (a placeholder or a
  // sample, as the fix list asks).
  virtual void BuildSampleValueText(LJSONSchemaNode* schemaNode, std::u16string& text) = 0;
  // The generator that picks an "enum" entry.
  virtual LSampleRandom& GetRandom() = 0;

protected:
  ~LFixValueSource() = default;
};

// A const value written as JSON that reaches this many bytes drops its fix.
inline constexpr size_t kMaxConstFixBytes = 10485760;

// Fills `fix` for `fixType` (its pointers, property name, schema pointer,
// structure flag and operations) for the instance node `instance` and the
// schema node whose keyword asks for it. False when the type's conditions
// leave nothing to propose (a property not declared under "properties", not
// exactly one sub-schema for an array item, no "enum" or "const"): the fix is
// then not to be added. The root-value fix (type 3) has no instance node and
// may carry no operation.
//
// For the property fixes (types 0, 1, 2 and 5) `instance` is the object and
// `propertyName` the member's name as the tree stores it.
bool BuildFixOperations(int32_t fixType, const LJSONNode* instance, LJSONSchemaNode* schemaNode,
                        const std::u16string& propertyName, LFixValueSource& values,
                        LValidationFixOperation& fix);

// The JSON text of a literal held as schema nodes ("const", "enum" entries):
// strings in quotes with their escapes as stored. False, with `text` cut
// short, when it would reach `limit` UTF-16 units.
bool WriteSchemaLiteralJSON(const LJSONSchemaNode* literal, std::u16string& text, size_t limit);

// A JSON Pointer of `node` whose tokens are decoded names escaped as
// reference tokens, for use as a JSON Patch path.
std::u16string BuildPatchPointer(const LJSONNode* node);
