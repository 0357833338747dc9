/*
 * Checks what FillSchemaKeywordContext reads from a schema node into a walk context, and the
 * neighbouring helpers that set context flags and collect property rows and enum texts. Each test
 * builds a tree from JSON text and usually fills a fresh context through FillFrom. One test fills
 * the same context twice, first from a referring schema and then from its target, to pin down
 * which values survive. The rows are read from the nodes themselves, without a context.
 */
#include "jsonschema/model/SchemaKeywordContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemaTestHelpers.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

using Texts = std::vector<std::u16string>;

// Starts from a default context and an empty stack, so whatever the node does not set keeps its
// default in the result.
LJSONSchemaWalkContext FillFrom(const LJSONSchemaNode* node, bool display = false) {
  LJSONSchemaWalkContext context;
  LJSONSchemaWalkStack stack;
  FillSchemaKeywordContext(node, context, stack, display);
  return context;
}

// The schema must have a "properties" keyword, because the group is used without a null check.
// FindChildByName takes the position by reference, hence the local variable starting at 0.
LJSONSchemaNode* Property(LJSONSchemaNode* schema, std::u16string_view name) {
  size_t position = 0;
  return schema->GetPropertiesGroup()->FindChildByName(name, position);
}

TEST(SchemaKeywordContext, ReadsLimitsLikeTheCLibraryAndCountsOnlyByValue) {
  auto root = LoadTestSchema(
      uR"({"minimum": "abc", "maximum": "12.5kg", "exclusiveMinimum": true,
           "exclusiveMaximum": 3, "minLength": "7x", "maxLength": 9, "minItems": -2,
           "uniqueItems": "TRUE", "additionalItems": false, "multipleOf": 0.5,
           "pattern": "^a", "format": "email", "minContains": 1, "maxContains": 4})");
  const LJSONSchemaWalkContext context = FillFrom(TopSchema(root));
  // A text that is no number still counts as a set limit, with the value 0. For "12.5kg" the
  // leading number 12.5 is used.
  EXPECT_TRUE(context.minimumSet);
  EXPECT_EQ(context.minimum, 0);
  EXPECT_TRUE(context.maximumSet);
  EXPECT_EQ(context.maximum, 12.5);
  EXPECT_TRUE(context.exclusiveMinimumSet);
  // The flag tells the boolean form from the numeric one: true sets it here, while the 3 of
  // exclusiveMaximum leaves its flag false and is stored as the limit.
  EXPECT_TRUE(context.exclusiveMinimumFlag);
  EXPECT_TRUE(context.exclusiveMaximumSet);
  EXPECT_FALSE(context.exclusiveMaximumFlag);
  EXPECT_EQ(context.exclusiveMaximum, 3);
  // A count that is no non-negative integer is not applied (the schema check
  // reports it); -1 is the walk context's "not set".
  EXPECT_EQ(context.minLength, -1);
  EXPECT_EQ(context.maxLength, 9);
  // The -2 is not carried over; it ends as -1, just as if minItems were absent.
  EXPECT_EQ(context.minItems, -1);
  // The text "TRUE" is accepted in place of the boolean, whatever its case.
  EXPECT_TRUE(context.uniqueItems);
  EXPECT_TRUE(context.uniqueItemsSet);
  EXPECT_EQ(context.multipleOf, 0.5);
  EXPECT_TRUE(context.patternSet);
  EXPECT_EQ(context.pattern, u"^a");
  EXPECT_EQ(context.formatCode, kSchemaFormatEmail);
  EXPECT_EQ(context.minContains, 1);
  EXPECT_EQ(context.maxContains, 4);
}

// The draft needs the exact URI: draft-07 is recognised with its trailing "#" and unknown without
// it, while 2020-12 is recognised without one. Formats are case-sensitive, so "Email" gives 0. The
// unknown type "foo" gives the same typeSet as no type at all.
TEST(SchemaKeywordContext, DraftFormatAndTypeFollowExactTexts) {
  struct Case {
    std::u16string schema;
    int32_t draft;
    int32_t format;
    // A bit set: an array of types is the bitwise or of its members' bits.
    uint32_t typeSet;
  } cases[] = {
      {uR"({"$schema": "http://json-schema.org/draft-07/schema#"})", kSchemaDraft07, 0, 1},
      {uR"({"$schema": "http://json-schema.org/draft-07/schema"})", kSchemaDraftUnknown, 0, 1},
      {uR"({"$schema": "https://json-schema.org/draft/2020-12/schema"})", kSchemaDraft2020, 0, 1},
      {uR"({"format": "Email", "type": "foo"})", kSchemaDraftUnknown, 0, 1},
      {uR"({"format": "uuid", "type": ["string", "null"]})", kSchemaDraftUnknown, kSchemaFormatUUID,
       kSchemaTypeString | kSchemaTypeNull},
  };
  for (const Case& c : cases) {
    auto root = LoadTestSchema(c.schema);
    const LJSONSchemaWalkContext context = FillFrom(TopSchema(root));
    EXPECT_EQ(context.draft, c.draft);
    EXPECT_EQ(context.formatCode, c.format);
    EXPECT_EQ(context.typeSet, c.typeSet);
  }
}

TEST(SchemaKeywordContext, CollectsNamesRowsAndEnumerationTexts) {
  auto root = LoadTestSchema(
      uR"({"properties": {"a": {"type": "string"}, "b": true, "c": {"enum": [1]}},
           "patternProperties": {"^x-": {}}, "required": ["a", "a", "c"],
           "enum": ["x", "", 1, {"k": 2}]})");
  LJSONSchemaNode* top = TopSchema(root);
  const LJSONSchemaWalkContext context = FillFrom(top);
  // "b" is missing because its schema is the boolean true; the rows below do list it.
  EXPECT_EQ(context.propertyNames, (Texts{u"a", u"c"}));
  EXPECT_EQ(context.patternPropertyNames, (Texts{u"^x-"}));
  // The second "a" in "required" collapses, since the names are kept in a set.
  EXPECT_EQ(context.requiredNames, (std::set<std::u16string>{u"a", u"c"}));
  EXPECT_FALSE(context.emptySchema);

  std::vector<LElementsInfoData> rows;
  top->CollectElementsInfo(rows);
  // One row for each property in schema order, the boolean schema included.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, u"a");
  EXPECT_EQ(rows[0].schemaPointer, u"/properties/a");
  EXPECT_TRUE(rows[0].required);
  EXPECT_EQ(rows[0].typeSet, kSchemaTypeString);
  EXPECT_FALSE(rows[0].hasEnum);
  EXPECT_EQ(rows[1].name, u"b");
  EXPECT_FALSE(rows[1].required);
  EXPECT_EQ(rows[2].name, u"c");
  EXPECT_TRUE(rows[2].required);
  EXPECT_TRUE(rows[2].hasEnum);
  // Loaded without a location: the top schema has no name for its link.
  EXPECT_EQ(rows[2].ownerName, u"");

  Texts enumeration;
  CollectSchemaEnumValues(top, enumeration);
  // Of the four enum items, the empty string and the object are left out, and the number 1 is
  // given as text.
  EXPECT_EQ(enumeration, (Texts{u"x", u"1"}));
}

TEST(SchemaKeywordContext, BooleanSchemaFillsOnlyItsNode) {
  auto root = LoadTestSchema(uR"({"additionalProperties": false, "type": "object"})");
  // For a boolean value this returns the node of the boolean schema itself, which can be filled
  // like any other schema node.
  LJSONSchemaNode* boolean = TopSchema(root)->GetAdditionalPropertiesGroup();
  ASSERT_NE(boolean, nullptr);
  const LJSONSchemaWalkContext context = FillFrom(boolean);
  EXPECT_EQ(context.schemaNode, boolean);
  // The "object" type belongs to the enclosing schema and does not reach the boolean schema's
  // context.
  EXPECT_EQ(context.typeSet, kSchemaTypeAny);
  EXPECT_FALSE(context.emptySchema);
}

TEST(SchemaKeywordContext, InheritedContextKeepsReferrerAndGainsTargetConstraints) {
  auto root = LoadTestSchema(
      uR"({"properties": {"p": {"$ref": "#/definitions/d", "minimum": 1}},
           "definitions": {"d": {"maximum": 9, "properties": {"q": {}}}}})");
  LJSONSchemaNode* top = TopSchema(root);
  LJSONSchemaNode* referrer = Property(top, u"p");
  size_t position = 0;
  LJSONSchemaNode* target = top->GetDefinitionsGroup()->FindChildByName(u"d", position);
  LJSONSchemaWalkContext context = FillFrom(referrer);
  // Set between the two fills: the second one then adds the constraints of "d" while schemaNode
  // and name keep pointing at "p", the schema that holds the reference.
  context.referenceFollowed = true;
  LJSONSchemaWalkStack stack;
  FillSchemaKeywordContext(target, context, stack, false);
  EXPECT_EQ(context.schemaNode, referrer);
  EXPECT_EQ(context.name, u"p");
  EXPECT_TRUE(context.minimumSet);
  // The context now holds limits from both sides, minimum from beside the "$ref" and maximum from
  // its target.
  EXPECT_TRUE(context.maximumSet);
  EXPECT_EQ(context.propertyNames, (Texts{u"q"}));
}

TEST(SchemaKeywordContext, DisplayDataDescribesTheNode) {
  // The loader takes the sets by non-const reference, which cannot bind to a temporary;
  // dereferencing a unique_ptr gives an object that lives until the end of this statement. Only
  // the tree is used afterwards.
  auto root = LoadTestSchema(
      uR"({"properties": {"mail": {"type": "string", "format": "email",
                                    "description": "Contact", "enum": ["a@b"]}}})",
      *std::make_unique<LJSONSchemaReferenceSets>(), u"/schemas/contact.json");
  LJSONSchemaNode* mail = Property(TopSchema(root), u"mail");
  const LJSONSchemaWalkContext context = FillFrom(mail, true);
  EXPECT_EQ(context.schemaPointer, u"/properties/mail");
  EXPECT_EQ(context.schemaPath, u"/schemas/contact.json");
  EXPECT_EQ(context.enumerationTexts, (Texts{u"a@b"}));
  // Sections are separated by a blank line. The type stands on the line of its label, the other
  // values on the line below theirs.
  EXPECT_EQ(context.informationText,
            u"Type: string\n\nFormat: \nemail\n\nEnumeration: \na@b\n\nDescription: \nContact"
            u"\n\nSchema path: \n/properties/mail");
}

TEST(SchemaKeywordContext, WalkContextFlagsFollowTheParentGroup) {
  auto root = LoadTestSchema(uR"({"allOf": [{}], "definitions": {"d": {}}})");
  LJSONSchemaNode* top = TopSchema(root);
  // One context serves all three calls, so the test also shows that each call clears the flags
  // left by the one before.
  LJSONSchemaWalkContext context;
  SetWalkContextFlags(top->GetAllOfGroup()->GetChildren()[0], context, top->GetAllOfGroup());
  EXPECT_TRUE(context.underAllOf);
  EXPECT_TRUE(IsInCombinatorContext(nullptr, context));
  EXPECT_FALSE(context.underDefinitions);
  // The node may be null here; the flag follows from the parent group alone.
  SetWalkContextFlags(nullptr, context, top->GetDefinitionsGroup());
  EXPECT_TRUE(context.underDefinitions);
  EXPECT_FALSE(context.underAllOf);
  EXPECT_FALSE(IsInCombinatorContext(nullptr, context));
  // Without a parent group every flag ends up cleared.
  SetWalkContextFlags(top, context, nullptr);
  EXPECT_FALSE(context.underDefinitions || context.underEnum || context.underOneOf ||
               context.underAnyOf || context.underAllOf || context.underDependentSchemas ||
               context.underDependentRequired);
}

}  // namespace

// The link name in a row comes from the schema that lists the property, not from the property. For
// the top schema it is the file name without its last extension, so "person.schema.json" gives
// "person.schema".
TEST(SchemaKeywordContext, ElementsRowsNameTheirLinkAfterTheSchemaThatListsThem) {
  LJSONSchemaReferenceSets sets;
  auto root = LoadTestSchema(
      uR"({"$schema": "http://json-schema.org/draft-07/schema#",
           "properties": {"p": {"type": "object", "properties": {"q": {}}}},
           "definitions": {"address": {"properties": {"street": {}}}},
           "items": {"properties": {"i": {}}}})",
      sets, u"/work/schemas/person.schema.json");
  LJSONSchemaNode* top = TopSchema(root);
  ASSERT_NE(top, nullptr);
  const struct {
    const char* what;
    std::vector<std::u16string> path;  // member names from the top schema
    std::u16string link;
  } cases[] = {
      {"the top schema: the schema file's name", {}, u"person.schema"},
      {"a property's schema: its own name", {u"properties", u"p"}, u"p"},
      {"a definition: its name", {u"definitions", u"address"}, u"address"},
      {"a keyword's schema: the keyword", {u"items"}, u"items"},
  };
  for (const auto& c : cases) {
    // Walks down one path step at a time. Keyword groups such as "properties" are found by keyword
    // name and the schemas inside them by member name, so each step tries both.
    const LJSONSchemaNode* node = top;
    for (const std::u16string& name : c.path) {
      const LJSONSchemaNode* next = nullptr;
      for (const LJSONSchemaNode* child : node->GetChildren())
        if (child->GetKeywordName() == name || child->GetName() == name) next = child;
      // Stops the test before a null node would be used in the next step.
      ASSERT_NE(next, nullptr) << c.what;
      node = next;
    }
    std::vector<LElementsInfoData> rows;
    node->CollectElementsInfo(rows);
    // Each schema in the table has exactly one direct property; the nested "q" does not appear
    // among the rows of the top schema.
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(rows[0].ownerName, c.link) << c.what;
    EXPECT_EQ(rows[0].schemaPath, u"/work/schemas/person.schema.json") << c.what;
  }
}
