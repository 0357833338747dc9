// Streaming validation against the tree walk, the closing of object and array
// contexts, stop requests and documents that break off.
#include "jsonschema/validator/StreamingValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <tuple>

#include "ValidationRun.h"
#include "foundation/JSONEscape.h"
#include "json/JSONPatch.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TempFolder.h"

using namespace validator_test;

namespace {

// Top-level errors as (pointer, text), sorted: the two modes may find them in
// another order.
std::vector<std::pair<std::string, std::string>> TopErrors(const std::vector<Finding>& all) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Finding& f : all)
    if (f.kind == kSubSchemaMessageError && f.depth == 0) out.emplace_back(f.instance, f.text);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Finding> Stream(SchemaRun& run, std::string_view instance) {
  run.validator.ValidateLargeInstance(Utf8ToUtf16(instance), false, nullptr);
  std::vector<Finding> out;
  for (const auto& result : run.validator.GetStreamEntryState().results) Flatten(result, 0, out);
  return out;
}

// Collects the findings a run hands over while it goes on.
class CollectingTarget : public LJSONSchemaStreamingFindingsTarget {
public:
  void TakeStreamFindings(LJSONSchemaSubSchemaResultList& findings) override {
    for (const auto& result : findings) Flatten(result, 0, taken);
    findings.clear();
  }
  std::vector<Finding> taken;
};

struct SharedCase {
  const char* name;
  const char* schema;
  const char* instance;
  bool valid;
};

class StreamingAgreesWithTree : public testing::TestWithParam<SharedCase> {};

TEST_P(StreamingAgreesWithTree, OnValidityAndFindings) {
  const SharedCase& c = GetParam();
  SchemaRun run(c.schema);
  const auto tree = TopErrors(run.Run(c.instance));
  const auto streamed = TopErrors(Stream(run, c.instance));
  EXPECT_EQ(streamed, tree);
  EXPECT_EQ(streamed.empty(), c.valid);
  EXPECT_FALSE(run.validator.GetStreamParser().parseError);

  // Handed over as they come, the findings are the same and in the same
  // order, and the run keeps none of them.
  const std::vector<Finding> kept = Stream(run, c.instance);
  CollectingTarget target;
  const LJSONSchemaStreamingResult result =
      run.validator.ValidateLargeInstance(Utf8ToUtf16(c.instance), false, nullptr, &target);
  EXPECT_EQ(target.taken, kept);
  EXPECT_TRUE(result.results.empty());
  EXPECT_TRUE(run.validator.GetStreamEntryState().results.empty());
}

const SharedCase kSharedCases[] = {
    {"ScalarRoot", R"({"type": "string", "maxLength": 2})", R"("abc")", false},
    {"Records",
     R"({"type": "array", "items": {"type": "object", "required": ["id", "name"],
         "properties": {"id": {"type": "integer", "minimum": 1}, "name": {"type": "string"},
                        "tags": {"type": "array", "maxItems": 2, "items": {"type": "string"}}},
         "additionalProperties": false}})",
     R"([{"id": 1, "name": "a"}, {"id": 0, "name": 5, "tags": ["x", 1, "z"]}, {"name": "b"},
         {"id": 3, "name": "c", "extra": true}])",
     false},
    {"NestedObjects",
     R"({"properties": {"a": {"properties": {"b": {"minProperties": 2}}, "maxProperties": 1}}})",
     R"({"a": {"b": {"c": 1}, "d": {}}, "e": 2})", false},
    {"PatternAndProperties",
     R"({"properties": {"ab": {"type": "integer"}}, "patternProperties": {"^a": {"minimum": 10}},
         "additionalProperties": {"type": "string"}})",
     R"({"ab": 3, "ax": 20, "b": 1, "c": "ok"})", false},
    {"Combinators",
     R"({"items": {"oneOf": [{"type": "object", "required": ["a"]},
                             {"type": "object", "required": ["b"]}],
                   "anyOf": [{"maxProperties": 1}, {"required": ["z"]}],
                   "allOf": [{"type": "object"}, {"minProperties": 1}]}})",
     R"([{"a": 1}, {"a": 1, "b": 2}, {}, {"q": 1}])", false},
    {"NotAndIfThenElse",
     R"({"items": {"not": {"required": ["x"]},
                   "if": {"required": ["kind"]}, "then": {"required": ["value"]},
                   "else": {"maxProperties": 0}}})",
     R"([{"x": 1}, {"kind": 1}, {"kind": 1, "value": 2}, {"y": 1}])", false},
    {"TupleItems",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "items": [{"type": "integer"}, {"type": "string"}], "additionalItems": false})",
     R"([1, "a", 3])", false},
    {"AdditionalItemsSchema",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "items": [{"type": "integer"}], "additionalItems": {"type": "string"}})",
     R"([1, "a", 3, [4]])", false},
    {"ContainsNone", R"({"contains": {"type": "object", "required": ["a"]}})",
     R"([1, {"b": 2}, [3]])", false},
    {"ContainsMatch", R"({"contains": {"type": "object", "required": ["a"]}})", R"([1, {"a": 2}])",
     true},
    {"MinMaxContains",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
         "contains": {"type": "integer"}, "minContains": 2, "maxContains": 3})",
     R"([1, "a", {}])", false},
    {"ConstObject", R"({"const": {"a": [1, {"b": null}]}})", R"({"a": [1.0, {"b": null}]})", true},
    {"ConstExtraMember", R"({"const": {"a": 1}})", R"({"a": 1, "b": 2})", false},
    {"ConstMissingMember", R"({"const": {"a": 1, "b": 2}})", R"({"a": 1})", false},
    {"ConstItemOrder", R"({"const": [1, 2]})", R"([2, 1])", false},
    {"ConstEscapedNames", R"({"const": {"a/b~": "\u0041"}})", R"({"a\/b~": "A"})", true},
    {"Dependencies",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "dependencies": {"a": ["b", "c"], "d": {"required": ["e"]}}})",
     R"({"a": 1, "b": 2, "d": 3})", false},
    {"PropertyNames", R"({"propertyNames": {"maxLength": 3}})", R"({"abc": 1, "abcd": 2})", false},
    {"References",
     R"({"definitions": {"node": {"type": "object", "properties": {
           "value": {"type": "integer"}, "next": {"$ref": "#/definitions/node"}}}},
         "$ref": "#/definitions/node"})",
     R"({"value": 1, "next": {"value": "two", "next": {"value": 3, "next": 4}}})", false},
    {"ReferenceCycleThroughCombinators",
     R"({"definitions": {"a": {"anyOf": [{"$ref": "#/definitions/b"}]},
                         "b": {"allOf": [{"$ref": "#/definitions/a"}]}},
         "$ref": "#/definitions/a"})",
     R"({"x": [1, {"y": 2}]})", true},
    {"TypeMismatchHidesKeywords", R"({"type": "array", "required": ["a"]})", R"({"b": 1})", false},
    {"FalseSchemaBelow", R"({"properties": {"a": false, "b": false}})",
     R"({"a": {"c": 1}, "b": 2})", false},
    {"ScalarEnumInsideArray", R"({"items": {"enum": [1, "x", null]}})", R"([1.0, "x", null])",
     true},
    {"UniqueItemsPass", R"({"uniqueItems": true})",
     R"([{"a": 1, "b": 2}, {"a": 1, "c": 2}, [1, 2], [2, 1], 1, "1"])", true},
    // Pointers of findings deep below names with JSON escapes (kept as
    // written) and empty names, in arrays of arrays and after a repeated
    // name. (Only streaming runs escape "~" and "/" in pointers: see
    // PointerTokensEscaped.)
    {"PointersBelowEscapedNames",
     R"({"additionalProperties": {"items": {"properties": {"x.y": {"type": "string"}},
         "additionalProperties": {"maxLength": 1}, "items": {"required": ["r"]}}}})",
     R"({"a b": [{"x.y": 1}, {"q\"r": "long", "q\"r": "xx"}], "\u00e9": [[{}], {"x.y": 2}],
         "": [{"": "no"}]})",
     false},
    {"ReferencesAndBranchesBelowArrays",
     R"({"definitions": {"leaf": {"oneOf": [{"type": "integer"}, {"minimum": 5}]}},
         "items": {"items": {"$ref": "#/definitions/leaf"}}})",
     R"([[1, 7, 2.5], [], [8, "s"]])", false},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, StreamingAgreesWithTree, testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClosingCase {
  const char* name;
  const char* schema;
  const char* instance;
  std::vector<std::pair<std::string, std::string>> errors;
};

class StreamingClose : public testing::TestWithParam<ClosingCase> {};

TEST_P(StreamingClose, Reports) {
  const ClosingCase& c = GetParam();
  SchemaRun run(c.schema);
  EXPECT_EQ(TopErrors(Stream(run, c.instance)), c.errors);
}

const char kNumberNotAllowed[] =
    "The node type \"integer\" doesn't match one of the schema type(s): [object, array, string]";

const ClosingCase kClosingCases[] = {
    {"EmptyArrayMinItems",
     R"({"minItems": 1})",
     "[]",
     {{"#", "Number of array items (0) is less than value of minItems (1)"}}},
    {"MaxItems",
     R"({"maxItems": 3})",
     "[1, 2, 3, 4, 5]",
     {{"#", "Number of array items (5) is greater than value of maxItems (3)"}}},
    {"UniqueItemsLaterFirst",
     R"({"uniqueItems": true})",
     "[1, 2, 1, 2]",
     {{"#/2", "uniqueItems constraint is violated. Item [2] is equal to [0]."}}},
    {"UniqueItemsNumbersByValue",
     R"({"uniqueItems": true})",
     "[[1, {\"a\": 1}], [1.0, {\"a\": 1e0}]]",
     {{"#/1", "uniqueItems constraint is violated. Item [1] is equal to [0]."}}},
    {"PointerTokensEscaped",
     R"({"additionalProperties": {"properties": {"x~y": {"type": "string"}}}})",
     R"({"a/b": {"x~y": 1}})",
     {{"#/a~1b/x~0y",
       "The node type \"integer\" doesn't match one of the schema type(s): [string]"}}},
    {"UniqueItemsBelowEscapedName",
     R"({"properties": {"a/b": {"items": {"uniqueItems": true}}}})",
     R"({"a/b": [[], [{"k": [1]}, {"k": [1.0]}]]})",
     {{"#/a~1b/1/1", "uniqueItems constraint is violated. Item [1] is equal to [0]."}}},
    {"UniqueItemsMemberOrder",
     R"({"items": {"uniqueItems": true}})",
     R"([[{"a": 1, "b": "x"}, {"b": "x", "a": 1}]])",
     {{"#/0/1", "uniqueItems constraint is violated. Item [1] is equal to [0]."}}},
    {"RequiredInNameOrder",
     R"({"required": ["b", "a", "c"]})",
     R"({"c": 1})",
     {{"#", "Did not find the following required properties: [a, b]"}}},
    {"OneOfBothValid",
     R"({"oneOf": [{"type": "object"}, {"minProperties": 0}]})",
     "{}",
     {{"#", "oneOf: 2 of 2 sub-schemas are valid. Exactly one schema must be valid."}}},
    {"ContainsZeroMinimum",
     R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
         "contains": {"type": "string"}, "minContains": 0})",
     "[1, 2]",
     {}},
    {"IfFailsWithoutElse",
     R"({"if": {"required": ["a"]}, "then": {"required": ["b"]}})",
     R"({"c": 1})",
     {}},
    {"IfPassesThenFails",
     R"({"if": {"required": ["a"]}, "then": {"required": ["b"]}})",
     R"({"a": 1})",
     {{"#", "Did not find the following required properties: [b]"}}},
    {"EnumObjectNamesTheValue",
     R"({"enum": [{"a": 1}, [1]]})",
     R"({"a": 2})",
     {{"#", "Value \"\" not found in enum array."}}},
    {"EnumScalarNamesTheValue",
     R"({"enum": [1, "x"]})",
     R"("y")",
     {{"#", "Value \"y\" not found in enum array."}}},
    {"EnumNumberByValue", R"({"enum": [{"a": [1, "1"]}]})", R"({"a": [1.0, "1"]})", {}},
    // Each value's path is its own although the run reuses the storage of
    // finished ones: items past the ninth, names longer than a short
    // string, escaped tokens, a value after a deep one and after a closed
    // sibling.
    {"PointersOfValuesAfterOthers",
     R"({"definitions": {"any": {"type": ["object", "array", "string"],
                                 "additionalProperties": {"$ref": "#/definitions/any"},
                                 "items": {"$ref": "#/definitions/any"}}},
         "$ref": "#/definitions/any"})",
     R"({"a/b": ["s", 1], "c~d": {"e": 2},
         "list": ["x", "x", "x", "x", "x", "x", "x", "x", "x", "x", 3, "x", 4],
         "a-member-name-longer-than-short": {"another-long-member-name": 5},
         "deep": [[[[[[[[[[[[6]]]]]]]]]]]], "after": 7, "x": [[8], 9]})",
     {{"#/a-member-name-longer-than-short/another-long-member-name", kNumberNotAllowed},
      {"#/after", kNumberNotAllowed},
      {"#/a~1b/1", kNumberNotAllowed},
      {"#/c~0d/e", kNumberNotAllowed},
      {"#/deep/0/0/0/0/0/0/0/0/0/0/0/0", kNumberNotAllowed},
      {"#/list/10", kNumberNotAllowed},
      {"#/list/12", kNumberNotAllowed},
      {"#/x/0/0", kNumberNotAllowed},
      {"#/x/1", kNumberNotAllowed}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StreamingClose, testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Scalar values near the edges of their keywords: the streaming run decides
// most scalars without the tree evaluator, and every finding, notes
// included, must be the tree's.
struct ScalarCase {
  const char* name;
  const char* schema;  // for every item
  const char* values;  // the items, as a JSON array's content
};

class StreamingScalars : public testing::TestWithParam<ScalarCase> {};

TEST_P(StreamingScalars, GiveTheTreeFindings) {
  const ScalarCase& c = GetParam();
  SchemaRun run(std::string(R"({"$schema": "http://json-schema.org/draft-07/schema#", "items": )") +
                c.schema + "}");
  const std::string instance = std::string("[") + c.values + "]";
  auto byPlace = [](const Finding& a, const Finding& b) {
    return std::tie(a.instance, a.text) < std::tie(b.instance, b.text);
  };
  std::vector<Finding> tree = run.Run(instance);
  std::vector<Finding> streamed = Stream(run, instance);
  std::sort(tree.begin(), tree.end(), byPlace);
  std::sort(streamed.begin(), streamed.end(), byPlace);
  EXPECT_EQ(streamed, tree) << instance;
  EXPECT_FALSE(tree.empty());
}

const ScalarCase kScalarCases[] = {
    // Values whose nearest double is the limit itself: only their digits
    // decide.
    {"Bounds", R"({"minimum": 1, "maximum": 10})",
     "1, 10, 0.99999999999999999999, 10.000000000000000001, 5, 0, 11, -1e400, \"5\", null"},
    {"ExclusiveBounds", R"({"exclusiveMinimum": 0.1, "exclusiveMaximum": 1e2})",
     "0.1, 0.10000000000000000001, 0.09999999999999999999, 100, 99.99999999999999999, 1E2, 50"},
    {"BoundsOnIntegers", R"({"type": "integer", "minimum": -5, "maximum": 9007199254740993})",
     "-5, -6, 1.0, -5.5, 9007199254740993, 9007199254740994, 9007199254740992, 1e400"},
    {"FractionalLimit", R"({"minimum": 0.3, "maximum": 0.7})",
     "0.3, 0.29999999999999999, 0.30000000000000001, 0.7, 0.70000000000000001, 0.5"},
    {"Lengths", R"({"minLength": 2, "maxLength": 3})",
     R"("ab", "a", "abcd", "\u00e9\u00e9", "\ud83d\ude00\ud83d\ude00\ud83d\ude00",
        "\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00", "a\"", "\u0041", "", null, 12)"},
    {"Pattern", R"({"pattern": "^[0-9]{3}$"})", R"("123", "1234", "12\u0033", "12", 123, true)"},
    {"Format", R"({"format": "email"})", R"("a@b.c", "not an email", "a\u0040b.c", "", 5, null)"},
    {"FormatWithoutCheck", R"({"format": "hostname", "maxLength": 4})", R"("ab", "abcdef", 1)"},
    {"Types", R"({"type": "integer"})", R"(1, 1.0, 1.5, "1", 1e400, -0, null, [1])"},
    {"NullOrShortString", R"({"type": ["string", "null"], "maxLength": 2})",
     R"(null, "ab", "abc", 2)"},
    {"NumberType", R"({"type": "number", "maximum": 3})", "3.0, 3.5, 2.5e0, 4"},
    {"MultipleOf", R"({"multipleOf": 0.5})", "1.5, 1.25, 3, \"x\""},
    {"Const", R"({"const": 1, "maximum": 0})", R"(1, 1.0, "a", 2)"},
    {"Combinators",
     R"({"anyOf": [{"type": "string", "maxLength": 1}, {"type": "number", "minimum": 3}]})",
     R"("a", "ab", 3, 2)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StreamingScalars, testing::ValuesIn(kScalarCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stops the run at the first value it is told of after `after` values.
class StopSink : public LJSONSchemaValidatorHistoryNotify {
public:
  explicit StopSink(int after) : remaining(after) {}
  bool OnValidatorStep() override { return true; }
  bool OnValidatorProgress() override { return --remaining > 0; }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string& text) override {
    if (text == u"Stopping validation ...") ++stopTexts;
  }
  int remaining;
  int stopTexts = 0;
};

TEST(StreamingRun, StopKeepsFindingsSoFarAndSaysSoOnce) {
  SchemaRun run(R"({"items": {"type": "integer"}})");
  StopSink sink(6);
  run.validator.SetNotifySink(&sink);
  const auto errors = TopErrors(Stream(run, R"(["a", "b", "c", "d", "e", "f", "g", "h", "i"])"));
  EXPECT_EQ(sink.stopTexts, 1);
  ASSERT_FALSE(errors.empty());
  EXPECT_LT(errors.size(), 9u);
  EXPECT_EQ(errors.front().first, "#/0");
}

// Records the paths the parse state shows while the run goes on.
class PathSink : public LJSONSchemaValidatorHistoryNotify {
public:
  explicit PathSink(const LJSONSchemaValidatorDraft4& v) : validator(v) {}
  bool OnValidatorStep() override { return true; }
  bool OnValidatorProgress() override {
    if (const auto& reached = validator.GetStreamParser().reached)
      paths.insert(Utf16ToUtf8(reached->Pointer()));
    return true;
  }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string&) override {}
  const LJSONSchemaValidatorDraft4& validator;
  std::set<std::string> paths;
};

TEST(StreamingRun, ProgressSeesThePathReached) {
  SchemaRun run(R"({"items": {"type": "object"}})");
  PathSink sink(run.validator);
  run.validator.SetNotifySink(&sink);
  Stream(run, R"([{"a": [1]}, 2])");
  EXPECT_EQ(sink.paths, (std::set<std::string>{"", "/0", "/0/a", "/0/a/0", "/1"}));
  EXPECT_FALSE(run.validator.GetStreamParser().reached);
}

TEST(StreamingRun, ParseErrorKeepsEarlierFindingsAndThePosition) {
  SchemaRun run(R"({"items": {"properties": {"a": {"type": "string"}}, "required": ["b"]}})");
  const auto errors = TopErrors(Stream(run, "[{\"a\": 1, \"b\": 0},\n {\"a\": \"x\" ]"));
  const auto& parse = run.validator.GetStreamParser();
  EXPECT_TRUE(parse.parseError);
  EXPECT_EQ(parse.errorStart.line, 2);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().first, "#/0/a");
  // The truncated object is still closed and judged.
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      std::make_pair(std::string("#/1"),
                                     std::string("Did not find the following required "
                                                 "properties: [b]"))),
            errors.end());
}

TEST(StreamingRun, WithoutRootSchemaNothingHappens) {
  LJSONSchemaValidatorDraft4 validator;
  validator.ValidateLargeInstance(u"[1, 2", false, nullptr);
  EXPECT_TRUE(validator.GetStreamEntryState().results.empty());
  EXPECT_FALSE(validator.GetStreamParser().parseError);
}

TEST(StreamingRun, ReadsFiles) {
  const testsupport::TempFolder folder{"streaming"};
  const std::string path = (folder / "records.json").string();
  {
    std::ofstream out(path);
    out << "[";
    for (int i = 0; i < 3000; ++i) out << (i ? "," : "") << "{\"id\": " << i << ", \"v\": \"x\"}";
    out << ", {\"id\": \"last\"}]";
  }
  SchemaRun run(R"({"items": {"properties": {"id": {"type": "integer"}}, "required": ["v"]},
                    "uniqueItems": true})");
  run.validator.ValidateLargeInstance(Utf8ToUtf16(path), true, nullptr);
  std::vector<Finding> all;
  for (const auto& result : run.validator.GetStreamEntryState().results) Flatten(result, 0, all);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"#/3000", "Did not find the following required properties: [v]"},
      {"#/3000/id", "The node type \"string\" doesn't match one of the schema type(s): [integer]"}};
  EXPECT_EQ(TopErrors(all), expected);
  EXPECT_FALSE(run.validator.GetStreamParser().parseError);
}

// Long string values of a file come in parts and, when no keyword of the
// schema reads their characters, are kept as their length only. The findings
// are those of the tree walk, whether the string was kept as its length (the
// length keywords, types, branches) or read whole (pattern, const). The first
// string puts an escaped surrogate pair across the first part's end, which
// only a count that carries over between parts gets right.
TEST(StreamingRun, LongStringsOfAFileGiveTheFindingsOfTheTree) {
  std::string body = std::string(65529, 'a') + "\\uD83D\\uDE00";
  while (body.size() < 300000) body += "b\\u00e9\xF0\x9F\x98\x80\\\"\\uD83D\\uDE00\\n";
  const std::string instance = "{\"s\": \"" + body + "\", \"t\": [\"" + body + "x\", 1]}";
  // The string's length in code points, from its decoded text.
  const auto doc = ParseText("\"" + body + "\"");
  ASSERT_TRUE(doc && doc->GetChild(0));
  std::u16string decoded = static_cast<LJSONNodeValue*>(doc->GetChild(0))->valueText;
  int count = 0;
  UnescapeJSONString(decoded, count);
  std::size_t length = 0;
  for (std::size_t i = 0; i < decoded.size(); ++i, ++length)
    if ((decoded[i] & 0xFC00) == 0xD800) ++i;
  const std::string n = std::to_string(length);
  const std::string n1 = std::to_string(length + 1);
  const std::string below = std::to_string(length - 1);

  const testsupport::TempFolder folder{"streaming"};
  const std::string path = (folder / "long.json").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << instance;
  }
  const struct {
    const char* name;
    std::string schema;
    size_t errors;
  } cases[] = {
      {"lengths that fit",
       "{\"properties\": {\"s\": {\"maxLength\": " + n + ", \"minLength\": " + n +
           "}, \"t\": {\"items\": [{\"maxLength\": " + n1 + "}]}}}",
       0},
      {"lengths one short",
       "{\"properties\": {\"s\": {\"maxLength\": " + below +
           "}, \"t\": {\"items\": {\"minLength\": " + std::to_string(length + 2) + "}}}}",
       2},
      {"types and branches",
       "{\"properties\": {\"s\": {\"not\": {\"maxLength\": " + n +
           "}}}, \"additionalProperties\": {\"items\": {\"anyOf\": [{\"type\": \"integer\"}, "
           "{\"maxLength\": 3}]}}}",
       2},
      {"pattern reads the text", "{\"properties\": {\"s\": {\"pattern\": \"^a+b\"}}}", 1},
      {"const reads the text", "{\"properties\": {\"s\": {\"const\": \"a\"}}}", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SchemaRun run(c.schema);
    const auto tree = TopErrors(run.Run(instance));
    run.validator.ValidateLargeInstance(Utf8ToUtf16(path), true, nullptr);
    std::vector<Finding> all;
    for (const auto& result : run.validator.GetStreamEntryState().results) Flatten(result, 0, all);
    EXPECT_EQ(TopErrors(all), tree);
    EXPECT_EQ(tree.size(), c.errors);
    EXPECT_FALSE(run.validator.GetStreamParser().parseError);
  }
}

// A raw control character in a long string makes the file not well-formed,
// wherever in the string it stands.
TEST(StreamingRun, AControlCharacterInALongStringIsFound) {
  const testsupport::TempFolder folder{"streaming"};
  const std::string path = (folder / "long.json").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "[\"" << std::string(200000, 'a') << '\x01' << std::string(100, 'a') << "\"]";
  }
  SchemaRun run(R"({"items": {"maxLength": 5}})");
  run.validator.ValidateLargeInstance(Utf8ToUtf16(path), true, nullptr);
  EXPECT_TRUE(run.validator.GetStreamParser().parseError);
}

// Every finding of a streaming run that names a value stands where the value
// stands in the text: the place the tree's node at its pointer has (a
// member's name, any other value's first token), with the token's length.
// Text and file runs, findings made at a container's close, by the tree walk
// of a scalar or of a copied value, of items compared or counted, a string
// that comes in parts and a reference noted as an error of the run.
TEST(StreamingPlaces, FindingsStandAtTheirValues) {
  const std::string longText(70000, 'a');
  const struct {
    const char* name;
    std::string schema;
    std::string instance;
  } cases[] = {
      {"members, items and the close",
       R"({"properties": {"a": {"type": "string"}, "b": {"items": {"type": "integer"}}},
           "required": ["z"], "maxProperties": 1})",
       "{\n  \"a\": 1,\n  \"b\": [1,\n    \"x\",\n   {}]\n}"},
      {"items compared and beyond the tuple",
       R"({"$schema": "http://json-schema.org/draft-07/schema#",
           "items": [{}], "additionalItems": false, "uniqueItems": true,
           "contains": {"type": "string"}})",
       "[\n 1,\n  1\n]"},
      {"a copied value",
       R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
           "properties": {"o": {"unevaluatedProperties": false,
                                "properties": {"a": {"type": "string"}}}}})",
       "{\"o\":\n  {\"a\": 1,\n   \"x\": true}}"},
      {"a reference noted for the run",
       R"({"properties": {"a": {"not": {"$ref": "missing.json"}},
                          "b": {"anyOf": [{"$ref": "missing.json"}]}}})",
       "{\n \"a\": {},\n \"b\": 2}"},
      {"a string in parts", R"({"items": {"maxLength": 5}})",
       "[\n \"abcdefg\",\n  \"" + longText + "\"]"},
  };
  const testsupport::TempFolder folder{"places"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LJSONValidationSetup setup;
    std::u16string error;
    setup.schema = LoadJSONSchemaFromText(Utf8ToUtf16(c.schema), u"", setup.sets, error);
    ASSERT_TRUE(setup.schema) << Utf16ToUtf8(error);
    setup.findingPlaces = true;
    const auto doc = ParseText(c.instance);
    ASSERT_TRUE(doc);
    const std::string path = (folder / "doc.json").string();
    {
      std::ofstream out(path, std::ios::binary);
      out << c.instance;
    }
    for (const bool isFile : {false, true}) {
      SCOPED_TRACE(isFile ? "file" : "text");
      LJSONSchemaValidatorDraft4 validator;
      const auto results = ValidateJSONStream(
          validator, isFile ? Utf8ToUtf16(path) : Utf8ToUtf16(c.instance), isFile, setup);
      EXPECT_FALSE(results->valid);
      EXPECT_GE(results->findings.size(), 2u);
      for (const auto& finding : results->findings) {
        const std::u16string& pointer = finding->jsonpointerInstance;
        ASSERT_FALSE(pointer.empty()) << Utf16ToUtf8(finding->description);
        const LJSONNode* node = FindJSONNodeByPointer(doc->GetChild(0), pointer.substr(1));
        ASSERT_TRUE(node) << Utf16ToUtf8(pointer);
        EXPECT_EQ(finding->line, node->textLine) << Utf16ToUtf8(pointer);
        EXPECT_EQ(finding->column, node->textColumn) << Utf16ToUtf8(pointer);
        EXPECT_EQ(finding->length, node->TextLength()) << Utf16ToUtf8(pointer);
      }
    }
  }
}

}  // namespace

// "unevaluatedProperties" needs the whole object: the run keeps a copy of it
// and the tree walk judges it. A value beyond the room for copies is not
// checked for the keyword, which the run says at the value; the schema's
// other keywords, and copies that fit once the large one is gone, are still
// judged.
TEST(StreamingCopies, BeyondTheirRoomTheKeywordIsNotChecked) {
  SchemaRun run(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
      "unevaluatedProperties": false,
      "properties": {"big": {"type": "array"}, "x": {"type": "integer"},
                     "inner": {"properties": {"a": true}, "unevaluatedProperties": false}}})");
  std::string big;
  for (int i = 0; i < 400; ++i) big += (i ? ", " : "") + std::to_string(i);
  const std::string instance =
      R"({"big": [)" + big + R"(], "x": "s", "inner": {"a": 1, "b": 2}, "extra": 1})";
  const char* const kNotChecked =
      "unevaluatedProperties not checked in streaming mode: the value is larger than the 4096 "
      "bytes a streaming run keeps of the values this keyword needs whole.";

  // With room, the copies give the tree walk's findings.
  const auto tree = TopErrors(run.Run(instance));
  EXPECT_EQ(TopErrors(Stream(run, instance)), tree);
  // x fails its type; x, inner (which fails) and extra are not evaluated
  // for the root, b not for inner.
  ASSERT_EQ(tree.size(), 5u);

  run.validator.SetStreamingCopyBound(4096);
  const std::vector<Finding> streamed = Stream(run, instance);
  const auto errors = TopErrors(streamed);
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      std::make_pair(std::string("#"), std::string(kNotChecked))),
            errors.end());
  auto at = [&](const std::string& pointer) {
    return std::count_if(errors.begin(), errors.end(),
                         [&](const auto& error) { return error.first == pointer; });
  };
  EXPECT_EQ(at("#/x"), 1);        // its type, streamed
  EXPECT_EQ(at("#/inner/b"), 1);  // a copy that fits
  EXPECT_EQ(at("#/inner"), 0);    // the keyword that was not checked
  EXPECT_EQ(at("#/extra"), 0);
  for (const Finding& f : streamed) {
    if (f.text == kNotChecked) {
      EXPECT_EQ(f.keyword, "unevaluatedProperties");
    }
  }
}
