/*
 * Runs the schema analyzer on small schemas and compares its findings as text lines. Analyze
 * parses the JSON, builds the schema tree from it and passes that tree to the analyzer together
 * with the reference sets filled during building. Findings then turns the results into lines of
 * kind, pointer and description for the table cases. The remaining tests look at what else goes
 * back to the caller: reference pairs, issue codes and the mapping from issue codes to finding
 * kinds.
 */
#include "jsonschema/validator/JSONSchemaAnalyzer.h"

#include <gtest/gtest.h>

#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"

using validator_test::A;
using validator_test::MemoryDocumentLoader;
using validator_test::U;

namespace {

// What outlives one analysis. results is null when there is nothing to report, so check it before
// use.
struct AnalyzerRun {
  std::unique_ptr<LValidateResultsJSONSchemaAnalyzer> results;
  LJSONSchemaReferencePairs pairs;
  LJSONSchemaIssueList issues;
};

AnalyzerRun Analyze(const std::string& json, LDocumentLoader* loader = nullptr) {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(std::u16string_view(U(json)), true, wellFormed);
  EXPECT_TRUE(document && wellFormed) << json;
  // Filled while the schema is built and read by the analyzer afterwards, so the same object has
  // to go through both calls.
  LJSONSchemaReferenceSets sets;
  // The tree and the parsed document are destroyed when this function returns; the run keeps just
  // the results, pairs and issues.
  std::unique_ptr<LJSONSchemaNode> root =
      CreateSchemaFromJSONDocument(document.get(), u"/s/schema.json", true, sets);
  std::set<LJSONSchemaNode*> active;
  LJSONSchemaLoadedDocuments loaded;
  AnalyzerRun run;
  LJSONSchemaAnalyzer analyzer;
  run.results = analyzer.AnalyzeUnusedDefinitions(root.get(), active, nullptr, loaded, loader,
                                                  run.issues, sets, run.pairs);
  return run;
}

// "kind pointer description" lines of the findings.
std::string Findings(const AnalyzerRun& run) {
  // Null results give "none", which differs from the empty text that a result without findings
  // would give.
  if (!run.results) return "none";
  std::string out;
  for (const auto& finding : run.results->findings) {
    EXPECT_EQ(finding->file, u"/s/schema.json");
    out += std::to_string(finding->kind) + " " + A(finding->jsonpointerInstance) + " " +
           A(finding->description) + "\n";
  }
  return out;
}

// Starts with a space and ends with a line break, so a kind and a pointer in front of it make a
// complete line.
const std::string kUnused = " Definition never used in local schema.\n";

struct AnalyzerCase {
  const char* name;
  const char* schema;
  // A std::string because some expectations are joined with kUnused at run time, and a plain
  // pointer into such a temporary would dangle.
  std::string expected;
};

class Analyzer : public ::testing::TestWithParam<AnalyzerCase> {};

TEST_P(Analyzer, Reports) {
  EXPECT_EQ(Findings(Analyze(GetParam().schema)), GetParam().expected);
}

// A reference counts even when it stands in an unused definition: "a" is used by "b", so just "b"
// and "c" are reported. In draft 7 a "$ref" hides its sibling keywords, so a root "$ref" leaves no
// definitions to report. An unresolvable "$ref" gives two findings, the error itself and a warning
// that the level has no type.
INSTANTIATE_TEST_SUITE_P(
    Cases, Analyzer,
    ::testing::Values(
        AnalyzerCase{"CleanSchemaGivesNoResults",
                     R"({"type":"object","properties":{"a":{"type":"string"}}})", "none"},
        AnalyzerCase{"UsedThroughAnotherDefinitionThatIsItselfUnused",
                     R"({"$schema":"http://json-schema.org/draft-07/schema#","type":"object",
                         "definitions":{"a":{"type":"string"},
                                        "b":{"type":"object","properties":{"x":{"$ref":"#/definitions/a"}}},
                                        "c":{"type":"integer"}}})",
                     "3 /definitions/b" + kUnused + "3 /definitions/c" + kUnused},
        AnalyzerCase{"ReferencedDefsOf2020AreUsed",
                     R"({"$schema":"https://json-schema.org/draft/2020-12/schema","type":"object",
                         "properties":{"x":{"$ref":"#/$defs/used"}},
                         "$defs":{"used":{"type":"string"},"other":{"type":"string"}}})",
                     "3 /$defs/other" + kUnused},
        AnalyzerCase{"RootRefHidesTheRootDefinitionsInDraft7",
                     R"({"$schema":"http://json-schema.org/draft-07/schema#",
                         "$ref":"#/definitions/a",
                         "definitions":{"a":{"type":"string"},"b":{"type":"string"}}})",
                     "none"},
        AnalyzerCase{"UnresolvableReferenceIsAnError",
                     R"({"type":"object","properties":{"x":{"$ref":"#/$defs/none"}},
                         "$defs":{"<b>":{"type":"string"}}})",
                     // Descriptions are HTML; pointers are plain texts.
                     "2 /properties/x/$ref Can&#39;t resolve schema location #/$defs/none\n"
                     "1 /properties/x No type specified for schema level and no &quot;enum&quot; "
                     "keyword is found.\n"
                     "3 /$defs/<b>" +
                         kUnused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyzerRun, NullRootGivesNoResults) {
  std::set<LJSONSchemaNode*> active;
  LJSONSchemaLoadedDocuments loaded;
  LJSONSchemaIssueList issues;
  LJSONSchemaReferencePairs pairs;
  LJSONSchemaAnalyzer analyzer;
  EXPECT_EQ(analyzer.AnalyzeUnusedDefinitions(nullptr, active, nullptr, loaded, nullptr, issues, {},
                                              pairs),
            nullptr);
}

// The single "$ref" gives one pair, and "b", which nothing refers to, gives the one issue.
TEST(AnalyzerRun, ReferencePairsAndIssuesGoBackToTheCaller) {
  const AnalyzerRun run = Analyze(R"({"type":"object","properties":{"x":{"$ref":"#/$defs/a"}},
                                      "$defs":{"a":{"type":"string"},"b":{"type":"string"}}})");
  ASSERT_EQ(run.pairs.size(), 1u);
  EXPECT_NE(run.pairs.begin()->second, nullptr);
  ASSERT_EQ(run.issues.size(), 1u);
  EXPECT_EQ(run.issues[0].code, kSchemaIssueUnusedDefinition);
  EXPECT_EQ(run.results->GetStatus(), kValidateStatusSchemaAnalysis);
}

TEST(AnalyzerRun, DefinitionUsedOnlyFromAnotherDocumentIsUnused) {
  MemoryDocumentLoader loader;
  // The other document refers to our definition, but only references met in
  // the walk count.
  const AnalyzerRun run = Analyze(R"({"type":"object","properties":{"x":{"$ref":"other.json"}},
                                      "$defs":{"a":{"type":"string"}}})",
                                  &loader);
  const std::string findings = Findings(run);
  // Searches for this one line instead of comparing the whole text, so findings about the
  // reference to the other document do not matter here.
  EXPECT_NE(findings.find("3 /$defs/a" + kUnused), std::string::npos) << findings;
}

// Issue codes and finding kinds are separate numberings: codes 1, 2 and 3 all become messages, so
// a code must go through the mapping before it is used as a kind.
TEST(IssueKinds, MapToFindingKinds) {
  for (int32_t code : {0, 9, 12}) EXPECT_EQ(SchemaIssueFindingKind(code), kValidateResultWarning);
  for (int32_t code : {4, 5}) EXPECT_EQ(SchemaIssueFindingKind(code), kValidateResultError);
  for (int32_t code : {1, 2, 3, 6, 15, 24})
    EXPECT_EQ(SchemaIssueFindingKind(code), kValidateResultMessage);
}

}  // namespace
