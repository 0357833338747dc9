/*
 * Checks how a JSON document becomes a tree of schema nodes, and how that depends on the draft
 * named by "$schema". Small schemas are loaded from text, then their nodes are asked for draft,
 * keyword groups, type flags and required marks. The draft decides which keywords are recognised
 * and therefore where a member is stored. Loading also fills sets of identifiers and anchors,
 * which the later tests compare with the exact texts expected.
 */
#include "jsonschema/model/JSONSchemaLoader.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"

using namespace schema_test;

namespace {

// Builds a schema object from an optional "$schema" and raw member text. An empty address leaves
// "$schema" out along with its comma, so an empty address and the member "title": "a" give
// {"title": "a"}. The members are inserted as they are and must be valid JSON.
std::string WithSchema(std::string_view schemaUri, std::string_view members) {
  std::string text = "{";
  if (!schemaUri.empty()) text += "\"$schema\": \"" + std::string(schemaUri) + "\"";
  if (!members.empty()) text += std::string(schemaUri.empty() ? "" : ", ") + std::string(members);
  return text + "}";
}

// The position in this array is the draft number, from 0 for draft-04 to 4 for 2020-12. The empty
// last entry makes WithSchema write no "$schema", which loads as draft 5.
const char* const kDraftUris[] = {
    "http://json-schema.org/draft-04/schema#",      "http://json-schema.org/draft-06/schema#",
    "http://json-schema.org/draft-07/schema#",      "https://json-schema.org/draft/2019-09/schema",
    "https://json-schema.org/draft/2020-12/schema", ""};

}  // namespace

TEST(SchemaLoaderTest, DraftDetectionTakesOnlyTheExactMetaSchemaIdentifiers) {
  struct Case {
    const char* schema;
    int32_t draft;
  } cases[] = {
      {"http://json-schema.org/draft-04/schema#", 0},
      {"http://json-schema.org/draft-06/schema#", 1},
      {"http://json-schema.org/draft-07/schema#", 2},
      {"https://json-schema.org/draft/2019-09/schema", 3},
      {"https://json-schema.org/draft/2020-12/schema", 4},
      {"http://json-schema.org/draft-07/schema", 5},       // without its "#"
      {"https://json-schema.org/draft-07/schema#", 5},     // wrong scheme
      {"http://json-schema.org/draft/2020-12/schema", 5},  // wrong scheme
      {"https://json-schema.org/draft/2020-12/schema#", 5},
      {"HTTP://json-schema.org/draft-04/schema#", 5},
      {"", 5},
  };
  for (const auto& c : cases) {
    // "$schema" is passed as an ordinary member here, because WithSchema would drop an empty
    // address and the last case needs the keyword present with an empty value.
    auto loaded = Load(WithSchema("", std::string("\"$schema\": \"") + c.schema + "\""));
    ASSERT_NE(loaded.top(), nullptr);
    EXPECT_EQ(loaded.top()->GetDraft(), c.draft) << c.schema;
    EXPECT_EQ(DetectSchemaDraft(U(c.schema)), c.draft) << c.schema;
  }
  // A "$schema" that is no scalar is not considered; a nested one changes its subtree.
  auto nested = Load(R"({"$schema": {"x": 1}, "properties": {"a": {
      "$schema": "http://json-schema.org/draft-04/schema#", "properties": {"b": {}}}}})");
  EXPECT_EQ(nested.top()->GetDraft(), 5);
  // The object under "$schema" leaves the top at draft 5, while the text inside "a" sets draft 0
  // there. "b" has no "$schema" of its own and takes the draft from "a".
  LJSONSchemaNode* a = nested.top()->GetPropertiesGroup()->GetChildren()[0];
  EXPECT_EQ(a->GetDraft(), 0);
  EXPECT_EQ(a->GetPropertiesGroup()->GetChildren()[0]->GetDraft(), 0);
}

// Where a member ends up, per draft: a group node (its id), the keyword map
// ('k'), or a plain group 0 child ('0').
TEST(SchemaLoaderTest, KeywordGroupsPerDraft) {
  // Each row is one member and each column one draft. For "if" the row starts with "0", "0", "19":
  // a plain child in drafts 0 and 1, and group 19 from draft 2 on. The value counts as well as the
  // name: "items": true is a plain child in draft 0, where boolean schemas do not exist yet, but
  // "items": {} is group 3 there.
  struct Case {
    const char* member;
    const char* expected[6];  // drafts 0 to 5
  } cases[] = {
      {R"("enum": [1])", {"1", "1", "1", "1", "1", "1"}},
      {R"("properties": {})", {"2", "2", "2", "2", "2", "2"}},
      {R"("items": [{}])", {"3", "3", "3", "3", "3", "3"}},
      {R"("items": {})", {"3", "3", "3", "3", "3", "3"}},
      {R"("items": true)", {"0", "3", "3", "3", "3", "3"}},
      {R"("required": ["a"])", {"4", "4", "4", "4", "4", "4"}},
      {R"("additionalProperties": false)", {"5", "5", "5", "5", "5", "5"}},
      {R"("additionalProperties": "x")", {"5", "0", "0", "0", "0", "0"}},
      {R"("additionalItems": false)", {"k", "14", "14", "14", "14", "14"}},
      {R"("additionalItems": {})", {"14", "14", "14", "14", "14", "14"}},
      {R"("patternProperties": {})", {"6", "6", "6", "6", "6", "6"}},
      {R"("oneOf": [{}])", {"7", "7", "7", "7", "7", "7"}},
      {R"("anyOf": [{}])", {"8", "8", "8", "8", "8", "8"}},
      {R"("allOf": [{}])", {"9", "9", "9", "9", "9", "9"}},
      {R"("definitions": {})", {"10", "10", "10", "10", "10", "10"}},
      {R"("$defs": {})", {"0", "0", "0", "10", "10", "10"}},
      {R"("default": 3)", {"11", "11", "11", "11", "11", "11"}},
      {R"("dependencies": {})", {"12", "12", "12", "12", "12", "12"}},
      {R"("not": {})", {"13", "13", "13", "13", "13", "13"}},
      {R"("not": "x")", {"0", "0", "0", "0", "0", "0"}},
      {R"("examples": [1])", {"0", "15", "15", "15", "15", "15"}},
      {R"("propertyNames": {})", {"0", "16", "16", "16", "16", "16"}},
      {R"("contains": {})", {"0", "17", "17", "17", "17", "17"}},
      {R"("const": 1)", {"0", "18", "18", "18", "18", "18"}},
      {R"("if": {})", {"0", "0", "19", "19", "19", "19"}},
      {R"("then": {})", {"0", "0", "20", "20", "20", "20"}},
      {R"("else": true)", {"0", "0", "21", "21", "21", "21"}},
      {R"("$vocabulary": {})", {"0", "0", "0", "22", "22", "22"}},
      {R"("dependentSchemas": {})", {"0", "0", "0", "23", "23", "23"}},
      {R"("dependentRequired": {})", {"0", "0", "0", "24", "24", "24"}},
      {R"("unevaluatedItems": {})", {"0", "0", "0", "25", "25", "25"}},
      {R"("unevaluatedProperties": false)", {"0", "0", "0", "26", "26", "26"}},
      {R"("contentSchema": {})", {"0", "0", "0", "27", "27", "27"}},
      {R"("prefixItems": [{}])", {"0", "0", "0", "0", "28", "28"}},
      {R"("minLength": 2)", {"k", "k", "k", "k", "k", "k"}},
      {R"("id": "x")", {"k", "0", "0", "0", "0", "0"}},
      {R"("$id": "x")", {"0", "k", "k", "k", "k", "k"}},
      {R"("$comment": "x")", {"0", "0", "k", "k", "k", "k"}},
      {R"("$recursiveRef": "#")", {"0", "0", "0", "k", "0", "0"}},
      {R"("$recursiveAnchor": true)", {"0", "0", "0", "k", "0", "0"}},
      {R"("$anchor": "a")", {"0", "0", "0", "k", "k", "k"}},
      {R"("minContains": 1)", {"0", "0", "0", "k", "k", "k"}},
      {R"("$dynamicAnchor": "a")", {"0", "0", "0", "0", "k", "k"}},
      {R"("$dynamicRef": "#a")", {"0", "0", "0", "0", "k", "k"}},
      {R"("x-unknown": 1)", {"0", "0", "0", "0", "0", "0"}},
  };
  for (const auto& c : cases) {
    for (int draft = 0; draft <= 5; ++draft) {
      auto loaded = Load(WithSchema(kDraftUris[draft], c.member));
      const LJSONSchemaNode* top = loaded.top();
      ASSERT_NE(top, nullptr);
      // If the draft were detected wrongly, the comparison below would use the wrong column, so
      // the loop stops here.
      ASSERT_EQ(top->GetDraft(), draft);
      const std::string expected = c.expected[draft];
      std::string actual;
      // In drafts 0 to 4 "$schema" is itself stored as a keyword, so the member under test has to
      // be the second one. With "minLength" in draft 2 the count is 2, which is above 1 and gives
      // "k". Draft 5 has no "$schema", so one keyword is enough.
      if (top->GetKeywordCount() > (draft == 5 ? 0u : 1u)) {
        actual = "k";
      } else if (top->GetChildCount() == 1) {
        actual = std::to_string(top->GetChildren()[0]->GetKeywordGroup());
      } else {
        // Matches no expected value, so a member that was lost or that made several children fails
        // the comparison.
        actual = "?";
      }
      EXPECT_EQ(actual, expected) << c.member << " in draft " << draft;
    }
  }
}

TEST(SchemaLoaderTest, GroupNodesCarryTheirMinDraftAndKeywordName) {
  auto loaded = Load(R"({"items": true, "$defs": {"a": {}}, "definitions": {"b": {}}})");
  const auto& children = loaded.top()->GetChildren();
  ASSERT_EQ(children.size(), 3u);
  // The minimum draft belongs to the form that was written and not to the draft in use: "items"
  // with a boolean needs draft 1, "$defs" needs draft 3, and "definitions" is there from draft 0.
  EXPECT_EQ(children[0]->GetMinDraft(), 1);
  EXPECT_EQ(children[1]->GetMinDraft(), 3);
  EXPECT_EQ(children[2]->GetMinDraft(), 0);
  // Draft 5 names group 10 "$defs" whichever keyword it came from, and the
  // first of the two groups is the one found.
  EXPECT_EQ(children[2]->GetKeywordName(), u"$defs");
  EXPECT_EQ(loaded.top()->GetDefinitionsGroup(), children[1]);
  // A draft that does not know "$defs" names the same group "definitions".
  auto draft7 = Load(WithSchema(kDraftUris[2], R"("definitions": {"b": {}})"));
  EXPECT_EQ(draft7.top()->GetDefinitionsGroup()->GetKeywordName(), u"definitions");
}

TEST(SchemaLoaderTest, DuplicateScalarKeywordKeepsTheFirst) {
  auto loaded = Load(R"({"title": "first", "title": "second"})");
  std::u16string title;
  ASSERT_TRUE(loaded.top()->GetKeywordValue(u"title", title));
  // The second "title" is valid JSON but does not replace the value already stored.
  EXPECT_EQ(title, u"first");
}

// The flags are bits that add up: 16 for string and 256 for null, so ["string", "null"] gives 272.
// A value of 1 means that no type restricts the node, as with an empty array or an array without a
// known name. A single unknown name gives 0 instead, so the two cases can be told apart. Entries
// that name no known type are kept as text in the order written, even the number 3.
TEST(SchemaLoaderTest, TypeKeywordForms) {
  struct Case {
    const char* type;
    uint32_t flags;
    std::vector<std::u16string> unknown;
  } cases[] = {
      {R"("string")", 16, {}},
      {R"(["string", "null"])", 16 | 256, {}},
      {R"(["string", "foo"])", 16, {u"foo"}},
      {R"("foo")", 0, {u"foo"}},
      {R"([])", 1, {}},
      {R"(["foo", 3])", 1, {u"foo", u"3"}},
      // Objects and arrays name no type: kept by their brackets for the check.
      {R"({"a": 1})", 1, {u"{\u2026}"}},
      {R"(["string", {}, []])", 16, {u"{}", u"[]"}},
  };
  for (const auto& c : cases) {
    auto loaded = Load(std::string(R"({"type": )") + c.type + "}");
    EXPECT_EQ(loaded.top()->GetTypeFlags(), c.flags) << c.type;
    EXPECT_EQ(loaded.top()->GetUnknownTypeNames(), c.unknown) << c.type;
  }
}

TEST(SchemaLoaderTest, RequiredAsGroupOrAsMarks) {
  const char* text =
      R"({"properties": {"a": {}, "b": {}, "c": {}}, "required": ["a", 1, "b", "z"]})";
  // The last argument chooses how "required" is kept. With false, the listed names become marks on
  // the property nodes and no group is made; the entries 1 and "z" match no property and mark
  // nothing.
  auto marks = Load(text, {}, false);
  const LJSONSchemaNode* properties = marks.top()->GetPropertiesGroup();
  EXPECT_TRUE(properties->GetChildren()[0]->IsRequired());
  EXPECT_TRUE(properties->GetChildren()[1]->IsRequired());
  EXPECT_FALSE(properties->GetChildren()[2]->IsRequired());
  EXPECT_EQ(marks.top()->GetRequiredGroup(), nullptr);

  auto group = Load(text, {}, true);
  ASSERT_NE(group.top()->GetRequiredGroup(), nullptr);
  // As a group, the four entries are kept as written, including the number and the name without a
  // property, and the property nodes are left unmarked.
  EXPECT_EQ(group.top()->GetRequiredGroup()->GetChildCount(), 4u);
  EXPECT_FALSE(group.top()->GetPropertiesGroup()->GetChildren()[0]->IsRequired());
}

TEST(SchemaLoaderTest, SchemaPositions) {
  auto loaded = Load(R"({"x": {"type": "string", "y": {"type": "string"}},
                         "enum": [{"a": 1}], "properties": {"p": {"type": "integer"}}})");
  const LJSONSchemaNode* top = loaded.top();
  EXPECT_TRUE(top->IsSchemaPosition());
  // The document node wraps the top schema and is not a schema itself.
  EXPECT_FALSE(loaded.root->IsSchemaPosition());
  size_t position = 0;
  const LJSONSchemaNode* x = top->FindChildByName(u"x", position);
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->IsSchemaPosition());
  // Being in a schema position changes how members are read: the "type" of "x" is turned into the
  // string flag, although "x" is an unknown keyword.
  EXPECT_EQ(x->GetTypeFlags(), 16u);
  // One level deeper an unknown member is no schema: its "type" is a plain child.
  const LJSONSchemaNode* y = x->FindChildByName(u"y", position);
  ASSERT_NE(y, nullptr);
  EXPECT_FALSE(y->IsSchemaPosition());
  EXPECT_EQ(y->GetTypeFlags(), 1u);
  ASSERT_NE(y->FindChildByName(u"type", position), nullptr);
  // Enum values are no schemas.
  const LJSONSchemaNode* item = top->GetEnumGroup()->GetChildren()[0];
  EXPECT_FALSE(item->IsSchemaPosition());
  // The member "a" of an enum value remains an ordinary child that can be found by name.
  EXPECT_NE(item->FindChildByName(u"a", position), nullptr);
  EXPECT_TRUE(top->GetPropertiesGroup()->GetChildren()[0]->IsSchemaPosition());
  EXPECT_EQ(top->GetPropertiesGroup()->GetChildren()[0]->GetTypeFlags(), 32u);
}

TEST(SchemaLoaderTest, DocumentShapes) {
  LJSONSchemaReferenceSets sets;
  // A missing document and one without content both give no tree, so callers must check the result
  // before using it.
  EXPECT_EQ(CreateSchemaFromJSONDocument(nullptr, u"", true, sets), nullptr);
  LJSONNodeDoc empty;
  EXPECT_EQ(CreateSchemaFromJSONDocument(&empty, u"", true, sets), nullptr);
  auto scalar = Load(R"("just text")", "/tmp/s.json");
  ASSERT_NE(scalar.root, nullptr);
  // A document whose top value is a bare string still gets a root with one child. The root carries
  // flag 2, a value that differs from the 1 of an untyped node.
  EXPECT_EQ(scalar.root->GetTypeFlags(), 2u);
  ASSERT_EQ(scalar.root->GetChildCount(), 1u);
  EXPECT_FALSE(scalar.top()->IsSchemaPosition());
  EXPECT_EQ(scalar.top()->GetRootSchemaPath(), u"/tmp/s.json");
  auto unnamed = Load("{}");
  EXPECT_EQ(unnamed.top()->GetRootSchemaPath(), u"");
}

TEST(SchemaLoaderTest, IdentifierRegistrationPerDraft) {
  struct Case {
    int draft;
    const char* members;
    std::vector<std::u16string> identifiers;
  } cases[] = {
      {0,
       R"("id": "http://x/root.json", "properties": {"a": {"id": "a.json"}})",
       {u"http://x/a.json", u"http://x/root.json"}},
      {0, R"("$id": "http://x/root.json")", {}},
      {1, R"("id": "http://x/root.json")", {}},
      // Draft-07: "$id" after "$ref" is not registered, before it is.
      {2, R"("$ref": "#/definitions/a", "$id": "http://x/r.json")", {}},
      {2, R"("$id": "http://x/r.json", "$ref": "#/definitions/a")", {u"http://x/r.json"}},
      // 2019-09 registers "$id" beside "$ref".
      {3, R"("$ref": "#/definitions/a", "$id": "http://x/r.json")", {u"http://x/r.json"}},
      // Relative identifiers resolve against the outer ones; "#" names append.
      {4,
       R"("$id": "http://x/a/root.json", "$defs": {"b": {"$id": "sub/b.json",
            "$defs": {"c": {"$id": "../c.json"}}}})",
       {u"http://x/a/c.json", u"http://x/a/root.json", u"http://x/a/sub/b.json"}},
      {2,
       R"("$id": "http://x/root.json", "definitions": {"n": {"$id": "#name"}})",
       {u"http://x/root.json", u"http://x/root.json#name"}},
      // An identifier written after a nested schema is not its base.
      {4,
       R"("$defs": {"b": {"$id": "b.json"}}, "$id": "http://x/root.json")",
       {u"b.json", u"http://x/root.json"}},
  };
  for (const auto& c : cases) {
    auto loaded = Load(WithSchema(kDraftUris[c.draft], c.members));
    std::vector<std::u16string> identifiers;
    // The keys are compared in the order the container yields them, so the expected lists are
    // sorted by text: a.json stands before root.json although the root was read first.
    for (const auto& [key, node] : loaded.sets.identifiers) identifiers.push_back(key);
    EXPECT_EQ(identifiers, c.identifiers) << c.members;
  }
}

TEST(SchemaLoaderTest, AnchorsAndDynamicAnchorsAreRegisteredAsWritten) {
  auto loaded = Load(WithSchema(kDraftUris[4], R"("$anchor": "top", "$defs": {
      "a": {"$anchor": "a"}, "b": {"$dynamicAnchor": "node"}, "c": {"$anchor": ""}})"));
  // "top" and "a" are counted. The empty "$anchor" is not registered, and the dynamic anchor goes
  // into a set of its own.
  EXPECT_EQ(loaded.sets.anchors.size(), 2u);
  EXPECT_EQ(loaded.sets.anchors.count(u"top"), 1u);
  EXPECT_EQ(loaded.sets.dynamicAnchors.count(u"node"), 1u);
  // "$dynamicAnchor" is no keyword before 2020-12, so draft 3 registers nothing for it.
  auto draft2019 = Load(WithSchema(kDraftUris[3], R"("$dynamicAnchor": "node")"));
  EXPECT_TRUE(draft2019.sets.dynamicAnchors.empty());
}

TEST(SchemaLoaderTest, IdentifierAgainstAnAbsoluteFileLocationKeepsTheRoot) {
  // A relative identifier inside a schema whose own identifier is a path from
  // the root stays a path from the root.
  auto loaded = Load(WithSchema(kDraftUris[4], R"("$defs": {"a": {"$id": "sub/a.json"}})"),
                     "/home/u/s/main.json");
  LJSONSchemaNode* a = loaded.top()->GetDefinitionsGroup()->GetChildren()[0];
  std::u16string id;
  // Makes sure the node does hold the "$id" that is resolved next.
  ASSERT_TRUE(a->GetKeywordValue(u"$id", id));
  // The file location is no identifier: only the texts of "$id" are joined.
  EXPECT_EQ(ResolveSchemaIdentifier(u"$id", a), u"sub/a.json");
  auto rooted = Load(WithSchema(kDraftUris[4], R"("$id": "/home/u/s/main.json",
      "$defs": {"a": {"$id": "sub/a.json"}})"));
  a = rooted.top()->GetDefinitionsGroup()->GetChildren()[0];
  // The last segment of the outer identifier is replaced: main.json gives way to sub/a.json, and
  // the leading slash is kept.
  EXPECT_EQ(ResolveSchemaIdentifier(u"$id", a), u"/home/u/s/sub/a.json");
}
