// The validation a document's worker runs over a text snapshot, and whether
// its results still belong to the document when they come back.
#include "editor/document/DocumentValidationRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "jsonschema/validator/ValidationFixPatch.h"
#include "tests/support/TempFolder.h"

namespace {

std::string A(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

class ValidationRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteWholeFile(folder.path() / "order.schema.json",
                                R"({"type": "object", "required": ["id"],
  "properties": {"id": {"type": "integer"}, "items": {"type": "array",
    "items": {"type": "string"}}}})");
    run.loader = &loader;
    run.documentPath = Utf8ToUtf16((folder.path() / "order.json").string());
    run.schemaSource.kind = kSchemaSourcePath;
    run.schemaSource.location = u"order.schema.json";  // from the document's folder
    run.runNumber = 7;
  }

  testsupport::TempFolder folder{"docvalid"};
  LFileDocumentLoader loader;
  LDocumentValidationRun run;
};

TEST_F(ValidationRunTest, FindingCarriesLineColumnAndPointer) {
  run.text = u"{\n  \"id\": 1,\n  \"items\": [\"a\",\n            42]\n}\n";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  EXPECT_TRUE(run.results->wellFormed);
  EXPECT_EQ(run.results->runNumber, 7);
  EXPECT_EQ(A(run.results->path), A(run.documentPath));
  ASSERT_EQ(run.results->GetErrorCount(), 1);
  const LValidateResult* error = nullptr;
  for (const auto& finding : run.results->findings)
    if (finding->kind == kValidateResultError) error = finding.get();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(A(error->jsonpointerInstance), "#/items/1");
  EXPECT_EQ(error->line, 4u);
  EXPECT_EQ(error->column, 13u);
}

// Findings about instance nodes take their node's place from the tree the
// validator walked: the finding of the 700th wrong item has its line and the
// length of its token, far past the distinct pointers a look-up by text
// would cover.
TEST_F(ValidationRunTest, FindingsPastTheLookupLimitHaveTheirPlace) {
  std::u16string text = u"{\"id\": 1,\n \"items\": [\n";
  const int count = static_cast<int>(kMaxLocatedFindingPointers) + 200;
  for (int i = 0; i < count; ++i) text += (i ? u",\n  " : u"  ") + Utf8ToUtf16(std::to_string(i));
  text += u"]}";
  run.text = text;
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  std::vector<const LValidateResult*> errors;
  for (const auto& finding : run.results->findings)
    if (finding->kind == kValidateResultError) errors.push_back(finding.get());
  ASSERT_EQ(errors.size(), static_cast<size_t>(count));
  for (const int i : {0, 1, 499, 500, 501, count - 1}) {
    SCOPED_TRACE(i);
    const LValidateResult& error = *errors[static_cast<size_t>(i)];
    EXPECT_EQ(A(error.jsonpointerInstance), "#/items/" + std::to_string(i));
    EXPECT_EQ(error.line, static_cast<std::uint32_t>(i + 3));
    EXPECT_EQ(error.column, 3u);
    EXPECT_EQ(error.length, static_cast<std::int32_t>(std::to_string(i).size()));
  }
}

TEST_F(ValidationRunTest, ValidTextAndAFixForAMissingMember) {
  run.text = u"{\"id\": 3}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_TRUE(run.results->valid);
  EXPECT_EQ(BuildFixSuggestions(run)->GetCount(), 0u);

  run.text = u"{\"items\": []}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  const auto fixes = BuildFixSuggestions(run);
  ASSERT_GE(fixes->GetCount(), 1u);
  EXPECT_EQ(fixes->runNumber, 7);
  ASSERT_TRUE(fixes->findings[0]->IsFixPatch());
  EXPECT_EQ(static_cast<const LValidateResultPatch&>(*fixes->findings[0]).runNumber, 7);
}

TEST_F(ValidationRunTest, SyntaxErrorsComeFirstAndAreNeverValid) {
  run.text = u"{\"id\": 1,\n \"items\": [\"a\" \"b\"]}";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->wellFormed);
  EXPECT_FALSE(run.results->valid);
  ASSERT_GE(run.results->GetCount(), 1u);
  EXPECT_EQ(A(run.results->findings[0]->description).rfind("Unexpected character(s): ", 0), 0u);
  EXPECT_EQ(run.results->findings[0]->line, 2u);
}

TEST_F(ValidationRunTest, NoSchemaNoLoaderOrCancelledGiveNoResults) {
  // A schema that cannot be had is reported, with the instance's syntax findings.
  run.text = u"{,}";
  run.schemaSource.location = u"missing.schema.json";
  RunDocumentJSONValidation(run);
  ASSERT_TRUE(run.results);
  EXPECT_FALSE(run.results->valid);
  EXPECT_FALSE(run.results->wellFormed);
  ASSERT_GE(run.results->GetCount(), 2u);
  EXPECT_EQ(A(run.results->findings.back()->description).rfind("The schema ", 0), 0u);
  EXPECT_NE(A(run.results->findings.back()->description)
                .find("missing.schema.json could not be loaded: "),
            std::string::npos);
  run.text = u"{}";

  run.schemaSource.location = u"order.schema.json";
  run.loader = nullptr;
  RunDocumentJSONValidation(run);
  EXPECT_FALSE(run.results);

  run.loader = &loader;
  std::atomic<bool> cancel{true};
  RunDocumentJSONValidation(run, {}, &cancel);
  EXPECT_FALSE(run.results);
}

TEST_F(ValidationRunTest, ProgressIsToldEveryThousandSteps) {
  std::u16string text = u"{\"id\": 1, \"items\": [";
  for (int i = 0; i < 2500; ++i) text += i ? u",\"x\"" : u"\"x\"";
  run.text = text + u"]}";
  std::vector<std::uint64_t> told;
  RunDocumentJSONValidation(run, [&](std::uint64_t steps) { told.push_back(steps); });
  ASSERT_TRUE(run.results);
  EXPECT_TRUE(run.results->valid);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told[0], 1000u);
  EXPECT_EQ(told[1], 2000u);
  EXPECT_GE(run.steps.load(), 2500u);
}

TEST(ValidationStaleness, BackgroundResultsOfOlderContentAreDropped) {
  EXPECT_TRUE(IsValidationResultCurrent(5, 5, false));
  EXPECT_FALSE(IsValidationResultCurrent(5, 6, false));
  EXPECT_TRUE(IsValidationResultCurrent(5, 6, true));
}

TEST(LocateFindings, PointersBecomePositionsOnce) {
  LValidateResults results;
  auto add = [&](std::u16string pointer, std::u16string schemaPointer, std::uint32_t line) {
    auto finding = std::make_unique<LValidateResult>();
    finding->jsonpointerInstance = std::move(pointer);
    finding->jsonpointerSchema = std::move(schemaPointer);
    finding->line = line;
    results.Add(std::move(finding));
  };
  add(u"/a/b", u"/properties/a", 0);
  add(u"", u"/required", 0);          // the root
  add(u"/nowhere", u"/x", 0);         // not in the text
  add(u"", u"", 0);                   // a note of the run: no place
  add(u"/a/b", u"/properties/a", 9);  // has a line already
  std::map<std::uint32_t, std::int32_t> lengths;
  LocateFindingsInText(results, u"{\n \"a\": {\"b\": true}}", &lengths);
  EXPECT_EQ(results.findings[0]->line, 2u);
  EXPECT_EQ(results.findings[0]->column, 8u);  // the member name "b"
  EXPECT_EQ(lengths[0], 3);
  EXPECT_EQ(results.findings[1]->line, 1u);
  EXPECT_EQ(results.findings[2]->line, 0u);
  EXPECT_EQ(results.findings[3]->line, 0u);
  EXPECT_EQ(results.findings[4]->line, 9u);
}

}  // namespace
