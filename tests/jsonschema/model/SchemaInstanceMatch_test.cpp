/*
 * Checks when a literal inside a schema's "enum" equals a node of an instance document. The schema
 * text goes through Load into a schema tree, the instance text is parsed into a plain JSON tree,
 * and MatchesInstanceNode is asked on the schema's node. One test runs a table of value pairs
 * through EnumItemMatches; the other calls the match directly to show how its flags treat member
 * names, a null instance and a group node.
 */
#include <gtest/gtest.h>

#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/jsonschema/model/SchemaTestSupport.h"

using schema_test::Load;
using schema_test::U;

namespace {

// Whether the single enum item of {"enum": [<literal>]} matches <instance>.
bool EnumItemMatches(const std::string& literal, const std::string& instance) {
  auto schema = Load("{\"enum\": [" + literal + "]}");
  const LJSONSchemaNode* group = schema.top() ? schema.top()->GetEnumGroup() : nullptr;
  EXPECT_TRUE(group && group->GetChildCount() == 1) << literal;
  if (!group || group->GetChildCount() != 1) return false;
  bool wellFormed = false;
  // The string made by U lives until the end of this statement, so the view stays valid for the
  // whole parse.
  auto doc = ParseJSONTextToTree(std::u16string_view(U(instance)), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed && doc->GetChildCount() == 1) << instance;
  if (!doc || doc->GetChildCount() != 1) return false;
  // With the first flag false, names play no part and the values alone decide.
  return group->GetChildren()[0]->MatchesInstanceNode(doc->GetChild(0), false, true);
}

}  // namespace

// Numbers compare by value (1, 1.0 and 1e0 are equal) but never equal a string, and escapes are
// decoded before comparing. Arrays need the same length and order; objects need the same members
// in whatever order.
TEST(SchemaInstanceMatch, UsesTheEqualityOfJSONValues) {
  struct Case {
    const char* literal;
    const char* instance;
    bool equal;
  } const cases[] = {
      {"1", "1.0", true},
      {"1", "1e0", true},
      {"0.0000001", "0.0000002", false},
      {"1", "\"1\"", false},
      {"\"A\"", "\"\\u0041\"", true},
      {"\"a\"", "\"b\"", false},
      {"true", "true", true},
      {"true", "false", false},
      {"null", "null", true},
      {"null", "false", false},
      {"[1, 2]", "[1, 2]", true},
      {"[1, 2]", "[2, 1]", false},
      {"[1, 1, 2]", "[1, 2, 2]", false},
      {"[1]", "[1, 1]", false},
      {"{\"a\": 1, \"b\": [true]}", "{\"b\": [true], \"a\": 1.0}", true},
      {"{\"a\": 1}", "{\"b\": 1}", false},
      {"{\"a\": 1}", "{\"a\": 1, \"b\": 2}", false},
      {"{\"\\u0061\": 1}", "{\"a\": 1}", true},
      {"{}", "{}", true},
      {"[]", "{}", false},
      {"[[[[1]]]]", "[[[[1.0]]]]", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnumItemMatches(c.literal, c.instance), c.equal) << c.literal << " vs " << c.instance;
}

TEST(SchemaInstanceMatch, NamesAndGroupsWhenAsked) {
  auto schema = Load(R"({"properties": {"a": {"const": 1}}, "enum": [{"a": 1}]})");
  ASSERT_NE(schema.top(), nullptr);
  const LJSONSchemaNode* item = schema.top()->GetEnumGroup()->GetChildren()[0];
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(u"{\"a\": 1, \"b\": 1}"), true, wellFormed);
  ASSERT_TRUE(doc && wellFormed);
  const LJSONNode* object = doc->GetChild(0);
  const LJSONSchemaNode* member = item->GetChildren()[0];  // the literal member "a": 1

  EXPECT_TRUE(member->MatchesInstanceNode(object->GetChild(0), true, true));
  // Both members hold 1, so only the name can make this fail; the next call drops the name check
  // and matches.
  EXPECT_FALSE(member->MatchesInstanceNode(object->GetChild(1), true, true));  // "b" is not "a"
  EXPECT_TRUE(member->MatchesInstanceNode(object->GetChild(1), false, true));
  EXPECT_FALSE(item->MatchesInstanceNode(nullptr, false, false));

  // The enum group node itself belongs to a keyword group.
  EXPECT_FALSE(schema.top()->GetEnumGroup()->MatchesInstanceNode(object, false, true));
}
