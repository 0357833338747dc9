/*
 * Walks a schema tree along the path of an instance value and collects the schemas that describe
 * that position. FindSchemaNodesForInstancePath calls itself with one segment fewer for each step
 * into a member or item, with the same segments for combining keywords, and through
 * FollowSchemaReference for references. The state travels in the lookup object: its walk stack
 * holds the contexts from the start to the current schema, and a match copies that whole stack
 * into the results. A visit must remove the context it pushed before it returns. When nothing
 * matches, the segments left over and the stack at that point are kept for the caller.
 */
#include "jsonschema/model/SchemaInstanceLookup.h"

#include <memory>
#include <optional>
#include <utility>

#include "foundation/TextFormat.h"
#include "json/JSONNameUtils.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaKeywordContext.h"
#include "jsonschema/model/SchemaPatternSearch.h"

namespace {

bool IsQuoted(const std::u16string& segment) {
  return segment.size() >= 2 && segment.front() == u'"' && segment.back() == u'"';
}

// A base-10 integer that takes the whole text (a leading sign allowed).
bool ReadIndex(const std::u16string& text, int64_t& index) {
  if (text.empty()) return false;
  std::u16string digits = text;
  if (digits[0] == u'+') digits.erase(0, 1);
  return TextToInt64(digits, index);
}

// Tells from the segment after an item index whether that item is itself an array.
bool IsUnquotedIndex(const std::u16string& segment) {
  int64_t index = 0;
  return !IsQuoted(segment) && ReadIndex(segment, index);
}

// The topmost node is the key under which loaded documents are registered.
const LJSONSchemaNode* TopOf(const LJSONSchemaNode* node) {
  while (node->GetParent()) node = node->GetParent();
  return node;
}

// While a target is walked, the identifiers of its own document are in force;
// afterwards the caller's come back. Resolution replaces the sets only when it
// loads a document, so without a loader nothing needs saving.
class ScopedReferenceSets {
public:
  explicit ScopedReferenceSets(LJSONSchemaInstanceLookup& lookup) : lookup_(lookup) {
    // A full copy, made up front because resolving the reference may replace the sets before the
    // target is known.
    if (lookup.loader) saved_ = lookup.referenceSets;
  }
  ~ScopedReferenceSets() {
    if (saved_) lookup_.referenceSets = std::move(*saved_);
  }
  // Puts the sets of the loaded document holding `target` in force.
  void UseSetsOf(const LJSONSchemaNode* target) {
    auto found = lookup_.loadedDocuments.find(TopOf(target));
    // A target that is not in a registered document keeps the sets in force.
    if (found == lookup_.loadedDocuments.end()) return;
    // Without a loader nothing was saved at construction, so the caller's sets are saved here
    // before the first overwrite.
    if (!saved_) saved_ = lookup_.referenceSets;
    lookup_.referenceSets = found->second.sets;
  }

private:
  LJSONSchemaInstanceLookup& lookup_;
  std::optional<LJSONSchemaReferenceSets> saved_;
};

// The first child of `group` whose (JSON-unescaped) name, as a pattern, is
// found in `name`.
LJSONSchemaNode* MatchPatternProperty(const LJSONSchemaNode* group, const std::u16string& name) {
  // The first match in document order wins. This is a search and not a full match: the pattern
  // "id" also accepts the name "width" unless it is anchored. Names are unescaped first, so that a
  // doubled backslash in the JSON text reaches the pattern as a single one.
  for (LJSONSchemaNode* child : group->GetChildren()) {
    std::u16string pattern = child->GetName();
    int32_t pairs = 0;
    UnescapeJSONString(pattern, pairs);
    const LSchemaPatternSearch search(pattern);
    if (search.Search(name)) return child;
  }
  return nullptr;
}

}  // namespace

uint32_t ValueSubtypeToSchemaTypeFlag(int32_t kind) {
  switch (kind) {
    case kJSONValueNotSet:
      return kSchemaTypeAny;
    case kJSONValueString:
      return kSchemaTypeString;
    case kJSONValueInteger:
      return kSchemaTypeInteger;
    case kJSONValueDouble:
      return kSchemaTypeNumber;
    case kJSONValueBoolean:
      return kSchemaTypeBoolean;
    case kJSONValueNull:
      return kSchemaTypeNull;
    case kJSONValueObject:
      return kSchemaTypeObject;
    case kJSONValueArray:
      return kSchemaTypeArray;
    default:
      // An unknown kind gives no flag, so a test against an alternative's types fails for all of
      // them.
      return 0;
  }
}

std::vector<std::u16string> SplitInstancePath(const std::u16string& path) {
  std::vector<std::u16string> segments;
  // Works on a copy that shrinks with each segment taken off. The index handed back is ignored;
  // the walk reads it again from the segment, where quotes still tell a name from a number.
  std::u16string rest = path;
  std::u16string segment;
  int index = -1;
  while (!rest.empty() && PopJSONPointerSegment(rest, segment, index)) segments.push_back(segment);
  return segments;
}

bool FollowSchemaReference(LJSONSchemaNode* referencing, LJSONSchemaNode* target,
                           const std::vector<std::u16string>& segments,
                           const LJSONInstanceValueInfo& value, LJSONSchemaInstanceLookup& lookup,
                           bool nested) {
  if (!target) return false;
  // The same target with the same number of segments left means a loop without progress, so it is
  // refused. A recursive schema may return to the same target once a segment has been consumed:
  // with three segments left and later with one, the entries differ.
  const std::pair<const LJSONSchemaNode*, size_t> entry(target, segments.size());
  if (lookup.referenceGuard.count(entry)) return false;
  auto guard = lookup.referenceGuard.insert(entry);
  bool walked = false;
  if (!lookup.walkStack.empty()) {
    // Kept as an index because the walk below pushes onto the stack, which can move its elements
    // and leave `context` dangling.
    const size_t top = lookup.walkStack.size() - 1;
    LJSONSchemaWalkContext& context = lookup.walkStack[top];
    // Set before the walk, since the target's visit reads these fields to learn that it was
    // entered through a reference.
    context.referenceFollowed = true;
    context.referencingNodes.push_back(referencing);
    context.referenceTargets.push_back(target);
    FindSchemaNodesForInstancePath(target, segments, value, lookup, nested);
    // Every context pushed below was removed again, so `top` is still ours.
    if (top < lookup.walkStack.size() && !lookup.walkStack[top].referenceTargets.empty())
      lookup.walkStack[top].referenceTargets.pop_back();
    walked = true;
  }
  // Lifted again so that another branch can follow the same reference with as many segments left.
  lookup.referenceGuard.erase(guard);
  return walked;
}

void FindSchemaNodesForInstancePath(LJSONSchemaNode* node, std::vector<std::u16string> segments,
                                    const LJSONInstanceValueInfo& value,
                                    LJSONSchemaInstanceLookup& lookup, bool nested) {
  if (!node) return;
  LJSONSchemaWalkStack& stack = lookup.walkStack;

  // The context lives on the heap: the walk recurses once per nesting level
  // and worker threads have small stacks.
  auto contextHolder = std::make_unique<LJSONSchemaWalkContext>();
  LJSONSchemaWalkContext& context = *contextHolder;
  SetWalkContextFlags(node, context, node->GetParent());
  // Has to be worked out before this visit pushes its own context, while the top of the stack is
  // still the referring schema.
  const bool throughReference = !stack.empty() && stack.back().referenceFollowed &&
                                !stack.back().referenceTargets.empty() &&
                                stack.back().referenceTargets.back() == node;
  const bool schemaPosition = node->IsSchemaPosition();
  if (schemaPosition) {
    FillSchemaKeywordContext(node, context, stack, false);
    if (node->HasKeyword(u"pattern")) context.patternSet = true;
  }
  context.hasNot = node->GetNotGroup() != nullptr;
  context.hasEnum = node->GetEnumGroup() != nullptr;
  const int32_t group = node->GetKeywordGroup();
  // The children of these groups are listed values and names, not schemas, so they are neither
  // searched nor resolved as references.
  const bool keywordsApply = group != kSchemaGroupEnum && group != kSchemaGroupRequired;

  // Steps that end the visit of a schema position.
  auto leave = [&]() {
    // Nodes that are not schema positions pushed no context, so there is nothing to remove.
    if (!schemaPosition) return;
    if (throughReference && stack.size() > 1) {
      // The property names gathered in a reference target are handed to the referring schema,
      // whose context lies directly below.
      std::vector<std::u16string>& below = stack[stack.size() - 2].propertyNames;
      const std::vector<std::u16string>& names = stack.back().propertyNames;
      below.insert(below.end(), names.begin(), names.end());
    }
    stack.pop_back();
  };
  auto recordStop = [&]() {
    // Nested searches through combining keywords do not count as stops, and nothing is recorded
    // once there is a result. A later stop replaces an earlier one. This must run before leave(),
    // while the stack still holds the current context.
    if (lookup.results.empty() && !nested) {
      lookup.remainingSegments = segments;
      lookup.stackAtStop = stack;
    }
  };
  auto searchInPlace = [&]() {
    if (!keywordsApply) return;
    // Iterates over a copy of the child list, so the recursion cannot disturb the loop.
    const std::vector<LJSONSchemaNode*> children = node->GetChildren();
    for (LJSONSchemaNode* child : children) {
      if (schemaPosition) {
        // These groups describe other positions or hold no schema for this one, so they are passed
        // over. The rest, such as a oneOf group, apply to the same position and are searched with
        // the segments unchanged.
        switch (child->GetKeywordGroup()) {
          case kSchemaGroupNone:
          case kSchemaGroupItems:
          case kSchemaGroupDefinitions:
          case kSchemaGroupDefault:
          case kSchemaGroupAdditionalItems:
          case kSchemaGroupExamples:
          case kSchemaGroupVocabulary:
            continue;
          case kSchemaGroupProperties:
          case kSchemaGroupPatternProperties:
          case kSchemaGroupAdditionalProperties:
            if (!lookup.searchNamesBelow) continue;
            break;
          default:
            break;
        }
      }
      FindSchemaNodesForInstancePath(child, segments, value, lookup, true);
    }
  };

  if (!schemaPosition) {
    searchInPlace();
    recordStop();
    return;
  }
  // From here on the context lives on the stack and the local `context` is moved from; later code
  // reads stack.back().
  stack.push_back(std::move(context));

  bool followed = false;
  if (keywordsApply) {
    {
      // The inner block ends before the dynamic reference is handled, which restores the caller's
      // reference sets in time.
      ScopedReferenceSets scope(lookup);
      LJSONSchemaReferenceResolution resolution;
      if (ResolveSchemaReferenceUri(node, u"$ref", stack, lookup.pool, lookup.loadedDocuments,
                                    lookup.loader, lookup.referenceSets, resolution)) {
        // Counts as followed even if the fragment leads to no target, so the older drafts still
        // ignore the siblings.
        followed = true;
        if (LJSONSchemaNode* target = ApplyReferenceFragment(resolution)) {
          scope.UseSetsOf(target);
          FollowSchemaReference(node, target, segments, value, lookup, nested);
        }
      }
    }
    if (node->GetDraft() >= kSchemaDraft2019) {
      // Tried in addition to "$ref", so one schema can have both kinds of reference followed.
      LJSONSchemaNode* target = nullptr;
      std::vector<LJSONSchemaDynamicScopeRecord> records;
      if (ResolveRecursiveOrDynamicRef(node, stack, target, node->GetDraft(), lookup.dynamicAnchors,
                                       lookup.referenceSets, lookup.pool, records)) {
        FollowSchemaReference(node, target, segments, value, lookup, nested);
        followed = true;
      }
    }
    // Drafts 04 to 07 ignore the siblings of "$ref".
    if (followed && node->GetDraft() < kSchemaDraft2019) {
      leave();
      return;
    }
  }

  if (segments.empty()) {
    // The position is reached. If a reference was followed, its target has already answered for
    // this schema, and just the combining keywords beside the reference remain to be searched.
    if (!followed) {
      LJSONSchemaWalkContext& found = stack.back();
      const LJSONSchemaNode* schema = found.schemaNode ? found.schemaNode : node;
      // The details are filled in before the stack is copied into the results, otherwise the copy
      // would lack them.
      schema->CollectElementsInfo(found.propertyRows);
      CollectSchemaEnumValues(schema, found.enumerationTexts);
      schema->GetInfoText(found.informationText, LJSONSchemaNode::kInfoWithPath,
                          LJSONSchemaNode::kInfoSpaced);
      lookup.results.push_back(stack);
      stack.pop_back();
      return;
    }
    searchInPlace();
    recordStop();
    leave();
    return;
  }

  std::u16string text = segments.front();
  // An empty segment names neither a member nor an index, so nothing is consumed.
  if (text.empty()) {
    searchInPlace();
    recordStop();
    leave();
    return;
  }
  const bool quoted = IsQuoted(text);
  if (quoted) text = text.substr(1, text.size() - 2);
  int64_t index = 0;
  // A number in quotes stays a member name; without quotes it is an item position.
  const bool isIndex = !quoted && ReadIndex(text, index);

  // Gives the child its own segment list and then removes the current context, so callers must
  // return at once. With `consume` false the index stays in front and the child reports it as left
  // over.
  auto descend = [&](LJSONSchemaNode* match, bool consume) {
    std::vector<std::u16string> rest = segments;
    if (consume) rest.erase(rest.begin());
    FindSchemaNodesForInstancePath(match, std::move(rest), value, lookup, false);
    leave();
  };

  if (isIndex) {
    LJSONSchemaNode* items = node->GetItemsGroup();
    if (items && items->GetJSONKind() == kJSONNodeKindObject) {
      LJSONSchemaNode* oneOf = items->GetOneOfGroup();
      if (!oneOf) {
        // A single items schema governs every item.
        descend(items, true);
        return;
      }
      // The value describes the last segment alone. For an item further up, the next segment shows
      // its kind: 0 followed by 1 means an array, 0 followed by "b" an object.
      int32_t kind = value.kind;
      if (segments.size() > 1)
        kind = IsUnquotedIndex(segments[1]) ? kJSONValueArray : kJSONValueObject;
      const uint32_t flag = ValueSubtypeToSchemaTypeFlag(kind);
      for (LJSONSchemaNode* alternative : oneOf->GetChildren()) {
        if (alternative->GetTypeFlags() & flag) {
          descend(alternative, true);
          return;
        }
      }
      // No alternative for this kind of item yet: the walk stops at the items
      // schema with the index left over.
      descend(items, false);
      return;
    }
    // An array of items schemas is matched by position: with two entries, indexes 0 and 1 are
    // found here and index 2 falls through to additionalItems. The sign is checked before the
    // cast, which would turn a negative index into a huge one.
    if (items && items->GetJSONKind() == kJSONNodeKindArray && index >= 0 &&
        static_cast<uint64_t>(index) < items->GetChildCount()) {
      descend(items->GetChildren()[static_cast<size_t>(index)], true);
      return;
    }
    LJSONSchemaNode* additional = node->GetAdditionalItemsGroup();
    // A plain true or false offers no schema to enter, so the walk stops there.
    if (additional && additional->GetJSONKind() == kJSONNodeKindObject) {
      descend(additional, true);
      return;
    }
    recordStop();
    leave();
    return;
  }

  // The first hit decides and ends the visit: a declared name goes before a matching pattern, and
  // a pattern before additionalProperties. The combining keywords are searched only if all three
  // fail.
  if (const LJSONSchemaNode* properties = node->GetPropertiesGroup()) {
    size_t position = 0;
    if (LJSONSchemaNode* match = properties->FindChildByName(text, position)) {
      descend(match, true);
      return;
    }
  }
  if (const LJSONSchemaNode* patterns = node->GetPatternPropertiesGroup()) {
    if (LJSONSchemaNode* match = MatchPatternProperty(patterns, text)) {
      descend(match, true);
      return;
    }
  }
  if (node->GetJSONKind() == kJSONNodeKindObject) {
    if (LJSONSchemaNode* additional = node->GetAdditionalPropertiesGroup()) {
      descend(additional, true);
      return;
    }
  }
  searchInPlace();
  // Runs after the search so that a match found there suppresses the stop.
  recordStop();
  leave();
}
