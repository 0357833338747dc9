// What a run leaves besides its findings: history records and steps, the
// last result, and the records of proposed fixes.
#include <gtest/gtest.h>

#include "ValidationRun.h"
#include "ValidatorTestSupport.h"

using namespace validator_test;

namespace {

// Counts each kind of callback separately. The comma expressions increment the counter and then
// return true, so the counting never answers false to the validator.
class CountingSink : public LJSONSchemaValidatorHistoryNotify {
public:
  bool OnValidatorStep() override { return ++steps, true; }
  bool OnValidatorProgress() override { return ++progress, true; }
  bool OnValidatorResult() override { return ++results, true; }
  void SetText(const std::u16string&) override {}
  int steps = 0, progress = 0, results = 0;
};

// The instance has two nodes to visit, the root and "a", which gives two progress calls and two
// steps. Only "a" fails, 1 being no string, so there is a single result.
TEST(RunRecords, HistoryModeRecordsEveryVisit) {
  SchemaRun run(R"({"properties": {"a": {"type": "string"}}})");
  CountingSink sink;
  run.validator.SetNotifySink(&sink);
  run.validator.SetOptionFlags(kValidatorOptionHistory);
  run.Run(R"({"a": 1})");
  EXPECT_EQ(sink.progress, 2);
  EXPECT_EQ(sink.steps, 2);
  EXPECT_EQ(sink.results, 1);
  const auto& steps = run.validator.GetHistorySteps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(A(steps[0].first), "");
  EXPECT_EQ(A(steps[1].first), "/a");
  // Only the newest step keeps the schema pointers of the whole path.
  EXPECT_TRUE(steps[0].second.pathPointers.empty());
  EXPECT_EQ(steps[1].second.pathPointers, (std::vector<std::u16string>{u"", u"/properties/a"}));
  EXPECT_EQ(run.validator.GetInstanceSchemaMap().size(), 2u);
  EXPECT_EQ(A(run.validator.GetCurrentSubSchemaResult().schemaPointer), "/properties/a");
  EXPECT_TRUE(run.validator.GetValidationPath().empty());
  // The next run starts afresh.
  run.Run(R"({})");
  // {} has no member to descend into, so one step for the root is left; steps kept from the run
  // before would make it three.
  EXPECT_EQ(run.validator.GetHistorySteps().size(), 1u);
}

// "a" and "b" are required and absent, and "x" is covered neither by "properties" nor by "^c". "c"
// is absent too but optional, so it gets no proposal. "a" comes before "b" although "required"
// lists them the other way round.
TEST(RunRecords, FixesAreProposedOnlyWhenAskedFor) {
  SchemaRun run(R"({"required": ["b", "a"],
                   "properties": {"a": {"type": "string"}, "b": {"type": "integer"}, "c": {}},
                   "additionalProperties": false, "patternProperties": {"^c": {}}})");
  run.Run(R"({"x": 1})");
  EXPECT_TRUE(run.fixes.fixes.empty());
  run.Run(R"({"x": 1})", nullptr, true);
  std::vector<std::string> fixes;
  for (const LValidationFixOperation& fix : run.fixes.fixes)
    fixes.push_back(std::to_string(fix.fixType) + " " + A(fix.propertyName));
  EXPECT_EQ(fixes, (std::vector<std::string>{"0 a", "0 b", "5 x"}));

  auto doc = ParseText(R"({"x": 1})");
  LJSONSchemaSubSchemaResultList results;
  LValidationFixList suppressed;
  // The list's own flag wins: the Validate call below passes true to ask for fixes and still must
  // add none.
  suppressed.suppress = true;
  run.validator.Validate(doc.get(), nullptr, results, true, suppressed);
  EXPECT_TRUE(suppressed.fixes.empty());
}

// {} fails both branches, but proposals from both would lead to an object with "a" and "b" that
// satisfies both, which "oneOf" rejects again.
TEST(RunRecords, OneOfProposesFixesOfItsFirstBranchOnly) {
  SchemaRun run(R"({"oneOf": [{"required": ["a"], "properties": {"a": {"type": "string"}}},
                              {"required": ["b"], "properties": {"b": {"type": "string"}}}]})");
  run.Run(R"({})", nullptr, true);
  ASSERT_EQ(run.fixes.fixes.size(), 1u);
  EXPECT_EQ(A(run.fixes.fixes[0].propertyName), "a");
}

}  // namespace
