// The rows of the Schema Debugger pane's lists from walk contexts made by
// hand: new-resource rows and their "#", anchors and the resolved scope.

#include "frame/panes/SchemaDebugRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"

namespace {

struct LoadedSchema {
  LJSONSchemaReferenceSets sets;
  std::unique_ptr<LJSONSchemaNode> root;
};

LoadedSchema Load(const char16_t* text, const char16_t* path) {
  LoadedSchema schema;
  std::u16string error;
  schema.root = LoadJSONSchemaFromText(text, path, schema.sets, error);
  return schema;
}

LJSONSchemaWalkContext Entry(LJSONSchemaNode* node, const char16_t* pointer, const char16_t* path) {
  LJSONSchemaWalkContext context;
  context.schemaNode = node;
  context.schemaPointer = pointer;
  context.schemaPath = path;
  return context;
}

TEST(SchemaDebugRows, RowsOfANewSchemaTreeShowTheirDocumentAndARootPointer) {
  LoadedSchema main =
      Load(u"{\"properties\": {\"a\": {\"$ref\": \"other.json\"}}}", u"/s/main.json");
  LoadedSchema other = Load(u"{\"properties\": {\"b\": {}}}", u"/s/other.json");
  ASSERT_TRUE(main.root && other.root);
  LJSONSchemaNode* mainTop = FindSchemaNodeByPointer(main.root.get(), u"#");
  LJSONSchemaNode* a = FindSchemaNodeByPointer(main.root.get(), u"#/properties/a");
  LJSONSchemaNode* otherTop = FindSchemaNodeByPointer(other.root.get(), u"#");
  LJSONSchemaNode* b = FindSchemaNodeByPointer(other.root.get(), u"#/properties/b");
  ASSERT_TRUE(mainTop && a && otherTop && b);
  const LJSONSchemaWalkStack path = {
      Entry(mainTop, u"", u"/s/main.json"),
      Entry(a, u"/properties/a", u"/s/main.json"),
      Entry(nullptr, u"", u""),  // no schema node: changes nothing
      Entry(otherTop, u"", u"/s/other.json"),
      Entry(b, u"/properties/b", u"/s/other.json"),
  };
  const auto rows = BuildValidationPathRows(path);
  const struct {
    bool newResource;
    const char* text;
  } expected[] = {
      {true, "#"}, {false, "/properties/a"}, {false, ""}, {true, "#"}, {false, "/properties/b"}};
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].newResource, expected[i].newResource) << i;
    EXPECT_EQ(Utf16ToUtf8(DebugPathRowText(rows[i])), expected[i].text) << i;
  }
  EXPECT_EQ(Utf16ToUtf8(DebugFileNameOf(rows[3].context.schemaPath)), "other.json");
}

TEST(SchemaDebugRows, ScopeRowsListTheAnchorsByNameAndTheResolvedScopeInOrder) {
  LoadedSchema schema = Load(
      u"{\"$schema\": \"https://json-schema.org/draft/2020-12/schema\", \"$dynamicAnchor\": "
      u"\"node\", \"$defs\": {\"leaf\": {\"$dynamicAnchor\": \"leaf\"}}}",
      u"/s/tree.json");
  ASSERT_TRUE(schema.root);
  LJSONSchemaNode* top = FindSchemaNodeByPointer(schema.root.get(), u"#");
  LJSONSchemaNode* leaf = FindSchemaNodeByPointer(schema.root.get(), u"#/$defs/leaf");
  ASSERT_TRUE(top && leaf);
  LSchemaValidationPathGridData selected;
  selected.dynamicAnchors = {{u"node", top}, {u"leaf", leaf}, {u"lost", nullptr}};

  std::vector<LJSONSchemaDynamicScopeRecord> scope(2);
  scope[0].kind = kDynamicScopeHitTaken;
  scope[0].anchor = top;
  scope[0].text = u"";  // a document root
  scope[0].schemaPath = u"/s/tree.json";
  scope[1].anchor = leaf;
  scope[1].text = u"/$defs/leaf";
  scope[1].schemaPath = u"/s/tree.json";
  const auto rows = BuildDynamicScopeRows(&selected, scope, true, u"#node");

  const struct {
    int kind;
    const char* text;
    const char* second;
  } expected[] = {
      {kDebugAnchorsHeader, "Current Anchors", ""},
      {kDebugAnchorRow, "leaf", "tree.json#/$defs/leaf/$dynamicAnchor"},
      {kDebugAnchorRow, "lost", "#"},
      {kDebugAnchorRow, "node", "tree.json#/$dynamicAnchor"},
      {kDebugScopeHeader, "Resolved Dynamic Scope", ""},
      {kDebugDynamicRefRow, "$dynamicRef: #node", ""},
      {kDebugScopeRow, "#", "/s/tree.json"},
      {kDebugScopeRow, "/$defs/leaf", "/s/tree.json"},
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].rowKind, expected[i].kind) << i;
    EXPECT_EQ(Utf16ToUtf8(DebugScopeRowText(rows[i])), expected[i].text) << i;
    EXPECT_EQ(Utf16ToUtf8(DebugScopeRowSecondLine(rows[i])), expected[i].second) << i;
  }
  EXPECT_EQ(rows[6].scopeKind, kDebugScopeOutermost);
  EXPECT_EQ(rows[7].scopeKind, kDebugScopeBookending);

  // Where a click leads: anchor and scope rows only.
  std::u16string path, pointer;
  EXPECT_FALSE(DebugScopeRowLocation(rows[0], path, pointer));
  EXPECT_FALSE(DebugScopeRowLocation(rows[5], path, pointer));
  ASSERT_TRUE(DebugScopeRowLocation(rows[1], path, pointer));
  EXPECT_EQ(Utf16ToUtf8(pointer), "/$defs/leaf/$dynamicAnchor");
  EXPECT_EQ(Utf16ToUtf8(path), "/s/tree.json");
  EXPECT_FALSE(DebugScopeRowLocation(rows[2], path, pointer)) << "an anchor without a node";
}

TEST(SchemaDebugRows, AnUnresolvedReferenceShowsOnlyTheAnchorsAndNoSelectionNothing) {
  LSchemaValidationPathGridData selected;
  const auto anchorsOnly = BuildDynamicScopeRows(&selected, {}, false, u"#x");
  ASSERT_EQ(anchorsOnly.size(), 1u);
  EXPECT_EQ(anchorsOnly[0].rowKind, kDebugAnchorsHeader);
  const auto resolvedEmpty = BuildDynamicScopeRows(&selected, {}, true, u"#x");
  ASSERT_EQ(resolvedEmpty.size(), 3u) << "both headers and the reference";
  EXPECT_EQ(resolvedEmpty[2].rowKind, kDebugDynamicRefRow);
  EXPECT_TRUE(BuildDynamicScopeRows(nullptr, {}, true, u"#x").empty());
}

}  // namespace
