/*
 * Resolves "$ref", "$recursiveRef" and "$dynamicRef" to schema nodes. ResolveSchemaReferenceUri
 * splits the reference, finds the document or resource through identifiers, pool, loaded documents
 * or a fresh load, and leaves a start node and a fragment in the result; ApplyReferenceFragment
 * then walks that fragment with FindSchemaNodeByPointer. ResolveRecursiveOrDynamicRef builds on
 * both and lets the stack of schemas being evaluated choose the final target. Nodes are passed as
 * raw pointers: loaded trees are owned by the documents map, which must outlive the results.
 */
#include "jsonschema/model/JSONSchemaReferences.h"

#include "foundation/DocumentLoader.h"
#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/URIText.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/model/SchemaURI.h"

namespace {

// Document paths are compared only after both sides have passed through here; "$id" texts are
// compared exactly instead.
std::u16string NormalizedKey(std::u16string_view location) {
  std::u16string key(location);
  NormalizeFolderPath(key, true);
  return key;
}

// Drafts below 2019-09 ignore every sibling of "$ref", "$id" included.
bool HasResourceIdentifier(const LJSONSchemaNode* node) {
  const char16_t* keyword = node->GetDraft() == kSchemaDraft04 ? u"id" : u"$id";
  if (!node->HasKeyword(keyword)) return false;
  return node->GetDraft() >= kSchemaDraft2019 || !node->HasKeyword(u"$ref");
}

// An absolute path ("/a/b", not "//host") that a URL base gives its host.
bool IsPathAgainstURL(std::u16string_view path, std::u16string_view base) {
  // Lets a path such as "/a/b" be joined to a URL base even where IsRelativePath does not accept
  // it. A lone "/" does not qualify, because the size must exceed 1.
  return path.size() > 1 && path[0] == u'/' && path[1] != u'/' && HasURIScheme(base);
}

std::u16string DecodeJSONEscapes(std::u16string_view text) {
  std::u16string decoded(text);
  int count = 0;
  UnescapeJSONString(decoded, count);
  return decoded;
}

// Steps 1-3 of ResolveReferenceDocument: the location of LP against the
// identifier or document of `node`.
std::u16string LocationAgainstNode(const LJSONSchemaNode* node, std::u16string_view part) {
  // The nearest identifier is preferred as base and the document path is the fallback. With
  // "#name" alone `part` is empty and the base itself becomes the location; with neither
  // identifier nor path the part is returned as written.
  std::u16string base = ResolveSchemaIdentifier(u"$id", node);
  if (base.empty()) base = node->GetRootSchemaPath();
  if (!base.empty() && !part.empty()) return JoinReferenceToBase(base, part);
  if (part.empty()) return JoinReferenceToBase(u"", base);
  return std::u16string(part);
}

// The 2019-09-and-later document step: looks the location up in the current
// identifiers, the pool, the loaded documents and finally loads it.
// `anchorSets` receives the reference sets of the document the target lies in.
void ResolveReferenceDocument(LJSONSchemaNode* node, LJSONSchemaReferenceSets& sets,
                              std::u16string_view part, bool pointer,
                              LJSONSchemaReferenceResolution& result,
                              const LJSONSchemaPoolLookupInterface* pool,
                              LJSONSchemaLoadedDocuments& documents, LDocumentLoader* loader,
                              const LJSONSchemaReferenceSets*& anchorSets) {
  result.location = LocationAgainstNode(node, part);
  // A reference that is only a fragment stays in the current resource: the target is left null,
  // and the caller finds an anchor or starts from the node itself.
  if (part.empty()) return;
  if (LJSONSchemaNode* hit =
          LJSONSchemaReferenceSets::FindFirst(sets.identifiers, result.location)) {
    result.target = hit;
    // With a pointer fragment the identified schema is only the place where the walk starts, so
    // the reference does not count as found yet.
    result.found = !pointer;
    return;
  }
  if (pool && pool->GetEntryCount() != 0) {
    if (LJSONSchemaNode* hit = pool->FindRegisteredSchema(result.location)) {
      result.target = hit;
      result.found = true;
      return;
    }
  }
  bool byIdentifier = false;
  const LJSONSchemaReferenceSets* documentSets = nullptr;
  if (LJSONSchemaNode* hit =
          FindLoadedSchemaByURI(result.location, documents, byIdentifier, &documentSets)) {
    result.target = hit;
    result.found = byIdentifier;
    // Anchors of the reference are looked up in the document it leads to.
    anchorSets = documentSets;
    return;
  }
  if (LJSONSchemaNode* root =
          LoadReferencedSchemaDocument(result.location, documents, loader, &result.error)) {
    // The caller's sets are replaced by a copy of those of the loaded document, so the anchor
    // lookup that follows searches the new document. Callers that still need the previous sets
    // must keep their own copy.
    sets = documents.at(root).sets;
    result.target = root;
    result.loaded = true;
  }
}

}  // namespace

std::u16string ComputeScopeBaseURI(const LJSONSchemaWalkStack& stack) {
  std::vector<std::u16string> texts;  // innermost first
  bool absolute = false;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (!it->schemaNode) continue;
    std::u16string text;
    if (!it->schemaNode->GetKeywordValue(u"$id", text)) continue;
    texts.push_back(text);
    if (HasURIScheme(text)) {
      absolute = true;
      break;
    }
  }
  if (!absolute) return {};
  std::u16string result = texts.back();
  // The last text is the absolute one already held in `result`; the index is lowered before each
  // read, so it is not joined to itself, and a single text skips the loop.
  for (size_t i = texts.size() - 1; i > 0;) {
    const std::u16string& text = texts[--i];
    if (text.empty()) continue;
    // A fragment-only "$id" is appended rather than joined and ends the loop, so identifiers
    // further in have no effect.
    if (text[0] == u'#') {
      result += text;
      break;
    }
    result = JoinReferenceToBase(result, text);
  }
  return result;
}

// Gives the location to search for under a reference. An empty one means the document of `node`;
// one with a scheme, or one that cannot be joined to a base, comes back as written; the rest are
// joined to the nearest identifier or, failing that, to the document path.
std::u16string ResolveReferenceLocation(std::u16string_view location, const LJSONSchemaNode* node,
                                        int32_t draft) {
  if (!node) return std::u16string(location);
  std::u16string path = node->GetRootSchemaPath();
  if (location.empty()) return path;
  // The tests and the join use the decoded text, while the early returns hand back the original
  // spelling, escapes included.
  std::u16string decoded = DecodeJSONEscapes(location);
  if (HasURIScheme(decoded)) return std::u16string(location);
  std::u16string base = ResolveSchemaIdentifier(draft == kSchemaDraft04 ? u"id" : u"$id", node);
  if (base.empty()) base = path;
  if (base.empty() || (!IsRelativePath(decoded) && !IsPathAgainstURL(decoded, base)))
    return std::u16string(location);
  return JoinReferenceToBase(base, decoded);
}

// Tries each document in map order, first by identifier and then by path, so a path match in an
// earlier document wins over an identifier in a later one. `found` is set only for an identifier
// and is not reset here: callers must pass it in as false. `documentSets` is written only on a
// hit.
LJSONSchemaNode* FindLoadedSchemaByURI(std::u16string_view location,
                                       LJSONSchemaLoadedDocuments& documents, bool& found,
                                       const LJSONSchemaReferenceSets** documentSets) {
  const std::u16string key = NormalizedKey(location);
  const std::u16string exact(location);
  for (auto& [identity, document] : documents) {
    if (LJSONSchemaNode* hit =
            LJSONSchemaReferenceSets::FindFirst(document.sets.identifiers, exact)) {
      found = true;
      if (documentSets) *documentSets = &document.sets;
      return hit;
    }
    // An empty key is kept from matching documents that have no path of their own.
    if (!key.empty() && NormalizedKey(document.root->GetRootSchemaPath()) == key) {
      if (documentSets) *documentSets = &document.sets;
      return document.root.get();
    }
  }
  return nullptr;
}

// Gets the text, parses it and stores the tree with its reference sets in `documents`. The
// returned pointer is borrowed from that map. On null the reason goes to `error` if given;
// otherwise it is written to a local string and dropped.
LJSONSchemaNode* LoadReferencedSchemaDocument(std::u16string_view location,
                                              LJSONSchemaLoadedDocuments& documents,
                                              LDocumentLoader* loader, std::u16string* error) {
  std::u16string scratch;
  std::u16string& why = error ? *error : scratch;
  why.clear();
  if (location.empty()) {
    why = u"no location";
    return nullptr;
  }
  std::u16string text;
  // The meta-schemas of the drafts come from the installation, never from
  // the network.
  if (!LoadMetaSchemaText(location, text, why)) {
    // A failure with a message ends the load here; a failure without one means the location is
    // left to the loader.
    if (!why.empty()) return nullptr;
    if (!loader) {
      why = u"no loader for other documents";
      return nullptr;
    }
    if (!loader->LoadDocument(location, text, why, kAnyDocument, kNoSizeLimit)) {
      if (why.empty()) why = u"the document cannot be read";
      return nullptr;
    }
  }
  LJSONSchemaReferenceSets fresh;
  std::unique_ptr<LJSONSchemaNode> root = LoadJSONSchemaFromText(text, location, fresh, why);
  if (!root) return nullptr;
  // The raw pointer is taken before the move below empties `root`. It serves as the map key, which
  // is how ResolveReferenceDocument finds the record again.
  LJSONSchemaNode* identity = root.get();
  documents[identity] = LJSONSchemaLoadedDocument{std::shared_ptr<LJSONSchemaNode>(std::move(root)),
                                                  std::move(fresh)};
  return identity;
}

// Returns false only when the node is null or lacks the keyword. True does not promise a target:
// callers must look at `result.target`, and at `result.error` after a failed load. For drafts from
// 2019-09 on, `sets` may be replaced by those of a newly loaded document.
bool ResolveSchemaReferenceUri(LJSONSchemaNode* node, std::u16string_view keyword,
                               const LJSONSchemaWalkStack&,
                               const LJSONSchemaPoolLookupInterface* pool,
                               LJSONSchemaLoadedDocuments& documents, LDocumentLoader* loader,
                               LJSONSchemaReferenceSets& sets,
                               LJSONSchemaReferenceResolution& result) {
  result = LJSONSchemaReferenceResolution();
  if (!node || !node->GetKeywordValue(keyword, result.referenceText)) return false;

  std::u16string scheme, part, fragmentText;
  bool hasFragment = false;
  SplitURIWithRegex(result.referenceText, scheme, part, hasFragment, fragmentText);
  bool pointer = false;
  result.hasFragment = hasFragment;
  if (hasFragment) {
    // Fragments come in three forms: "#/a/b" is a pointer, "#name" a plain name, and "#" alone,
    // whose text is empty, is neither and stands for the whole schema.
    pointer = !fragmentText.empty() && fragmentText[0] == u'/';
    result.fragment = u"#" + fragmentText;
    result.location = part;
  } else {
    result.location = result.referenceText;
  }
  // Names in the tree are stored JSON-escaped: the pointer is compared so.
  if (!result.fragment.empty()) {
    // Decoding must come first: in "#/a%22b" the quote appears only after percent-decoding and can
    // then be escaped to match a stored name.
    result.fragment = PercentDecodeURIText(result.fragment);
    EscapeJSONStringValue(result.fragment);
  }

  const int32_t draft = node->GetDraft();
  if (draft > kSchemaDraft07) {
    const LJSONSchemaReferenceSets* anchorSets = nullptr;
    ResolveReferenceDocument(node, sets, part, pointer, result, pool, documents, loader,
                             anchorSets);
    // Still null unless the target was met among the documents loaded earlier. After a fresh load
    // `sets` already describes the new document, so it is right in that case too.
    if (!anchorSets) anchorSets = &sets;
    if (hasFragment && !pointer && !fragmentText.empty()) {
      // A plain name is an anchor of the resource the reference leads to.
      LJSONSchemaNode* hit = LookupSchemaAnchor(anchorSets->anchors, fragmentText, result.location);
      if (!hit && draft >= kSchemaDraft2020)
        hit = LookupSchemaAnchor(anchorSets->dynamicAnchors, fragmentText, result.location);
      if (hit) {
        result.target = hit;
        result.found = true;
        // The anchor has been consumed; an empty fragment together with `found` makes
        // ApplyReferenceFragment return the target without a walk.
        result.fragment.clear();
      }
    }
    // A fresh load yields the root of the tree. The "#" makes the pointer walk step from a
    // document root node to the one schema below it.
    if (!hasFragment && result.loaded) result.fragment = u"#";
    // For "#/a" the walk starts at the referring node; the leading "#" then climbs to its resource
    // before "a" is looked up.
    if (!result.target && hasFragment) result.target = node;
    return true;
  }

  std::u16string key;
  // Up to draft-07 one map serves both purposes: "other.json#/a" is searched by its resolved
  // location and "#name" by the key "#name". For "#/a" the location and the key stay empty, so the
  // lookup is skipped.
  if (!hasFragment || pointer || result.fragment == u"#") {
    if (!result.location.empty())
      result.location = ResolveReferenceLocation(result.location, node, draft);
    key = result.location;
    // Provisional: it leads a walk from a document root to its schema, and is cleared below when
    // an identifier has already named the schema itself.
    if (!hasFragment) result.fragment = u"#";
  } else {
    // A plain-name fragment: the draft-06/07 way of naming a schema by an "$id"
    // (or draft-04 "id") that begins with "#".
    key = result.location + u"#" + fragmentText;
    result.fragment.clear();
  }
  LJSONSchemaNode* hit =
      key.empty() ? nullptr : LJSONSchemaReferenceSets::FindFirst(sets.identifiers, key);
  if (!hit && hasFragment && !pointer && result.location.empty()) {
    // Such identifiers are registered against the base of their resource.
    std::u16string base = ResolveSchemaIdentifier(draft == kSchemaDraft04 ? u"id" : u"$id", node);
    size_t hash = base.find(u'#');
    if (hash != std::u16string::npos) base.resize(hash);
    if (!base.empty())
      hit = LJSONSchemaReferenceSets::FindFirst(sets.identifiers, base + u"#" + fragmentText);
  }
  if (hit) {
    result.target = hit;
    result.found = true;
    if (!hasFragment) result.fragment.clear();
    return true;
  }
  if (!result.location.empty()) {
    // Must start as false, since FindLoadedSchemaByURI only ever sets it to true.
    bool byIdentifier = false;
    result.target = FindLoadedSchemaByURI(result.location, documents, byIdentifier);
    if (!result.target) {
      result.target =
          LoadReferencedSchemaDocument(result.location, documents, loader, &result.error);
      result.loaded = result.target != nullptr;
    }
    if (byIdentifier) {
      result.found = true;
      if (!hasFragment) result.fragment.clear();
    }
  }
  if (!result.target && hasFragment) result.target = node;
  return true;
}

// Second half of a resolution: the result must have been filled by ResolveSchemaReferenceUri. Null
// means that there was no target or that the fragment leads nowhere below it.
LJSONSchemaNode* ApplyReferenceFragment(const LJSONSchemaReferenceResolution& result) {
  if (!result.target) return nullptr;
  if (result.found && result.fragment.empty()) return result.target;
  return FindSchemaNodeByPointer(result.target, result.fragment);
}

// Climbs from `node` to the nearest schema with its own identifier, or else to the top-level
// schema. A document root stands for its single child and gives null with any other count.
// FindDynamicAnchorInScope compares the returned pointers, so index entries and contexts must both
// be mapped by this same method.
LJSONSchemaNode* FindSchemaResource(LJSONSchemaNode* node) {
  for (LJSONSchemaNode* n = node; n; n = n->GetParent()) {
    if (n->IsDocumentRoot()) return n->GetChildCount() == 1 ? n->GetChildren()[0] : nullptr;
    if (HasResourceIdentifier(n)) return n;
    if (!n->GetParent() || n->GetParent()->IsDocumentRoot()) return n;
  }
  return nullptr;
}

// Works out the resource of every anchor in advance, so the later scope search only compares
// pointers. The index borrows the nodes and must not be used once their tree is gone.
void AddDynamicAnchorsToIndex(const LJSONSchemaReferenceSets& sets,
                              LJSONSchemaDynamicAnchorIndex& index) {
  for (const auto& [name, node] : sets.dynamicAnchors)
    index.emplace(name, LJSONSchemaDynamicAnchorEntry{FindSchemaResource(node), node});
}

// Follows "$recursiveRef" for 2019-09 and "$dynamicRef" for 2020-12 or an unknown draft; other
// drafts return false. The stack runs from the outermost context at the front to the innermost at
// the back. On false `target` is null.
bool ResolveRecursiveOrDynamicRef(LJSONSchemaNode* node, const LJSONSchemaWalkStack& stack,
                                  LJSONSchemaNode*& target, int32_t draft,
                                  const LJSONSchemaDynamicAnchorIndex& index,
                                  LJSONSchemaReferenceSets& sets,
                                  const LJSONSchemaPoolLookupInterface* pool,
                                  std::vector<LJSONSchemaDynamicScopeRecord>& records) {
  target = nullptr;
  if (!node || stack.empty()) return false;
  if (draft == kSchemaDraft2019) {
    std::u16string text;
    if (!node->GetKeywordValue(u"$recursiveRef", text) || text != u"#") return false;
    // `i` is one past the context looked at, so 0 means that no context has an "$id"; the
    // outermost schema is then the target.
    size_t i = stack.size();
    while (i > 0 && !(stack[i - 1].schemaNode && stack[i - 1].schemaNode->HasKeyword(u"$id"))) --i;
    if (i == 0) {
      target = stack.front().schemaNode;
    } else {
      target = stack[i - 1].schemaNode;
      if (stack[i - 1].recursiveAnchor) {
        // The scan does not stop at the first hit, so the outermost marked context wins. With the
        // innermost "$id" at index 3 and marks at 1 and 3, the target moves from 3 to 1.
        for (size_t j = i - 1; j > 0; --j)
          if (stack[j - 1].recursiveAnchor && stack[j - 1].schemaNode)
            target = stack[j - 1].schemaNode;
      }
    }
    return target != nullptr;
  }
  if (draft != kSchemaDraft2020 && draft != kSchemaDraftUnknown) return false;

  std::u16string text;
  if (!node->GetKeywordValue(u"$dynamicRef", text)) return false;
  std::u16string scheme, part, fragment;
  bool hasFragment = false;
  if (!SplitURIWithRegex(text, scheme, part, hasFragment, fragment) || !hasFragment) return false;

  std::u16string location;
  if (!part.empty()) {
    location = ResolveReferenceLocationInScope(part, stack);
    // A reference to another resource is followed only if that resource is already known: to the
    // pool when it has entries, otherwise to the current identifiers.
    bool known = pool && pool->GetEntryCount() != 0
                     ? pool->FindRegisteredSchema(location) != nullptr
                     : LJSONSchemaReferenceSets::FindFirst(sets.identifiers, location) != nullptr;
    if (!known) return false;
  } else {
    location = ComputeScopeBaseURI(stack);
    if (location.empty()) location = node->GetRootSchemaPath();
  }

  // The static target first: only when it bears the dynamic anchor of the
  // name does the dynamic scope decide, and then its outermost resource that
  // declares the anchor wins.
  LJSONSchemaLoadedDocuments none;
  LJSONSchemaReferenceResolution resolution;
  // Without a loader nothing is loaded, so `sets` is not replaced.
  if (!ResolveSchemaReferenceUri(node, u"$dynamicRef", stack, pool, none, nullptr, sets,
                                 resolution))
    return false;
  LJSONSchemaNode* staticTarget = ApplyReferenceFragment(resolution);
  if (!staticTarget) return false;
  target = staticTarget;
  std::u16string anchor;
  const bool pointer = !fragment.empty() && fragment[0] == u'/';
  if (!pointer && !fragment.empty() && staticTarget->GetKeywordValue(u"$dynamicAnchor", anchor) &&
      anchor == fragment) {
    // If no context in the scope declares the anchor, the static target set above stands.
    if (LJSONSchemaNode* dynamic =
            FindDynamicAnchorInScope(node, stack, index, fragment, location, records))
      target = dynamic;
  } else {
    records.clear();
  }
  return true;
}

// Consumes the pointer segment by segment and returns the node reached, or null as soon as a step
// fails. An empty pointer returns `node` itself. For "#/properties/a" the steps are: climb to the
// resource, enter the properties group, take its child "a".
LJSONSchemaNode* FindSchemaNodeByPointer(LJSONSchemaNode* node, std::u16string_view pointer) {
  static const struct {
    const char16_t* keyword;
    int32_t group;
  } kGroupKeywords[] = {{u"properties", kSchemaGroupProperties},
                        {u"definitions", kSchemaGroupDefinitions},
                        {u"$defs", kSchemaGroupDefinitions},
                        {u"additionalProperties", kSchemaGroupAdditionalProperties},
                        {u"additionalItems", kSchemaGroupAdditionalItems},
                        {u"enum", kSchemaGroupEnum},
                        {u"patternProperties", kSchemaGroupPatternProperties},
                        {u"oneOf", kSchemaGroupOneOf},
                        {u"allOf", kSchemaGroupAllOf},
                        {u"anyOf", kSchemaGroupAnyOf},
                        {u"items", kSchemaGroupItems},
                        {u"default", kSchemaGroupDefault},
                        {u"dependencies", kSchemaGroupDependencies},
                        {u"not", kSchemaGroupNot},
                        {u"examples", kSchemaGroupExamples},
                        {u"propertyNames", kSchemaGroupPropertyNames},
                        {u"contains", kSchemaGroupContains},
                        {u"const", kSchemaGroupConst},
                        {u"if", kSchemaGroupIf},
                        {u"then", kSchemaGroupThen},
                        {u"else", kSchemaGroupElse},
                        {u"$vocabulary", kSchemaGroupVocabulary},
                        {u"dependentSchemas", kSchemaGroupDependentSchemas},
                        {u"dependentRequired", kSchemaGroupDependentRequired},
                        {u"unevaluatedItems", kSchemaGroupUnevaluatedItems},
                        {u"unevaluatedProperties", kSchemaGroupUnevaluatedProperties},
                        {u"contentSchema", kSchemaGroupContentSchema},
                        {u"prefixItems", kSchemaGroupPrefixItems}};

  // One step per segment; the loop keeps long pointers off the stack.
  std::u16string rest(pointer);
  LJSONSchemaNode* current = node;
  while (current && !rest.empty()) {
    std::u16string segment;
    int index = -1;
    // Read before the segment is popped from `rest`. It tells a leading "#" from a member that is
    // really named "#", which follows a slash.
    const bool numericStart = rest[0] == u'/';
    PopJSONPointerSegment(rest, segment, index);
    if (segment == u"#" && !numericStart) {
      LJSONSchemaNode* n = current;
      while (n->GetParent() && !(n->HasKeyword(n->GetDraft() == kSchemaDraft04 ? u"id" : u"$id") &&
                                 (n->GetDraft() >= kSchemaDraft2019 || !n->HasKeyword(u"$ref"))))
        n = n->GetParent();
      // The climb can end on the document root, which is no schema itself; its only child is.
      if (!n->GetParent() && n->IsDocumentRoot() && n->GetChildCount() == 1)
        n = n->GetChildren()[0];
      current = n;
      continue;
    }
    // Indexes count only in arrays. In an object a segment such as "0" goes on to the name lookup
    // below, so a property with that name can be reached.
    if (index >= 0 && current->GetJSONKind() == kJSONNodeKindArray) {
      current = static_cast<size_t>(index) < current->GetChildCount()
                    ? current->GetChildren()[static_cast<size_t>(index)]
                    : nullptr;
      continue;
    }
    if (segment.empty()) {
      // A member named "" first; else the step from the document root node.
      // (Keyword group nodes have empty names too: they are never members.)
      size_t position = 0;
      LJSONSchemaNode* child = current->FindChildByName(segment, position);
      if (child && child->GetKeywordGroup() == kSchemaGroupNone) {
        current = child;
        continue;
      }
      if (!current->GetParent() && current->GetChildCount() == 1) {
        current = current->GetChildren()[0];
        continue;
      }
      return nullptr;
    }
    size_t position = 0;
    // Child names come before keywords and group names, so below "properties" a property called
    // "enum" or "type" is found as a member.
    if (LJSONSchemaNode* child = current->FindChildByName(segment, position)) {
      current = child;
      continue;
    }
    // A keyword kept as a plain value has no node of its own, so its owner is returned and the
    // segments still left in `rest` are not looked at.
    if (current->HasKeyword(segment)) return current;
    bool isGroup = false;
    for (const auto& entry : kGroupKeywords) {
      if (segment == entry.keyword) {
        // A schema without this group yields null, which ends the loop and becomes the result.
        // "definitions" and "$defs" share one group, so either spelling reaches it.
        current = current->FindGroup(entry.group);
        isGroup = true;
        break;
      }
    }
    if (isGroup) continue;
    if (segment == u"type") return current;
    return nullptr;
  }
  return current;
}

// The same anchor name may occur in several resources, and `base` picks the one meant. Without a
// base the first entry in insertion order is taken; with one that matches no entry the result is
// null.
LJSONSchemaNode* LookupSchemaAnchor(const LJSONSchemaReferenceSets::Multimap& anchors,
                                    std::u16string_view name, std::u16string_view base) {
  auto range = anchors.equal_range(std::u16string(name));
  if (range.first == range.second) return nullptr;
  if (base.empty()) return range.first->second;
  for (auto it = range.first; it != range.second; ++it) {
    std::u16string identifier = ResolveSchemaIdentifier(u"$id", it->second);
    if (identifier == base) return it->second;
    // A resource without any identifier is named by its document location.
    if (identifier.empty() && !it->second->GetRootSchemaPath().empty() &&
        NormalizedKey(it->second->GetRootSchemaPath()) == NormalizedKey(base))
      return it->second;
  }
  return nullptr;
}

// Returns the anchor node, not its resource, and leaves at most one record. If an outer and an
// inner resource both declare the name, the outer one is taken even when the reference stands in
// the inner one.
LJSONSchemaNode* FindDynamicAnchorInScope(const LJSONSchemaNode*, const LJSONSchemaWalkStack& stack,
                                          const LJSONSchemaDynamicAnchorIndex& index,
                                          std::u16string_view name, std::u16string_view,
                                          std::vector<LJSONSchemaDynamicScopeRecord>& records) {
  // Cleared before the early return, so a failed search leaves no record of an earlier one.
  records.clear();
  auto range = index.equal_range(std::u16string(name));
  if (stack.empty() || range.first == range.second) return nullptr;
  // The dynamic scope is read from the outermost context inwards: the first
  // schema resource met that declares the anchor is the target.
  for (const LJSONSchemaWalkContext& context : stack) {
    if (!context.schemaNode) continue;
    LJSONSchemaNode* resource = FindSchemaResource(context.schemaNode);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.resource != resource) continue;
      LJSONSchemaDynamicScopeRecord record;
      record.kind = kDynamicScopeHitTaken;
      record.anchor = it->second.anchor;
      record.schemaPath = context.schemaPath;
      // True when the context is a schema nested inside the resource, false when it is the
      // resource itself.
      record.matchedThroughAncestry = context.schemaNode != resource;
      records.push_back(record);
      return it->second.anchor;
    }
  }
  return nullptr;
}

// Counterpart of ResolveReferenceLocation for the dynamic scope: the base comes from the "$id"
// texts on the stack and the fallback path from the outermost context. An empty stack, or one
// whose front has no schema, gives the location back as written.
std::u16string ResolveReferenceLocationInScope(std::u16string_view location,
                                               const LJSONSchemaWalkStack& stack) {
  if (stack.empty() || !stack.front().schemaNode) return std::u16string(location);
  std::u16string path = stack.front().schemaNode->GetRootSchemaPath();
  if (location.empty()) return path;
  std::u16string decoded = DecodeJSONEscapes(location);
  if (HasURIScheme(decoded)) return std::u16string(location);
  std::u16string base = ComputeScopeBaseURI(stack);
  if (base.empty()) base = path;
  if (base.empty() || (!IsRelativePath(decoded) && !IsPathAgainstURL(decoded, base)))
    return std::u16string(location);
  return JoinReferenceToBase(base, decoded);
}
