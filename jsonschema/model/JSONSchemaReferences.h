#pragma once
// Finding the schema node that a "$ref", "$recursiveRef" or "$dynamicRef"
// names: by JSON Pointer or anchor in the same document, by identifier in
// another resource of the document, in a schema pool, in a document loaded
// earlier, or in a document loaded now through the caller's loader.
//
// The resolver keeps nothing between calls: it works on the state its callers
// lend (reference sets, loaded documents, pool, loader, walk stack). It never
// recurses into the documents it finds, so reference cycles cannot make it
// loop; a missing document gives a null target.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/model/JSONSchemaWalkContext.h"

class LDocumentLoader;
class LJSONSchemaNode;

// A schema pool as the resolver sees it (the validator's pools implement it).
class LJSONSchemaPoolLookupInterface {
public:
  virtual size_t GetEntryCount() const = 0;
  // The schema registered under `location` by the first entry that has it, or null.
  virtual LJSONSchemaNode* FindRegisteredSchema(std::u16string_view location) const = 0;

protected:
  ~LJSONSchemaPoolLookupInterface() = default;
};

// One external schema document loaded while resolving.
struct LJSONSchemaLoadedDocument {
  std::shared_ptr<LJSONSchemaNode> root;  // the document root node
  LJSONSchemaReferenceSets sets;          // filled while it was loaded
};
// Ordered by the identity of the root node; searches take the first match.
using LJSONSchemaLoadedDocuments = std::map<const LJSONSchemaNode*, LJSONSchemaLoadedDocument>;

// What ResolveSchemaReferenceUri found out.
struct LJSONSchemaReferenceResolution {
  std::u16string referenceText;  // the keyword's value as written
  // Pointer or anchor still to apply, starting with "#" (percent-decoded, then
  // JSON-escaped), or empty when the target is final.
  std::u16string fragment;
  std::u16string location;  // resolved document location of the reference
  LJSONSchemaNode* target = nullptr;
  bool hasFragment = false;  // the reference text holds "#"
  bool found = false;        // found by identifier or anchor: no pointer to apply
  bool loaded = false;       // a document was loaded for this reference
  // Why the document of the reference could not be had (loader, parse or
  // build), when it was looked for and not found.
  std::u16string error;
};

// The base URI of the innermost schema resource on the walk stack, or empty.
std::u16string ComputeScopeBaseURI(const LJSONSchemaWalkStack& stack);

// `location` resolved against the identifiers or the document of `node`
// (drafts 04 to 07).
std::u16string ResolveReferenceLocation(std::u16string_view location, const LJSONSchemaNode* node,
                                        int32_t draft);

// The loaded document that has `location` as an identifier (then `found` is
// set and the identified node returned) or as its location (its root node).
LJSONSchemaNode* FindLoadedSchemaByURI(std::u16string_view location,
                                       LJSONSchemaLoadedDocuments& documents, bool& found,
                                       const LJSONSchemaReferenceSets** documentSets = nullptr);

// Loads, parses and builds the document at `location` and adds it to
// `documents`; its root node, or null when the loader, the parse or the build
// fails (nothing is added then; `error`, when given, tells why).
LJSONSchemaNode* LoadReferencedSchemaDocument(std::u16string_view location,
                                              LJSONSchemaLoadedDocuments& documents,
                                              LDocumentLoader* loader,
                                              std::u16string* error = nullptr);

// Resolves the keyword (normally "$ref") of `node`. False when the node does
// not hold the keyword. The caller then applies the fragment with
// ApplyReferenceFragment. `sets` may be replaced by those of a document
// loaded for the reference (2019-09 and later).
bool ResolveSchemaReferenceUri(LJSONSchemaNode* node, std::u16string_view keyword,
                               const LJSONSchemaWalkStack& stack,
                               const LJSONSchemaPoolLookupInterface* pool,
                               LJSONSchemaLoadedDocuments& documents, LDocumentLoader* loader,
                               LJSONSchemaReferenceSets& sets,
                               LJSONSchemaReferenceResolution& result);

// The node a resolution leads to: the target itself when it was found by
// identifier or anchor, else the fragment followed from the target. Null when
// the reference cannot be resolved.
LJSONSchemaNode* ApplyReferenceFragment(const LJSONSchemaReferenceResolution& result);

// One entry of the dynamic-anchor index: the schema resource that declares a
// "$dynamicAnchor" and the schema that carries it.
struct LJSONSchemaDynamicAnchorEntry {
  LJSONSchemaNode* resource = nullptr;
  LJSONSchemaNode* anchor = nullptr;
};
using LJSONSchemaDynamicAnchorIndex = std::multimap<std::u16string, LJSONSchemaDynamicAnchorEntry>;

// Kinds of a dynamic-scope record.
enum : int32_t {
  kDynamicScopeHitTaken = 2,  // the hit the reference resolved to
};

// One dynamic-scope hit, for the debugger.
struct LJSONSchemaDynamicScopeRecord {
  int32_t kind = 0;  // kDynamicScopeHitTaken for the hit that was taken
  LJSONSchemaNode* anchor = nullptr;
  std::u16string text;
  std::u16string schemaPath;            // schema path of the walk context of the hit
  bool matchedThroughAncestry = false;  // the context's schema lies inside the resource
};

// The schema resource a node belongs to: the nearest node (itself or an
// ancestor) with an identifier, else the top-level schema.
LJSONSchemaNode* FindSchemaResource(LJSONSchemaNode* node);
// Adds every dynamic anchor of `sets` to `index`.
void AddDynamicAnchorsToIndex(const LJSONSchemaReferenceSets& sets,
                              LJSONSchemaDynamicAnchorIndex& index);

// Resolves "$recursiveRef" (2019-09) or "$dynamicRef" (2020-12 and draft 5)
// of `node` against the dynamic scope on the walk stack. True with a target.
bool ResolveRecursiveOrDynamicRef(LJSONSchemaNode* node, const LJSONSchemaWalkStack& stack,
                                  LJSONSchemaNode*& target, int32_t draft,
                                  const LJSONSchemaDynamicAnchorIndex& index,
                                  LJSONSchemaReferenceSets& sets,
                                  const LJSONSchemaPoolLookupInterface* pool,
                                  std::vector<LJSONSchemaDynamicScopeRecord>& records);

// The node a JSON Pointer (starting with "#", or with "/") names from `node`:
// "#" steps to the schema resource, names step to children, groups and
// keywords; null when the pointer leads nowhere.
LJSONSchemaNode* FindSchemaNodeByPointer(LJSONSchemaNode* node, std::u16string_view pointer);

// Anchor and scope lookups.
// The first node registered under `name`; with a non-empty `base`, the first
// whose resource identifier (or, for a resource without one, document
// location) equals `base`. Null when none.
LJSONSchemaNode* LookupSchemaAnchor(const LJSONSchemaReferenceSets::Multimap& anchors,
                                    std::u16string_view name, std::u16string_view base);
// The outermost schema resource of the dynamic scope that declares the dynamic
// anchor `name`; null when none does.
LJSONSchemaNode* FindDynamicAnchorInScope(const LJSONSchemaNode* node,
                                          const LJSONSchemaWalkStack& stack,
                                          const LJSONSchemaDynamicAnchorIndex& index,
                                          std::u16string_view name, std::u16string_view location,
                                          std::vector<LJSONSchemaDynamicScopeRecord>& records);
// `location` resolved against the base URI in effect on the walk stack, or
// against the document location of the outermost schema.
std::u16string ResolveReferenceLocationInScope(std::u16string_view location,
                                               const LJSONSchemaWalkStack& stack);
