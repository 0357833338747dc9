// "$dynamicRef" resolution against the dynamic scope, after the cases of the
// JSON-Schema-Test-Suite (draft2020-12/dynamicRef.json): the walk stack stands
// for the evaluation path that reaches the reference.
#include <gtest/gtest.h>

#include <filesystem>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

using namespace schema_test;

namespace {

// Holds a loaded schema together with the index of its dynamic anchors, and resolves a reference
// as if evaluation had reached it along a given path of nodes. The schema is declared first
// because the index is filled from its sets once it is loaded. The paths given to Resolve run from
// the outermost node to the one with the reference, and a null result means that the resolution
// failed.
struct DynamicCase {
  LoadedSchema schema;
  LJSONSchemaDynamicAnchorIndex index;

  explicit DynamicCase(std::string_view json) : schema(Load(json)) {
    AddDynamicAnchorsToIndex(schema.sets, index);
  }
  LJSONSchemaNode* At(std::string_view pointer) const {
    return FindSchemaNodeByPointer(schema.root.get(), U(pointer));
  }
  // Resolves the "$dynamicRef" of the last node of `path`, the walk stack
  // being made of the nodes of `path`.
  LJSONSchemaNode* Resolve(std::initializer_list<std::string_view> path) {
    LJSONSchemaWalkStack stack;
    for (auto pointer : path) {
      LJSONSchemaWalkContext context;
      context.schemaNode = At(pointer);
      // A pointer that finds nothing is reported here without leaving the function, since the
      // ASSERT macros cannot be used in a function that returns a value.
      EXPECT_NE(context.schemaNode, nullptr) << pointer;
      stack.push_back(context);
    }
    LJSONSchemaNode* target = nullptr;
    std::vector<LJSONSchemaDynamicScopeRecord> records;
    // Works on a copy, so one call to Resolve cannot change the sets that the next call starts
    // from.
    LJSONSchemaReferenceSets sets = schema.sets;
    // The node that holds the reference is also the top of the stack. The 4 is the draft number of
    // 2020-12.
    if (!ResolveRecursiveOrDynamicRef(stack.back().schemaNode, stack, target, 4, index, sets,
                                      nullptr, records))
      return nullptr;
    return target;
  }
};

constexpr const char* kFirstInScope = R"({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "$id": "https://test.json-schema.org/typical-dynamic-resolution/root",
  "$ref": "list",
  "$defs": {
    "foo": {"$dynamicAnchor": "items", "type": "string"},
    "list": {"$id": "list", "type": "array", "items": {"$dynamicRef": "#items"},
             "$defs": {"items": {"$dynamicAnchor": "items"}}}}})";

}  // namespace

TEST(DynamicRefTest, SameResourceBehavesLikeAnAnchorRef) {
  DynamicCase c(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/dynamicRef-dynamicAnchor-same-schema/root",
    "type": "array", "items": {"$dynamicRef": "#items"},
    "$defs": {"foo": {"$dynamicAnchor": "items", "type": "string"}}})");
  // Both nodes on the path belong to one resource, so the static target of "#items" and the
  // outermost dynamic anchor of that name are the same node.
  EXPECT_EQ(c.Resolve({"#", "#/items"}), c.At("#/$defs/foo"));
}

TEST(DynamicRefTest, FirstDynamicAnchorInScopeIsTheOutermost) {
  DynamicCase c(kFirstInScope);
  // root -> $ref list -> items: the root resource declares "items" and wins.
  EXPECT_EQ(c.Resolve({"#", "#/$defs/list", "#/$defs/list/items"}), c.At("#/$defs/foo"));
  // Entering the list directly, only its own declaration is in scope.
  EXPECT_EQ(c.Resolve({"#/$defs/list", "#/$defs/list/items"}), c.At("#/$defs/list/$defs/items"));
}

TEST(DynamicRefTest, IntermediateScopesWithoutTheAnchorDoNotMatter) {
  DynamicCase c(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/dynamic-resolution-with-intermediate-scopes/root",
    "$ref": "intermediate-scope",
    "$defs": {
      "foo": {"$dynamicAnchor": "items", "type": "string"},
      "intermediate-scope": {"$id": "intermediate-scope", "$ref": "list"},
      "list": {"$id": "list", "type": "array", "items": {"$dynamicRef": "#items"},
               "$defs": {"items": {"$dynamicAnchor": "items"}}}}})");
  // The intermediate resource declares no "items". The search has to pass over it and go on to the
  // root, not stop there and settle for the list's own declaration.
  EXPECT_EQ(c.Resolve({"#", "#/$defs/intermediate-scope", "#/$defs/list", "#/$defs/list/items"}),
            c.At("#/$defs/foo"));
}

TEST(DynamicRefTest, WithoutBookendTheReferenceIsStatic) {
  // The static target carries "$anchor", not "$dynamicAnchor".
  DynamicCase c(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/dynamic-resolution-without-bookend/root",
    "$ref": "list",
    "$defs": {
      "foo": {"$dynamicAnchor": "items", "type": "string"},
      "list": {"$id": "list", "type": "array", "items": {"$dynamicRef": "#items"},
               "$defs": {"items": {"$anchor": "items"}}}}})");
  // The root still declares a dynamic "items", and the path is the one that made it win in the
  // earlier test. What differs is the static target, so the scope is not searched and the list's
  // own node is the result.
  EXPECT_EQ(c.Resolve({"#", "#/$defs/list", "#/$defs/list/items"}),
            c.At("#/$defs/list/$defs/items"));
  // A non-matching dynamic anchor on the static target is static as well.
  DynamicCase other(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/unmatched-dynamic-anchor/root",
    "$ref": "list",
    "$defs": {
      "foo": {"$dynamicAnchor": "items", "type": "string"},
      "list": {"$id": "list", "type": "array", "items": {"$dynamicRef": "#items"},
               "$defs": {"items": {"$anchor": "items", "$dynamicAnchor": "foo"}}}}})");
  // The target does have a dynamic anchor, but it is named "foo" while the fragment says "items".
  // The names must match before the scope counts.
  EXPECT_EQ(other.Resolve({"#", "#/$defs/list", "#/$defs/list/items"}),
            other.At("#/$defs/list/$defs/items"));
}

TEST(DynamicRefTest, RelativeLocationWithMatchingAnchorResolvesDynamically) {
  const char* text = R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/relative-dynamic-reference/root",
    "$dynamicAnchor": "meta", "type": "object",
    "properties": {"foo": {"const": "pass"}}, "$ref": "extended",
    "$defs": {
      "extended": {"$id": "extended", "$dynamicAnchor": "meta", "type": "object",
                   "properties": {"bar": {"$ref": "bar"}}},
      "bar": {"$id": "bar", "type": "object", "properties": {"baz": {"$dynamicRef": "extended#meta"}}}}})";
  DynamicCase c(text);
  // The reference first resolves statically to the "extended" resource, whose dynamic anchor
  // "meta" matches the fragment. That opens the search of the scope, where the root, as the
  // outermost resource with a "meta", is taken. The "bar" resource, which holds the reference,
  // declares none.
  EXPECT_EQ(c.Resolve({"#", "#/$defs/extended", "#/$defs/extended/properties/bar", "#/$defs/bar",
                       "#/$defs/bar/properties/baz"}),
            c.At("#"));
  // With "$anchor" in place of the dynamic anchor the reference stays static.
  std::string withoutBookend = text;
  // The searched text must match the schema above character for character, or find returns npos
  // and replace throws. The root keeps its dynamic "meta", so the changed result comes from the
  // static target alone.
  withoutBookend.replace(withoutBookend.find(R"("$id": "extended", "$dynamicAnchor")"),
                         std::string(R"("$id": "extended", "$dynamicAnchor")").size(),
                         R"("$id": "extended", "$anchor")");
  DynamicCase s(withoutBookend);
  EXPECT_EQ(s.Resolve({"#", "#/$defs/extended", "#/$defs/extended/properties/bar", "#/$defs/bar",
                       "#/$defs/bar/properties/baz"}),
            s.At("#/$defs/extended"));
}

TEST(DynamicRefTest, FragmentWithoutAnchorNameIsAPlainReference) {
  DynamicCase c(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://test.json-schema.org/dynamicRef-without-anchor/root",
    "$ref": "list",
    "$defs": {
      "foo": {"$dynamicAnchor": "items", "type": "string"},
      "list": {"$id": "list", "type": "array",
               "items": {"$dynamicRef": "#/$defs/items"},
               "$defs": {"items": {"$dynamicAnchor": "items", "type": "number"}}}}})");
  // A fragment that is a JSON pointer names a place and not an anchor. The node it reaches carries
  // the dynamic anchor "items", and so does "foo" in the root, yet the reference stays with the
  // list's own node.
  EXPECT_EQ(c.Resolve({"#", "#/$defs/list", "#/$defs/list/items"}),
            c.At("#/$defs/list/$defs/items"));
}

TEST(DynamicRefTest, StrictTreeExtendsTheRemoteTree) {
  const std::string remotes = testsupport::TestSuitesDir() + "/JSON-Schema-Test-Suite/remotes";
  TESLOOM_REQUIRE_TEST_SUITE(remotes);
  auto strict = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "http://localhost:1234/draft2020-12/strict-tree.json",
    "$dynamicAnchor": "node", "$ref": "tree.json", "unevaluatedProperties": false})");
  // Addresses under the prefix are served from the local remotes folder, so no server has to run
  // on that port.
  MemoryDocumentLoader loader;
  loader.remotePrefix = u"http://localhost:1234/";
  loader.remoteFolder = remotes;
  LJSONSchemaLoadedDocuments documents;
  LJSONSchemaReferenceSets sets = strict.sets;
  LJSONSchemaReferenceResolution result;
  // A plain "$ref" does not depend on the dynamic scope, so an empty stack is enough to load the
  // tree document.
  LJSONSchemaWalkStack none;
  ASSERT_TRUE(ResolveSchemaReferenceUri(strict.top(), u"$ref", none, nullptr, documents, &loader,
                                        sets, result));
  LJSONSchemaNode* tree = ApplyReferenceFragment(result);
  ASSERT_NE(tree, nullptr);
  // A reference without a fragment can end at the document node, which wraps the schema as its
  // first child. The pointers below and the identity check at the end need the schema node itself.
  if (tree->IsDocumentRoot()) tree = tree->GetChildren()[0];
  // `sets` now holds the tree document's identifiers and anchors.
  LJSONSchemaDynamicAnchorIndex index;
  // Both documents declare "node", so the anchors of both have to be in the index before the
  // resolution can choose between them.
  AddDynamicAnchorsToIndex(strict.sets, index);
  AddDynamicAnchorsToIndex(sets, index);
  LJSONSchemaNode* children = FindSchemaNodeByPointer(tree, u"#/properties/children");
  LJSONSchemaNode* items = FindSchemaNodeByPointer(tree, u"#/properties/children/items");
  ASSERT_NE(items, nullptr);
  // The stack follows the evaluation from the outside in: strict tree, its "$ref" to the tree,
  // then "children" and its "items", which holds the reference.
  LJSONSchemaWalkStack stack(4);
  stack[0].schemaNode = strict.top();
  stack[1].schemaNode = tree;
  stack[2].schemaNode = children;
  stack[3].schemaNode = items;
  LJSONSchemaNode* target = nullptr;
  std::vector<LJSONSchemaDynamicScopeRecord> records;
  ASSERT_TRUE(ResolveRecursiveOrDynamicRef(items, stack, target, 4, index, sets, nullptr, records));
  // The strict tree is the outermost declaration of "node", so its "unevaluatedProperties" also
  // applies to nested nodes.
  EXPECT_EQ(target, strict.top());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, kDynamicScopeHitTaken);
  // The tree used on its own refers to itself.
  LJSONSchemaWalkStack alone(stack.begin() + 1, stack.end());
  // The index still knows the strict tree's anchor. Dropping the first stack entry is the sole
  // change, which shows that the stack and not the index decides what is in scope.
  ASSERT_TRUE(ResolveRecursiveOrDynamicRef(items, alone, target, 4, index, sets, nullptr, records));
  EXPECT_EQ(target, tree);
}
