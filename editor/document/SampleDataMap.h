#pragma once
// Which value of a schema's generated sample data belongs to which node of
// the schema: the sample tree is walked, each value's instance path is
// followed through the schema, and the schema node that governs it is
// mapped to it (the first value in document order wins).

#include <cstdint>
#include <string_view>

#include "foundation/DocumentRecords.h"

class LDocumentLoader;

// Sample data generation gives up after this many milliseconds.
inline constexpr std::int64_t kSampleTimeLimitMs = 10000;

// The sample data of a schema text: for well-formed JSON the schema tree,
// the generated sample tree, its text (indented by a tab, or by
// `indentCount` blanks when that is 0 or more) and the two maps go into
// `state`; otherwise `state` stays as it was.
void BuildSchemaSampleData(std::u16string_view schemaText, std::u16string_view schemaPath,
                           LDocumentLoader* loader, int indentCount, LJSONDocumentState& state);

// Fills the two maps of `state` from its schema tree and its sample tree;
// they stay empty without either.
void MapSchemaNodesToSampleData(LJSONDocumentState& state, LDocumentLoader* loader);

// The sample value of the schema node that `schemaPointer` (a JSON Pointer
// into the schema document) addresses. A pointer into a keyword of a schema
// (".../type") stands for that schema. Null when the pointer leads to no
// schema node or its node has no sample value.
const LJSONNode* FindSampleNodeForSchemaPointer(const LJSONDocumentState& state,
                                                std::u16string_view schemaPointer);
