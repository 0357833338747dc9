/*
 * Checks a single schema node: what a fresh node reports, how keywords and children are looked up,
 * how type flags turn into names, and how parent and child links behave. Most trees come from
 * Load, where s.root is the document node and s.top() the schema beneath it.
 */
#include "jsonschema/model/JSONSchemaNode.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"

using namespace schema_test;

TEST(JSONSchemaNodeTest, NewNodeHasDraftFiveAndNoRelations) {
  LJSONSchemaNode node(kSchemaGroupOneOf, kSchemaTypeAny, kSchemaDraft04);
  // The draft passed to the constructor does not show up in GetDraft, which answers unknown for a
  // fresh node.
  EXPECT_EQ(node.GetDraft(), kSchemaDraftUnknown);
  EXPECT_EQ(node.GetTypeFlags(), kSchemaTypeAny);
  EXPECT_EQ(node.GetKeywordGroup(), kSchemaGroupOneOf);
  EXPECT_EQ(node.GetParent(), nullptr);
  EXPECT_EQ(node.GetChildCount(), 0u);
  EXPECT_EQ(node.GetAccessorKind(), 1);
}

TEST(JSONSchemaNodeTest, KeywordsInCodeUnitOrder) {
  auto s = Load(R"({"title": "t", "Zed": 1, "$ref": "#", "minLength": 2})");
  // Filled with marker values, so that a lookup that fails can be told from one that writes an
  // empty result.
  LJSONSchemaKeywordValue value{u"unchanged", 9};
  // Order is by code unit: "$ref", "minLength", "title" take positions 0 to 2, so position 3 below
  // is past the end.
  EXPECT_EQ(s.top()->GetKeywordAt(0, value), u"$ref");
  EXPECT_EQ(value.text, u"#");
  EXPECT_EQ(value.kind, kJSONValueString);
  // "Zed" is no keyword: it is a child, not a map entry.
  EXPECT_EQ(s.top()->GetKeywordAt(1, value), u"minLength");
  EXPECT_EQ(value.kind, kJSONValueInteger);
  value = {u"unchanged", 9};
  EXPECT_EQ(s.top()->GetKeywordAt(3, value), u"");
  EXPECT_EQ(value.text, u"unchanged");
  size_t position = 99;
  EXPECT_NE(s.top()->FindChildByName(u"Zed", position), nullptr);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(s.top()->FindChildByName(u"zed", position), nullptr);
  EXPECT_EQ(position, s.top()->GetChildCount());
}

TEST(JSONSchemaNodeTest, TypeNames) {
  std::vector<std::u16string> names;
  // Six bits go in and four names come out: a bit without a name, such as 2, is skipped and adds
  // no empty entry.
  SchemaTypeFlagsToNames(4 | 32 | 64 | 128 | 1 | 2, names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"object", u"boolean", u"number", u"integer"}));
  std::u16string joined;
  JoinStringList({u"object", u"null"}, joined);
  // The separator follows the last name too.
  EXPECT_EQ(joined, u"object, null, ");
  EXPECT_EQ(SchemaTypeNameToFlag(u"Integer"), 0u);
  EXPECT_EQ(SchemaTypeNameToFlag(u"null"), 256u);
  EXPECT_EQ(SchemaTypeFlagToName(2), u"");
}

TEST(JSONSchemaNodeTest, ClearChildListLeavesTheChildrenAlive) {
  auto s = Load(R"({"properties": {"a": {}}})");
  LJSONSchemaNode holder(0, 2, 0);
  LJSONSchemaNode* top = s.root->GetChildren()[0];
  holder.AddChild(top);
  EXPECT_EQ(top->GetParent(), &holder);
  holder.ClearChildList();
  EXPECT_EQ(holder.GetChildCount(), 0u);
  // AddChild had pointed the parent link at holder, a local that is destroyed before s, so the
  // link is put back to the document node.
  top->SetParent(s.root.get());
  EXPECT_EQ(s.top()->GetPropertiesGroup()->GetChildCount(), 1u);
}

TEST(JSONSchemaNodeTest, DeeplyNestedSchemasLoadAndFree) {
  // As deep as the parser accepts: loading, writing and freeing cope.
  std::string text;
  // Each level opens two objects, so 480 levels nest 960 objects around the innermost empty one.
  const int levels = 480;
  for (int i = 0; i < levels; ++i) text += R"({"properties": {"a": )";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "}}";
  auto s = Load(text);
  ASSERT_NE(s.top(), nullptr);
  const LJSONSchemaNode* n = s.top();
  int depth = 0;
  while (n->GetPropertiesGroup()) {
    n = n->GetPropertiesGroup()->GetChildren()[0];
    ++depth;
  }
  EXPECT_EQ(depth, levels);
  EXPECT_TRUE(n->IsSchemaPosition());
}
