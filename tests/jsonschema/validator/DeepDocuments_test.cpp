// Schemas and instances nested as deep as the parser allows are validated
// without exhausting the stack; a chain of references deeper than the
// validator's bound ends the run with one finding.
#include <gtest/gtest.h>

#include <string>

#include "ValidationRun.h"

using namespace validator_test;

namespace {

constexpr int kDepth = 999;  // the parser keeps 1000 levels

std::string NestedArrays(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + "\"x\"" +
         std::string(static_cast<size_t>(depth), ']');
}

TEST(DeepDocuments, DeepInstanceAgainstARecursiveSchema) {
  SchemaRun run(R"({"type": ["array", "integer"], "items": {"$ref": "#"}})");
  std::vector<Finding> findings = run.Run(NestedArrays(kDepth));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].keyword, "type");
  EXPECT_EQ(std::count(findings[0].instance.begin(), findings[0].instance.end(), '/'), kDepth);
}

TEST(DeepDocuments, DeepSchemaAgainstADeepInstance) {
  // Each level of the schema is two levels of its text.
  const int levels = kDepth / 2;
  std::string schema, instance;
  for (int i = 0; i < levels; ++i) {
    schema += R"({"required": ["a"], "properties": {"a": )";
    instance += R"({"a": )";
  }
  schema += R"({"type": "string"})";
  instance += "1";
  for (int i = 0; i < levels; ++i) {
    schema += "}}";
    instance += "}";
  }
  SchemaRun run(schema);
  std::vector<Finding> findings = run.Run(instance);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].keyword, "type");
}

TEST(DeepDocuments, ReferenceChainBeyondTheBoundEndsWithOneFinding) {
  const int links = kMaxEvaluationDepth + 10;
  std::string schema = R"({"$ref": "#/$defs/d0", "$defs": {)";
  for (int i = 0; i < links; ++i)
    schema +=
        "\"d" + std::to_string(i) + "\": {\"$ref\": \"#/$defs/d" + std::to_string(i + 1) + "\"}, ";
  schema += "\"d" + std::to_string(links) + "\": {\"type\": \"string\"}}}";
  SchemaRun run(schema);
  std::vector<Finding> findings = run.Run("[1, 2, 3]");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].text.rfind("Validation stopped", 0), 0u);
  EXPECT_TRUE(run.validator.IsStopRequested());
}

}  // namespace
