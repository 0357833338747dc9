#pragma once
// Finding the schema nodes that govern a position in a JSON instance: from a
// schema, follow the keywords that apply a sub-schema to a member or an item
// (properties, patternProperties, additionalProperties, items,
// additionalItems), the in-place groups (allOf, anyOf, oneOf, not, if/then/
// else, dependentSchemas ...) and references. The editor uses it for the
// value at the caret; schema generation to see how much of a path exists.

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json/JSONInterfaceImpl.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"

class LDocumentLoader;
class LJSONSchemaNode;

// The state of one lookup. Callers start each lookup with a fresh one (the
// reference sets of the schema document may be filled in).
struct LJSONSchemaInstanceLookup {
  LJSONSchemaWalkStack walkStack;
  // (target, segments left) for every reference being followed on the current
  // descent: the same target with the same segments is not entered twice.
  std::multiset<std::pair<const LJSONSchemaNode*, size_t>> referenceGuard;
  const LJSONSchemaPoolLookupInterface* pool = nullptr;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LDocumentLoader* loader = nullptr;
  LJSONSchemaReferenceSets referenceSets;
  LJSONSchemaDynamicAnchorIndex dynamicAnchors;
  // A member name that no keyword of a schema matches is also sought in the
  // schemas of its properties, one level down and deeper (what the editor
  // wants for a position its schema does not describe exactly). Schema
  // generation turns this off: there a name is only ever matched where it
  // stands, or a member of an inner object would take the place of an outer one.
  bool searchNamesBelow = true;

  // Results: a copy of the walk stack for each position found; its last
  // context holds the governing schema. The first result is the primary one.
  std::vector<LJSONSchemaWalkStack> results;
  // When nothing was found: the segments not matched and the walk stack at the
  // deepest schema reached.
  std::vector<std::u16string> remainingSegments;
  LJSONSchemaWalkStack stackAtStop;
};

// Walks from `node` along `segments` (member names in double quotes, array
// indexes unquoted). `value` is the instance value at the position (only its
// kind is used). `nested` is false in every call from outside.
void FindSchemaNodesForInstancePath(LJSONSchemaNode* node, std::vector<std::u16string> segments,
                                    const LJSONInstanceValueInfo& value,
                                    LJSONSchemaInstanceLookup& lookup, bool nested);

// Walks into `target` of the reference held by `referencing`; false when the
// target is null or already being walked with as many segments left.
bool FollowSchemaReference(LJSONSchemaNode* referencing, LJSONSchemaNode* target,
                           const std::vector<std::u16string>& segments,
                           const LJSONInstanceValueInfo& value, LJSONSchemaInstanceLookup& lookup,
                           bool nested);

// Splits an instance path ("/"-separated, member names quoted) into segments.
std::vector<std::u16string> SplitInstancePath(const std::u16string& path);

// The schema type flag of an instance value kind (kJSONValueString gives
// kSchemaTypeString and so on, kJSONValueDouble kSchemaTypeNumber,
// kJSONValueNotSet kSchemaTypeAny); any other kind 0.
uint32_t ValueSubtypeToSchemaTypeFlag(int32_t kind);
