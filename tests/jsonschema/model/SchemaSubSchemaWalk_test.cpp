/*
 * Checks which positions of a document WalkSubSchemas lists as schemas, how it follows references
 * and how a listener can end it early. WalkPointers does the shared work: it loads the text with a
 * fixed location, walks from the document root and returns the pointers gathered for that
 * location. The tests compare whole sets, so a missing pointer fails as surely as an extra one.
 * The listener test also checks the order in which pointers are reported.
 */
#include "jsonschema/model/SchemaSubSchemaWalk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SchemaTestHelpers.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaReferenceChecks.h"

namespace {

using Pointers = std::set<std::u16string>;
const std::u16string kLocation = u"/schemas/main.json";

// The pointers listed for the main document.
Pointers WalkPointers(std::u16string_view schema,
                      LJSONSchemaSubSchemaWalkListener* listener = nullptr) {
  LJSONSchemaSubSchemaWalk walk;
  // Loading writes straight into the walk's own sets, so identifiers and anchors are in place
  // before the walk begins.
  auto root = LoadTestSchema(schema, walk.referenceSets, kLocation);
  EXPECT_NE(root, nullptr);
  if (!root) return {};
  std::set<LJSONSchemaNode*> visited;
  root->WalkSubSchemas(kLocation, walk, visited, listener);
  EXPECT_TRUE(walk.walkStack.empty());
  // If nothing was listed, operator[] yields an empty set.
  return walk.pointerLists[kLocation];
}

TEST(SchemaSubSchemaWalk, ListsSchemaPositionsOnly) {
  EXPECT_EQ(WalkPointers(uR"({"properties": {"a": {}}})"), (Pointers{u"", u"/properties/a"}));
  // Values of enum, const, default and examples and unknown members are no
  // schemas, wherever they stand.
  EXPECT_EQ(WalkPointers(uR"({"enum": [{"a": 1}], "const": {"b": {}}, "default": {"c": {}},
                              "examples": [{}], "foo": {"type": "string"},
                              "items": [{"bar": {}}, {"allOf": [{}]}]})"),
            (Pointers{u"", u"/items/0", u"/items/1", u"/items/1/allOf/0"}));
}

TEST(SchemaSubSchemaWalk, SiblingsOfRefFollowTheDraft) {
  // In draft-07 neither "own" is listed, because siblings of "$ref" are ignored even when the
  // target is missing, as for "q". From 2019-09 on the "own" below "p" counts.
  const std::u16string draft7 =
      uR"({"$schema": "http://json-schema.org/draft-07/schema#",
           "definitions": {"d": {"properties": {"x": {}}}},
           "properties": {"p": {"$ref": "#/definitions/d", "properties": {"own": {}}},
                          "q": {"$ref": "#/definitions/missing", "properties": {"own": {}}}}})";
  EXPECT_EQ(WalkPointers(draft7), (Pointers{u"", u"/definitions/d", u"/definitions/d/properties/x",
                                            u"/properties/p", u"/properties/q"}));
  const std::u16string draft2019 =
      uR"({"$schema": "https://json-schema.org/draft/2019-09/schema",
           "$defs": {"d": {"properties": {"x": {}}}},
           "properties": {"p": {"$ref": "#/$defs/d", "properties": {"own": {}}}}})";
  EXPECT_EQ(WalkPointers(draft2019), (Pointers{u"", u"/$defs/d", u"/$defs/d/properties/x",
                                               u"/properties/p", u"/properties/p/properties/own"}));
}

TEST(SchemaSubSchemaWalk, ReferenceCyclesEnd) {
  // "self" leads back to the top schema, and "a" and "b" refer to each other. The walk must still
  // return, with every position listed under its own pointer.
  EXPECT_EQ(WalkPointers(uR"({"properties": {"self": {"$ref": "#"}, "a": {"$ref": "#/properties/b"},
                                            "b": {"$ref": "#/properties/a"}}})"),
            (Pointers{u"", u"/properties/self", u"/properties/a", u"/properties/b"}));
}

class CountingListener : public LJSONSchemaSubSchemaWalkListener {
public:
  void OnSchemaPointer(const std::u16string&, const std::u16string& pointer) override {
    seen.push_back(pointer);
    // A stopAt of 0 means no limit. The pointer is stored first, so with stopAt 1 the very first
    // call already asks for the stop.
    stop = stopAt > 0 && seen.size() >= stopAt;
  }
  size_t stopAt = 0;
  std::vector<std::u16string> seen;
};

TEST(SchemaSubSchemaWalk, ListenerSeesEveryPointerAndCanStop) {
  const std::u16string schema = uR"({"properties": {"a": {}, "b": {"items": {}}}})";
  CountingListener all;
  WalkPointers(schema, &all);
  // A schema is reported before the schemas inside it, and siblings in document order.
  EXPECT_EQ(all.seen, (std::vector<std::u16string>{u"", u"/properties/a", u"/properties/b",
                                                   u"/properties/b/items"}));
  CountingListener first;
  first.stopAt = 1;
  // The pointer that triggered the stop stays in the list; nothing after it is added.
  EXPECT_EQ(WalkPointers(schema, &first), (Pointers{u""}));
  EXPECT_EQ(first.seen.size(), 1u);
}

TEST(SchemaSubSchemaWalk, EmptyLocationListsNothing) {
  LJSONSchemaSubSchemaWalk walk;
  auto root = LoadTestSchema(uR"({"properties": {"a": {}}})", walk.referenceSets);
  std::set<LJSONSchemaNode*> visited;
  // Lists are keyed by location, and without one not even the top schema's empty pointer is
  // recorded.
  root->WalkSubSchemas(u"", walk, visited, nullptr);
  EXPECT_TRUE(walk.pointerLists.empty());
}

}  // namespace
