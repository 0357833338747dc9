/*
 * Checks the documentation model made from a schema tree: one entry per schema location with its
 * pointer, kind, name and keywords, plus the title, description, dialect and identifier of the
 * whole document. Most tests parse a short schema, build the model and look up entries by JSON
 * pointer, while a few prepare the tree themselves to reach states the plain loader does not give.
 * Texts in the model are UTF-8 with string escapes decoded, whereas literals such as enum or const
 * are compact JSON again.
 */
#include "jsonschema/documentation/SchemaDocModel.h"

#include <gtest/gtest.h>

#include <string>

#include "../model/SchemaTestHelpers.h"
#include "foundation/StringConvert.h"
#include "jsonschema/documentation/SchemaDocText.h"

namespace {

// The tree is destroyed on return while the model lives on in the test, so the model must own its
// texts and must not point into the tree.
SchemaDocModel ModelOf(std::string_view json) {
  auto tree = LoadTestSchema(Utf8ToUtf16(json));
  EXPECT_TRUE(tree) << json;
  return BuildSchemaDocModel(tree.get());
}

// Searches depth first through all levels below the node, so a full pointer can be looked up from
// the root; the starting node itself is not compared. The result points into the model and is
// valid only as long as that exists.
const SchemaDocNode* Child(const SchemaDocNode& node, std::string_view pointer) {
  for (const SchemaDocNode& child : node.children) {
    if (child.pointer == pointer) return &child;
    if (const SchemaDocNode* found = Child(child, pointer)) return found;
  }
  return nullptr;
}

// Returns a marker for a missing keyword, so absence differs from a keyword whose value is empty.
std::string Other(const SchemaDocNode& node, std::string_view keyword) {
  for (const SchemaDocKeyword& entry : node.otherKeywords)
    if (entry.keyword == keyword) return entry.value;
  return "<absent>";
}

// Requirement 2 means the name is listed in the owner's required array, 1 means a property that is
// not listed, and 0 is for the root, which is no property. The comparison respects case and stays
// on one level: the outer id is required, the inner id is not, because its own owner lists only x.
TEST(SchemaDocModel, RequirementFollowsTheOwnersRequiredNamesExactly) {
  const SchemaDocModel model = ModelOf(R"({
    "properties": {"id": {}, "name": {}, "inner": {"properties": {"id": {}}, "required": ["x"]}},
    "required": ["id", "Name"]})");
  struct Case {
    const char* pointer;
    int requirement;
  } cases[] = {
      {"/properties/id", 2},
      {"/properties/name", 1},  // "Name" is another name
      {"/properties/inner", 1},
      {"/properties/inner/properties/id", 1},  // the outer "required" does not reach in
  };
  for (const Case& c : cases) {
    const SchemaDocNode* node = Child(model.root, c.pointer);
    ASSERT_TRUE(node) << c.pointer;
    EXPECT_EQ(node->requirement, c.requirement) << c.pointer;
    EXPECT_EQ(node->kind, kSchemaDocProperty);
  }
  EXPECT_EQ(model.root.requirement, 0);
  EXPECT_EQ(model.root.kind, kSchemaDocRoot);
  EXPECT_EQ(model.root.pointer, "");
  EXPECT_EQ(model.root.anchorId, "schema-root-cbf29ce484222325");
}

TEST(SchemaDocModel, RequiredMarksOfTheViewFormCount) {
  // The schema view loads "required" as marks on the properties, not as a group.
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(
      std::u16string_view(u"{\"properties\": {\"a\": {}, \"b\": {}}, \"required\": [\"a\"]}"), true,
      wellFormed);
  ASSERT_TRUE(document && wellFormed);
  LJSONSchemaReferenceSets sets;
  auto tree = CreateSchemaFromJSONDocument(document.get(), u"", false, sets);
  // Makes sure the tree really has no required group. With one, the test could pass through the
  // ordinary path without touching the marks.
  ASSERT_TRUE(tree && !TopSchema(tree)->GetRequiredGroup());
  const SchemaDocModel model = BuildSchemaDocModel(tree.get());
  ASSERT_EQ(model.root.children.size(), 2u);
  EXPECT_EQ(model.root.children[0].requirement, 2);
  EXPECT_EQ(model.root.children[1].requirement, 1);
}

// The dialect is reported as written, even when it is unknown, and stays empty without a $schema.
// For the identifier $id wins over id when both are present, and id is used when it stands alone.
TEST(SchemaDocModel, DialectAndIdentifier) {
  struct Case {
    const char* json;
    const char* dialect;
    const char* schemaId;
  } cases[] = {
      {R"({"$schema": "https://json-schema.org/draft/2019-09/schema", "$id": "urn:x"})",
       "https://json-schema.org/draft/2019-09/schema", "urn:x"},
      {R"({"$schema": "http://json-schema.org/draft-04/schema#", "id": "urn:old"})",
       "http://json-schema.org/draft-04/schema#", "urn:old"},
      {R"({"$id": "urn:new", "id": "urn:old"})", "", "urn:new"},
      {R"({"$schema": ""})", "", ""},
      {R"({"$schema": "urn:unknown-dialect"})", "urn:unknown-dialect", ""},
      {R"({})", "", ""},
  };
  for (const Case& c : cases) {
    const SchemaDocModel model = ModelOf(c.json);
    EXPECT_EQ(model.dialect, c.dialect) << c.json;
    EXPECT_EQ(model.schemaId, c.schemaId) << c.json;
    // Neither shows up again among the root's keywords.
    EXPECT_TRUE(model.root.otherKeywords.empty()) << c.json;
  }
}

TEST(SchemaDocModel, DialectOfADetectedDraftWithoutSchemaKeyword) {
  // An empty schema names no dialect, so the address expected below can only come from the draft
  // set on the node.
  auto tree = LoadTestSchema(u"{}");
  TopSchema(tree)->SetDraft(kSchemaDraft2019);
  EXPECT_EQ(BuildSchemaDocModel(tree.get()).dialect,
            "https://json-schema.org/draft/2019-09/schema");
}

// Covers the kind given to each sort of location. The name is filled where the schema itself
// chooses a key, such as a definition or a pattern, and is empty for array positions and single
// subschemas; the keyword is the one that holds the location.
TEST(SchemaDocModel, KindsOfLocations) {
  const SchemaDocModel model = ModelOf(R"({
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "properties": {"list": {"items": {"type": "string"}},
                   "pair": {"prefixItems": [{}, {}]}},
    "patternProperties": {"^x-": {}},
    "additionalProperties": false,
    "oneOf": [{}, {}],
    "$defs": {"a": {}},
    "if": {}, "then": {}, "else": {},
    "not": {}, "dependentSchemas": {"d": {}}})");
  struct Case {
    const char* pointer;
    int kind;
    const char* keyword;
    const char* name;
  } cases[] = {
      {"/properties/list/items", kSchemaDocArrayItem, "items", ""},
      {"/properties/pair/prefixItems/0", kSchemaDocTupleItem, "prefixItems", ""},
      {"/properties/pair/prefixItems/1", kSchemaDocTupleItem, "prefixItems", ""},
      {"/patternProperties/^x-", kSchemaDocPatternProperty, "patternProperties", "^x-"},
      {"/additionalProperties", kSchemaDocAdditionalProperty, "additionalProperties", ""},
      {"/oneOf/1", kSchemaDocComposition, "oneOf", ""},
      {"/$defs/a", kSchemaDocDefinition, "$defs", "a"},
      {"/then", kSchemaDocConditional, "then", ""},
      {"/not", kSchemaDocOther, "not", ""},
      {"/dependentSchemas/d", kSchemaDocOther, "dependentSchemas", "d"},
  };
  for (const Case& c : cases) {
    const SchemaDocNode* node = Child(model.root, c.pointer);
    ASSERT_TRUE(node) << c.pointer;
    EXPECT_EQ(node->kind, c.kind) << c.pointer;
    EXPECT_EQ(node->keyword, c.keyword) << c.pointer;
    EXPECT_EQ(node->name, c.name) << c.pointer;
    // The anchor depends on the pointer alone, so links can be made from a pointer without having
    // the entry at hand.
    EXPECT_EQ(node->anchorId, MakeAnchorId(c.pointer)) << c.pointer;
  }
  const SchemaDocNode* additional = Child(model.root, "/additionalProperties");
  // 2 stands for the schema false; the test for an items array shows 1 for true. Such a schema has
  // no types to list.
  EXPECT_EQ(additional->booleanSchema, 2);
  EXPECT_TRUE(additional->types.empty());
}

// The array form of items yields the same kind as prefixItems, with the index as the last part of
// the pointer.
TEST(SchemaDocModel, ItemsArrayGivesTupleItems) {
  const SchemaDocModel model = ModelOf(R"({"items": [{"type": "string"}, true]})");
  ASSERT_EQ(model.root.children.size(), 2u);
  EXPECT_EQ(model.root.children[0].pointer, "/items/0");
  EXPECT_EQ(model.root.children[1].pointer, "/items/1");
  EXPECT_EQ(model.root.children[0].kind, kSchemaDocTupleItem);
  EXPECT_EQ(model.root.children[1].booleanSchema, 1);
}

// One schema with a keyword of nearly every sort, to see which list each lands in. The order in
// the lists is fixed by the model, not by the document.
TEST(SchemaDocModel, KeywordsAreSortedIntoTheirLists) {
  const SchemaDocModel model = ModelOf(R"({
    "title": "T", "description": "D", "type": ["integer", "number", "null"],
    "minimum": 1, "maxLength": 3, "readOnly": true, "minItems": 0, "maxProperties": 2,
    "$ref": "#/definitions/a", "$comment": "c", "x-flag": null,
    "enum": [1, "a", null], "const": "x", "default": {"k": [1, 2]}})");
  const SchemaDocNode& root = model.root;
  EXPECT_EQ(model.title, "T");
  EXPECT_EQ(model.description, "D");
  // The document writes integer first, but number comes first here.
  EXPECT_EQ(root.types, (std::vector<std::string>{"number", "integer", "null"}));

  // The constraints come grouped as string, object, array, numeric and general, so maxLength leads
  // although minimum is written before it. The size is asserted first because the loop below
  // indexes five entries.
  ASSERT_EQ(root.constraints.size(), 5u);
  struct Expected {
    int category;
    const char* keyword;
    const char* value;
  } constraints[] = {
      {kConstraintString, "maxLength", "3"},    {kConstraintObject, "maxProperties", "2"},
      {kConstraintArray, "minItems", "0"},      {kConstraintNumeric, "minimum", "1"},
      {kConstraintGeneral, "readOnly", "true"},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(root.constraints[i].category, constraints[i].category);
    EXPECT_EQ(root.constraints[i].keyword, constraints[i].keyword);
    EXPECT_EQ(root.constraints[i].value, constraints[i].value);
  }
  ASSERT_EQ(root.references.size(), 1u);
  EXPECT_EQ(root.references[0].target, "#/definitions/a");
  // The fragment without its # is the pointer of a location in the same document, which a link can
  // use directly.
  EXPECT_EQ(root.references[0].localPointer, "/definitions/a");

  // Other keywords keep their value as JSON text, so a string has its quotes here while the title
  // above has none.
  EXPECT_EQ(Other(root, "$comment"), "\"c\"");
  EXPECT_EQ(Other(root, "x-flag"), "null");
  EXPECT_EQ(Other(root, "enum"), "[1,\"a\",null]");
  EXPECT_EQ(Other(root, "const"), "\"x\"");
  EXPECT_EQ(Other(root, "default"), "{\"k\":[1,2]}");
  // The title is already shown by the model itself and must not be repeated among the remaining
  // keywords.
  EXPECT_EQ(Other(root, "title"), "<absent>");
  // Keyword-map entries come before the literals of the groups.
  ASSERT_FALSE(root.otherKeywords.empty());
  EXPECT_EQ(root.otherKeywords.front().keyword, "$comment");
}

// The target is kept as written in each case, but a local pointer is given only for a fragment
// that starts with a slash. Another document, a named anchor and the bare # all leave it empty.
TEST(SchemaDocModel, ReferenceTargetsOutsideTheDocumentAreNotLinked) {
  struct Case {
    const char* target;
    const char* localPointer;
  } cases[] = {
      {"#/definitions/a", "/definitions/a"},
      {"#", ""},
      {"other.json#/a", ""},
      {"#anchor", ""},
  };
  for (const Case& c : cases) {
    // The custom text is joined with ordinary string pieces because a raw string cannot insert the
    // target.
    const SchemaDocModel model = ModelOf(std::string(R"({"$ref": ")") + c.target + "\"}");
    ASSERT_EQ(model.root.references.size(), 1u) << c.target;
    EXPECT_EQ(model.root.references[0].target, c.target);
    EXPECT_EQ(model.root.references[0].localPointer, c.localPointer) << c.target;
  }
}

// The literal is rebuilt from the tree, not copied from the source: blanks disappear, and the type
// list takes the order number, integer although the schema has it the other way round. Nested
// properties are written by the same rule.
TEST(SchemaDocModel, LiteralOfANestedSchemaIsRebuiltCompactly) {
  auto tree = LoadTestSchema(
      uR"({"not": {"type": ["integer", "number"], "minimum": 2, "properties": {"a": {"enum": [true]}}}})");
  const LJSONSchemaNode* notGroup = TopSchema(tree)->GetNotGroup();
  ASSERT_TRUE(notGroup);
  EXPECT_EQ(WriteTypeListJson(notGroup), "[\"number\",\"integer\"]");
  EXPECT_EQ(
      WriteSchemaLiteral(notGroup),
      "{\"type\":[\"number\",\"integer\"],\"minimum\":2,\"properties\":{\"a\":{\"enum\":[true]}}}");
}

TEST(SchemaDocModel, StringTextsShowTheirCharactersNotTheirEscapes) {
  const SchemaDocModel model = ModelOf(
      R"({"title": "Caf\u00e9 \"menu\"", "properties": {"a\"b": {"const": "line\none"}},
          "required": ["a\u0022b"]})");
  EXPECT_EQ(model.title, "Caf\xC3\xA9 \"menu\"");
  ASSERT_EQ(model.root.children.size(), 1u);
  const SchemaDocNode& property = model.root.children[0];
  EXPECT_EQ(property.name, "a\"b");
  // The property counts as required, so both names were compared after decoding; comparing the
  // stored spellings would give 1.
  EXPECT_EQ(property.requirement, 2);
  // One escape level in the literal, not the stored escape escaped again.
  EXPECT_EQ(Other(property, "const"), "\"line\\none\"");
}

// Pointer tokens write ~ as ~0 and / as ~1, so a/b~c becomes a~1b~0c; unescaped, the slash would
// look like another level. An empty name leaves a trailing slash, and the escaped letter appears
// as its UTF-8 bytes.
TEST(SchemaDocModel, PointersNameMembersAsTheDocumentWritesThem) {
  const SchemaDocModel model = ModelOf(
      R"({"properties": {"": {}, "a/b~c": {}, "caf\u00e9": {}}, "definitions": {"d": {}}})");
  std::vector<std::string> pointers;
  for (const SchemaDocNode& child : model.root.children) pointers.push_back(child.pointer);
  EXPECT_EQ(pointers, (std::vector<std::string>{"/properties/", "/properties/a~1b~0c",
                                                "/properties/caf\xC3\xA9", "/definitions/d"}));
  // The old spelling of the keyword is kept, not replaced by $defs, so the pointer still matches
  // the document.
  EXPECT_EQ(model.root.children[3].keyword, "definitions");
}

// A lone surrogate has no UTF-8 form, so that one text becomes empty. The title of the same schema
// is unaffected, unlike a diagram, which is dropped as a whole.
TEST(SchemaDocModel, TextsThatAreNoValidUtf16BecomeEmpty) {
  auto tree = LoadTestSchema(uR"({"title": "x", "description": "\ud800 alone"})");
  EXPECT_EQ(BuildSchemaDocModel(tree.get()).description, "");
  EXPECT_EQ(BuildSchemaDocModel(tree.get()).title, "x");
}

// A null tree gives a usable empty model with a root entry, so a caller can render it without a
// separate check.
TEST(SchemaDocModel, NullTreeAndPlainNode) {
  const SchemaDocModel empty = BuildSchemaDocModel(nullptr);
  EXPECT_EQ(empty.root.kind, kSchemaDocRoot);
  EXPECT_TRUE(empty.root.children.empty());
  EXPECT_TRUE(empty.dialect.empty());

  // The top schema documents the same as its document root node.
  auto tree = LoadTestSchema(uR"({"title": "x", "properties": {"a": {}}})");
  const SchemaDocModel viaRoot = BuildSchemaDocModel(tree.get());
  const SchemaDocModel viaTop = BuildSchemaDocModel(TopSchema(tree));
  EXPECT_EQ(viaRoot.title, viaTop.title);
  // The size is asserted before indexing; the equal pointers then show that starting at the top
  // schema adds or drops no pointer part.
  ASSERT_EQ(viaTop.root.children.size(), 1u);
  EXPECT_EQ(viaTop.root.children[0].pointer, viaRoot.root.children[0].pointer);
}

}  // namespace
