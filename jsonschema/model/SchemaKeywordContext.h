#pragma once
// Reading what one schema node says into its walk context: the draft named by
// "$schema", the allowed types, the name, the constraint values, the format,
// the declared property, pattern and required names, and, on request, the
// display data the editor shows for a position (schema pointer and path,
// property rows, enumeration texts, information text).

#include <string>
#include <vector>

#include "jsonschema/model/JSONSchemaWalkContext.h"

class LJSONSchemaNode;

// Adds what `node` says to `context` (an inherited context keeps what it
// holds). The walk stack gives the base URI; callers fill a context before
// they push it. `display` also computes the display data.
void FillSchemaKeywordContext(const LJSONSchemaNode* node, LJSONSchemaWalkContext& context,
                              const LJSONSchemaWalkStack& walkStack, bool display);

// Appends the non-empty value texts of the node's "enum" group; objects and
// arrays in the enumeration are skipped.
void CollectSchemaEnumValues(const LJSONSchemaNode* node, std::vector<std::u16string>& texts);

// Sets the context's seven parent-group flags from the keyword group of
// `parent` (all false without a parent).
void SetWalkContextFlags(const LJSONSchemaNode* node, LJSONSchemaWalkContext& context,
                         const LJSONSchemaNode* parent);
