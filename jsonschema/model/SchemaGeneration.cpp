/*
 * Grows a schema tree from instance data, one path and value at a time. A merge first walks the
 * existing tree along the path: if the walk arrives, the node found only gains a type; if it stops
 * early, the missing properties or item alternatives are added where it stopped. The tree is the
 * only memory between merges, so containers have to be merged before their contents. Item
 * alternatives are kept from overlapping on integers and fractions, which affects both the choice
 * of an alternative and the adding of types.
 */
#include "jsonschema/model/SchemaGeneration.h"

#include <utility>
#include <vector>

#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaInstanceLookup.h"

namespace {

constexpr char16_t kDraft07Identifier[] = u"http://json-schema.org/draft-07/schema#";
constexpr char16_t kGeneratedDescription[] =
    u"JSON schema generated with Tesloom https://www.tesloom.example";

// A node of the generated tree: not loaded from JSON, so its JSON kind is set
// by hand.
std::unique_ptr<LJSONSchemaNode> NewNode(int32_t group, uint32_t flags, int32_t jsonKind) {
  auto node = std::make_unique<LJSONSchemaNode>(group, flags, 0);
  node->SetJSONKind(jsonKind);
  return node;
}

// The unique_ptr gives the node up to the tree; the returned pointer is for building further and
// must not be deleted.
LJSONSchemaNode* AppendNode(LJSONSchemaNode* parent, std::unique_ptr<LJSONSchemaNode> child) {
  LJSONSchemaNode* raw = child.release();
  parent->AddChild(raw);
  return raw;
}

// The length check keeps a lone quote from counting as both ends, which the later cut of two
// characters relies on.
bool IsQuoted(const std::u16string& segment) {
  return segment.size() >= 2 && segment.front() == u'"' && segment.back() == u'"';
}

// Quotes decide between names and indexes: 0 is an item position, while "0" in quotes is a member
// name.
bool IsIndex(const std::u16string& segment) {
  if (segment.empty() || IsQuoted(segment)) return false;
  std::u16string digits = segment;
  if (digits[0] == u'+') digits.erase(0, 1);
  int64_t value = 0;
  return TextToInt64(digits, value);
}

constexpr uint32_t kNumericTypes = kSchemaTypeInteger | kSchemaTypeNumber;

// True for a direct child of a oneOf group that itself sits in an items group.
bool IsItemAlternative(const LJSONSchemaNode* node) {
  const LJSONSchemaNode* oneOf = node->GetParent();
  return oneOf && oneOf->GetKeywordGroup() == kSchemaGroupOneOf && oneOf->GetParent() &&
         oneOf->GetParent()->GetKeywordGroup() == kSchemaGroupItems;
}

// Adds a type to what `node` describes. Every integer is a number, so in an
// item alternative integers and fractions meet as "number": an integer would
// otherwise match an integer and a number alternative of the oneOf both, and
// the schema would reject the document it was made from.
void AddTypeFlag(LJSONSchemaNode* node, uint32_t flag) {
  // An alternative of type integer that meets a fraction becomes number, and a number alternative
  // that meets an integer stays number. Outside item alternatives both flags are kept side by
  // side. Other types of the node are untouched in either case.
  const uint32_t flags = node->GetTypeFlags();
  if ((flag & kNumericTypes) && (flags & kNumericTypes & ~flag) && IsItemAlternative(node))
    node->SetTypeFlags((flags & ~kNumericTypes) | kSchemaTypeNumber);
  else
    node->SetTypeFlags(flags | flag);
}

// Steps from the document wrapper to its single child. Other nodes, and null, come back unchanged,
// so a schema object can also be passed directly.
LJSONSchemaNode* SchemaObjectOf(LJSONSchemaNode* wrapper) {
  if (wrapper && wrapper->IsDocumentRoot() && wrapper->GetChildCount() == 1)
    return wrapper->GetChildren()[0];
  return wrapper;
}

}  // namespace

std::unique_ptr<LJSONSchemaNode> CreateGeneratedSchemaWrapper() {
  auto wrapper = std::make_unique<LJSONSchemaNode>(kSchemaGroupNone, kSchemaTypeDocumentRoot, 0);
  wrapper->SetDraft(kSchemaDraft07);
  LJSONSchemaNode* schema =
      AppendNode(wrapper.get(), NewNode(kSchemaGroupNone, kSchemaTypeAny, kJSONNodeKindObject));
  schema->SetKeywordValue(u"$schema", {kDraft07Identifier, kJSONValueString});
  schema->SetKeywordValue(u"description", {kGeneratedDescription, kJSONValueString});
  return wrapper;
}

std::unique_ptr<LJSONSchemaNode> GenerateSchemaFromInstancePaths(LJSONInstancePathMap& table) {
  if (table.empty()) return nullptr;
  std::unique_ptr<LJSONSchemaNode> wrapper = CreateGeneratedSchemaWrapper();
  while (!table.empty()) {
    auto first = table.begin();
    // The merge gets references into the map entry, so the entry is erased afterwards. The next
    // round asks for begin() again because the erase invalidates the iterator.
    MergeInstanceIntoGeneratedSchema(first->first, first->second, wrapper.get());
    table.erase(first);
  }
  return wrapper;
}

// Adds an items group without looking for an existing one, so callers check GetItemsGroup first.
// The oneOf starts empty and is filled by FindOrAddItemAlternative.
LJSONSchemaNode* MakeArraySchema(LJSONSchemaNode* node) {
  node->SetTypeFlags(node->GetTypeFlags() | kSchemaTypeArray);
  LJSONSchemaNode* items =
      AppendNode(node, NewNode(kSchemaGroupItems, kSchemaTypeAny, kJSONNodeKindObject));
  AppendNode(items, NewNode(kSchemaGroupOneOf, kSchemaTypeAny, kJSONNodeKindArray));
  return items;
}

LJSONSchemaNode* FindOrAddItemAlternative(LJSONSchemaNode* items,
                                          const LJSONInstanceValueInfo& value) {
  LJSONSchemaNode* oneOf = items ? items->GetOneOfGroup() : nullptr;
  if (!oneOf) return nullptr;
  const uint32_t flag = ValueSubtypeToSchemaTypeFlag(value.kind);
  for (LJSONSchemaNode* alternative : oneOf->GetChildren())
    if (alternative->GetTypeFlags() & flag) return alternative;
  // Reached when no alternative has the exact flag. A fraction arriving at an integer alternative
  // widens it to number instead of adding a second one; a later integer finds that number
  // alternative here as well.
  if (flag & kNumericTypes) {
    for (LJSONSchemaNode* alternative : oneOf->GetChildren()) {
      if ((alternative->GetTypeFlags() & kNumericTypes) == 0) continue;
      AddTypeFlag(alternative, flag);
      return alternative;
    }
  }
  return AppendNode(oneOf, NewNode(kSchemaGroupNone, flag, kJSONNodeKindObject));
}

void MergeInstanceIntoGeneratedSchema(const std::u16string& path,
                                      const LJSONInstanceValueInfo& value,
                                      LJSONSchemaNode* wrapper) {
  LJSONSchemaNode* start = SchemaObjectOf(wrapper);
  if (!start) return;
  const uint32_t typeFlag = ValueSubtypeToSchemaTypeFlag(value.kind);

  LJSONSchemaInstanceLookup lookup;
  // A name is placed only where it stands: never in an inner object that
  // happens to declare the same name.
  lookup.searchNamesBelow = false;
  // The last argument marks the walk as not nested, which lets it record where it stopped. The
  // value goes along because its kind selects the item alternative.
  FindSchemaNodesForInstancePath(start, SplitInstancePath(path), value, lookup, false);

  if (!lookup.remainingSegments.empty()) {
    LJSONSchemaNode* node = start;
    // The innermost schema the walk reached is the place where the new nodes are attached.
    if (!lookup.stackAtStop.empty()) node = lookup.stackAtStop.back().schemaNode;
    std::vector<std::u16string>& segments = lookup.remainingSegments;
    for (size_t i = 0; i < segments.size() && node; ++i) {
      const std::u16string& segment = segments[i];
      const size_t remaining = segments.size() - i;
      if (segment.empty()) return;
      if (IsIndex(segment)) {
        // The walk may have stopped on the items group itself, when no alternative fitted the
        // item; then that group is used directly.
        LJSONSchemaNode* items =
            node->GetKeywordGroup() == kSchemaGroupItems ? node : node->GetItemsGroup();
        if (!items) items = MakeArraySchema(node);
        // The value describes the last segment alone, so an alternative is picked only there.
        if (items->GetChildCount() > 0 && remaining == 1) {
          if (LJSONSchemaNode* alternative = FindOrAddItemAlternative(items, value))
            node = alternative;
        }
      } else {
        const std::u16string name =
            IsQuoted(segment) ? segment.substr(1, segment.size() - 2) : segment;
        // Added to the types already present, so a position seen as both null and object keeps
        // both.
        node->SetTypeFlags(node->GetTypeFlags() | kSchemaTypeObject);
        LJSONSchemaNode* properties = node->GetPropertiesGroup();
        if (!properties)
          properties = AppendNode(
              node, NewNode(kSchemaGroupProperties, kSchemaTypeAny, kJSONNodeKindObject));
        // Appended without a search, since the walk would have matched a property already declared
        // under this name.
        std::unique_ptr<LJSONSchemaNode> property =
            NewNode(kSchemaGroupNone, kSchemaTypeAny, kJSONNodeKindObject);
        property->SetName(name);
        node = AppendNode(properties, std::move(property));
      }
      if (remaining == 1 && node) AddTypeFlag(node, typeFlag);
    }
    return;
  }

  if (lookup.results.empty() || lookup.results.front().empty()) return;
  // The last context of the first result is the node for the path itself. In an array holding
  // {"b":1} and {"b":"x"}, the second "b" lands on the property made for the first and widens it
  // to integer and string.
  LJSONSchemaNode* found = lookup.results.front().back().schemaNode;
  if (!found) return;
  const uint32_t flags = found->GetTypeFlags();
  if ((flags & kSchemaTypeAny) == 0 && (flags & typeFlag) != 0) return;
  // An array gets its items group with its first item: an array never seen
  // with items has none, as an empty oneOf is no schema at all.
  AddTypeFlag(found, typeFlag);
}
