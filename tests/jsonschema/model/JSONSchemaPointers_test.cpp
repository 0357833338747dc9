/*
 * Checks the texts that locate a node, in a schema tree and in a plain JSON tree, and the map from
 * such locations to values. The two pointer builders differ: BuildSchemaPointer puts the path in
 * front of the text it is given and escapes names, while BuildJSONPointer replaces the text and
 * takes names as they are stored. The last test covers copying a node's own data without its
 * children.
 */
#include "jsonschema/model/JSONSchemaPointers.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"

using namespace schema_test;

namespace {
// The text is taken by value because BuildSchemaPointer edits it in place: whatever comes in ends
// up as the tail of the pointer.
std::u16string PointerOf(const LJSONSchemaNode* node, std::u16string text = {}) {
  node->BuildSchemaPointer(text);
  return text;
}
}  // namespace

TEST(SchemaPointersTest, SchemaPointers) {
  auto s = Load(R"({"properties": {"a/b": {}, "t~": {}}, "allOf": [{}, {"items": [{}]}],
                    "$defs": {"d": {}}})");
  const LJSONSchemaNode* top = s.top();
  EXPECT_EQ(PointerOf(top), u"");
  EXPECT_EQ(PointerOf(top, u"x"), u"/x");
  // The document node adds nothing, not even a slash, whereas the top-level schema above turns "x"
  // into "/x".
  EXPECT_EQ(PointerOf(s.root.get(), u"x"), u"x");
  const auto& properties = top->GetPropertiesGroup()->GetChildren();
  // Within a segment "/" becomes "~1" and "~" becomes "~0", so a name cannot be mistaken for two
  // segments.
  EXPECT_EQ(PointerOf(properties[0]), u"/properties/a~1b");
  EXPECT_EQ(PointerOf(properties[1]), u"/properties/t~0");
  const LJSONSchemaNode* second = top->GetAllOfGroup()->GetChildren()[1];
  EXPECT_EQ(PointerOf(second), u"/allOf/1");
  EXPECT_EQ(PointerOf(second->GetItemsGroup()->GetChildren()[0]), u"/allOf/1/items/0");
  EXPECT_EQ(PointerOf(top->GetDefinitionsGroup()->GetChildren()[0]), u"/$defs/d");
}

TEST(SchemaPointersTest, EmptyMemberNamesKeepTheirSegment) {
  auto s = Load(R"({"definitions": {"": {"definitions": {"": {}}}}})");
  const LJSONSchemaNode* outer = s.top()->GetDefinitionsGroup()->GetChildren()[0];
  const LJSONSchemaNode* innerGroup = outer->GetDefinitionsGroup();
  // The source says "definitions", yet the pointer says "$defs". The empty member name still gets
  // its slash, which is why the text ends in one.
  EXPECT_EQ(PointerOf(outer), u"/$defs/");
  EXPECT_EQ(PointerOf(innerGroup), u"/$defs//$defs");
  // Read as four segments: "$defs", an empty name, "$defs", an empty name. Dropping the empty ones
  // would make this the same text as a shorter path.
  EXPECT_EQ(PointerOf(innerGroup->GetChildren()[0]), u"/$defs//$defs/");
  EXPECT_EQ(PointerOf(outer, u"x"), u"/$defs//x");
}

TEST(SchemaPointersTest, JSONPointersUseNamesAsStored) {
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(
      std::u16string_view(u"{\"a/b\": 1, \"a\": {\"b\": [0, 1, {\"c\\n\": 2}]}}"), true,
      wellFormed);
  ASSERT_TRUE(doc && wellFormed);
  const LJSONNode* root = doc->children[0];
  // Old content must vanish even when the result is empty, as it is for both the top value and the
  // document node.
  std::u16string pointer = u"junk";
  BuildJSONPointer(root, pointer);
  EXPECT_EQ(pointer, u"");
  BuildJSONPointer(doc.get(), pointer);
  EXPECT_EQ(pointer, u"");
  BuildJSONPointer(root->children[0], pointer);
  // The slash in the name is not escaped, so member "a/b" gives the same text as member "b" inside
  // "a", which is the array looked at next.
  EXPECT_EQ(pointer, u"/a/b");
  const LJSONNode* array = root->children[1]->children[0];
  BuildJSONPointer(array->children[2], pointer);
  EXPECT_EQ(pointer, u"/a/b/2");
  BuildJSONPointer(array->children[2]->children[0], pointer);
  // The name is stored with its escape sequence undecoded, so a backslash and an "n" appear here,
  // not a line break.
  EXPECT_EQ(pointer, u"/a/b/2/c\\n");
}

TEST(SchemaPointersTest, ParentPointerAndChildPositions) {
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(u"{\"a\": [0, {\"b\": 1}], \"c\": 2}"), true,
                                 wellFormed);
  ASSERT_TRUE(doc && wellFormed);
  const LJSONNode* root = doc->children[0];
  const LJSONNode* array = root->children[0];
  const LJSONNode* b = array->children[1]->children[0];

  std::u16string pointer;
  b->GetParentPointer(pointer);
  // The node itself sits at "/a/1/b"; the answer stops at the object that holds it.
  EXPECT_EQ(pointer, u"/a/1");
  pointer = u"kept";
  doc->GetParentPointer(pointer);  // no parent: the text stays
  EXPECT_EQ(pointer, u"kept");

  EXPECT_EQ(array->IndexOfChild(array->children[1]), 1);
  EXPECT_EQ(root->IndexOfChild(root->children[1]), 1);
  EXPECT_EQ(array->IndexOfChild(b), -1);  // a child of another parent
  EXPECT_EQ(array->IndexOfChild(nullptr), -1);
}

TEST(SchemaPointersTest, TypeAndRequiredLocations) {
  // With false as the last argument "required" is loaded as an ordinary keyword; the second half
  // of the test uses the default and gets a group.
  auto s = Load(R"({"type": ["string", "null"], "minLength": 1,
                    "properties": {"a": {"type": "integer"}, "b": {}}, "required": ["a"]})",
                {}, false);
  LJSONSchemaLocationMap map;
  CollectTypeAndRequiredLocations(*s.top(), map);
  // The count comes first because indexing the map would insert an entry for a missing key. The
  // answer -1 stands for no entry.
  auto kind = [&](const char16_t* key) { return map.count(key) ? map[key].kind : -1; };
  auto text = [&](const char16_t* key) { return map.count(key) ? A(map[key].text) : "<none>"; };
  EXPECT_EQ(kind(u""), kJSONValueObject);
  EXPECT_EQ(kind(u"/type"), kJSONValueArray);
  EXPECT_EQ(text(u"/type/0"), "string");
  EXPECT_EQ(text(u"/type/1"), "null");
  EXPECT_EQ(kind(u"/minLength"), kJSONValueInteger);
  EXPECT_EQ(text(u"/minLength"), "1");
  EXPECT_EQ(kind(u"/required"), kJSONValueArray);
  EXPECT_EQ(text(u"/required/0"), "a");
  EXPECT_EQ(kind(u"/required/1"), -1);
  EXPECT_EQ(text(u"/properties/a/type"), "integer");
  EXPECT_EQ(kind(u"/properties/b"), kJSONValueObject);
  // Loaded as a group, "required" is covered by its own nodes.
  auto grouped = Load(R"({"required": ["a"]})");
  LJSONSchemaLocationMap groupMap;
  CollectTypeAndRequiredLocations(*grouped.top(), groupMap);
  EXPECT_EQ(groupMap[u"/required"].kind, kJSONValueArray);
  EXPECT_EQ(groupMap[u"/required/0"].text, u"a");
}

TEST(SchemaPointersTest, CopySchemaNodeForViewCopiesOwnDataOnly) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#", "type": "object",
                    "title": "t", "properties": {"a": {}}})");
  LJSONSchemaNode target(0, 1, 0);
  // A keyword the target already has must win over the source, whose title is "t"; "$schema",
  // which the target lacks, is copied.
  target.SetKeywordValue(u"title", {u"kept", 1});
  CopySchemaNodeForView(target, *s.top());
  EXPECT_EQ(target.GetTypeFlags(), kSchemaTypeObject);
  EXPECT_EQ(target.GetDraft(), kSchemaDraft07);
  EXPECT_EQ(target.GetJSONKind(), kJSONNodeKindObject);
  EXPECT_EQ(target.GetChildCount(), 0u);
  std::u16string title;
  target.GetKeywordValue(u"title", title);
  EXPECT_EQ(title, u"kept");
  EXPECT_TRUE(target.HasKeyword(u"$schema"));
}
