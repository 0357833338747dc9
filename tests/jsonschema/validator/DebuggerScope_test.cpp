// What the debugger reads of a stopped 2020-12 run: the dynamic scope a
// "$dynamicRef" of the innermost schema resolves through, and the dynamic
// anchors known at a path entry.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ValidationRun.h"
#include "ValidatorTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"

using namespace validator_test;

namespace {

// At the first step whose innermost schema holds "$dynamicRef", keeps what
// the debugger pane would show.
class ScopeSink : public LJSONSchemaValidatorHistoryNotify {
public:
  explicit ScopeSink(LJSONSchemaValidatorDraft4& validator) : validator_(validator) {}
  // Returns true on every step so that the run continues to its end. The capture happens once,
  // guarded by seen, so later steps cannot overwrite it.
  bool OnValidatorStep() override {
    const LJSONSchemaWalkStack& path = validator_.GetValidationPath();
    std::u16string reference;
    // The empty check must come before back(), and it also keeps path.size() - 1 below from
    // wrapping around.
    if (seen || path.empty() || !path.back().schemaNode ||
        !path.back().schemaNode->GetKeywordValue(u"$dynamicRef", reference))
      return true;
    seen = true;
    LJSONSchemaNode* target = nullptr;
    validator_.ResolveDynamicRefAtTop(scope, target, found, text);
    anchors = validator_.DynamicAnchorsAt(path.size() - 1);
    outermostAnchors = validator_.DynamicAnchorsAt(0);
    return true;
  }
  bool OnValidatorProgress() override { return true; }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string&) override {}

  bool seen = false, found = false;
  std::u16string text;
  std::vector<LJSONSchemaDynamicScopeRecord> scope;
  // The same lookup for the innermost and the outermost path entry, keyed by anchor name without
  // the '#'.
  std::map<std::u16string, LJSONSchemaNode*> anchors, outermostAnchors;

private:
  // Held by reference, so the validator must outlive the sink. The test ensures this by declaring
  // the run first.
  LJSONSchemaValidatorDraft4& validator_;
};

TEST(DebuggerScope, ADynamicRefResolvesThroughTheScopeOfThePath) {
  // The anchor sits on the root and the reference on "items", so the instance needs one array
  // element for the walk to reach the schema that holds "$dynamicRef".
  SchemaRun run(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "$id": "https://example.com/tree", "$dynamicAnchor": "node", "type": "object",
    "properties": {"children": {"type": "array", "items": {"$dynamicRef": "#node"}}}})");
  ScopeSink sink(run.validator);
  // The sink has to be attached before the run starts, because it collects during the steps.
  run.validator.SetNotifySink(&sink);
  run.validator.SetOptionFlags(kValidatorOptionHistory);
  run.Run(R"({"children": [{}]})");
  ASSERT_TRUE(sink.seen);
  EXPECT_TRUE(sink.found);
  EXPECT_EQ(A(sink.text), "#node");
  ASSERT_FALSE(sink.scope.empty());
  // Without this flag the loop would pass silently when no record is marked as the taken one.
  bool taken = false;
  for (const LJSONSchemaDynamicScopeRecord& record : sink.scope)
    if (record.kind == kDynamicScopeHitTaken) {
      taken = true;
      EXPECT_EQ(A(record.text), "") << "the anchor on the top-level schema";
    }
  EXPECT_TRUE(taken);
  ASSERT_EQ(sink.anchors.count(u"node"), 1u);
  EXPECT_NE(sink.anchors.at(u"node"), nullptr);
  EXPECT_EQ(sink.outermostAnchors.count(u"node"), 1u) << "known from the first entry on";
}

}  // namespace
