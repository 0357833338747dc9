// The findings of runs whose walk looks member names up in the schema's
// indexes, resolves references against the bases of the schemas it is in
// and keeps or drops the findings of combinator branches: exact places and
// texts, and the same findings as a history run, which keeps the whole
// walk context of every schema it enters.
#include <gtest/gtest.h>

#include "ValidationRun.h"

using namespace validator_test;

namespace {

// One row of the table below. The strings are plain pointers to literals, so a row owns nothing
// but its list of expected findings. A case passes only if that list is complete and in the walk's
// order: an extra, missing or swapped finding fails it.
struct WalkCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* schema;
  // Must be well-formed and not empty: SchemaRun::Run takes an empty text for a document without a
  // value, and ParseText records a failure for a malformed one.
  const char* instance;
  // Every finding, nested ones after their parent, as "instance schema text"
  // with the first line of the text.
  std::vector<std::string> findings;
};

// Brings findings into the form the table is written in, so that a mismatch prints as readable
// lines. Keyword, kind and depth are left out here; a wrong value in one of them does not show in
// this comparison.
std::vector<std::string> Describe(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  // Group findings such as "oneOf" carry the texts of their branches after a line break, and the
  // cut keeps only the summary line. For a text without a line break find gives npos, and
  // substr(0, npos) keeps it whole.
  for (const Finding& f : findings)
    out.push_back(f.instance + " " + f.schema + " " + f.text.substr(0, f.text.find('\n')));
  return out;
}

// Holds no state: the test body builds its own SchemaRun, so no option flag or result passes from
// one case to the next.
class WalkFindings : public testing::TestWithParam<WalkCase> {};

// Checks a case twice on one validator. The plain run is held against the handwritten list, then a
// history run is held against the plain run. The first comparison pins places and texts, the
// second extends the check to the fields and the text lines that Describe drops.
TEST_P(WalkFindings, PointWhereTheyWereMade) {
  const WalkCase& c = GetParam();
  // The validator is given root as a bare pointer, so tree and validator have to live equally
  // long; keeping both in this one object ensures that.
  SchemaRun run(c.schema);
  // Finding holds its own strings, so this copy outlives the second Run below, which clears the
  // result list it was made from.
  const std::vector<Finding> findings = run.Run(c.instance);
  // An EXPECT, not an ASSERT, so that the history comparison still runs and reports when the list
  // differs.
  EXPECT_EQ(Describe(findings), c.findings);
  // Has to come after the plain run: the flag stays set on the validator, and set earlier it would
  // make both runs history runs, leaving nothing to compare.
  run.validator.SetOptionFlags(kValidatorOptionHistory);
  // Compares with the defaulted operator== of Finding: both pointers, keyword, kind, the full text
  // with its later lines, and depth, in the same order.
  EXPECT_EQ(run.Run(c.instance), findings);
}

// Conventions of the expected lines: instance pointers leave '~' and '/' in names as they are,
// while schema pointers write them as ~0 and ~1, so member "x/y" gives "#/a~b/c/0/x/y" beside
// ".../x~1y". Both keep escapes as the text spells them. Numbers in texts may be rounded although
// the comparison was exact: the maximum 9999999999999999 prints as 10000000000000000, its nearest
// double. A failed branch shows one finding, plus those nested in it: {"k": 3, "z": 1} also lacks
// "a b", yet oneOf/0 reports only the const.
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
    // Texts of branch findings (types, const, enum, "not", false schemas,
    // "required" with names that are escaped, HTML-escaped or end in a
    // blank, additionalProperties): kept by oneOf, anyOf and allOf findings
    // and inside their texts, a oneOf kept inside an anyOf branch, dropped
    // where a group holds.
    {"TextsOfBranchFindings",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "items": {"oneOf": [
           {"type": "object", "required": ["a b", "d<e", "k", "c"],
            "properties": {"k": {"const": 1}}, "additionalProperties": false},
           {"type": "object", "required": ["k", "f\u0067", "h "],
            "properties": {"k": {"enum": [2]}}, "not": {"required": ["z"]}},
           {"anyOf": [{"type": ["string", "null"]}, false, {"required": ["x&y"]},
                      {"oneOf": [{"type": "integer"}, {"const": "q"}]}]}]},
         "allOf": [{"minItems": 9}, {"type": "array"}, {"items": {"type": "array"}}]})",
     R"([{"k": 3, "z": 1}, {"k": 1}, {"k": 2}, "s", 5.5, null, {"k": 1, "a b": 0, "d<e": 0,
         "c": 0}, {"k": 2, "fg": 0, "h ": 0}])",
     {
         "# /allOf allOf: Only 1 of 3 sub-schemas are valid.",
         "# /allOf/0 Number of array items (8) is less than value of minItems (9)",
         "#/0 /allOf/2/items The node type \"object\" doesn't match one of the schema type(s): "
         "[array]",
         "#/0 /items/oneOf oneOf: 0 of 3 sub-schemas are valid. Exactly one schema must be valid.",
         "#/0/k /items/oneOf/0/properties/k/const Value not equal to const",
         "#/0 /items/oneOf/1/not \"not\" constraint violated",
         "#/0 /items/oneOf/2/anyOf anyOf: no sub-schema of 4 is valid.",
         "#/0 /items/oneOf/2/anyOf/0 The node type \"object\" doesn't match one of the schema "
         "type(s): [string, null]",
         "#/0 /items/oneOf/2/anyOf/1 The schema is a boolean \"false\".",
         "#/0 /items/oneOf/2/anyOf/2 Did not find the following required properties: [x&amp;y]",
         "#/0 /items/oneOf/2/anyOf/3/oneOf oneOf: 0 of 2 sub-schemas are valid. Exactly one "
         "schema must be valid.",
         "#/0 /items/oneOf/2/anyOf/3/oneOf/0 The node type \"object\" doesn't match one of the "
         "schema type(s): [integer]",
         "#/0 /items/oneOf/2/anyOf/3/oneOf/1/const Value not equal to const",
         "#/1 /items/oneOf oneOf: 0 of 3 sub-schemas are valid. Exactly one schema must be valid.",
         "#/1 /items/oneOf/0 Did not find the following required properties: [a b, c, d&lt;e]",
         "#/1/k /items/oneOf/1/properties/k/enum Value not found in enum array",
         "#/1 /items/oneOf/2/anyOf anyOf: no sub-schema of 4 is valid.",
         "#/1 /items/oneOf/2/anyOf/0 The node type \"object\" doesn't match one of the schema "
         "type(s): [string, null]",
         "#/1 /items/oneOf/2/anyOf/1 The schema is a boolean \"false\".",
         "#/1 /items/oneOf/2/anyOf/2 Did not find the following required properties: [x&amp;y]",
         "#/1 /items/oneOf/2/anyOf/3/oneOf oneOf: 0 of 2 sub-schemas are valid. Exactly one "
         "schema must be valid.",
         "#/1 /items/oneOf/2/anyOf/3/oneOf/0 The node type \"object\" doesn't match one of the "
         "schema type(s): [integer]",
         "#/1 /items/oneOf/2/anyOf/3/oneOf/1/const Value not equal to const",
         "#/2 /items/oneOf oneOf: 0 of 3 sub-schemas are valid. Exactly one schema must be valid.",
         "#/2/k /items/oneOf/0/properties/k/const Value not equal to const",
         "#/2 /items/oneOf/1 Did not find the following required properties: [fg, h]",
         "#/2 /items/oneOf/2/anyOf anyOf: no sub-schema of 4 is valid.",
         "#/2 /items/oneOf/2/anyOf/0 The node type \"object\" doesn't match one of the schema "
         "type(s): [string, null]",
         "#/2 /items/oneOf/2/anyOf/1 The schema is a boolean \"false\".",
         "#/2 /items/oneOf/2/anyOf/2 Did not find the following required properties: [x&amp;y]",
         "#/2 /items/oneOf/2/anyOf/3/oneOf oneOf: 0 of 2 sub-schemas are valid. Exactly one "
         "schema must be valid.",
         "#/2 /items/oneOf/2/anyOf/3/oneOf/0 The node type \"object\" doesn't match one of the "
         "schema type(s): [integer]",
         "#/2 /items/oneOf/2/anyOf/3/oneOf/1/const Value not equal to const",
         "#/6 /items/oneOf oneOf: 0 of 3 sub-schemas are valid. Exactly one schema must be valid.",
         "#/6 /items/oneOf/0/additionalProperties additionalProperties is false constraint "
         "violated",
         "#/6/k /items/oneOf/1/properties/k/enum Value not found in enum array",
         "#/6 /items/oneOf/2/anyOf anyOf: no sub-schema of 4 is valid.",
         "#/6 /items/oneOf/2/anyOf/0 The node type \"object\" doesn't match one of the schema "
         "type(s): [string, null]",
         "#/6 /items/oneOf/2/anyOf/1 The schema is a boolean \"false\".",
         "#/6 /items/oneOf/2/anyOf/2 Did not find the following required properties: [x&amp;y]",
         "#/6 /items/oneOf/2/anyOf/3/oneOf oneOf: 0 of 2 sub-schemas are valid. Exactly one "
         "schema must be valid.",
         "#/6 /items/oneOf/2/anyOf/3/oneOf/0 The node type \"object\" doesn't match one of the "
         "schema type(s): [integer]",
         "#/6 /items/oneOf/2/anyOf/3/oneOf/1/const Value not equal to const",
     }},
};

// Makes one test for each row, named like Cases/WalkFindings.PointWhereTheyWereMade/MemberNames,
// so that a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, WalkFindings, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts of findings count towards the bound on node evaluations, also
// those of branch findings that are dropped and never written: the run
// stops at the same evaluation at every bound as a history run, which
// writes every text as it is made.
TEST(WalkFindingsBound, CountsTextsOfDroppedBranches) {
  // The first branch fails for every item below, and its long member names make for a long text.
  // The third holds for any object. An item therefore passes when "k" is missing or no string, and
  // then the findings of two failed branches are dropped, which is the situation under test.
  SchemaRun run(R"({"$schema": "http://json-schema.org/draft-07/schema#",
      "items": {"oneOf": [
        {"required": ["a long member name that makes the text longer", "another name", "k"]},
        {"required": ["k"], "properties": {"k": {"type": "string"}}},
        {"type": "object"}]}})");
  // Only {"k": "x"} fails: the second and third branch both hold, 2 of 3. For the other five items
  // just the third holds, so their branch findings count towards the bound but do not appear in
  // the results.
  const char* instance = R"([{"k": 1}, {"k": 2}, {"k": "x"}, {"k": 3}, {}, {"k": 4}])";
  // Record that the loop met both outcomes, a run ended by the bound and a run that finished.
  bool tripped = false, passed = false;
  // The range has to reach from bounds that stop the run early to bounds that let it finish. If a
  // change to schema, instance or counting moves the total to 80 or beyond, raise the limit.
  for (uint64_t bound = 1; bound < 80; ++bound) {
    // Set once for the pair of runs, so both work under the same bound.
    run.validator.SetEvaluationBound(bound, 0);
    // Clears the history flag that the previous round left set. Without this, from bound 2 on,
    // both runs would be history runs and the comparison would prove nothing.
    run.validator.SetOptionFlags(0);
    const std::vector<Finding> findings = run.Run(instance);
    // Must be read before the next Run, after which the validator answers for the history run.
    const bool bounded = run.validator.PassedEvaluationBound();
    run.validator.SetOptionFlags(kValidatorOptionHistory);
    // Where the bound ends the run, equal findings mean that both runs got equally far; a text
    // counted in one mode only would shift the stop at some bound.
    EXPECT_EQ(run.Run(instance), findings) << bound;
    // Checked apart from the findings, so that a difference in the stop itself is reported under
    // its own bound.
    EXPECT_EQ(run.validator.PassedEvaluationBound(), bounded) << bound;
    (bounded ? tripped : passed) = true;
  }
  // Guards against an empty proof: if every bound stopped the run, or none did, the comparisons
  // above could agree without ever testing where the stop falls.
  EXPECT_TRUE(tripped && passed);
}

}  // namespace
