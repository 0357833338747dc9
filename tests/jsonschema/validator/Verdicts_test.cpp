// Verdicts through the front door: inputs that once gave a wrong "valid" or a
// wrong "invalid", each through the tree validation and its streaming twin,
// which must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValidatorTestSupport.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TestPaths.h"
#include "tests/support/VerdictCases.h"

using namespace validator_test;
using testsupport::kVerdictCases;
using testsupport::Letters;
using testsupport::VerdictCase;

namespace {

std::string Descriptions(const LValidateResults& results) {
  std::string all;
  for (const auto& finding : results.findings) all += A(finding->description) + "\n";
  return all;
}

// Takes the findings of a run as they come.
class CollectingSink : public LJSONStreamFindingSink {
public:
  void OnStreamFindings(LValidateResultList& findings) override {
    batchSizes.push_back(findings.size());
    for (auto& finding : findings) taken.AddFinding(std::move(finding));
    findings.clear();
  }
  LValidateResults taken;
  std::vector<std::size_t> batchSizes;  // how many findings each hand-over held
};

// Every field a finding of a tree run carries, one line per finding.
std::string Fields(const LValidateResults& results) {
  std::string all;
  for (const auto& f : results.findings)
    all += std::to_string(f->kind) + " " + std::to_string(f->line) + ":" +
           std::to_string(f->column) + "+" + std::to_string(f->length) + " " +
           A(f->jsonpointerInstance) + " " + A(f->jsonpointerSchema) + " step " +
           std::to_string(f->validationStep) + " " + A(f->description) + "\n";
  return all;
}

class Verdicts : public testing::TestWithParam<VerdictCase> {
protected:
  void SetUp() override { SetSchemasFolder(U(testsupport::SchemasDir())); }
  void TearDown() override { SetSchemasFolder(u""); }
};

TEST_P(Verdicts, TreeAndStreamAgree) {
  const VerdictCase& c = GetParam();
  MemoryDocumentLoader loader;  // serves nothing: no network
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadCheckedJSONSchemaFromText(U(c.schema), u"", setup.sets, error);
  ASSERT_TRUE(setup.schema) << A(error);
  setup.loader = &loader;
  setup.documentPath = u"doc.json";

  LJSONSchemaValidatorDraft4 treeValidator;
  const auto tree = ValidateJSONTree(treeValidator, U(c.instance), setup);
  LJSONSchemaValidatorDraft4 streamValidator;
  const auto stream = ValidateJSONStream(streamValidator, U(c.instance), false, setup);
  for (const LJSONValidatorResults* results : {tree.get(), stream.get()}) {
    const char* mode = results == tree.get() ? "tree" : "stream";
    const std::string texts = Descriptions(*results);
    EXPECT_TRUE(results->done) << mode;
    EXPECT_EQ(results->valid, c.valid) << mode << "\n" << texts;
    if (c.finding) {
      EXPECT_NE(texts.find(c.finding), std::string::npos) << mode << "\n" << texts;
    }
    if (c.absent) {
      EXPECT_EQ(texts.find(c.absent), std::string::npos) << mode << "\n" << texts;
    }
  }
  // With a sink: the same verdict, and the results' findings followed by the
  // sink's are the findings of the run without one.
  MemoryDocumentLoader sinkLoader;
  LJSONValidationSetup sinkSetup = setup;
  sinkSetup.loader = &sinkLoader;
  LJSONSchemaValidatorDraft4 sinkValidator;
  CollectingSink sink;
  const auto sunk = ValidateJSONStream(sinkValidator, U(c.instance), false, sinkSetup, &sink);
  EXPECT_EQ(sunk->valid, stream->valid);
  EXPECT_EQ(sunk->done, stream->done);
  EXPECT_EQ(sunk->wellFormed, stream->wellFormed);
  EXPECT_EQ(Descriptions(*sunk) + Descriptions(sink.taken), Descriptions(*stream));
  // The same for the tree walk.
  LJSONSchemaValidatorDraft4 treeSinkValidator;
  CollectingSink treeSink;
  const auto treeSunk = ValidateJSONTree(treeSinkValidator, U(c.instance), sinkSetup, &treeSink);
  EXPECT_EQ(treeSunk->valid, tree->valid);
  EXPECT_EQ(treeSunk->done, tree->done);
  EXPECT_EQ(treeSunk->wellFormed, tree->wellFormed);
  EXPECT_EQ(Fields(*treeSunk) + Fields(treeSink.taken), Fields(*tree));
  EXPECT_TRUE(loader.requests.size() <= 2) << "the meta-schemas are never asked of the loader";
  for (const std::string& request : loader.requests)
    EXPECT_EQ(request.find("json-schema.org"), std::string::npos) << request;
}

INSTANTIATE_TEST_SUITE_P(Rows, Verdicts, testing::ValuesIn(kVerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The syntax check's finding for a raw tab, in the tree validation.
TEST(VerdictsTree, RawControlCharacterIsTheSyntaxFinding) {
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(u"{}", u"", setup.sets, error);
  LJSONSchemaValidatorDraft4 validator;
  const auto results = ValidateJSONTree(validator, u"{\"a\": \"x\ty\"}", setup);
  ASSERT_EQ(results->findings.size(), 1u) << Descriptions(*results);
  EXPECT_EQ(A(results->findings[0]->description), "Unexpected character(s): 0009");
  EXPECT_EQ(results->findings[0]->column, 9u);
  EXPECT_FALSE(results->wellFormed);
  EXPECT_FALSE(results->valid);
}

// A value of a megabyte that the pattern matches passes.
TEST(VerdictsTree, MegabyteValueMatchesItsPattern) {
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(u"{\"pattern\": \"^([a-z]|-)+$\"}", u"", setup.sets, error);
  LJSONSchemaValidatorDraft4 validator;
  const auto results = ValidateJSONTree(validator, U("\"" + Letters(1 << 20) + "\""), setup);
  EXPECT_TRUE(results->valid) << Descriptions(*results);
  EXPECT_TRUE(results->findings.empty());
}

// A text long enough that the syntax check reads it beside the tree's parse
// gives the findings in the same order as a short one: the syntax findings
// first, at their places, then those of the schema.
TEST(VerdictsTree, SyntaxFindingsComeFirstInLongTexts) {
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(
      u"{\"properties\": {\"list\": {\"items\": {\"maxLength\": 1}}}}", u"", setup.sets, error);
  for (const std::size_t padding : {std::size_t{10}, std::size_t{3} << 20}) {
    SCOPED_TRACE(padding);
    const std::string text =
        "{\"pad\": \"" + Letters(padding) + "\",\n\"list\": [\"x\ty\", \"o\",\n \"a\tb\"]}";
    LJSONSchemaValidatorDraft4 validator;
    const auto results = ValidateJSONTree(validator, U(text), setup);
    ASSERT_EQ(results->findings.size(), 4u) << Descriptions(*results);
    const std::uint32_t lines[] = {2, 3, 0, 0};
    const std::uint32_t columns[] = {12, 4, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(results->findings[i]->kind, kValidateResultError);
      EXPECT_EQ(A(results->findings[i]->description).starts_with("Unexpected character(s): 0009"),
                i < 2);
      EXPECT_EQ(results->findings[i]->line, lines[i]);
      EXPECT_EQ(results->findings[i]->column, columns[i]);
    }
    EXPECT_EQ(A(results->findings[2]->jsonpointerInstance), "#/list/0");
    EXPECT_EQ(A(results->findings[3]->jsonpointerInstance), "#/list/2");
    EXPECT_FALSE(results->wellFormed);
    EXPECT_FALSE(results->valid);
  }
}

// A tree run with a sink hands the walk's findings over member by member and
// item by item of the root container, as the walk makes them: the results
// keep the syntax findings and the schema's own, the sink gets the rest in
// order, with every field (places too) as a run without a sink gives them.
TEST(VerdictsTree, WalkFindingsReachTheSinkAsTheyAreMade) {
  struct Case {
    const char* name;
    const char* schema;
    const char* instance;
    std::size_t minBatches;  // hand-overs at least: one per member or item with findings
    std::size_t keptInResults;
  };
  const Case cases[] = {
      {"RecordsArray",
       R"({"items": {"type": "object", "required": ["id"],
           "properties": {"id": {"type": "integer"}, "nick": {"maxLength": 3}}}})",
       "[{\"id\": 1, \"nick\": null},\n {\"nick\": \"long\"},\n {\"id\": \"x\"},\n"
       " {\"id\": 2}, {\"id\": 3, \"nick\": null}]",
       4, 0},
      {"ObjectMembers",
       R"({"properties": {"a": {"type": "string"}, "b": {"minimum": 5}},
           "additionalProperties": {"type": "boolean"}, "required": ["z"]})",
       "{\"a\": 1, \"b\": 2,\n \"c\": 3, \"d\": true}", 3, 0},
      {"BranchesAtTheRoot",
       R"({"anyOf": [{"items": {"type": "string"}}, {"items": {"type": "integer"}}],
           "items": {"maxLength": 1}})",
       R"(["ab", 1, "c", "de"])", 2, 0},
      {"ScalarRoot", R"({"type": "string", "maxLength": 2})", R"("abc")", 1, 0},
      // The syntax finding and the three of the meta-schema check (the
      // "anyOf" of "items" and each of its branches).
      {"SchemaFaultAndSyntaxError", R"({"items": {"maxLength": 1.5, "type": "integer"}})",
       "[\"a\", \"b\t\"]", 2, 4},
  };
  SetSchemasFolder(U(testsupport::SchemasDir()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LJSONValidationSetup setup;
    std::u16string error;
    setup.schema = LoadCheckedJSONSchemaFromText(U(c.schema), u"", setup.sets, error);
    ASSERT_TRUE(setup.schema) << A(error);
    for (const bool places : {false, true}) {
      SCOPED_TRACE(places);
      setup.findingPlaces = places;
      LJSONSchemaValidatorDraft4 whole;
      const auto all = ValidateJSONTree(whole, U(c.instance), setup);
      LJSONSchemaValidatorDraft4 streamed;
      CollectingSink sink;
      const auto kept = ValidateJSONTree(streamed, U(c.instance), setup, &sink);
      EXPECT_EQ(Fields(*kept) + Fields(sink.taken), Fields(*all));
      EXPECT_EQ(kept->findings.size(), c.keptInResults) << Fields(*kept);
      EXPECT_EQ(kept->GetErrorCount() + sink.taken.GetErrorCount(), all->GetErrorCount());
      EXPECT_EQ(kept->valid, all->valid);
      EXPECT_EQ(kept->done, all->done);
      EXPECT_EQ(kept->wellFormed, all->wellFormed);
      EXPECT_GE(sink.batchSizes.size(), c.minBatches);
    }
  }
  SetSchemasFolder(u"");
}

// Texts that are JSON but no schema give no schema at all.
TEST(SchemaFromText, RefusesValuesThatAreNoSchema) {
  for (const char16_t* text : {u"[1]", u"\"x\"", u"1", u"null"}) {
    LJSONSchemaReferenceSets sets;
    std::u16string error;
    EXPECT_FALSE(LoadJSONSchemaFromText(text, u"s.json", sets, error)) << A(text);
    EXPECT_EQ(error, u"s.json gives no JSON Schema");
  }
  for (const char16_t* text : {u"{}", u"true", u"false"}) {
    LJSONSchemaReferenceSets sets;
    std::u16string error;
    EXPECT_TRUE(LoadJSONSchemaFromText(text, u"s.json", sets, error)) << A(text);
  }
  LJSONSchemaReferenceSets sets;
  std::u16string error;
  EXPECT_FALSE(LoadJSONSchemaFromText(u"{", u"s.json", sets, error));
  EXPECT_EQ(error, u"s.json is not well-formed JSON");
}

// Meta-schemas come from the installation by their URI, in every form.
TEST(SchemaFromLocation, MetaSchemasNeedNoLoader) {
  SetSchemasFolder(U(testsupport::SchemasDir()));
  for (const char16_t* uri :
       {u"http://json-schema.org/draft-04/schema#", u"http://json-schema.org/draft-06/schema",
        u"https://json-schema.org/draft-07/schema#",
        u"https://json-schema.org/draft/2019-09/schema",
        u"https://json-schema.org/draft/2020-12/schema",
        u"https://json-schema.org/draft/2020-12/meta/validation"}) {
    LJSONSchemaReferenceSets sets;
    std::u16string error;
    EXPECT_TRUE(LoadJSONSchemaFromLocation(uri, nullptr, sets, error)) << A(uri) << A(error);
  }
  SetSchemasFolder(u"");
}

}  // namespace

// Each level an allOf of two references to the level below: 2^40 node
// evaluations without the bound or the tree walk's memory of outcomes. With
// a small bound the streaming run ends at it; the tree walk applies each
// level once for each instance value and decides, unless the instance fails:
// then the findings "allOf" composes of both branches double with each level
// and the bound ends the run. The same schema three levels deep stays far
// below the bound either way.
TEST(VerdictsBounds, ReferenceFanOutEndsAtTheEvaluationBound) {
  auto fanOut = [](int levels) {
    std::string definitions = R"("l0": {"type": "integer"})";
    for (int i = 1; i <= levels; ++i)
      definitions += ", \"l" + std::to_string(i) + R"(": {"allOf": [{"$ref": "#/definitions/l)" +
                     std::to_string(i - 1) + R"("}, {"$ref": "#/definitions/l)" +
                     std::to_string(i - 1) + "\"}]}";
    return "{\"definitions\": {" + definitions + "}, \"$ref\": \"#/definitions/l" +
           std::to_string(levels) + "\"}";
  };
  struct Case {
    int levels;
    const char* instance;
    bool valid;  // unless the run is bounded
    bool treeBounded;
    bool streamBounded;
  } cases[] = {
      {40, "1", true, false, true},
      {40, R"({"a": [1, {"b": 2}]})", false, true, true},
      {3, "1", true, false, false},
      {3, R"("x")", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels, " + c.instance);
    LJSONValidationSetup setup;
    std::u16string error;
    setup.schema = LoadJSONSchemaFromText(U(fanOut(c.levels)), u"", setup.sets, error);
    ASSERT_TRUE(setup.schema) << A(error);
    LJSONSchemaValidatorDraft4 treeValidator, streamValidator;
    treeValidator.SetEvaluationBound(2000, 100);
    streamValidator.SetEvaluationBound(2000, 100);
    const auto tree = ValidateJSONTree(treeValidator, U(c.instance), setup);
    const auto stream = ValidateJSONStream(streamValidator, U(c.instance), false, setup);
    for (const LJSONValidatorResults* results : {tree.get(), stream.get()}) {
      const bool isTree = results == tree.get();
      const char* mode = isTree ? "tree" : "stream";
      const std::string texts = Descriptions(*results);
      const bool bounded = isTree ? c.treeBounded : c.streamBounded;
      EXPECT_TRUE(results->done) << mode;
      EXPECT_EQ(results->valid, c.valid && !bounded) << mode << "\n" << texts;
      EXPECT_EQ(texts.find("Validation stopped: the schema was applied") != std::string::npos,
                bounded)
          << mode << "\n"
          << texts;
    }
  }
}

// Filter expressions: every level a "oneOf" of eight kinds that each refer
// back to the expression. Applying a level's branches to the same nested
// expression again for each branch made the work grow eightfold per level;
// under the default bound each instance is decided, in either mode.
TEST(VerdictsBounds, RecursiveExpressionsAreDecidedAtAnyDepth) {
  std::string kinds;
  std::string definitions;
  for (const char* op : {"and", "or", "not", "eq", "lt", "gt", "in"}) {
    kinds += std::string(R"({"$ref": "#/$defs/)") + op + "\"}, ";
    definitions +=
        std::string("\"") + op +
        R"(": {"type": "object", "required": ["op", "args"], "additionalProperties": false,
                        "properties": {"op": {"const": ")" +
        op + R"("}, "args": {"type": "array", "minItems": 1,
                                        "items": {"$ref": "#/$defs/expr"}}}}, )";
  }
  const std::string schema = R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$ref": "#/$defs/expr", "$defs": {"expr": {"oneOf": [)" +
                             kinds + R"({"$ref": "#/$defs/lit"}]}, )" + definitions +
                             R"("lit": {"type": "object", "required": ["op", "value"],
                     "additionalProperties": false, "properties": {"op": {"const": "lit"},
                     "value": {"type": ["string", "number", "boolean", "null"]}}}}})";
  auto nested = [](int depth, const char* innermost) {
    std::string text = std::string(R"({"op": "lit", "value": )") + innermost + "}";
    for (int i = 0; i < depth; ++i)
      text = R"({"op": "and", "args": [)" + text + R"(, {"op": "lit", "value": "v"}]})";
    return text;
  };
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(U(schema), u"", setup.sets, error);
  ASSERT_TRUE(setup.schema) << A(error);
  for (const int depth : {6, 20}) {
    for (const bool valid : {true, false}) {
      SCOPED_TRACE(std::to_string(depth) + (valid ? " levels, valid" : " levels, invalid"));
      const std::u16string instance = U(nested(depth, valid ? "1" : R"({"bad": true})"));
      LJSONSchemaValidatorDraft4 validator;
      const auto results = ValidateJSONTree(validator, instance, setup);
      const std::string texts = Descriptions(*results);
      EXPECT_TRUE(results->done);
      EXPECT_EQ(results->valid, valid) << texts;
      EXPECT_EQ(texts.find("Validation stopped"), std::string::npos) << texts;
      if (!valid) {
        EXPECT_NE(
            texts.find("oneOf: 0 of 8 sub-schemas are valid. Exactly one schema must be valid."),
            std::string::npos)
            << texts;
      }
    }
  }
}
