/*
 * Looks up which schemas govern a value at a given instance path and compares their schema
 * pointers. Lookup loads a schema, runs the search from its top schema and leaves results,
 * leftover segments and the stop position in one state object. Found and StopPointer read that
 * state after Run. In the paths, member names keep their JSON quotes and array indexes are bare,
 * and this is how the search tells them apart. The tests cover references, name matching, array
 * items and searches that end without a result.
 */
#include "jsonschema/model/SchemaInstanceLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemaTestHelpers.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

using Segments = std::vector<std::u16string>;

// The state refers to nodes that root owns. It is declared after root and is therefore destroyed
// before it.
struct Lookup {
  std::unique_ptr<LJSONSchemaNode> root;
  LJSONSchemaInstanceLookup state;

  explicit Lookup(std::u16string_view schema) {
    // Loading also receives the reference sets of the state, so the search later works with the
    // sets of this very schema.
    root = LoadTestSchema(schema, state.referenceSets);
  }

  // Looks the segments up from the top-level schema.
  void Run(const Segments& segments, int32_t kind = 1) {
    // A failed assertion leaves only Run, not the calling test.
    ASSERT_NE(root, nullptr);
    LJSONInstanceValueInfo value;
    value.kind = kind;
    FindSchemaNodesForInstancePath(TopSchema(root), segments, value, state, false);
    // Both containers are working storage for the walk and must be empty again after any outcome,
    // found or not; leftovers would disturb a later search with the same state.
    EXPECT_TRUE(state.walkStack.empty());
    EXPECT_TRUE(state.referenceGuard.empty());
  }
  // The schema pointers of the governing schemas, first result first.
  std::vector<std::u16string> Found() const {
    std::vector<std::u16string> pointers;
    for (const LJSONSchemaWalkStack& result : state.results) {
      std::u16string pointer;
      // A result is the whole way from the start to the match, so the governing schema is its last
      // entry.
      result.back().schemaNode->BuildSchemaPointer(pointer);
      pointers.push_back(pointer);
    }
    return pointers;
  }
  // An empty text has two meanings: no stop was recorded, or the search stopped at the top schema,
  // whose pointer is empty.
  std::u16string StopPointer() const {
    std::u16string pointer;
    if (!state.stackAtStop.empty())
      state.stackAtStop.back().schemaNode->BuildSchemaPointer(pointer);
    return pointer;
  }
};

using Pointers = std::vector<std::u16string>;

TEST(SchemaInstanceLookup, EmptyPathFindsTheStartSchemaWithItsDisplayData) {
  Lookup lookup(uR"({"type": "object", "properties": {"a": {}}, "required": ["a"]})");
  lookup.Run({});
  EXPECT_EQ(lookup.Found(), (Pointers{u""}));
  const LJSONSchemaWalkContext& found = lookup.state.results[0].back();
  ASSERT_EQ(found.propertyRows.size(), 1u);
  EXPECT_TRUE(found.propertyRows[0].required);
  // The information text uses the spaced form, and the path after its label is empty for the top
  // schema.
  EXPECT_EQ(found.informationText, u"Type: object\n\nSchema path: \n");
}

TEST(SchemaInstanceLookup, ReferencesAndTheirSiblingsFollowTheDraft) {
  const std::u16string draft7 =
      uR"({"$schema": "http://json-schema.org/draft-07/schema#",
           "definitions": {"d": {"properties": {"a": {"type": "integer"}}}},
           "properties": {"p": {"$ref": "#/definitions/d", "properties": {"a": {"type": "string"}}}}})";
  Lookup seven(draft7);
  seven.Run({u"\"p\"", u"\"a\""});
  // In draft 7 the reference hides its siblings, so the string schema next to it is not found.
  EXPECT_EQ(seven.Found(), (Pointers{u"/definitions/d/properties/a"}));

  const std::u16string draft2019 =
      uR"({"$schema": "https://json-schema.org/draft/2019-09/schema",
           "$defs": {"d": {"properties": {"a": {"type": "integer"}}}},
           "properties": {"p": {"$ref": "#/$defs/d", "properties": {"a": {"type": "string"}}}}})";
  Lookup later(draft2019);
  later.Run({u"\"p\"", u"\"a\""});
  // From draft 2019-09 on the siblings count as well, and the reference target comes before them.
  EXPECT_EQ(later.Found(), (Pointers{u"/$defs/d/properties/a", u"/properties/p/properties/a"}));

  // With no segment left, the target comes first and then every schema
  // reached through the groups of the referring schema.
  Lookup empty(
      uR"({"$schema": "https://json-schema.org/draft/2020-12/schema",
                    "$defs": {"d": {"type": "string"}}, "$ref": "#/$defs/d",
                    "properties": {"a": {}, "b": {}}})");
  empty.Run({});
  EXPECT_EQ(empty.Found(), (Pointers{u"/$defs/d", u"/properties/a", u"/properties/b"}));
}

TEST(SchemaInstanceLookup, NamesAreMatchedThroughPropertiesPatternsAndBelow) {
  Lookup nested(uR"({"properties": {"a": {"properties": {"b": {}}}}})");
  // The path leaves out a, yet b is found: a name that does not match at one level is also sought
  // below the members.
  nested.Run({u"\"b\""});
  EXPECT_EQ(nested.Found(), (Pointers{u"/properties/a/properties/b"}));

  Lookup patterns(
      uR"({"patternProperties": {"^x-": {"type": "string"}, "a": {"type": "integer"}},
                       "additionalProperties": {"type": "boolean"}})");
  // The name matches both patterns, "^x-" at its start and "a" further on, but only the first one
  // in the schema is returned.
  patterns.Run({u"\"x-a\""});
  EXPECT_EQ(patterns.Found(), (Pointers{u"/patternProperties/^x-"}));
  // Resetting the state also drops the reference sets from loading. That is possible here because
  // the schema has no references.
  patterns.state = {};
  // Patterns are not anchored, so "a" matches in the middle of the name.
  patterns.Run({u"\"bab\""});
  EXPECT_EQ(patterns.Found(), (Pointers{u"/patternProperties/a"}));
  patterns.state = {};
  // Additional properties apply only when no pattern matches.
  patterns.Run({u"\"zzz\""});
  EXPECT_EQ(patterns.Found(), (Pointers{u"/additionalProperties"}));

  // A pattern that does not compile is skipped.
  Lookup broken(uR"({"patternProperties": {"(": {}, "^q": {"type": "null"}}})");
  broken.Run({u"\"q\""});
  EXPECT_EQ(broken.Found(), (Pointers{u"/patternProperties/^q"}));
}

TEST(SchemaInstanceLookup, InPlaceGroupsAreSearched) {
  Lookup lookup(
      uR"({"allOf": [{"properties": {"a": {"type": "string"}}}],
                     "anyOf": [{"properties": {"b": {}}}], "oneOf": [{"properties": {"c": {}}}],
                     "not": {"properties": {"d": {}}}})");
  for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
    lookup.state = {};
    lookup.Run({u"\"" + std::u16string(name) + u"\""});
    ASSERT_EQ(lookup.Found().size(), 1u) << lookup.Found().size();
  }
  // The state was last reset for d, so this checks the final round of the loop.
  EXPECT_EQ(lookup.Found(), (Pointers{u"/not/properties/d"}));
}

TEST(SchemaInstanceLookup, ItemsChooseTheAlternativeOfTheValueKind) {
  const std::u16string schema =
      uR"({"properties": {"list": {"items": {"oneOf": [{"type": "string"}, {"type": "object"}]}}}})";
  Lookup inner(schema);
  // The kind defaults to 1, which selects the string alternative when the index is the last
  // segment. Here a name follows, so the object alternative is entered instead, and the search
  // stops there because it has no x.
  inner.Run({u"\"list\"", u"0", u"\"x\""});
  EXPECT_TRUE(inner.Found().empty());
  EXPECT_EQ(inner.state.remainingSegments, (Segments{u"\"x\""}));
  EXPECT_EQ(inner.StopPointer(), u"/properties/list/items/oneOf/1");

  Lookup item(schema);
  item.Run({u"\"list\"", u"0"}, 1);
  EXPECT_EQ(item.Found(), (Pointers{u"/properties/list/items/oneOf/0"}));

  Lookup none(schema);
  // Kind 2 fits neither the string nor the object alternative. The index stays unused, and the
  // stop position is the items group itself.
  none.Run({u"\"list\"", u"0"}, 2);
  EXPECT_TRUE(none.Found().empty());
  EXPECT_EQ(none.state.remainingSegments, (Segments{u"0"}));
  EXPECT_EQ(none.StopPointer(), u"/properties/list/items");

  // A single items schema governs every item.
  Lookup single(uR"({"items": {"type": "string"}})");
  single.Run({u"3"});
  EXPECT_EQ(single.Found(), (Pointers{u"/items"}));
}

TEST(SchemaInstanceLookup, TupleItemsAdditionalItemsAndPrefixItems) {
  const std::u16string schema =
      uR"({"$schema": "http://json-schema.org/draft-07/schema#",
           "items": [{"type": "string"}, {"type": "integer"}],
           "additionalItems": {"type": "boolean"}})";
  Lookup second(schema);
  second.Run({u"1"});
  EXPECT_EQ(second.Found(), (Pointers{u"/items/1"}));
  Lookup beyond(schema);
  // The tuple has two entries, so index 7 falls to additionalItems.
  beyond.Run({u"7"});
  EXPECT_EQ(beyond.Found(), (Pointers{u"/additionalItems"}));
  // A quoted "0" is a member name, not an index.
  Lookup quoted(uR"({"properties": {"0": {"type": "null"}}, "items": {}})");
  quoted.Run({u"\"0\""});
  EXPECT_EQ(quoted.Found(), (Pointers{u"/properties/0"}));

  // prefixItems is not consulted, and an index is never sought in the
  // in-place groups.
  Lookup prefix(
      uR"({"$schema": "https://json-schema.org/draft/2020-12/schema",
                     "prefixItems": [{"type": "string"}], "allOf": [{"items": {}}]})");
  prefix.Run({u"0"});
  EXPECT_TRUE(prefix.Found().empty());
  EXPECT_EQ(prefix.state.remainingSegments, (Segments{u"0"}));
  EXPECT_EQ(prefix.StopPointer(), u"");
}

TEST(SchemaInstanceLookup, ReferenceCyclesEnd) {
  // The reference leads back to the schema that holds it. The search must end with no result
  // instead of following it again and again.
  Lookup self(uR"({"$ref": "#", "properties": {"a": {"$ref": "#"}}})");
  self.Run({u"\"x\"", u"\"y\""});
  EXPECT_TRUE(self.Found().empty());
  Lookup found(
      uR"({"$schema": "https://json-schema.org/draft/2020-12/schema",
                    "$ref": "#", "properties": {"a": {"$ref": "#"}}})");
  found.Run({u"\"a\"", u"\"a\"", u"\"a\""});
  // Every schema on the way follows a reference, so none is a result of its own.
  EXPECT_TRUE(found.Found().empty());
}

TEST(SchemaInstanceLookup, SplitsInstancePathsAndMapsKinds) {
  EXPECT_EQ(SplitInstancePath(u""), Segments{});
  // The path is split before ~1 is decoded to a slash, so "a/b" remains one segment. The empty
  // name keeps its quotes and stays a segment of its own.
  EXPECT_EQ(SplitInstancePath(u"/\"a~1b\"/0/\"\""), (Segments{u"\"a/b\"", u"0", u"\"\""}));
  const uint32_t flags[] = {1, 16, 32, 64, 128, 256, 4, 8, 0};
  // The kind is the index into the expected flags, and the last one, 8, has no flag.
  for (int32_t kind = 0; kind <= 8; ++kind)
    EXPECT_EQ(ValueSubtypeToSchemaTypeFlag(kind), flags[kind]);
}

}  // namespace
