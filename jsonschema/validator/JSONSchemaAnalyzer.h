#pragma once
// The schema analyzer: checks a JSON Schema document for authoring problems
// without validating any data. It runs the schema analysis over the whole
// schema, adds definitions that nothing in the walk refers to, and returns
// every finding in one results record.

#include <memory>
#include <set>
#include <utility>

#include "foundation/LValidateResults.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/SchemaAnalysis.h"

class LDocumentLoader;
class LJSONSchemaNode;

// The analyzer's results: status kSchemaAnalysis, one finding per issue. A
// finding's instance pointer is the schema pointer of the issue, because the
// analysed schema is the document the user is looking at.
class LValidateResultsJSONSchemaAnalyzer : public LValidateResults {
public:
  LValidateResultsJSONSchemaAnalyzer() { status = kValidateStatusSchemaAnalysis; }
};

using LJSONSchemaReferencePairs = std::set<std::pair<LJSONSchemaNode*, LJSONSchemaNode*>>;

class LJSONSchemaAnalyzer {
public:
  virtual ~LJSONSchemaAnalyzer() = default;

  // Analyses the tree under `root` (the document root of a built schema).
  // `activeSet`, `pool`, `loadedDocuments`, `loader` and `referenceSets` are
  // those of the schema analysis; `issues` and `referencePairs` are filled for
  // the caller. A definition that no "$ref" met in the walk reaches is
  // reported as "Definition never used in local schema." (uses from other
  // documents, "$recursiveRef" and "$dynamicRef" do not count). Null when
  // `root` is null or nothing was found.
  std::unique_ptr<LValidateResultsJSONSchemaAnalyzer> AnalyzeUnusedDefinitions(
      LJSONSchemaNode* root, std::set<LJSONSchemaNode*>& activeSet,
      const LJSONSchemaPoolLookupInterface* pool, LJSONSchemaLoadedDocuments& loadedDocuments,
      LDocumentLoader* loader, LJSONSchemaIssueList& issues,
      const LJSONSchemaReferenceSets& referenceSets, LJSONSchemaReferencePairs& referencePairs);
};

// The kind of finding an issue code becomes: warning for 0, 9 and 12, error
// for 4 and 5, message for every other code.
int32_t SchemaIssueFindingKind(int32_t issueCode);
