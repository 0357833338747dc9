// A schema generated from a document must accept that document and must be
// a schema its draft's meta-schema accepts: checked with our own validator on
// a table of documents and on seeded random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ValidatorTestSupport.h"
#include "foundation/LMemChunkBuffer.h"
#include "json/JSONInterfaceImpl.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/model/SchemaGeneration.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TestPaths.h"

using namespace validator_test;

namespace {

// The schema text generated from `document`, as the editor's command writes
// it; empty when no schema is made.
std::u16string GeneratedSchemaText(const std::u16string& document) {
  LMemChunkBuffer output;
  LJSON_ANTLR_InterfaceImpl sink(&output);
  sink.SetInstanceDataCallback(true, nullptr);
  sink.SetInstanceDataMode(true);
  EXPECT_TRUE(ParseJSONTextWithSink(document, &sink, true, true));
  EXPECT_FALSE(sink.HasError());
  std::unique_ptr<LJSONSchemaNode> wrapper = GenerateSchemaFromInstancePaths(sink.GetPathInfoMap());
  if (!wrapper || wrapper->GetChildCount() != 1) return {};
  LMemChunkBuffer buffer;
  wrapper->GetChildren()[0]->WriteJSON(buffer, 0);
  std::u16string text;
  buffer.ToString(text, false);
  return text;
}

std::string Findings(const LValidateResults& results) {
  std::string all;
  for (const auto& finding : results.findings)
    all += A(finding->jsonpointerInstance) + ": " + A(finding->description) + "\n";
  return all;
}

// Validates `instance` against the schema text `schema`; the findings on
// failure, "" when valid.
std::string Check(const std::u16string& instance, const std::u16string& schema) {
  MemoryDocumentLoader loader;  // serves nothing: no network
  LJSONValidationSetup setup;
  std::u16string error;
  setup.schema = LoadJSONSchemaFromText(schema, u"", setup.sets, error);
  if (!setup.schema) return "schema not loaded: " + A(error);
  setup.loader = &loader;
  setup.documentPath = u"doc.json";
  LJSONSchemaValidatorDraft4 validator;
  const auto results = ValidateJSONTree(validator, instance, setup);
  if (results->done && results->valid) return "";
  return "invalid:\n" + Findings(*results);
}

class GeneratedSchemas : public testing::Test {
protected:
  void SetUp() override {
    SetSchemasFolder(U(testsupport::SchemasDir()));
    std::u16string error;
    ASSERT_TRUE(LoadMetaSchemaText(u"http://json-schema.org/draft-07/schema#", metaSchema, error))
        << A(error);
  }
  void TearDown() override { SetSchemasFolder(u""); }

  // The generated schema accepts its document and passes the meta-schema.
  void ExpectSound(const std::u16string& document) {
    const std::u16string schema = GeneratedSchemaText(document);
    ASSERT_FALSE(schema.empty()) << A(document);
    EXPECT_EQ(Check(document, schema), "") << A(document) << "\n" << A(schema);
    EXPECT_EQ(Check(schema, metaSchema), "") << A(document) << "\n" << A(schema);
  }

  std::u16string metaSchema;
};

TEST_F(GeneratedSchemas, AcceptTheirDocuments) {
  const char* const documents[] = {
      // integers and fractions in one array, also as the second item kind
      "[1, 2.5]",
      "[2.5, 1]",
      "[1, \"a\", 2.5, null, 3]",
      "{\"box\": [[0, 0.5], [1, 2]], \"at\": [[1.5], [2]]}",
      "[[1], [2.5], [\"s\"]]",
      // empty arrays, met once, twice, at the root and nested
      "[]",
      "[[]]",
      "[{\"a\": []}, {\"a\": []}]",
      "[{\"a\": []}, {\"a\": [1]}, {\"a\": []}]",
      "{\"e\": [], \"f\": [[], []]}",
      // names a pointer or the text must escape
      "{\"a/b\": 1, \"c~d\": {\"~1\": true}, \"q\\\"t\": \"x\", \"\\u00e9t\\u00e9\": [1]}",
      "{\"\": {\"\": 2, \"a\": 1}}",
      "{\"0\": [true], \"1\": {\"2\": null}}",
      // null among objects and objects of different members
      "[null, {\"x\": 1}, {\"y\": \"s\"}, null]",
      "{\"list\": [{\"a\": 1}, {\"a\": 2.5, \"b\": [null]}]}",
      // deep nesting
      "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]",
      "{\"a\": {\"a\": {\"a\": {\"a\": {\"a\": {\"a\": [{\"a\": 1.5}]}}}}}}",
  };
  for (const char* document : documents) ExpectSound(U(document));
}

// Writes a random JSON value of at most `depth` levels: the kinds the
// generator tells apart, names with the characters pointers and strings
// escape, and empty containers.
void RandomValue(std::mt19937& random, int depth, std::string& out) {
  static const char* const kNames[] = {"a", "b", "a/b", "~0", "q\\\"", "\\u00fc", "", "1"};
  static const char* const kScalars[] = {"1", "-2", "2.5", "1e3", "\"s\"", "true", "null"};
  const int kind = depth > 0 ? static_cast<int>(random() % 4) : 3;
  if (kind == 3) {
    out += kScalars[random() % std::size(kScalars)];
    return;
  }
  const bool object = kind == 0;
  out += object ? '{' : '[';
  const int count = static_cast<int>(random() % 4);
  // Names of one object differ: of repeated names the generator sees the
  // first value and the validator the last.
  const size_t firstName = random();
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    if (object) out += std::string("\"") + kNames[(firstName + i) % std::size(kNames)] + "\":";
    RandomValue(random, depth - 1, out);
  }
  out += object ? '}' : ']';
}

TEST_F(GeneratedSchemas, AcceptRandomDocuments) {
  std::mt19937 random(20261217);
  for (int i = 0; i < 60; ++i) {
    std::string document;
    RandomValue(random, 5, document);
    ExpectSound(U(document));
    if (HasFailure()) break;
  }
}

}  // namespace
