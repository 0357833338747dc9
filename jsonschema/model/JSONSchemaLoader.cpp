/*
 * Builds a tree of LJSONSchemaNode from a parsed JSON tree. Text is parsed, checked to hold an
 * object or a boolean, and placed under a document root node; from there LoadFromJSON and
 * LoadMember call each other through the Load...Keyword helpers, one level of JSON nesting at a
 * time. Scalar keywords are stored on the node itself, while keywords with structure become child
 * nodes carrying a group. The draft passes from parent to child and decides which keywords are
 * recognised. The reference sets collect identifiers and anchors on the way and point into the
 * tree, so they must not be used after it is destroyed.
 */
#include "jsonschema/model/JSONSchemaLoader.h"

#include <cstdint>
#include <new>
#include <vector>

#include "foundation/MemoryShortage.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/SchemaURI.h"

namespace {

// The cast holds only for value nodes. Other kinds share one static empty text, so the returned
// reference stays valid in both cases.
const LJSONValueText& ValueTextOf(const LJSONNode* node) {
  static const LJSONValueText kEmpty;
  if (node->kind != kJSONNodeKindValue) return kEmpty;
  return static_cast<const LJSONNodeValue*>(node)->valueText;
}

bool IsBooleanValue(const LJSONNode* node) {
  return node->kind == kJSONNodeKindValue && node->valueSubtype == kJSONValueBoolean;
}

// Scalar keywords that every draft reads.
const char16_t* const kScalarsAllDrafts[] = {
    u"description",      u"title",      u"$ref",      u"minProperties",
    u"maxProperties",    u"minLength",  u"maxLength", u"pattern",
    u"format",           u"minimum",    u"maximum",   u"exclusiveMinimum",
    u"exclusiveMaximum", u"multipleOf", u"minItems",  u"maxItems",
    u"uniqueItems"};

}  // namespace

// The comparison is exact, including the closing "#" of the older drafts. Any other spelling gives
// kSchemaDraftUnknown, on which LoadFromJSON keeps the draft taken from the parent.
int32_t DetectSchemaDraft(std::u16string_view text) {
  if (text == u"http://json-schema.org/draft-04/schema#") return kSchemaDraft04;
  if (text == u"http://json-schema.org/draft-06/schema#") return kSchemaDraft06;
  if (text == u"http://json-schema.org/draft-07/schema#") return kSchemaDraft07;
  if (text == u"https://json-schema.org/draft/2019-09/schema") return kSchemaDraft2019;
  if (text == u"https://json-schema.org/draft/2020-12/schema") return kSchemaDraft2020;
  return kSchemaDraftUnknown;
}

// Takes the schema object, not its "type" member, and looks the member up itself. Names that match
// no type are appended to `unknown` so that they can still be shown; the vector is not cleared
// first.
uint32_t ParseSchemaTypeKeyword(const LJSONNode* object, std::vector<std::u16string>& unknown) {
  if (!object) return kSchemaTypeAny;
  const LJSONNode* type = object->FindChildByName(u"type");
  if (!type) return kSchemaTypeAny;
  if (type->kind == kJSONNodeKindValue) {
    const LJSONValueText& text = ValueTextOf(type);
    uint32_t flag = SchemaTypeNameToFlag(text);
    // A single unknown name returns 0, whereas an array holding only unknown names keeps
    // kSchemaTypeAny.
    if (flag == 0) unknown.push_back(text);
    return flag;
  }
  // An object or an array names no type; they are shown by their brackets.
  auto bracketed = [](const LJSONNode* value) -> std::u16string {
    const bool object = value->kind == kJSONNodeKindObject;
    if (value->children.empty()) return object ? u"{}" : u"[]";
    return object ? u"{\u2026}" : u"[\u2026]";
  };
  if (type->kind != kJSONNodeKindArray) {
    if (type->kind == kJSONNodeKindObject) unknown.push_back(bracketed(type));
    return kSchemaTypeAny;
  }
  uint32_t flags = kSchemaTypeAny;
  for (const LJSONNode* item : type->children) {
    if (item->kind != kJSONNodeKindValue) {
      unknown.push_back(bracketed(item));
      continue;
    }
    uint32_t flag = SchemaTypeNameToFlag(ValueTextOf(item));
    if (flag) {
      // The first known name removes the "any" flag that the loop starts with, and later ones are
      // added: ["string", "foo", "null"] gives the string and null flags, with "foo" in `unknown`.
      flags = (flags & ~kSchemaTypeAny) | flag;
    } else {
      unknown.push_back(ValueTextOf(item));
    }
  }
  return flags;
}

// True means the member was a "required" array and is dealt with, even if it gave no names; items
// that are not strings are passed over. Names are appended to what the vector already holds.
bool ReadRequiredArray(const LJSONNode* member, std::vector<std::u16string>& names) {
  if (!member || member->name != u"required" || member->kind != kJSONNodeKindArray) return false;
  for (const LJSONNode* item : member->children)
    if (item->kind == kJSONNodeKindValue && item->valueSubtype == kJSONValueString)
      names.push_back(ValueTextOf(item));
  return true;
}

// Walks up from the node to the nearest absolute identifier, then applies the collected texts from
// the outermost inwards. With "#item" on the node, "defs.json" on its parent and an absolute
// identifier above, it joins "defs.json" to the absolute one and then appends "#item".
std::u16string ResolveSchemaIdentifier(std::u16string_view keyword, const LJSONSchemaNode* node) {
  // Collected innermost first.
  std::vector<std::u16string> texts;
  bool absolute = false;
  for (const LJSONSchemaNode* n = node; n; n = n->GetParent()) {
    std::u16string text;
    if (!n->GetKeywordValue(keyword, text)) continue;
    // Before 2019-09 the keywords beside "$ref" are ignored, so an identifier there must not
    // change the base.
    if (n->GetDraft() < kSchemaDraft2019 && n->HasKeyword(u"$ref")) continue;
    texts.push_back(text);
    if (HasURIScheme(text)) {
      absolute = true;
      break;
    }
  }
  std::u16string result;
  size_t i = texts.size();
  if (absolute) {
    // The walk stopped at the absolute text, so it is the last one collected. Without one, the
    // outermost text that is not empty serves as the base.
    result = texts[--i];
  } else {
    while (i > 0 && result.empty()) result = texts[--i];
  }
  while (i > 0) {
    const std::u16string& text = texts[--i];
    if (text.empty()) continue;
    // A fragment completes the identifier: it is appended rather than joined, and texts further
    // inside are no longer applied.
    if (text[0] == u'#') {
      result += text;
      break;
    }
    result = JoinReferenceToBase(result, text);
  }
  return result;
}

// The child is attached before it is loaded, because loading looks upwards: IsSchemaPosition reads
// the parent's group and ResolveSchemaIdentifier follows the parent chain.
LJSONSchemaNode* CreateSchemaChildFromJSON(const LJSONNode* json, LJSONSchemaNode* parent,
                                           bool requiredAsGroup, LJSONSchemaReferenceSets& sets) {
  if (!json || !parent) return nullptr;
  auto* child = new LJSONSchemaNode(kSchemaGroupNone, kSchemaTypeAny, kSchemaDraft04);
  parent->AddChild(child);
  child->LoadFromJSON(json, parent, requiredAsGroup, sets);
  return child;
}

// The returned root is only a carrier for the location, and the schema itself is its single child.
// A document with no top value or with several gives null.
std::unique_ptr<LJSONSchemaNode> CreateSchemaFromJSONDocument(const LJSONNode* document,
                                                              std::u16string_view location,
                                                              bool requiredAsGroup,
                                                              LJSONSchemaReferenceSets& sets) {
  if (!document || document->kind != kJSONNodeKindDocument || document->children.size() != 1)
    return nullptr;
  auto root = std::make_unique<LJSONSchemaNode>(kSchemaGroupNone, kSchemaTypeDocumentRoot, 0);
  if (!location.empty())
    root->SetKeywordValue(u"schema-path", {std::u16string(location), kJSONValueString});
  CreateSchemaChildFromJSON(document->children[0], root.get(), requiredAsGroup, sets);
  return root;
}

std::unique_ptr<LJSONSchemaNode> LoadJSONSchemaFromText(std::u16string_view text,
                                                        std::u16string_view location,
                                                        LJSONSchemaReferenceSets& sets,
                                                        std::u16string& error,
                                                        bool requiredAsGroup) {
  bool wellFormed = false;
  // The count has to be taken before parsing; only a rise during the parse tells a lack of memory
  // from a null result caused by bad text.
  const std::uint64_t shortages = MemoryShortageCount();
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
  // A parse that ran out of memory says nothing about the text: the lack
  // goes on to the caller as what it is.
  if (!document && MemoryShortageCount() != shortages) throw std::bad_alloc();
  // The result may still be null here; LoadJSONSchemaFromDocument tests for that before it uses
  // the document.
  return LoadJSONSchemaFromDocument(document.get(), wellFormed, location, sets, error,
                                    requiredAsGroup);
}

std::unique_ptr<LJSONSchemaNode> LoadJSONSchemaFromDocument(
    const LJSONNode* document, bool wellFormed, std::u16string_view location,
    LJSONSchemaReferenceSets& sets, std::u16string& error, bool requiredAsGroup) {
  // Cleared first, so a reused string does not carry an old message into a successful load; each
  // null return below sets a new one.
  error.clear();
  const std::u16string named =
      location.empty() ? std::u16string(u"The schema") : std::u16string(location);
  if (!document || !wellFormed) {
    error = named + u" is not well-formed JSON";
    return nullptr;
  }
  // A schema is an object or, from draft-06 on, a boolean; an array, a
  // string, a number or null would accept everything unseen.
  const LJSONNode* top = document->children.size() == 1 ? document->children[0] : nullptr;
  const bool schema =
      top && (top->kind == kJSONNodeKindObject ||
              (top->kind == kJSONNodeKindValue && top->valueSubtype == kJSONValueBoolean));
  std::unique_ptr<LJSONSchemaNode> root =
      schema ? CreateSchemaFromJSONDocument(document, location, requiredAsGroup, sets) : nullptr;
  if (!root) error = named + u" gives no JSON Schema";
  return root;
}

// Tells whether the node's members are to be read as schema keywords. Groups that hold one schema
// qualify by themselves; a node without a group depends on its parent's group, so "a" in
// {"properties": {"a": {}}} qualifies, while the "properties" node, being a map of names, does
// not. Needs keywordGroup, parent and jsonKind to be set already.
bool LJSONSchemaNode::IsSchemaPosition() const {
  switch (keywordGroup) {
    case kSchemaGroupItems:
    case kSchemaGroupAdditionalProperties:
    case kSchemaGroupNot:
    case kSchemaGroupAdditionalItems:
    case kSchemaGroupPropertyNames:
    case kSchemaGroupContains:
    case kSchemaGroupIf:
    case kSchemaGroupThen:
    case kSchemaGroupElse:
    case kSchemaGroupUnevaluatedItems:
    case kSchemaGroupUnevaluatedProperties:
    case kSchemaGroupContentSchema:
      break;
    case kSchemaGroupNone:
      // The document's top value, and members without a group directly below it, skip the test of
      // the parent's group. An object under an unknown keyword is therefore read as a schema at
      // the top level, but not inside a property's schema.
      if (parent && !(parent->parent && parent->parent->IsDocumentRoot()) &&
          !parent->IsDocumentRoot()) {
        switch (parent->keywordGroup) {
          case kSchemaGroupProperties:
          case kSchemaGroupDefinitions:
          case kSchemaGroupDependencies:
          case kSchemaGroupOneOf:
          case kSchemaGroupAnyOf:
          case kSchemaGroupAllOf:
          case kSchemaGroupItems:
          case kSchemaGroupPatternProperties:
          case kSchemaGroupDependentSchemas:
          case kSchemaGroupPrefixItems:
            break;
          default:
            return false;
        }
      }
      break;
    default:
      return false;
  }
  // Only an object has keywords to read. A boolean schema gives false here and lives on in
  // valueText; an "items" array gives false too, but its elements qualify through the parent's
  // group.
  return !IsDocumentRoot() && jsonKind == kJSONNodeKindObject &&
         !(parent && parent->keywordGroup == kSchemaGroupEnum);
}

// Returns true in every case, so that the helpers below can pass it on as "member consumed".
bool LJSONSchemaNode::LoadKeywordChild(const LJSONNode* member, int32_t group,
                                       int32_t groupMinDraft, bool requiredAsGroup,
                                       LJSONSchemaReferenceSets& sets) {
  auto* child = new LJSONSchemaNode(group, kSchemaTypeAny, groupMinDraft);
  AddChild(child);
  child->LoadFromJSON(member, this, requiredAsGroup, sets);
  return true;
}

// False means only that this keyword and kind do not match. LoadMember then tries its next
// candidate, so one name can be offered to several helpers that accept different kinds.
bool LJSONSchemaNode::LoadArrayKeyword(std::u16string_view keyword, const LJSONNode* member,
                                       int32_t group, int32_t groupMinDraft, bool requiredAsGroup,
                                       LJSONSchemaReferenceSets& sets) {
  if (member->name != keyword || member->kind != kJSONNodeKindArray) return false;
  return LoadKeywordChild(member, group, groupMinDraft, requiredAsGroup, sets);
}

bool LJSONSchemaNode::LoadObjectKeyword(std::u16string_view keyword, const LJSONNode* member,
                                        int32_t group, int32_t groupMinDraft, bool requiredAsGroup,
                                        LJSONSchemaReferenceSets& sets) {
  if (member->name != keyword || member->kind != kJSONNodeKindObject) return false;
  return LoadKeywordChild(member, group, groupMinDraft, requiredAsGroup, sets);
}

// With kJSONNodeKindNone as onlyKind, every kind is accepted, which suits "default" and "const",
// whose value may be any JSON.
bool LJSONSchemaNode::LoadAnyValueKeyword(std::u16string_view keyword, const LJSONNode* member,
                                          int32_t group, int32_t groupMinDraft,
                                          bool requiredAsGroup, LJSONSchemaReferenceSets& sets,
                                          int32_t onlyKind) {
  if (member->name != keyword || (onlyKind != kJSONNodeKindNone && member->kind != onlyKind))
    return false;
  return LoadKeywordChild(member, group, groupMinDraft, requiredAsGroup, sets);
}

// From draft-06 on, true and false are schemas as well, so a boolean gets a child node just as an
// object does, instead of being stored as a scalar.
bool LJSONSchemaNode::LoadSchemaOrBooleanKeyword(std::u16string_view keyword,
                                                 const LJSONNode* member, int32_t group,
                                                 int32_t groupMinDraft, bool requiredAsGroup,
                                                 LJSONSchemaReferenceSets& sets) {
  if (member->name != keyword) return false;
  if (member->kind != kJSONNodeKindObject && !IsBooleanValue(member)) return false;
  return LoadKeywordChild(member, group, groupMinDraft, requiredAsGroup, sets);
}

// With kJSONValueNotSet, any scalar is taken, even one of the wrong type for the keyword. The
// subtype is stored beside the text, which keeps the string "5" distinct from the number 5.
bool LJSONSchemaNode::StoreScalarKeyword(std::u16string_view keyword, const LJSONNode* member,
                                         int32_t subtype) {
  if (member->name != keyword || member->kind != kJSONNodeKindValue) return false;
  if (subtype != kJSONValueNotSet && member->valueSubtype != subtype) return false;
  SetKeywordValue(keyword, {ValueTextOf(member), member->valueSubtype});
  return true;
}

// Call it after the keyword has been stored on this node, since the resolution starts by reading
// the node's own value.
void LJSONSchemaNode::RegisterIdentifier(std::u16string_view keyword,
                                         LJSONSchemaReferenceSets& sets) {
  std::u16string id = ResolveSchemaIdentifier(keyword, this);
  if (!id.empty()) sets.identifiers.emplace(std::move(id), this);
}

// Offers the member to each keyword known to the current draft and stops at the first match. False
// leaves it to the caller, which keeps it as a child without a group, so unknown keywords are not
// lost. `draft` must be final before the first call.
bool LJSONSchemaNode::LoadMember(const LJSONNode* m, bool asGroup, LJSONSchemaReferenceSets& sets,
                                 std::vector<std::u16string>& requiredNames) {
  for (const char16_t* keyword : kScalarsAllDrafts)
    if (StoreScalarKeyword(keyword, m)) return true;

  if (LoadArrayKeyword(u"enum", m, kSchemaGroupEnum, kSchemaDraft04, asGroup, sets) ||
      LoadObjectKeyword(u"patternProperties", m, kSchemaGroupPatternProperties, kSchemaDraft04,
                        asGroup, sets) ||
      LoadObjectKeyword(u"properties", m, kSchemaGroupProperties, kSchemaDraft04, asGroup, sets) ||
      LoadObjectKeyword(u"definitions", m, kSchemaGroupDefinitions, kSchemaDraft04, asGroup,
                        sets) ||
      LoadAnyValueKeyword(u"default", m, kSchemaGroupDefault, kSchemaDraft04, asGroup, sets))
    return true;

  // When "required" is not wanted as a group, its names go to the caller, which marks the
  // properties later; the array then never reaches the group loader below.
  if (!asGroup && ReadRequiredArray(m, requiredNames)) return true;

  if (LoadArrayKeyword(u"required", m, kSchemaGroupRequired, kSchemaDraft04, asGroup, sets) ||
      LoadObjectKeyword(u"dependencies", m, kSchemaGroupDependencies, kSchemaDraft04, asGroup,
                        sets) ||
      LoadArrayKeyword(u"oneOf", m, kSchemaGroupOneOf, kSchemaDraft04, asGroup, sets) ||
      LoadArrayKeyword(u"allOf", m, kSchemaGroupAllOf, kSchemaDraft04, asGroup, sets) ||
      LoadArrayKeyword(u"anyOf", m, kSchemaGroupAnyOf, kSchemaDraft04, asGroup, sets) ||
      LoadArrayKeyword(u"items", m, kSchemaGroupItems, kSchemaDraft04, asGroup, sets))
    return true;

  // Draft-04 is handled apart and always returns from here: it spells the identifier "id", and
  // keywords of later drafts, such as "const" or "$id", fall through to the caller as unknown.
  if (draft == kSchemaDraft04) {
    if (StoreScalarKeyword(u"id", m)) {
      if (!HasKeyword(u"$ref")) RegisterIdentifier(u"id", sets);
      return true;
    }
    // In this branch a boolean "additionalItems" is stored as a scalar on the node, and only an
    // object becomes a child.
    if (StoreScalarKeyword(u"additionalItems", m) ||
        LoadObjectKeyword(u"additionalItems", m, kSchemaGroupAdditionalItems, kSchemaDraft04,
                          asGroup, sets) ||
        LoadObjectKeyword(u"additionalProperties", m, kSchemaGroupAdditionalProperties,
                          kSchemaDraft04, asGroup, sets) ||
        LoadAnyValueKeyword(u"additionalProperties", m, kSchemaGroupAdditionalProperties,
                            kSchemaDraft04, asGroup, sets) ||
        LoadObjectKeyword(u"not", m, kSchemaGroupNot, kSchemaDraft04, asGroup, sets) ||
        LoadAnyValueKeyword(u"items", m, kSchemaGroupItems, kSchemaDraft04, asGroup, sets,
                            kJSONNodeKindObject))
      return true;
    return false;
  }

  // An "items" array was already taken further up, so only its object and boolean forms can match
  // here.
  if (LoadSchemaOrBooleanKeyword(u"additionalItems", m, kSchemaGroupAdditionalItems, kSchemaDraft06,
                                 asGroup, sets) ||
      LoadSchemaOrBooleanKeyword(u"additionalProperties", m, kSchemaGroupAdditionalProperties,
                                 kSchemaDraft06, asGroup, sets) ||
      LoadSchemaOrBooleanKeyword(u"not", m, kSchemaGroupNot, kSchemaDraft06, asGroup, sets) ||
      LoadSchemaOrBooleanKeyword(u"items", m, kSchemaGroupItems, kSchemaDraft06, asGroup, sets) ||
      LoadArrayKeyword(u"examples", m, kSchemaGroupExamples, kSchemaDraft06, asGroup, sets) ||
      LoadSchemaOrBooleanKeyword(u"propertyNames", m, kSchemaGroupPropertyNames, kSchemaDraft06,
                                 asGroup, sets) ||
      LoadSchemaOrBooleanKeyword(u"contains", m, kSchemaGroupContains, kSchemaDraft06, asGroup,
                                 sets) ||
      LoadAnyValueKeyword(u"const", m, kSchemaGroupConst, kSchemaDraft06, asGroup, sets))
    return true;

  // The tests with >= build up: a 2020-12 schema passes through this block, the 2019-09 block and
  // its own.
  if (draft >= kSchemaDraft07) {
    if (LoadSchemaOrBooleanKeyword(u"if", m, kSchemaGroupIf, kSchemaDraft07, asGroup, sets) ||
        LoadSchemaOrBooleanKeyword(u"then", m, kSchemaGroupThen, kSchemaDraft07, asGroup, sets) ||
        LoadSchemaOrBooleanKeyword(u"else", m, kSchemaGroupElse, kSchemaDraft07, asGroup, sets) ||
        StoreScalarKeyword(u"$comment", m) || StoreScalarKeyword(u"readOnly", m) ||
        StoreScalarKeyword(u"writeOnly", m) || StoreScalarKeyword(u"contentEncoding", m) ||
        StoreScalarKeyword(u"contentMediaType", m))
      return true;
  }

  if (StoreScalarKeyword(u"$id", m)) {
    if (draft >= kSchemaDraft2019 || !HasKeyword(u"$ref")) RegisterIdentifier(u"$id", sets);
    return true;
  }

  // Tested with == because 2020-12 replaced the recursive keywords with "$dynamicRef" and
  // "$dynamicAnchor".
  if (draft == kSchemaDraft2019) {
    if (StoreScalarKeyword(u"$recursiveRef", m) || StoreScalarKeyword(u"$recursiveAnchor", m))
      return true;
  }

  if (draft >= kSchemaDraft2019) {
    if (StoreScalarKeyword(u"$anchor", m)) {
      const LJSONValueText& text = ValueTextOf(m);
      // Anchors are entered by their bare name, not resolved against the identifiers above; an
      // empty name could not be referred to and is left out.
      if (!text.empty()) sets.anchors.emplace(text, this);
      return true;
    }
    // "$defs" gets the same group as "definitions", so IsSchemaPosition treats the entries of both
    // alike.
    if (LoadObjectKeyword(u"$defs", m, kSchemaGroupDefinitions, kSchemaDraft2019, asGroup, sets) ||
        LoadObjectKeyword(u"$vocabulary", m, kSchemaGroupVocabulary, kSchemaDraft2019, asGroup,
                          sets) ||
        LoadObjectKeyword(u"dependentSchemas", m, kSchemaGroupDependentSchemas, kSchemaDraft2019,
                          asGroup, sets) ||
        LoadSchemaOrBooleanKeyword(u"unevaluatedItems", m, kSchemaGroupUnevaluatedItems,
                                   kSchemaDraft2019, asGroup, sets) ||
        LoadSchemaOrBooleanKeyword(u"unevaluatedProperties", m, kSchemaGroupUnevaluatedProperties,
                                   kSchemaDraft2019, asGroup, sets) ||
        LoadObjectKeyword(u"dependentRequired", m, kSchemaGroupDependentRequired, kSchemaDraft2019,
                          asGroup, sets) ||
        StoreScalarKeyword(u"maxContains", m) || StoreScalarKeyword(u"minContains", m) ||
        LoadSchemaOrBooleanKeyword(u"contentSchema", m, kSchemaGroupContentSchema, kSchemaDraft2019,
                                   asGroup, sets) ||
        StoreScalarKeyword(u"deprecated", m))
      return true;
  }

  if (draft >= kSchemaDraft2020) {
    if (StoreScalarKeyword(u"$dynamicAnchor", m)) {
      const LJSONValueText& text = ValueTextOf(m);
      if (!text.empty()) sets.dynamicAnchors.emplace(text, this);
      return true;
    }
    if (StoreScalarKeyword(u"$dynamicRef", m) ||
        LoadArrayKeyword(u"prefixItems", m, kSchemaGroupPrefixItems, kSchemaDraft2020, asGroup,
                         sets))
      return true;
  }
  return false;
}

// Fills this node from `json` and creates its descendants. The order matters: jsonKind comes
// before IsSchemaPosition, which reads it, and the draft is settled before any member is
// interpreted.
void LJSONSchemaNode::LoadFromJSON(const LJSONNode* json, LJSONSchemaNode* parentNode,
                                   bool requiredAsGroup, LJSONSchemaReferenceSets& sets) {
  if (!json) return;
  // A node with a group is identified by that group, so only the others, such as properties and
  // unknown keywords, take the JSON name.
  if (keywordGroup == kSchemaGroupNone) name = json->name;
  jsonKind = json->kind;
  if (json->kind == kJSONNodeKindValue) valueSubtype = json->valueSubtype;
  valueText = ValueTextOf(json);

  const bool schema = IsSchemaPosition();
  if (parentNode) draft = parentNode->draft;

  if (schema) {
    // "$schema" may stand after other members, yet it decides how they are read, so it is searched
    // for in a pass of its own. A nested schema can switch drafts this way for itself and its
    // descendants.
    for (const LJSONNode* member : json->children) {
      if (StoreScalarKeyword(u"$schema", member)) {
        int32_t detected = DetectSchemaDraft(ValueTextOf(member));
        if (detected != kSchemaDraftUnknown) draft = detected;
        break;
      }
    }
  }

  std::vector<std::u16string> requiredNames;
  for (const LJSONNode* member : json->children) {
    // Maps and arrays have no keywords of their own: each entry becomes a child without a group,
    // and that child decides anew whether it is a schema.
    if (!schema) {
      CreateSchemaChildFromJSON(member, this, requiredAsGroup, sets);
      continue;
    }
    // Already stored by the search above; without this line it would also turn up as an unknown
    // child.
    if (member->name == u"$schema") continue;
    if (member->name == u"type") {
      // Passes the enclosing object rather than the member, since ParseSchemaTypeKeyword finds
      // "type" by name.
      typeFlags = ParseSchemaTypeKeyword(json, unknownTypeNames);
      continue;
    }
    if (!LoadMember(member, requiredAsGroup, sets, requiredNames))
      CreateSchemaChildFromJSON(member, this, requiredAsGroup, sets);
  }

  // Waits until all members are loaded, because "properties" may follow "required" in the text.
  // For {"required": ["a", "b"], "properties": {"a": {}}} it marks "a" and passes over "b", which
  // has no node to mark.
  if (!requiredNames.empty()) {
    if (LJSONSchemaNode* properties = GetPropertiesGroup()) {
      for (const auto& required : requiredNames) {
        size_t position = 0;
        if (LJSONSchemaNode* property = properties->FindChildByName(required, position))
          property->isRequired = true;
      }
    }
  }
}
