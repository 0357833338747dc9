#pragma once
// Sample JSON documents from a schema: an empty document is validated with
// fix generation on, the proposed fixes are applied, and the two repeat until
// nothing changes any more or a limit is reached.

#include <cstdint>
#include <memory>
#include <vector>

#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/validator/ValidationFix.h"

class LDocumentLoader;
class LJSONNode;
class LJSONSchemaNode;
class LSampleRandom;

// At most this many fixes are applied in one generation.
inline constexpr int32_t kMaxSampleFixes = 2000;

// Builds the sample document for the schema tree `schemaRoot` (a document
// root node) into `document`, created empty even when no fix applies. Each
// pass validates the document with a fresh fix list (addOptional and
// sampleValues on) and applies every operation of every fix in order; an
// operation that does not parse or apply is skipped. The passes go on while
// a pass applied something, its fixes differ from the previous pass's, fewer
// than kMaxSampleFixes fixes were applied in all, and (with a `timeLimitMs`
// above 0) less time than that has passed; the last pass is always completed.
// With `collectApplied` a copy of each applied fix goes to `appliedFixes`.
// `loader` reads schemas that references name; `random` draws the samples,
// so a generator seeded alike gives the same document. Nothing happens for a
// null `schemaRoot`.
void GenerateSampleInstance(LJSONSchemaNode* schemaRoot, LJSONSchemaReferenceSets referenceSets,
                            std::unique_ptr<LJSONNode>& document,
                            std::vector<LValidationFixOperation>& appliedFixes, bool collectApplied,
                            LDocumentLoader* loader, int64_t timeLimitMs, LSampleRandom& random);
