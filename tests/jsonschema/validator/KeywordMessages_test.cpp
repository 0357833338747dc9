// The exact findings of the scalar, object and array keywords, and of the
// type check: one table per family.
#include <gtest/gtest.h>

#include "ValidationRun.h"

using namespace validator_test;

namespace {

// Pins the exact messages of the schema keywords, with a table of schema, instance and expected
// findings for each family. One parameterised test serves all the tables: it builds a SchemaRun
// from the row's schema, runs the instance, turns the findings into short lines with Describe and
// compares the whole list. Each table is registered under its own prefix. The two tests at the end
// stand apart because they need an option flag with the extra results, or look at the error texts
// alone.
struct MessageCase {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* schema;
  // An empty text is allowed and stands for an instance without any value, as the NoValue row uses
  // it.
  const char* instance;
  // Every message of the run as "kind keyword text" (kind E or W), in order.
  std::vector<std::string> messages;
};

// Whatever isn't an error is shown as W, and a finding without a keyword gets "-", so every line
// has the same three parts.
std::vector<std::string> Describe(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings)
    out.push_back(std::string(f.kind == kSubSchemaMessageError ? "E " : "W ") +
                  (f.keyword.empty() ? "-" : f.keyword) + " " + f.text);
  return out;
}

class KeywordMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(KeywordMessages, AreExactly) {
  const MessageCase& c = GetParam();
  SchemaRun run(c.schema);
  // Whole lists are compared, so a missing, additional or reordered finding fails the row, and an
  // empty list demands that the run reports nothing.
  EXPECT_EQ(Describe(run.Run(c.instance)), c.messages);
}

// In draft-04 exclusiveMinimum is a flag that sharpens minimum, so a number there sets no bound;
// in later drafts it is a bound of its own. multipleOf works on exact decimals: 0.3 / 0.1 is 3
// here, though division of doubles gives slightly less, and 0.00751 / 0.0001 is 75.1, so it fails.
// Lengths count code points, so the emoji is 1 whether escaped or direct. The tag need not name
// the failed keyword: LengthThenPattern expects the length message under "pattern".
const MessageCase kScalarCases[] = {
    {"MinimumOnString",
     R"({"minimum": 5})",
     R"("abc")",
     {"W minimum minimum constraint is not applied to value of type \"string\""}},
    {"Draft04ExclusiveMinimumFlag",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "minimum": 5,
         "exclusiveMinimum": true})",
     R"(5)",
     {"E minimum Value of 5 is less than or equal to exclusive minimum value of 5"}},
    {"Draft04ExclusiveMinimumFlagPasses",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "minimum": 5,
         "exclusiveMinimum": true})",
     R"(6)",
     {}},
    {"Draft07ExclusiveMinimumInteger",
     R"({"$schema": "http://json-schema.org/draft-07/schema#", "exclusiveMinimum": 5})",
     R"(5)",
     {"E exclusiveMinimum Value of 5 is less than or equal to exclusive minimum value of 5"}},
    {"Draft07ExclusiveMinimumNumberPasses",
     R"({"$schema": "http://json-schema.org/draft-07/schema#", "exclusiveMinimum": 5})",
     R"(5.5)",
     {}},
    {"Draft04NumericExclusiveMinimumIsNoBound",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "exclusiveMinimum": 5})",
     R"(5)",
     {}},
    {"ExclusiveMaximumNumber",
     R"({"exclusiveMaximum": 2.5})",
     R"(2.5)",
     {"E exclusiveMaximum Value of 2.500000 is larger or equal than exclusive maximum value of "
      "2.500000"}},
    {"IntegerAgainstFractionalMinimum",
     R"({"minimum": 1.5})",
     R"(1)",
     {"E minimum Value of 1 is less than minimum value of 1"}},
    {"MaximumOfNumber",
     R"({"maximum": 3})",
     R"(3.25)",
     {"E maximum Value of 3.250000 is larger than maximum value of 3.000000"}},
    {"MultipleOfDecimalsExactly", R"({"multipleOf": 0.0001})", R"(0.0075)", {}},
    {"MultipleOfTenthsExactly", R"({"multipleOf": 0.1})", R"(0.3)", {}},
    {"MultipleOfBigExponent", R"({"multipleOf": 1e-30})", R"(3.5e-29)", {}},
    {"NotAMultiple",
     R"({"multipleOf": 0.0001})",
     R"(0.00751)",
     {"E multipleOf Value of 0.007510 is not a multiple of 0.000100"}},
    {"MultipleOfOneAndAHalf", R"({"multipleOf": 1.5})", R"(4.5)", {}},
    {"IntegerMultipleOfAFraction", R"({"multipleOf": 1.5})", R"(3)", {}},
    {"IntegerMultipleOfATinyFraction", R"({"multipleOf": 1e-8})", R"(12391239123)", {}},
    {"IntegerNotAMultipleOfAFraction",
     R"({"multipleOf": 1.5})",
     R"(4)",
     {"E multipleOf Value of 4 is not a multiple of 1.500000"}},
    {"ZeroIsEveryMultiple", R"({"multipleOf": 1.5})", R"(0)", {}},
    {"WholeNumberDetectedAsInteger",
     R"({"multipleOf": 2.0})",
     R"(3.0)",
     {"E multipleOf Value of 3 is not a multiple of 2.000000"}},
    {"HugeDivisorIsNoInteger",
     R"({"multipleOf": 18446744073709551616})",
     R"(12)",
     {"E multipleOf Value of 12 is not a multiple of 18446744073709551616.000000"}},
    {"DivisorOfTwoToThe63",
     R"({"multipleOf": 9223372036854775808})",
     R"(-9223372036854775807)",
     {"E multipleOf Value of -9223372036854775807 is not a multiple of "
      "9223372036854775808.000000"}},
    {"MultipleOfOnString",
     R"({"multipleOf": 2})",
     R"("4")",
     {"W multipleOf multipleOf constraint is not applied to value of type \"string\""}},
    {"LengthCountsCodePoints",
     R"({"minLength": 2})",
     R"("\ud83d\ude00")",
     {"E minLength Length of 1 is less than minLength of 2"}},
    {"LengthCountsDirectPairs",
     R"({"minLength": 2})",
     "\"\xF0\x9F\x98\x80\"",
     {"E minLength Length of 1 is less than minLength of 2"}},
    {"MaxLength",
     R"({"maxLength": 2})",
     R"("abc")",
     {"E maxLength Length of 3 is more than maxLength of 2"}},
    {"LengthThenPattern",
     R"({"minLength": 5, "pattern": "^a"})",
     R"("bcd")",
     {"E pattern Length of 3 is less than minLength of 5",
      "E pattern pattern \"^a\" is not matched for value \"bcd\""}},
    {"MinimumThenLengthNote",
     R"({"minimum": 5, "minLength": 1})",
     R"(3)",
     {"E - Value of 3 is less than minimum value of 5",
      "W - minLength or maxLength constraints are not applied to values of type \"integer\""}},
    {"PatternSearchesAnywhere", R"({"pattern": "b+"})", R"("abbc")", {}},
    {"PatternUnclosedGroup",
     R"({"pattern": "(ab"})",
     R"("ab")",
     {"E pattern Error on evaluating pattern \"(ab\" for value \"ab\"\nThe regular expression "
      "does not compile."}},
    {"PatternIsHTMLEscaped",
     R"({"pattern": "^<b>$"})",
     R"("a&b")",
     {"E pattern pattern \"^&lt;b&gt;$\" is not matched for value \"a&amp;b\""}},
    {"EscapedBackslashDecodesOnce", R"({"pattern": "^\\\\n$"})", R"("\\n")", {}},
    {"PatternUnicodePropertyByLongName", R"({"pattern": "^\\p{Letter}+$"})", R"("Ωmega")", {}},
    {"PatternEcmaWhiteSpace", R"({"pattern": "^\\s$"})", R"("\u00a0")", {}},
    {"CatastrophicPatternEndsWithAFinding",
     R"({"pattern": "^(a+)+$"})",
     R"("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab")",
     {"W pattern pattern \"^(a+)+$\" too complex to evaluate for value "
      "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\""}},
    {"LimitsAtInt64Max", R"({"minimum": 0})", R"(9223372036854775807)", {}},
    {"LimitsBeyondInt64",
     R"({"maximum": 0})",
     R"(9223372036854775808)",
     {"E maximum Value of 9223372036854775808 is larger than maximum value of 0"}},
};

// Tests are called Scalar/KeywordMessages.AreExactly/MaxLength and so on. Raw strings leave JSON
// escapes to the JSON parser: in EscapedBackslashDecodesOnce the pattern decodes to ^\\n$, a
// literal backslash and an n, which is what the instance decodes to. A second decoding would turn
// it into a line break. The catastrophic pattern nests one repetition in another, so the ways to
// split the run of a's double with each letter; the run has to end with a warning, not an error.
INSTANTIATE_TEST_SUITE_P(Scalar, KeywordMessages, testing::ValuesIn(kScalarCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Integer is decided by the value and not the spelling: 1e2 is 100 and passes, and 1e19 passes
// although it lies above the int64 maximum of about 9.22e18. The fraction 1.5e-400 is too small
// for a double and would round to 0, a whole number, yet it has to count as a fraction. Expected
// types are listed in a fixed order, so a schema with null before string is reported as [string,
// null].
const MessageCase kTypeCases[] = {
    {"NumberAcceptsIntegers", R"({"type": "number"})", R"(3)", {}},
    {"IntegerAcceptsWholeNumbers", R"({"type": "integer"})", R"(1e2)", {}},
    {"IntegerRejectsFractions",
     R"({"type": "integer"})",
     R"(1.5)",
     {"E type The node type \"number\" doesn't match one of the schema type(s): [integer]"}},
    {"BeyondTwoToThe63IsAnInteger", R"({"type": "integer"})", R"(1e19)", {}},
    {"FractionIsNoInteger",
     R"({"type": "integer"})",
     R"(1.5e-400)",
     {"E type The node type \"number\" doesn't match one of the schema type(s): [integer]"}},
    {"ExpectedTypesInFixedOrder",
     R"({"type": ["null", "string"]})",
     R"(true)",
     {"E type The node type \"boolean\" doesn't match one of the schema type(s): [string, "
      "null]"}},
    {"NoValue",
     R"({"type": "object"})",
     "",
     {"E type No input data for type detection. Expected type(s): [object]"}},
};

INSTANTIATE_TEST_SUITE_P(Type, KeywordMessages, testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The list of missing names is sorted and leaves out those present: b, a, c with c given yields
// [a, b]. additionalProperties false reports once, although both b and c are undeclared; as a
// schema it judges only y, since x1 matches a pattern. In the propertyNames row "abcd" fails the
// length alone, "bcde" fails both checks and "ab" passes, which makes three messages. A limit of 0
// is a real limit: one property breaks maxProperties 0 and an empty object meets it.
const MessageCase kObjectCases[] = {
    {"RequiredListSorted",
     R"({"required": ["b", "a", "c"]})",
     R"({"c": 1})",
     {"E required Did not find the following required properties: [a, b]"}},
    {"RequiredNamesEscaped",
     R"({"required": ["<x>"]})",
     R"({})",
     {"E required Did not find the following required properties: [&lt;x&gt;]"}},
    {"AdditionalPropertiesFalseOnce",
     R"({"properties": {"a": {}}, "additionalProperties": false})",
     R"({"a": 1, "b": 2, "c": 3})",
     {"E - additionalProperties is false constraint violated"}},
    {"AdditionalPropertiesSchema",
     R"({"patternProperties": {"^x": {}},
       "additionalProperties": {"type": "string"}})",
     R"({"x1": 1, "y": 2})",
     {"E type The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"PropertyNamesFirstFailureEach",
     R"({"propertyNames": {"maxLength": 3, "pattern": "^a"}})",
     R"({"abcd": 1, "bcde": 2, "ab": 3})",
     {"E maxLength Length of 4 is more than maxLength of 3",
      "E pattern Length of 4 is more than maxLength of 3",
      "E pattern pattern \"^a\" is not matched for value \"bcde\""}},
    {"DependentRequiredWithoutTrigger",
     R"({"dependentRequired": {"a": ["b", "c"]}})",
     R"({"x": 1})",
     {}},
    {"DependentRequiredMissing",
     R"({"dependentRequired": {"a": ["b", "c"]}})",
     R"({"a": 1})",
     {"E - Dependency not found: \"b\"", "E - Dependency not found: \"c\""}},
    {"DependentSchemas",
     R"({"dependentSchemas": {"a": {"required": ["z"]}}})",
     R"({"a": 1})",
     {"E required Did not find the following required properties: [z]"}},
    {"Draft07Dependencies",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
       "dependencies": {"a": ["b"], "c": {"maxProperties": 1}, "d": false}})",
     R"({"a": 1, "c": 2, "d": 3})",
     {"E - Dependency not found: \"b\"",
      "E maxProperties Number of properties (3) is greater than value of maxProperties (1)",
      "E - The schema is a boolean \"false\"."}},
    {"NewestDraftIgnoresDependencies", R"({"dependencies": {"a": ["b"]}})", R"({"a": 1})", {}},
    {"PropertyCounts",
     R"({"minProperties": 2, "maxProperties": 0})",
     R"({"a": 1})",
     {"E minProperties Number of properties (1) is less than value of minProperties (2)",
      "E maxProperties Number of properties (1) is greater than value of maxProperties (0)"}},
    {"ZeroCountsOnEmptyObject", R"({"minProperties": 0, "maxProperties": 0})", R"({})", {}},
    {"Draft04NumericAdditionalPropertiesIgnored",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "additionalProperties": 5})",
     R"({"a": 1})",
     {}},
    {"BrokenPatternProperty",
     R"({"patternProperties": {"(": {}, "^a": {"type": "string"}}})",
     R"({"ab": 1})",
     {"E - Internal error on evaluating patternProperties \"(\" for property \"ab\"",
      "E type The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"MembersInDocumentOrder",
     R"({"properties": {"b": {"type": "string"}, "a": {"type": "string"}}, "required": ["z"]})",
     R"({"a": 1, "b": 2})",
     {"E type The node type \"integer\" doesn't match one of the schema type(s): [string]",
      "E type The node type \"integer\" doesn't match one of the schema type(s): [string]",
      "E required Did not find the following required properties: [z]"}},
};

// Two more rules of the table: a patternProperties expression that doesn't compile gives an error
// for the property, but the other patterns are still applied to it. The older "dependencies" takes
// a name list, a schema or a boolean in draft-07 and is ignored when the schema names no draft.
INSTANTIATE_TEST_SUITE_P(Object, KeywordMessages, testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

const MessageCase kArrayCases[] = {
    {"MinItemsZero", R"({"minItems": 0})", R"([])", {}},
    {"MaxItemsZero",
     R"({"maxItems": 0})",
     R"([1])",
     {"E maxItems Number of array items (1) is greater than value of maxItems (0)"}},
    {"MinItems",
     R"({"minItems": 2})",
     R"([1])",
     {"E minItems Number of array items (1) is less than value of minItems (2)"}},
    {"UniqueItemsFirstPairOnly",
     R"({"uniqueItems": true})",
     R"([1, 2, 1, 2])",
     {"E - uniqueItems constraint is violated. Item [0] is equal to [2]."}},
    {"UniqueItemsNumbersByValue",
     R"({"uniqueItems": true})",
     R"([1, 1.0])",
     {"E - uniqueItems constraint is violated. Item [0] is equal to [1]."}},
    {"UniqueItemsStringsByCharacters",
     R"({"uniqueItems": true})",
     R"(["A", "\u0041"])",
     {"E - uniqueItems constraint is violated. Item [0] is equal to [1]."}},
    {"UniqueItemsObjectsInAnyOrder",
     R"({"uniqueItems": true})",
     R"([{"a": 1, "b": 2}, {"b": 2, "a": 1}])",
     {"E - uniqueItems constraint is violated. Item [0] is equal to [1]."}},
    {"UniqueItemsArraysInOrder", R"({"uniqueItems": true})", R"([[1, 2], [2, 1]])", {}},
    {"Draft07AdditionalItemsFalse",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
       "items": [{"type": "string"}], "additionalItems": false})",
     R"(["a", 1, 2])",
     {"E - additionalItems constraint is violated"}},
    {"NewestDraftIgnoresItemsArrays",
     R"({"items": [{"type": "string"}], "additionalItems": false})",
     R"(["a", 1, 2])",
     {}},
    {"PrefixItemsThenItemsFalse",
     R"({"prefixItems": [{"type": "string"}], "items": false})",
     R"(["a", 1])",
     {"E - The schema is a boolean \"false\"."}},
    {"ContainsOnEmptyArray",
     R"({"contains": {"type": "string"}})",
     R"([])",
     {"E - No array item matches the \"contains\" schema"}},
    {"MinContainsZero", R"({"contains": {"type": "string"}, "minContains": 0})", R"([])", {}},
    {"MinContainsCounted",
     R"({"contains": {"type": "integer"}, "minContains": 2})",
     R"([1, "x"])",
     {"E - Number of valid items (1) is less than minContains 2"}},
    {"MaxContainsCounted",
     R"({"contains": {"type": "integer"}, "maxContains": 1})",
     R"([1, 2])",
     {"E - Number of valid items (2) is bigger than maxContains 1"}},
    {"NoMatchAndMinContains",
     R"({"contains": {"type": "integer"}, "minContains": 1})",
     R"(["x"])",
     {"E - No array item matches the \"contains\" schema",
      "E - Number of valid items (0) is less than minContains 1"}},
    {"Draft06IgnoresMinContains",
     R"({"$schema": "http://json-schema.org/draft-06/schema#",
       "contains": {"type": "integer"}, "minContains": 2})",
     R"([1, "x"])",
     {}},
    {"Draft04IgnoresContains",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "contains": {"type": "integer"}})",
     R"(["x"])",
     {}},
};

// Arrays under "items" work the same way by draft: draft-07 reads them by position and reports the
// two surplus items once, while without a $schema they have no effect and prefixItems takes their
// place.
INSTANTIATE_TEST_SUITE_P(Array, KeywordMessages, testing::ValuesIn(kArrayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A member or item counts as evaluated only through sub-schemas that succeed. Passing allOf
// branches and references hand their evaluations on; a failed branch, a failed if and anything
// under not hand on none. In NotEvaluatesNothing the inner not fails, so the outer one passes, yet
// "a" stays unevaluated and is reported. The failing allOf yields three findings: its summary, the
// branch's own type error and the unevaluated member. A schema in place of false judges just the
// rest, here b.
const MessageCase kUnevaluatedCases[] = {
    {"OnlyUndeclared",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
       "properties": {"a": {}}, "unevaluatedProperties": false})",
     R"({"a": 1, "b": 2})",
     {"E - unevaluatedProperties is false constraint violated. The JSON node was not validated "
      "at this schema."}},
    {"AllOfEvaluationsCount",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
       "allOf": [{"properties": {"a": true}}], "unevaluatedProperties": false})",
     R"({"a": 1})",
     {}},
    {"FailingBranchEvaluatesNothing",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
       "allOf": [{"properties": {"a": {"type": "string"}}}], "unevaluatedProperties": false})",
     R"({"a": 1})",
     {"E - allOf: Only 0 of 1 sub-schemas are valid.\n\n/allOf/0/properties/a\nThe node type "
      "\"integer\" doesn't match one of the schema type(s): [string]",
      "E type The node type \"integer\" doesn't match one of the schema type(s): [string]",
      "E - unevaluatedProperties is false constraint violated. The JSON node was not validated "
      "at this schema."}},
    {"ReferenceEvaluationsCount",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
       "$defs": {"d": {"properties": {"a": true, "b": true}}},
       "$ref": "#/$defs/d", "unevaluatedProperties": false})",
     R"({"a": 1, "b": 2})",
     {}},
    {"UnevaluatedItemsAfterPrefix",
     R"({"prefixItems": [{}], "unevaluatedItems": false})",
     R"([1, 2])",
     {"E - unevaluatedItems is false constraint violated. The JSON node was not validated at "
      "this schema."}},
    {"Draft07IgnoresUnevaluated",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
       "unevaluatedProperties": false})",
     R"({"a": 1})",
     {}},
    {"NotEvaluatesNothing",
     R"({"not": {"not": {"properties": {"a": true}}},
       "unevaluatedProperties": false})",
     R"({"a": 1})",
     {"E - unevaluatedProperties is false constraint violated. The JSON node was not validated "
      "at this schema."}},
    {"FailingIfEvaluatesNothing",
     R"({"if": {"properties": {"a": true}, "required": ["b"]},
       "unevaluatedProperties": false})",
     R"({"a": 1})",
     {"E - unevaluatedProperties is false constraint violated. The JSON node was not validated "
      "at this schema."}},
    {"UnevaluatedSchemaChecksTheRest",
     R"({"properties": {"a": true},
       "unevaluatedProperties": {"type": "string"}})",
     R"({"a": 1, "b": 2})",
     {"E type The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
};

// The prefix keeps these names apart from the other tables, so a row name may occur again in
// another family.
INSTANTIATE_TEST_SUITE_P(Unevaluated, KeywordMessages, testing::ValuesIn(kUnevaluatedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordFindings, UnevaluatedReportModeGoesToTheExtraResults) {
  SchemaRun run(R"({"properties": {"a": true}})");
  // Has to be set before the run. In this mode an unevaluated member is no violation, so the
  // findings stay empty although the schema has no unevaluatedProperties, and the note goes to a
  // separate list.
  run.validator.SetOptionFlags(kValidatorOptionReportUnevaluated);
  EXPECT_TRUE(run.Run(R"({"a": 1, "<b>": 2})").empty());
  const LJSONSchemaSubSchemaResultList& extra = run.validator.GetExtraResults();
  // Stops the test before the indexing below if the list is empty. Just one entry is due, because
  // "a" is evaluated by properties.
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].messages[0].first, kSubSchemaMessageWarning);
  EXPECT_EQ(Utf16ToUtf8(extra[0].messages[0].second),
            "JSON node <strong>&lt;b&gt;</strong> not evaluated or successfully validated at "
            "schema level #. Validation mode report.");
  // The pointer keeps the raw member name, while the message above carries it HTML-escaped.
  EXPECT_EQ(Utf16ToUtf8(extra[0].instancePointer), "#/<b>");
  // The next run starts with none.
  run.Run(R"({"a": 1})");
  EXPECT_TRUE(run.validator.GetExtraResults().empty());
}

TEST(KeywordFindings, FailedItemsLeaveNoEvaluations) {
  // Item 0 fails its schema, and with it every evaluation made inside it:
  // the deeper object's member is unevaluated for the outer schema too.
  SchemaRun run(R"({"items": {"properties": {"x": {"type": "string"}}, "required": ["y"]},
    "unevaluatedItems": false})");
  // "x" passes its own check, but "y" is missing, so item 0 fails as a whole. That gives two
  // errors in this order: first the missing property, then item 0 as unevaluated, because its
  // failure took away the evaluation that items would have recorded.
  std::vector<std::string> errors = run.Errors(R"([{"x": "s"}])");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1],
            "unevaluatedItems is false constraint violated. The JSON node was not validated at "
            "this schema.");
}

}  // namespace
