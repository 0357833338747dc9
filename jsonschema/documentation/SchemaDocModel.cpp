/*
 * Copies a schema tree into plain UTF-8 records from which the documentation page is written.
 * BuildSchemaDocModel picks the top schema and hands it to FillSchemaDocNode, which fills one
 * record and then lets WalkChildren go through the node's keyword groups. WalkChildren calls
 * AppendChild or AppendMembers, and these call FillSchemaDocNode again, so the records nest like
 * the schema and the recursion goes as deep as it does. Child groups that get no record are kept
 * as JSON literals by WriteSchemaLiteral, except "required", which becomes a mark on the
 * properties.
 */
#include "jsonschema/documentation/SchemaDocModel.h"

#include <algorithm>
#include <string_view>

#include "foundation/JSONEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParseLevel.h"
#include "jsonschema/documentation/SchemaDocText.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// UTF-8 of a text of the schema tree. The tree keeps the escapes of JSON
// strings as written; the page shows the characters they stand for. A text
// that is not valid UTF-16 (a lone surrogate) is left out rather than repaired.
std::string DocText(std::u16string_view text, bool isString = true) {
  std::u16string decoded(text);
  // Callers pass false for text that holds no JSON escapes: numbers, booleans, type names and the
  // pointer, whose segments are already decoded. A second pass would damage it: a name stored as
  // a\\n decodes to a, backslash, n, and decoding that again would give a line break.
  if (isString) {
    int count = 0;
    UnescapeJSONString(decoded, count);
  }
  bool valid = true;
  std::string utf8 = Utf16ToUtf8(decoded, &valid);
  return valid ? utf8 : std::string();
}

// The keyword of a group as the schema wrote it. The loader keeps the draft
// a group keyword needs as its minimum draft: "definitions" is read from
// draft-04 on, "$defs" from 2019-09 on, and a schema without "$schema" may
// use either.
std::u16string WrittenKeyword(const LJSONSchemaNode& node) {
  if (node.GetKeywordGroup() == kSchemaGroupDefinitions)
    return node.GetMinDraft() < kSchemaDraft2019 ? u"definitions" : u"$defs";
  return node.GetKeywordName();
}

// The JSON Pointer of a node in its document: keywords as written, member
// names with their JSON escapes decoded, array items by position.
std::string DocPointer(const LJSONSchemaNode& node) {
  std::vector<std::u16string> segments;  // innermost first
  // Climbs from the node to the top schema; the document root above it adds no segment. Property
  // "a/b" of the top schema yields "a~1b", "properties" and an empty segment, which the loop below
  // joins in reverse to "/properties/a~1b". For the top schema alone the result is empty.
  for (const LJSONSchemaNode* n = &node; n && !n->IsDocumentRoot(); n = n->GetParent()) {
    std::u16string segment;
    const LJSONSchemaNode* parent = n->GetParent();
    if (parent && parent->GetJSONKind() == kJSONNodeKindArray) {
      const auto& siblings = parent->GetChildren();
      segment = IntToText(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
    } else {
      segment = WrittenKeyword(*n);
      int count = 0;
      UnescapeJSONString(segment, count);
    }
    // Escaped before joining, so that a "/" inside a name isn't taken for a separator.
    segments.push_back(EscapeJSONPointerToken(segment));
  }
  // The top schema's empty name gives the leading "/".
  std::u16string pointer;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (it != segments.rbegin()) pointer += u'/';
    pointer += *it;
  }
  return DocText(pointer, false);
}

// The literal of a scalar by its value subtype.
std::string ValueLiteral(std::u16string_view text, int32_t subtype) {
  switch (subtype) {
    case kJSONValueInteger:
    case kJSONValueDouble:
    case kJSONValueBoolean:
      return DocText(text, false);
    case kJSONValueNull:
      return "null";
    default:
      // Strings, and subtypes not named above, are decoded first and then quoted anew, so the
      // literal doesn't have to show the escapes of the source.
      return QuoteJsonString(DocText(text));
  }
}

struct CategoryEntry {
  const char* keyword;
  int category;
};

// A keyword not in this table isn't lost: FillSchemaDocNode lists it under otherKeywords. Each
// keyword stands here once, as the search stops at the first match.
const CategoryEntry kConstraintKeywords[] = {
    {"readOnly", kConstraintGeneral},
    {"writeOnly", kConstraintGeneral},
    {"deprecated", kConstraintGeneral},
    {"minLength", kConstraintString},
    {"maxLength", kConstraintString},
    {"pattern", kConstraintString},
    {"format", kConstraintString},
    {"contentEncoding", kConstraintString},
    {"contentMediaType", kConstraintString},
    {"minimum", kConstraintNumeric},
    {"maximum", kConstraintNumeric},
    {"exclusiveMinimum", kConstraintNumeric},
    {"exclusiveMaximum", kConstraintNumeric},
    {"multipleOf", kConstraintNumeric},
    {"minItems", kConstraintArray},
    {"maxItems", kConstraintArray},
    {"uniqueItems", kConstraintArray},
    {"minContains", kConstraintArray},
    {"maxContains", kConstraintArray},
    {"minProperties", kConstraintObject},
    {"maxProperties", kConstraintObject},
};

// The category of a constraint keyword, or -1.
int ConstraintCategoryOf(std::string_view keyword) {
  for (const CategoryEntry& entry : kConstraintKeywords)
    if (keyword == entry.keyword) return entry.category;
  return -1;
}

bool IsReferenceKeyword(std::string_view keyword) {
  return keyword == "$ref" || keyword == "$recursiveRef" || keyword == "$dynamicRef";
}

// Texts the page states elsewhere or that belong to the loader.
bool IsSkippedKeyword(std::string_view keyword) {
  return keyword == "$schema" || keyword == "$id" || keyword == "id" || keyword == "schema-path";
}

// Used for a schema without "$schema". An unknown draft gives "", and the page then leaves out the
// dialect entry.
const char* DialectOfDraft(int32_t draft) {
  switch (draft) {
    case kSchemaDraft04:
      return "http://json-schema.org/draft-04/schema#";
    case kSchemaDraft06:
      return "http://json-schema.org/draft-06/schema#";
    case kSchemaDraft07:
      return "http://json-schema.org/draft-07/schema#";
    case kSchemaDraft2019:
      return "https://json-schema.org/draft/2019-09/schema";
    case kSchemaDraft2020:
      return "https://json-schema.org/draft/2020-12/schema";
    default:
      return "";
  }
}

// Type flags in the order the documentation lists them (number before integer).
const uint32_t kDocTypeOrder[] = {kSchemaTypeObject, kSchemaTypeArray,   kSchemaTypeString,
                                  kSchemaTypeNumber, kSchemaTypeInteger, kSchemaTypeBoolean,
                                  kSchemaTypeNull};

// Walks the fixed order instead of the order in the schema, so one that allows null and string
// gives "string", "null" however it was written.
std::vector<std::string> TypeNames(const LJSONSchemaNode& node) {
  std::vector<std::string> names;
  for (uint32_t flag : kDocTypeOrder)
    if (node.GetTypeFlags() & flag) names.push_back(DocText(SchemaTypeFlagToName(flag), false));
  return names;
}

// The names are decoded like record.name, so an escaped spelling in "required" still matches the
// property. Without a "required" group the set is empty.
std::set<std::string> RequiredNamesOf(const LJSONSchemaNode& node) {
  std::set<std::string> names;
  if (const LJSONSchemaNode* required = node.GetRequiredGroup())
    for (const LJSONSchemaNode* item : required->GetChildren())
      if (item) names.insert(DocText(item->GetValueText()));
  return names;
}

void AppendChild(SchemaDocNode& record, const LJSONSchemaNode* node, int kind,
                 const std::string& keyword, const std::set<std::string>* requiredNames) {
  SchemaDocNode child;
  FillSchemaDocNode(node, child, kind, keyword, requiredNames);
  record.children.push_back(std::move(child));
}

void AppendMembers(SchemaDocNode& record, const LJSONSchemaNode* group, int kind,
                   const std::string& keyword, const std::set<std::string>* requiredNames) {
  for (const LJSONSchemaNode* member : group->GetChildren())
    if (member) AppendChild(record, member, kind, keyword, requiredNames);
}

void WalkChildren(const LJSONSchemaNode& node, SchemaDocNode& record) {
  const std::set<std::string> requiredNames = RequiredNamesOf(node);
  for (const LJSONSchemaNode* group : node.GetChildren()) {
    if (!group) continue;
    const std::string keyword = DocText(WrittenKeyword(*group));
    // Groups that hold several schemas go through AppendMembers, groups that are one schema
    // through AppendChild: "properties" with a and b gives two records, "not" gives one. Only the
    // members of "properties" are handed the required names.
    switch (group->GetKeywordGroup()) {
      case kSchemaGroupProperties:
        AppendMembers(record, group, kSchemaDocProperty, "properties", &requiredNames);
        break;
      case kSchemaGroupPatternProperties:
        AppendMembers(record, group, kSchemaDocPatternProperty, "patternProperties", nullptr);
        break;
      case kSchemaGroupAdditionalProperties:
        AppendChild(record, group, kSchemaDocAdditionalProperty, "additionalProperties", nullptr);
        break;
      case kSchemaGroupItems:
        if (group->GetJSONKind() == kJSONNodeKindArray)
          AppendMembers(record, group, kSchemaDocTupleItem, "items", nullptr);
        else
          AppendChild(record, group, kSchemaDocArrayItem, "items", nullptr);
        break;
      case kSchemaGroupPrefixItems:
        AppendMembers(record, group, kSchemaDocTupleItem, "prefixItems", nullptr);
        break;
      case kSchemaGroupAdditionalItems:
        AppendChild(record, group, kSchemaDocArrayItem, "additionalItems", nullptr);
        break;
      case kSchemaGroupOneOf:
      case kSchemaGroupAnyOf:
      case kSchemaGroupAllOf:
        AppendMembers(record, group, kSchemaDocComposition, keyword, nullptr);
        break;
      case kSchemaGroupDefinitions:
        AppendMembers(record, group, kSchemaDocDefinition, keyword, nullptr);
        break;
      case kSchemaGroupIf:
      case kSchemaGroupThen:
      case kSchemaGroupElse:
        AppendChild(record, group, kSchemaDocConditional, keyword, nullptr);
        break;
      case kSchemaGroupDependentSchemas:
        AppendMembers(record, group, kSchemaDocOther, "dependentSchemas", nullptr);
        break;
      case kSchemaGroupNot:
      case kSchemaGroupPropertyNames:
      case kSchemaGroupContains:
      case kSchemaGroupUnevaluatedItems:
      case kSchemaGroupUnevaluatedProperties:
      case kSchemaGroupContentSchema:
        AppendChild(record, group, kSchemaDocOther, keyword, nullptr);
        break;
      // Already read by RequiredNamesOf and shown through the requirement of the properties, so it
      // gets neither a record nor a keyword entry.
      case kSchemaGroupRequired:
        break;
      default:
        // A member that a draft does not read as a keyword ("id" outside
        // draft-04) stays a child; it is still no keyword to list.
        if (!IsSkippedKeyword(keyword))
          record.otherKeywords.push_back({keyword, WriteSchemaLiteral(group)});
        break;
    }
  }
}

}  // namespace

const char* SchemaDocNodeKindName(int kind) {
  static const char* const kNames[] = {"root",
                                       "property",
                                       "definition",
                                       "array-item",
                                       "tuple-item",
                                       "pattern-property",
                                       "additional-property",
                                       "composition",
                                       "conditional",
                                       "other"};
  // The names are indexed by kind, so a new SchemaDocNodeKind needs its entry at the same place,
  // and this bound has to move along.
  if (kind < 0 || kind > kSchemaDocOther) return "other";
  return kNames[kind];
}

const LJSONSchemaNode* FindDocumentedRoot(const LJSONSchemaNode* tree) {
  // Steps down only when there is exactly one child and it isn't null; otherwise, as for a null
  // tree, the argument comes back unchanged.
  if (tree && tree->IsDocumentRoot() && tree->GetChildCount() == 1 && tree->GetChildren()[0])
    return tree->GetChildren()[0];
  return tree;
}

// `node` must not be null, and `record` should be fresh: references, constraints, keywords and
// children are appended to what it holds. The name has to be set before the requirement, which
// looks it up, and the pointer before the anchor id.
void FillSchemaDocNode(const LJSONSchemaNode* node, SchemaDocNode& record, int kind,
                       const std::string& keyword, const std::set<std::string>* requiredNames) {
  record.kind = kind;
  record.keyword = keyword;
  record.name = DocText(node->GetName());

  record.pointer = DocPointer(*node);
  // When the climb in DocPointer didn't end at an empty name, "properties/a" becomes
  // "/properties/a" here. The anchor id is made afterwards, because links are made from local
  // reference targets, which start with "/" too.
  if (!record.pointer.empty() && record.pointer[0] != '/') record.pointer.insert(0, "/");
  record.anchorId = MakeAnchorId(record.pointer);

  record.requirement = 0;
  if (kind == kSchemaDocProperty) {
    const bool listed = requiredNames && requiredNames->count(record.name) != 0;
    // The condition covers both tests: the node's own flag or the parent's list gives 2, neither
    // gives 1.
    record.requirement = node->IsRequired() || listed ? 2 : 1;
  }

  record.booleanSchema = 0;
  if (node->GetJSONKind() == kJSONNodeKindValue && node->GetValueSubtype() == kJSONValueBoolean) {
    std::string text = DocText(node->GetValueText(), false);
    // Makes the comparison ignore ASCII case; text other than "true" counts as false.
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    record.booleanSchema = text == "true" ? 1 : 2;
  }

  record.types = TypeNames(*node);

  for (const auto& [rawKeyword, value] : node->GetKeywords()) {
    const std::string name = DocText(rawKeyword);
    if (name == "title") {
      record.title = DocText(value.text);
    } else if (name == "description") {
      record.description = DocText(value.text);
    } else if (IsReferenceKeyword(name)) {
      SchemaDocReference reference{name, DocText(value.text), {}};
      // "#/definitions/a" becomes "/definitions/a", from which the page makes the link; "#" alone
      // or a target in another document stays without a local pointer.
      if (reference.target.size() > 1 && reference.target.compare(0, 2, "#/") == 0)
        reference.localPointer = reference.target.substr(1);
      record.references.push_back(std::move(reference));
    } else if (IsSkippedKeyword(name)) {
      continue;
    } else if (int category = ConstraintCategoryOf(name); category >= 0) {
      // The test is for 0 or more because 0 is a category too, kConstraintGeneral.
      record.constraints.push_back({category, name, ValueLiteral(value.text, value.kind)});
    } else {
      record.otherKeywords.push_back({name, ValueLiteral(value.text, value.kind)});
    }
  }

  WalkChildren(*node, record);
}

SchemaDocModel BuildSchemaDocModel(const LJSONSchemaNode* tree) {
  SchemaDocModel model;
  // Set before the early return, so that an empty model still counts as a root; a new record
  // starts as kSchemaDocOther.
  model.root.kind = kSchemaDocRoot;
  const LJSONSchemaNode* root = FindDocumentedRoot(tree);
  if (!root) return model;

  std::u16string text;
  if (root->GetKeywordValue(u"$schema", text))
    model.dialect = DocText(text);
  else
    model.dialect = DialectOfDraft(root->GetDraft());
  // The test stops at "$id" when it is present, so `text` holds that one and "id" is only a
  // fallback.
  if (root->GetKeywordValue(u"$id", text) || root->GetKeywordValue(u"id", text))
    model.schemaId = DocText(text);

  FillSchemaDocNode(root, model.root, kSchemaDocRoot, std::string(), nullptr);
  model.root.kind = kSchemaDocRoot;
  model.root.requirement = 0;
  model.title = model.root.title;
  model.description = model.root.description;
  return model;
}

// Gives the shapes that the "type" keyword can have: one type gives "string", several give
// ["string","null"]. No types give an empty text, which WriteSchemaLiteral takes as a sign to
// leave the member out.
std::string WriteTypeListJson(const LJSONSchemaNode* node) {
  const std::vector<std::string> names = TypeNames(*node);
  if (names.empty()) return {};
  if (names.size() == 1) return QuoteJsonString(names[0]);
  std::string list = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) list += ',';
    list += QuoteJsonString(names[i]);
  }
  return list + "]";
}

std::string WriteSchemaLiteral(const LJSONSchemaNode* node) {
  switch (node->GetJSONKind()) {
    case kJSONNodeKindValue:
      return ValueLiteral(node->GetValueText(), node->GetValueSubtype());
    case kJSONNodeKindObject: {
      std::string out = "{";
      // Members come in a fixed order: the types from the flags, the keywords, then the child
      // groups, each written by a recursive call. This may differ from the order in the source.
      JsonMemberWriter members(out);
      if (std::string types = WriteTypeListJson(node); !types.empty()) members.Write("type", types);
      for (const auto& [keyword, value] : node->GetKeywords())
        members.Write(DocText(keyword), ValueLiteral(value.text, value.kind));
      for (const LJSONSchemaNode* child : node->GetChildren())
        if (child) members.Write(DocText(WrittenKeyword(*child)), WriteSchemaLiteral(child));
      return out + "}";
    }
    case kJSONNodeKindArray: {
      std::string out = "[";
      bool first = true;
      for (const LJSONSchemaNode* child : node->GetChildren()) {
        // `first` is used instead of an index because null children are skipped; a leading one
        // would otherwise leave a comma right after the bracket.
        if (!child) continue;
        if (!first) out += ',';
        first = false;
        out += WriteSchemaLiteral(child);
      }
      return out + "]";
    }
    default:
      return "null";
  }
}
