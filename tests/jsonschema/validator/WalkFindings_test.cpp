// The findings of runs whose walk looks member names up in the schema's
// indexes, resolves references against the bases of the schemas it is in
// and keeps or drops the findings of combinator branches: exact places and
// texts, and the same findings as a history run, which keeps the whole
// walk context of every schema it enters.
#include <gtest/gtest.h>

#include "ValidationRun.h"

using namespace validator_test;

namespace {

struct WalkCase {
  const char* name;
  const char* schema;
  const char* instance;
  // Every finding, nested ones after their parent, as "instance schema text"
  // with the first line of the text.
  std::vector<std::string> findings;
};

std::vector<std::string> Describe(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings)
    out.push_back(f.instance + " " + f.schema + " " + f.text.substr(0, f.text.find('\n')));
  return out;
}

class WalkFindings : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkFindings, PointWhereTheyWereMade) {
  const WalkCase& c = GetParam();
  SchemaRun run(c.schema);
  const std::vector<Finding> findings = run.Run(c.instance);
  EXPECT_EQ(Describe(findings), c.findings);
  run.validator.SetOptionFlags(kValidatorOptionHistory);
  EXPECT_EQ(run.Run(c.instance), findings);
}

const WalkCase kCases[] = {
    // Names with '~' and '/' deep in arrays, names written with escapes on
    // either side, the first of two properties that name the same member,
    // patterns over decoded names, the members left to additionalProperties.
    {"MemberNames",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "properties": {
           "caf\u00e9": {"type": "integer"},
           "a~b/c": {"items": {"properties": {"x/y": {"maximum": 1}, "m~0": {"minLength": 3}}}},
           "\u0061": {"minimum": 10},
           "a": {"minimum": 0}},
         "patternProperties": {"^é": {"type": "string"}, "^p\\d$": {"multipleOf": 2}},
         "additionalProperties": {"type": "boolean"}})",
     R"({"café": "x", "a~b/c": [{"x/y": 2}, {"m~0": "ab", "x/y": 1.0000000000000001}, [],
         {"x/y": 0.5}], "a": 5, "\u00e9t\u00e9": 3, "p1": 3, "z": 1})",
     {
         "#/café /properties/caf\\u00e9 The node type \"string\" doesn't match one of the schema "
         "type(s): [integer]",
         "#/a~b/c/0/x/y /properties/a~0b~1c/items/properties/x~1y Value of 2 is larger than "
         "maximum value of 1",
         "#/a~b/c/1/m~0 /properties/a~0b~1c/items/properties/m~00 Length of 2 is less than "
         "minLength of 3",
         "#/a~b/c/1/x/y /properties/a~0b~1c/items/properties/x~1y Value of 1 is larger than "
         "maximum value of 1",
         "#/a /properties/\\u0061 Value of 5 is less than minimum value of 10",
         "#/\\u00e9t\\u00e9 /patternProperties/^é The node type \"integer\" doesn't match one of "
         "the schema type(s): [string]",
         "#/p1 /patternProperties/^p\\\\d$ Value of 3 is not a multiple of 2.000000",
         "#/z /additionalProperties The node type \"integer\" doesn't match one of the schema "
         "type(s): [boolean]",
     }},
    // References resolved against the "$id" of the schemas around them,
    // first met below an array.
    {"ReferencesAgainstNestedBases",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "$id": "http://example.com/root.json",
         "definitions": {
           "inner": {"$id": "sub/", "properties": {"v": {"$ref": "item.json"}}},
           "item": {"$id": "sub/item.json", "type": "string", "maxLength": 2}},
         "properties": {"list": {"items": {"$ref": "sub/"}},
                        "n": {"exclusiveMaximum": 100.5, "minimum": -0.25}}})",
     R"({"list": [{"v": "ok"}, {"v": "toolong"}, {"v": 3}], "n": 100.5, "m": 1})",
     {
         "#/list/1/v /definitions/item Length of 7 is more than maxLength of 2",
         "#/list/2/v /definitions/item The node type \"integer\" doesn't match one of the schema "
         "type(s): [string]",
         "#/n /properties/n Value of 100.500000 is larger or equal than exclusive maximum value "
         "of 100.500000",
     }},
    // The dynamic scope of each level, oneOf kept and dropped below it, and
    // the evaluations unevaluatedProperties reads.
    {"DynamicScopeAndEvaluations",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "$id": "http://example.com/tree", "$dynamicAnchor": "node", "type": "object",
         "properties": {"data": true,
                        "children": {"type": "array", "items": {"$dynamicRef": "#node"}}},
         "oneOf": [{"required": ["data"]}, {"required": ["children"]}],
         "unevaluatedProperties": false})",
     R"({"data": 1, "children": [{"data": 2, "extra": 1}, {"children": [{"data": 3},
         {"x~/": 1}]}]})",
     {
         "# /oneOf oneOf: 2 of 2 sub-schemas are valid. Exactly one schema must be valid.",
         "#/children/0/extra /unevaluatedProperties unevaluatedProperties is false constraint "
         "violated. The JSON node was not validated at this schema.",
         "#/children/1/children/1 /oneOf oneOf: 0 of 2 sub-schemas are valid. Exactly one schema "
         "must be valid.",
         "#/children/1/children/1 /oneOf/0 Did not find the following required properties: "
         "[data]",
         "#/children/1/children/1 /oneOf/1 Did not find the following required properties: "
         "[children]",
         "#/children/1/children/1/x~/ /unevaluatedProperties unevaluatedProperties is false "
         "constraint violated. The JSON node was not validated at this schema.",
         "#/children/1/children /unevaluatedProperties unevaluatedProperties is false constraint "
         "violated. The JSON node was not validated at this schema.",
         "#/children /unevaluatedProperties unevaluatedProperties is false constraint violated. "
         "The JSON node was not validated at this schema.",
     }},
    // anyOf branches: dropped where one holds, kept with their own places
    // (a member of the item for the enum) where none does.
    {"AnyOfBranches",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "items": {"anyOf": [{"type": "string", "pattern": "^a"},
                             {"type": "object", "required": ["k"],
                              "properties": {"k": {"enum": [1, 2]}}},
                             {"type": "number", "maximum": 9999999999999999}]}})",
     R"(["abc", "b", {"k": 1}, {"k": 3}, {}, 10000000000000001, 9999999999999999, 12.5, null])",
     {
         "#/1 /items/anyOf anyOf: no sub-schema of 3 is valid.",
         "#/1 /items/anyOf/0 pattern \"^a\" is not matched for value \"b\"",
         "#/1 /items/anyOf/1 The node type \"string\" doesn't match one of the schema type(s): "
         "[object]",
         "#/1 /items/anyOf/2 The node type \"string\" doesn't match one of the schema type(s): "
         "[number]",
         "#/3 /items/anyOf anyOf: no sub-schema of 3 is valid.",
         "#/3 /items/anyOf/0 The node type \"object\" doesn't match one of the schema type(s): "
         "[string]",
         "#/3/k /items/anyOf/1/properties/k/enum Value not found in enum array",
         "#/3 /items/anyOf/2 The node type \"object\" doesn't match one of the schema type(s): "
         "[number]",
         "#/4 /items/anyOf anyOf: no sub-schema of 3 is valid.",
         "#/4 /items/anyOf/0 The node type \"object\" doesn't match one of the schema type(s): "
         "[string]",
         "#/4 /items/anyOf/1 Did not find the following required properties: [k]",
         "#/4 /items/anyOf/2 The node type \"object\" doesn't match one of the schema type(s): "
         "[number]",
         "#/5 /items/anyOf anyOf: no sub-schema of 3 is valid.",
         "#/5 /items/anyOf/0 The node type \"integer\" doesn't match one of the schema type(s): "
         "[string]",
         "#/5 /items/anyOf/1 The node type \"integer\" doesn't match one of the schema type(s): "
         "[object]",
         "#/5 /items/anyOf/2 Value of 10000000000000001 is larger than maximum value of "
         "10000000000000000",
         "#/8 /items/anyOf anyOf: no sub-schema of 3 is valid.",
         "#/8 /items/anyOf/0 The node type \"null\" doesn't match one of the schema type(s): "
         "[string]",
         "#/8 /items/anyOf/1 The node type \"null\" doesn't match one of the schema type(s): "
         "[object]",
         "#/8 /items/anyOf/2 The node type \"null\" doesn't match one of the schema type(s): "
         "[number]",
     }},
    // Bounds met by decimals that a double rounds: the short ones compare as
    // doubles, the long ones by their exact value.
    {"DecimalBounds",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "items": {"minimum": 0.1, "maximum": 0.3, "exclusiveMinimum": -0}})",
     R"([0.1, 0.30000000000000004, 0.3, 0.09999999999999999, 1e-1, 3E-1, 0.300000000000001,
         0.29999999999999999, -0.0, 0.2])",
     {
         "#/1 /items Value of 0.300000 is larger than maximum value of 0.300000",
         "#/3 /items Value of 0.100000 is less than minimum value of 0.100000",
         "#/6 /items Value of 0.300000 is larger than maximum value of 0.300000",
         "#/8 /items Value of 0 is less than or equal to exclusive minimum value of 0",
         "#/8 /items Value of 0 is less than minimum value of 0",
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkFindings, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
