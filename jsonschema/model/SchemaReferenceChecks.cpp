/*
 * Follows a node's references into their targets and hands each target back to the walk that
 * asked, through the callbacks in its records. CheckSchemaReferences and CheckRefSiblingKeywords
 * serve the analysis and report findings, while WalkReferencedSchemas serves the sub-schema walk
 * and reports nothing. Both sides recurse: the callback walks the target, and that walk may come
 * back here for the references below it. They share the walk stack, whose top context is marked
 * with the target being followed, and the reference sets, which are swapped per document and put
 * back afterwards. Circles end at the sets of targets already entered.
 */
#include "jsonschema/model/SchemaReferenceChecks.h"

#include <string>

#include "foundation/PathUtils.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// The root node is the key under which a document is listed among the loaded documents. `node`
// must not be null.
const LJSONSchemaNode* TopOf(const LJSONSchemaNode* node) {
  while (node->GetParent()) node = node->GetParent();
  return node;
}

// While a target is walked, the identifiers and anchors of the document it
// lies in are in force; afterwards the caller's come back (resolving may have
// replaced them with those of a document it loaded).
class ScopedDocumentSets {
public:
  // `callerSets` is taken by value because callers pass the same object for both arguments: the
  // copy must exist before `current` is overwritten. With a null target, or a document that is not
  // listed, `current` keeps its value and only the restoring at the end takes effect.
  ScopedDocumentSets(LJSONSchemaReferenceSets& current, LJSONSchemaReferenceSets callerSets,
                     const LJSONSchemaLoadedDocuments& documents, const LJSONSchemaNode* target)
      : current_(current), saved_(std::move(callerSets)) {
    auto it = target ? documents.find(TopOf(target)) : documents.end();
    if (it != documents.end()) current = it->second.sets;
  }
  ~ScopedDocumentSets() { current_ = std::move(saved_); }

private:
  LJSONSchemaReferenceSets& current_;
  LJSONSchemaReferenceSets saved_;
};

bool HasDynamicReference(const LJSONSchemaNode* node) {
  return node->HasKeyword(u"$recursiveRef") || node->HasKeyword(u"$dynamicRef");
}

// Marks the top context as following `node`'s reference to `target` for the
// duration of `walkTarget`.
template <class Walk>
void FollowReference(LJSONSchemaWalkStack& stack, LJSONSchemaNode* node, LJSONSchemaNode* target,
                     Walk&& walkTarget) {
  // Without an enclosing context there is nothing to mark, so the target is walked as a plain
  // node.
  if (stack.empty()) {
    walkTarget();
    return;
  }
  // An index is kept instead of a reference, because the walk pushes contexts and the vector may
  // move its elements.
  const size_t top = stack.size() - 1;
  stack[top].referenceFollowed = true;
  stack[top].referencingNodes.push_back(node);
  stack[top].referenceTargets.push_back(target);
  walkTarget();
  // Takes off the target pushed above. The size is tested again since the walk had the stack in
  // its hands.
  if (top < stack.size() && !stack[top].referenceTargets.empty())
    stack[top].referenceTargets.pop_back();
}

}  // namespace

bool CheckSchemaReferences(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records) {
  LJSONSchemaAnalysisCallbacks* callbacks = records.callbacks;
  LJSONSchemaReferenceResolution resolution;
  // Changes nothing now. It holds a copy of the caller's sets, which comes back on return even if
  // resolving the URI below replaced them.
  ScopedDocumentSets restore(records.referenceSets, records.referenceSets, records.loadedDocuments,
                             nullptr);
  const bool hasRef = ResolveSchemaReferenceUri(node, u"$ref", records.walkStack, records.pool,
                                                records.loadedDocuments, records.loader,
                                                records.referenceSets, resolution);
  if (hasRef) {
    // No target at this stage means the document itself was not found, so the finding names the
    // location; a fragment that leads nowhere is reported separately below.
    if (!resolution.target) {
      if (callbacks)
        callbacks->AddSchemaIssue(node, kSchemaIssueUnresolvedReference,
                                  u"Can't load schema from " + resolution.location, u"$ref");
    } else {
      LJSONSchemaNode* target = ApplyReferenceFragment(resolution);
      // Recorded before the target is tested, so a fragment that did not resolve leaves a pair
      // with null.
      records.referencePairs.emplace(node, target);
      if (!target) {
        if (callbacks)
          callbacks->AddSchemaIssue(node, kSchemaIssueUnresolvedReference,
                                    u"Can't resolve schema location " + resolution.fragment,
                                    u"$ref");
      } else if (records.activeSet.count(target)) {
        if (callbacks)
          callbacks->AddSchemaIssue(node, kSchemaIssueRecursiveReference,
                                    u"Recursive reference " + resolution.referenceText, u"$ref");
      } else {
        // The target is active only while it is walked. If "a" refers to "b" and "b" back to "a",
        // the second arrival at "a" finds it in the set and is reported; two properties that both
        // refer to "a" are no circle, as the first has erased it by then.
        records.activeSet.insert(target);
        records.referencedSet.insert(target);
        FollowReference(records.walkStack, node, target, [&] {
          ScopedDocumentSets scope(records.referenceSets, records.referenceSets,
                                   records.loadedDocuments, target);
          if (callbacks) callbacks->AnalyzeSchemaNode(target, records);
        });
        records.activeSet.erase(target);
      }
    }
  }

  if (node->GetDraft() >= kSchemaDraft2019 && HasDynamicReference(node)) {
    LJSONSchemaNode* target = nullptr;
    std::vector<LJSONSchemaDynamicScopeRecord> scope;
    ResolveRecursiveOrDynamicRef(node, records.walkStack, target, node->GetDraft(),
                                 records.dynamicAnchors, records.referenceSets, records.pool,
                                 scope);
    // A dynamic target that is already active is skipped without a finding, unlike a circular
    // "$ref", since recursion is the ordinary use of these keywords.
    if (!target) {
      if (callbacks)
        callbacks->AddSchemaIssue(node, kSchemaIssueUnresolvedRecursiveRef,
                                  u"Can't resolve $recursiveRef schema location.",
                                  u"$recursiveRef");
    } else if (!records.activeSet.count(target)) {
      records.activeSet.insert(target);
      FollowReference(records.walkStack, node, target, [&] {
        if (callbacks) callbacks->AnalyzeSchemaNode(target, records);
      });
      records.activeSet.erase(target);
    }
  }
  return hasRef;
}

// Works on the direct children only; deeper levels are reached through AnalyzeSchemaNode. `hasRef`
// tells whether `node` itself holds "$ref".
void CheckRefSiblingKeywords(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records,
                             bool schemaPosition, bool hasRef) {
  LJSONSchemaAnalysisCallbacks* callbacks = records.callbacks;
  std::set<std::u16string> seen;
  // The children are copied: an analysis step must not invalidate the walk.
  const std::vector<LJSONSchemaNode*> children = node->GetChildren();
  for (LJSONSchemaNode* child : children) {
    const int32_t group = child->GetKeywordGroup();
    // "default", "examples" and "const" hold plain data, so keywords inside them must not be
    // analysed as schemas.
    if (schemaPosition && (group == kSchemaGroupNone || group == kSchemaGroupDefault ||
                           group == kSchemaGroupExamples || group == kSchemaGroupConst))
      continue;
    const std::u16string keyword = child->GetKeywordName();
    if (schemaPosition && hasRef && !records.walkStack.empty() &&
        records.walkStack.back().draft < kSchemaDraft2019) {
      // "definitions" beside "$ref" is usual and gets no finding, but like the other siblings it
      // is not analysed from here.
      if (keyword != u"definitions" && callbacks)
        callbacks->AddSchemaIssue(
            child, kSchemaIssueIgnoredRefSibling,
            u"Ignored schema keyword \"" + keyword + u"\" at schema level with $ref field.",
            nullptr);
      continue;
    }
    // Elements of an array are not members with names of their own, so only other parents are
    // checked. With "type" given twice, the second one gets the finding, and both are still
    // analysed.
    if (!keyword.empty() && node->GetJSONKind() != kJSONNodeKindArray) {
      if (!seen.insert(keyword).second && callbacks)
        callbacks->AddSchemaIssue(child, kSchemaIssueAmbiguousKeyword,
                                  u"Ambiguous keyword \"" + keyword + u"\"", nullptr);
    }
    if (callbacks) callbacks->AnalyzeSchemaNode(child, records);
  }
}

bool WalkReferencedSchemas(LJSONSchemaNode* node, LJSONSchemaSubSchemaWalk& walk,
                           std::set<LJSONSchemaNode*>& visited) {
  auto walkTarget = [&](LJSONSchemaNode* target) {
    // The target may lie in another document, so its pointers must be listed under that document's
    // location and not under the caller's.
    std::u16string location = target->GetRootSchemaPath();
    NormalizeFolderPath(location, true);
    FollowReference(walk.walkStack, node, target, [&] {
      ScopedDocumentSets scope(walk.referenceSets, walk.referenceSets, walk.loadedDocuments,
                               target);
      if (walk.callbacks) walk.callbacks->WalkSubSchemas(target, location, walk);
    });
  };

  LJSONSchemaReferenceResolution resolution;
  ScopedDocumentSets restore(walk.referenceSets, walk.referenceSets, walk.loadedDocuments, nullptr);
  const bool hasRef =
      ResolveSchemaReferenceUri(node, u"$ref", walk.walkStack, walk.pool, walk.loadedDocuments,
                                walk.loader, walk.referenceSets, resolution);
  if (hasRef) {
    LJSONSchemaNode* target = ApplyReferenceFragment(resolution);
    // A "$ref" target stays in `visited`, so it is walked once however many references lead to it,
    // and a circle ends here.
    if (target && visited.insert(target).second) walkTarget(target);
  }
  if (node->GetDraft() >= kSchemaDraft2019 && HasDynamicReference(node)) {
    LJSONSchemaNode* target = nullptr;
    std::vector<LJSONSchemaDynamicScopeRecord> scope;
    ResolveRecursiveOrDynamicRef(node, walk.walkStack, target, node->GetDraft(),
                                 walk.dynamicAnchors, walk.referenceSets, walk.pool, scope);
    // A dynamic target depends on the path that led to it, so it is blocked only during its own
    // walk and may be entered again from another place. The erase cannot remove an entry made by
    // someone else, because it runs only after a successful insert.
    if (target && visited.insert(target).second) {
      walkTarget(target);
      visited.erase(target);
    }
  }
  return hasRef;
}
