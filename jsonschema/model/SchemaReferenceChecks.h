#pragma once
// The reference steps of the recursive walks over a schema tree: following a
// node's "$ref" (and "$recursiveRef" / "$dynamicRef") into its target, with
// findings for references that cannot be resolved or that run in a circle, and
// the walk over a node's children with the "$ref" sibling rule of drafts 04 to
// 07. The walks themselves (the schema analysis, the sub-schema walk) plug in
// through the callback interfaces below.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "jsonschema/model/JSONSchemaReferences.h"

class LDocumentLoader;
class LJSONSchemaNode;

// Issue codes recorded by the reference checks.
enum : int32_t {
  kSchemaIssueAmbiguousKeyword = 3,  // "Ambiguous keyword \"K\""
  kSchemaIssueUnresolvedReference =
      5,  // "Can't resolve schema location ..." / "Can't load schema from ..."
  kSchemaIssueRecursiveReference = 6,       // "Recursive reference R"
  kSchemaIssueIgnoredRefSibling = 17,       // keyword beside "$ref" in drafts 04 to 07
  kSchemaIssueUnresolvedRecursiveRef = 24,  // "Can't resolve $recursiveRef schema location."
};

struct LJSONSchemaAnalysisRecords;

// What the schema analysis provides to the reference checks.
class LJSONSchemaAnalysisCallbacks {
public:
  // Analyses one node with the same records (and recurses through the checks).
  virtual void AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records) = 0;
  // Records an issue on `node`, at most once per (node, code); `keyword`, when
  // not null, is appended to the node's pointer.
  virtual void AddSchemaIssue(LJSONSchemaNode* node, int32_t code, const std::u16string& text,
                              const char16_t* keyword) = 0;

protected:
  ~LJSONSchemaAnalysisCallbacks() = default;
};

// The records the analysis walk threads through every call; they belong to
// whoever starts the walk.
struct LJSONSchemaAnalysisRecords {
  LJSONSchemaWalkStack walkStack;
  bool flag = false;                          // handed on to AnalyzeSchemaNode unchanged
  std::set<LJSONSchemaNode*> activeSet;       // reference targets on the current path
  std::set<LJSONSchemaNode*> definitionsSet;  // filled by the analysis
  std::set<LJSONSchemaNode*> referencedSet;   // every target reached through "$ref"
  // Every "$ref" met, with its target (null when its fragment did not resolve).
  std::set<std::pair<LJSONSchemaNode*, LJSONSchemaNode*>> referencePairs;
  const LJSONSchemaPoolLookupInterface* pool = nullptr;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LDocumentLoader* loader = nullptr;
  LJSONSchemaReferenceSets referenceSets;
  LJSONSchemaDynamicAnchorIndex dynamicAnchors;  // the analysis passes none
  LJSONSchemaAnalysisCallbacks* callbacks = nullptr;
};

// Follows the node's references; true when the node holds "$ref" (whether or
// not it resolved).
bool CheckSchemaReferences(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records);

// Checks and analyses the node's children: keywords beside "$ref" (drafts 04 to
// 07) and keywords met twice.
void CheckRefSiblingKeywords(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                             bool schemaPosition, bool hasRef);

struct LJSONSchemaSubSchemaWalk;

// What the sub-schema walk provides to its reference step.
class LJSONSchemaSubSchemaWalkCallbacks {
public:
  // Walks `node` as part of the document at `documentLocation`.
  virtual void WalkSubSchemas(LJSONSchemaNode* node, const std::u16string& documentLocation,
                              LJSONSchemaSubSchemaWalk& walk) = 0;

protected:
  ~LJSONSchemaSubSchemaWalkCallbacks() = default;
};

// The arguments of the sub-schema walk, lent by its caller.
struct LJSONSchemaSubSchemaWalk {
  // Document location -> schema pointers listed there.
  std::map<std::u16string, std::set<std::u16string>> pointerLists;
  LJSONSchemaWalkStack walkStack;
  const LJSONSchemaPoolLookupInterface* pool = nullptr;
  LJSONSchemaLoadedDocuments loadedDocuments;
  LDocumentLoader* loader = nullptr;
  LJSONSchemaReferenceSets referenceSets;
  LJSONSchemaDynamicAnchorIndex dynamicAnchors;
  LJSONSchemaSubSchemaWalkCallbacks* callbacks = nullptr;
};

// The reference step of the sub-schema walk: walks each target not yet in
// `visited`; reports nothing. True when the node holds "$ref".
bool WalkReferencedSchemas(LJSONSchemaNode* node, LJSONSchemaSubSchemaWalk& walk,
                           std::set<LJSONSchemaNode*>& visited);
