#include "jsonschema/validator/SampleInstanceGeneration.h"

#include <gtest/gtest.h>

#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/SampleValueText.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"

using validator_test::A;
using validator_test::U;

namespace {

struct Generated {
  std::unique_ptr<LJSONNode> document;
  std::vector<LValidationFixOperation> applied;
  std::string text;  // the document's root value on one line; "" when it has none
};

// No time limit unless a test asks for one: the fix limit ends every loop, and
// a loaded machine must not end one early.
Generated Generate(const std::string& schema, uint32_t seed = 7, int64_t timeLimitMs = 0) {
  bool wellFormed = false;
  auto json = ParseJSONTextToTree(std::u16string_view(U(schema)), true, wellFormed);
  EXPECT_TRUE(json && wellFormed) << schema;
  LJSONSchemaReferenceSets sets;
  std::unique_ptr<LJSONSchemaNode> root = CreateSchemaFromJSONDocument(json.get(), u"", true, sets);
  Generated out;
  LSampleRandom random(seed);
  GenerateSampleInstance(root.get(), sets, out.document, out.applied, true, nullptr, timeLimitMs,
                         random);
  EXPECT_TRUE(out.document && out.document->kind == kJSONNodeKindDocument);
  if (out.document && out.document->GetChildCount() == 1) {
    std::u16string text;
    SerializeJSONNode(out.document->GetChild(0), text, 0, u"");
    for (char16_t c : text)
      if (c != u'\n') out.text += static_cast<char>(c);
  }
  return out;
}

// A sample is whatever the generator draws; what matters is that the schema
// accepts it, so each case names the shape and leaves the drawn values open.
struct GenerationCase {
  const char* name;
  const char* schema;
  const char* expected;  // the text with every generated string as S and number as N
};

std::string Shape(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t end = text.find('"', i + 1);
      const bool key = end + 1 < text.size() && text[end + 1] == ':';
      out += key ? text.substr(i, end - i + 1) : "S";
      i = end;
    } else if ((c >= '0' && c <= '9') || c == '-') {
      while (i + 1 < text.size() && (isdigit(text[i + 1]) || text[i + 1] == '.')) ++i;
      out += "N";
    } else if (text.compare(i, 4, "true") == 0 || text.compare(i, 5, "false") == 0) {
      i += text[i] == 't' ? 3 : 4;
      out += "B";
    } else if (c != ' ' && c != '\t') {
      out += c;
    }
  }
  return out;
}

class SampleGeneration : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(SampleGeneration, BuildsTheDocument) {
  EXPECT_EQ(Shape(Generate(GetParam().schema).text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleGeneration,
    ::testing::Values(
        GenerationCase{"ObjectWithAString",
                       R"({"type":"object","properties":{"a":{"type":"string"}}})", R"({"a":S})"},
        GenerationCase{"StringRootGivesNothing", R"({"type":"string"})", ""},
        GenerationCase{"NoTypeGivesNothing", R"({"properties":{"a":{}}})", ""},
        GenerationCase{"ArrayOfIntegers", R"({"type":"array","items":{"type":"integer"}})", "[N]"},
        GenerationCase{"NestedStructures",
                       R"({"type":"object","required":["o"],"properties":{
                           "o":{"type":"object","properties":{"l":{"type":"array",
                                "items":{"type":"boolean"}}}},
                           "n":{"type":"null"}}})",
                       R"({"o":{"l":[B]},"n":null})"},
        GenerationCase{"PropertyThroughReference",
                       R"({"type":"object","properties":{"a":{"$ref":"#/definitions/five"}},
                           "definitions":{"five":{"$ref":"#/definitions/exact"},
                                          "exact":{"type":"integer","minimum":5,"maximum":5}}})",
                       R"({"a":N})"},
        GenerationCase{"EnumAndConstAreRepaired",
                       R"({"type":"object","properties":{"e":{"type":"string","enum":["x","y"]},
                           "c":{"type":"integer","const":3}}})",
                       R"({"e":S,"c":N})"},
        // Values and stores beside "items" are no item schema: the array is
        // still filled to meet "minItems".
        GenerationCase{"ItemBesideDefault",
                       R"({"type":"array","minItems":1,"items":{"type":"string"},"default":[]})",
                       "[S]"},
        GenerationCase{"ItemBesideExamplesAndConst",
                       R"({"type":"array","items":{"type":"integer"},"examples":[[1]],
                           "x-note":{"a":1}})",
                       "[N]"},
        GenerationCase{"ItemBesideDefinitions",
                       R"({"type":"array","items":{"$ref":"#/definitions/s"},
                           "definitions":{"s":{"type":"boolean"}}})",
                       "[B]"},
        // Two item schemas leave the choice open: no item is invented.
        GenerationCase{"ItemsAndContainsGiveNoItem",
                       R"({"$schema":"http://json-schema.org/draft-07/schema#","type":"array",
                           "items":{"type":"string"},"contains":{"type":"string"}})",
                       "[]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleGenerationValues, ReferencedDefinitionGivesTheValue) {
  EXPECT_EQ(Generate(R"({"type":"object","properties":{"a":{"$ref":"#/definitions/five"}},
                         "definitions":{"five":{"type":"integer","minimum":5,"maximum":5}}})")
                .text,
            "{\"a\": 5}");
  const std::string constText =
      Generate(R"({"type":"object","properties":{"c":{"type":"integer","const":3}}})").text;
  EXPECT_EQ(constText, "{\"c\": 3}");
}

TEST(SampleGenerationValues, OneSeedGivesOneDocument) {
  const char* schema = R"({"type":"object","properties":{"a":{"type":"string"},
      "b":{"type":"integer","minimum":0,"maximum":1000},"c":{"type":"boolean"}}})";
  EXPECT_EQ(Generate(schema, 11).text, Generate(schema, 11).text);
  bool differs = false;
  for (uint32_t seed = 1; seed < 6 && !differs; ++seed)
    differs = Generate(schema, seed).text != Generate(schema, 11).text;
  EXPECT_TRUE(differs);
}

TEST(SampleGenerationLimits, ReferenceCycleEnds) {
  const Generated out = Generate(R"({"type":"object","properties":{"a":{"$ref":"#/definitions/x"}},
      "definitions":{"x":{"$ref":"#/definitions/y"},"y":{"$ref":"#/definitions/x"}}})");
  EXPECT_EQ(Shape(out.text), R"({"a":S})");
}

TEST(SampleGenerationLimits, RecursiveSchemaStopsAfterThePassReaching2000Fixes) {
  std::string names, properties;
  for (char name = 'a'; name < 'a' + 10; ++name) {
    names += std::string(names.empty() ? "" : ",") + "\"" + name + "\"";
    properties += std::string(properties.empty() ? "" : ",") + "\"" + name + "\":{\"$ref\":\"#\"}";
  }
  const Generated out = Generate(R"({"type":"object","required":[)" + names +
                                 R"(],"properties":{)" + properties + "}}");
  // Each new object gets a required and an optional fix for each of its ten
  // members: passes apply 1, 20, 200 and 2000 fixes, and the fourth, which
  // reaches the limit, is completed.
  EXPECT_EQ(out.applied.size(), 1u + 20 + 200 + 2000);
}

TEST(SampleGenerationLimits, FixesThatUndoEachOtherStopAtTheLimit) {
  // For each of twenty members the const fix writes a number and the type fix
  // turns it back into a string, twenty fixes a pass: after the root value and
  // the members, the pass that reaches 2000 applied fixes is the last.
  std::string properties;
  for (int i = 0; i < 20; ++i)
    properties += std::string(i ? "," : "") + "\"m" + std::to_string(i) +
                  "\":{\"type\":\"string\",\"const\":5}";
  const Generated out = Generate(R"({"type":"object","properties":{)" + properties + "}}");
  EXPECT_EQ(out.applied.size(), 1u + 20 + 99 * 20);
}

TEST(SampleGenerationLimits, TimeLimitEndsTheLoopAfterAWholePass) {
  // Passes that undo each other would run to the fix limit; one millisecond
  // ends them long before.
  const Generated out =
      Generate(R"({"type":"object","properties":{"a":{"type":"string","const":5}}})", 7, 1);
  EXPECT_GE(out.applied.size(), 1u);
  EXPECT_LT(out.applied.size(), static_cast<size_t>(kMaxSampleFixes));
}

TEST(SampleGenerationLimits, NullSchemaDoesNothing) {
  std::unique_ptr<LJSONNode> document;
  std::vector<LValidationFixOperation> applied;
  LSampleRandom random;
  GenerateSampleInstance(nullptr, {}, document, applied, true, nullptr, 0, random);
  EXPECT_EQ(document, nullptr);
}

struct TypedCase {
  const char* schema;
  bool samples;
  const char* expected;
};

TEST(SampleValueTexts, PlaceholdersAndSamplesByType) {
  for (const TypedCase& c : {
           TypedCase{R"({"type":["integer","string"],"format":"ipv4"})", false, "42"},
           TypedCase{R"({"type":["integer","string"],"format":"ipv4"})", true, "\"192.168.5.0\""},
           TypedCase{R"({"type":["object","array"]})", false, "{}"},
           TypedCase{R"({"type":["object","array"]})", true, "{ }"},
           TypedCase{R"({"type":"array"})", true, "[ ]"},
           TypedCase{R"({"type":["null","boolean"]})", false, "true"},
           TypedCase{R"({"type":"number"})", false, "42.1"},
           TypedCase{R"({"type":"number"})", true, "3.140000"},
           TypedCase{R"({"type":"string"})", false, "\"\""},
           TypedCase{R"({"type":"null"})", true, "null"},
           TypedCase{R"({})", true, "\"\""},
           TypedCase{R"({})", false, "\"Unresolved type - default string\""},
       }) {
    bool wellFormed = false;
    auto json = ParseJSONTextToTree(std::u16string_view(U(c.schema)), true, wellFormed);
    LJSONSchemaReferenceSets sets;
    auto root = CreateSchemaFromJSONDocument(json.get(), u"", true, sets);
    LJSONSchemaValidatorDraft4 validator;
    validator.SetRootSchema(root.get(), kSchemaDraft07, sets);
    LSampleRandom random(3);
    validator.SetRandomSource(&random);
    LValidationFixList fixList;
    fixList.sampleValues = c.samples;
    LJSONSchemaValidationRun run;
    run.fixList = &fixList;
    run.random = &random;
    std::u16string text;
    validator.BuildSampleValueText(root->GetChildren()[0], text, run);
    EXPECT_EQ(A(text), c.expected) << c.schema << (c.samples ? " samples" : " placeholders");
  }
}

}  // namespace
