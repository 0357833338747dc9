// Keyword order, draft differences, references, combinators, "not", "enum",
// "const" and "if"/"then"/"else" of one node evaluation.
#include <gtest/gtest.h>

#include <atomic>

#include "ValidationRun.h"

using namespace validator_test;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The message list is compared as a whole: a missing, extra or reordered message
// fails the case.
struct ErrorCase {
  const char* name;
  const char* schema;
  const char* instance;
  std::vector<std::string> errors;  // top-level error messages, in order
};

class NodeEvaluationErrors : public testing::TestWithParam<ErrorCase> {};

// Builds a new SchemaRun for each case, so no option, draft or result carries over from one case
// to the next.
TEST_P(NodeEvaluationErrors, GiveTheseMessages) {
  const ErrorCase& c = GetParam();
  SchemaRun run(c.schema);
  EXPECT_EQ(run.Errors(c.instance), c.errors);
}

// Several cases fix the order of evaluation. "not" reports before "type", and a type mismatch then
// hides "oneOf", "enum" and "minimum". A matching "const" ends the matter: "abc" has 3 characters
// against a "minLength" of 5 and still gives no error. Numbers compare by value, so 1e2 equals
// 100, and strings by their characters after escapes are resolved. Changing a message text in the
// validator means changing it here too.
const ErrorCase kErrorCases[] = {
    {"FalseSchema", R"(false)", R"(1)", {"The schema is a boolean \"false\"."}},
    {"TrueSchema", R"(true)", R"(1)", {}},
    {"FalseSchemaBelowProperties",
     R"({"properties": {"a": false}})",
     R"({"a": 1, "b": 2})",
     {"The schema is a boolean \"false\"."}},
    {"Draft04HasNoBooleanSchemas",
     R"({"$schema": "http://json-schema.org/draft-04/schema#", "properties": {"a": false}})",
     R"({"a": 1})",
     {}},
    {"Draft07RefHidesSiblings",
     R"({"$schema": "http://json-schema.org/draft-07/schema#",
         "definitions": {"n": {"type": "number"}},
         "properties": {"a": {"$ref": "#/definitions/n", "type": "string"}}})",
     R"({"a": 1})",
     {}},
    {"Draft2019RefKeepsSiblings",
     R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
         "$defs": {"n": {"type": "number"}},
         "properties": {"a": {"$ref": "#/$defs/n", "type": "string"}}})",
     R"({"a": 1})",
     {"The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"NoSchemaKeywordFollowsNewestDraft",
     R"({"$defs": {"n": {"type": "number"}}, "$ref": "#/$defs/n", "type": "string"})",
     R"(1)",
     {"The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"NotViolated", R"({"not": {"type": "string"}})", R"("x")", {"\"not\" constraint violated"}},
    {"NotSatisfied", R"({"not": {"type": "string"}})", R"(1)", {}},
    {"OneOfTwoValid",
     R"({"oneOf": [{"type": "integer"}, {"minimum": 0}]})",
     R"(3)",
     {"oneOf: 2 of 2 sub-schemas are valid. Exactly one schema must be valid."}},
    {"OneOfNoneValid",
     R"({"oneOf": [{"type": "string"}, {"type": "boolean"}]})",
     R"(3)",
     {"oneOf: 0 of 2 sub-schemas are valid. Exactly one schema must be valid."}},
    {"OneOfExactlyOne", R"({"oneOf": [{"type": "string"}, {"type": "integer"}]})", R"(3)", {}},
    {"AnyOfNoneValid",
     R"({"anyOf": [{"type": "string"}, {"minimum": 5}]})",
     R"(3)",
     {"anyOf: no sub-schema of 2 is valid.\n\n/anyOf/0\nThe node type \"integer\" doesn't match "
      "one of the schema type(s): [string]\n\n/anyOf/1\nValue of 3 is less than minimum value of "
      "5"}},
    {"AllOfOneFails",
     R"({"allOf": [{"type": "integer"}, {"maximum": 2}]})",
     R"(3)",
     {"allOf: Only 1 of 2 sub-schemas are valid.\n\n/allOf/1\nValue of 3 is larger than maximum "
      "value of 2"}},
    {"EnumArrayOrderMatters",
     R"({"enum": [[1, 2]]})",
     R"([2, 1])",
     {"Value not found in enum array"}},
    {"EnumStringsByCharacters", R"({"enum": ["\u0041", "b"]})", R"("A")", {}},
    {"EnumNumbersByValue", R"({"enum": [1, "x"]})", R"(1.0)", {}},
    {"EnumObjectsInAnyOrder",
     R"({"enum": [{"a": 1, "b": [true, null]}]})",
     R"({"b": [true, null], "a": 1e0})",
     {}},
    {"ConstByValue", R"({"const": 100})", R"(1e2)", {}},
    {"ConstStringEscapes", R"({"const": "a\nb"})", R"("a\u000ab")", {}},
    {"ConstMismatch", R"({"const": "a"})", R"("b")", {"Value not equal to const"}},
    {"ConstSkipsTypeKeywords", R"({"const": "abc", "minLength": 5})", R"("abc")", {}},
    {"IfThen",
     R"({"if": {"minimum": 10}, "then": {"multipleOf": 2}, "else": {"type": "string"}})",
     R"(11)",
     {"Value of 11 is not a multiple of 2.000000"}},
    {"IfElse",
     R"({"if": {"minimum": 10}, "then": {"multipleOf": 2}, "else": {"type": "string"}})",
     R"(3)",
     {"The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"IfWithoutThen", R"({"if": {"minimum": 10}})", R"(11)", {}},
    {"TypeMismatchHidesLaterKeywords",
     R"({"type": "string", "oneOf": [false], "enum": [1], "minimum": 5})",
     R"(1)",
     {"The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
    {"NotRunsBeforeType",
     R"({"type": "string", "not": {"type": "integer"}})",
     R"(1)",
     {"\"not\" constraint violated",
      "The node type \"integer\" doesn't match one of the schema type(s): [string]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, NodeEvaluationErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Results come flattened, parent first: the "oneOf" failure, then one entry for each failed branch
// at depth 1. With the instance 3 neither the string nor the boolean branch fits, which makes 1 +
// 2 = 3 findings.
TEST(NodeEvaluation, CombinatorFailuresNestTheBranchFailures) {
  SchemaRun run(R"({"oneOf": [{"type": "string"}, {"type": "boolean"}]})");
  std::vector<Finding> findings = run.Run(R"(3)");
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].schema, "/oneOf");
  EXPECT_EQ(findings[1].depth, 1);
  EXPECT_EQ(findings[1].schema, "/oneOf/0");
  EXPECT_EQ(findings[2].schema, "/oneOf/1");
  // Two valid branches explain nothing: no nested results.
  EXPECT_EQ(run.Run(R"("x")").size(), 0u);
  // 3 is at least 1 and at most 5, so both branches pass and only the count error of "oneOf"
  // itself is left.
  SchemaRun both(R"({"oneOf": [{"minimum": 1}, {"maximum": 5}]})");
  EXPECT_EQ(both.Run(R"(3)").size(), 1u);
}

// Findings inside combinator branches get their pointers only when they are
// kept; those kept, however deep in branches of branches, point where a run
// that makes every pointer at once (history mode) points.
TEST(NodeEvaluation, KeptBranchFindingsPointWhereTheyWereMade) {
  const struct {
    const char* schema;
    const char* instance;
  } cases[] = {
      {R"({"items": {"oneOf": [{"type": "string", "maxLength": 1},
                                {"properties": {"a": {"format": "email", "minimum": 3}}}]}})",
       R"(["ab", {"a": 1}, {"a": "x"}])"},
      {R"({"allOf": [{"anyOf": [{"properties": {"k": {"oneOf": [{"type": "integer"},
                                                                 {"minimum": 10}]}}},
                                 {"required": ["z"]}]}]})",
       R"({"k": 12})"},
      {R"({"properties": {"l": {"anyOf": [{"items": {"enum": [1]}}, {"items": {"const": 2}}]}}})",
       R"({"l": [[], 1, 3]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema);
    SchemaRun run(c.schema);
    const std::vector<Finding> findings = run.Run(c.instance);
    // Two empty lists would compare equal below, so each case must really produce findings.
    ASSERT_FALSE(findings.empty());
    for (const Finding& f : findings) {
      // A finding that was kept without its pointers being made would show up here as a missing
      // "#" or an empty schema pointer.
      EXPECT_EQ(f.instance.substr(0, 1), "#") << f;
      EXPECT_FALSE(f.schema.empty()) << f;
    }
    // Uses the same validator again, so the only thing that differs between the two runs is the
    // option. The order matters: the findings to be tested have to come from the run without
    // history.
    run.validator.SetOptionFlags(kValidatorOptionHistory);
    EXPECT_EQ(run.Run(c.instance), findings);
  }
  // For [7, 1], 7 is no string but is at least 5, so exactly one branch passes and the item is
  // fine. 1 fits neither branch, so "oneOf" fails at #/1. Finding 0 is the outer "anyOf", 1 the
  // "oneOf" inside its branch, and 2 the first branch of that "oneOf".
  SchemaRun nested(R"({"anyOf": [{"items": {"oneOf": [{"type": "string"}, {"minimum": 5}]}}]})");
  const std::vector<Finding> findings = nested.Run("[7, 1]");
  ASSERT_GE(findings.size(), 3u);
  EXPECT_EQ(findings[1].instance, "#/1");
  EXPECT_EQ(findings[1].schema, "/anyOf/0/items/oneOf");
  EXPECT_EQ(findings[2].instance, "#/1");
  EXPECT_EQ(findings[2].schema, "/anyOf/0/items/oneOf/0");
}

// A branch of a combinator, and what "not" and "if" evaluate, stop at their
// first failure; the findings and the errors of the run are those of a run
// that evaluates everything (history mode).
TEST(NodeEvaluation, DecidedBranchesStopWithTheFindingsOfAWholeRun) {
  // A bare "$defs" member without the braces of an object around it, shared by the cases. k0 and
  // k1 differ in their "kind" and in their limit on "size"; "t" can fail twice, at "a" and at "b",
  // so stopping at the first failure makes a difference.
  const std::string kinds = R"("$defs": {
      "k0": {"properties": {"kind": {"const": "k0"}, "size": {"minimum": 0},
                            "tags": {"items": {"type": "string"}}}, "required": ["kind"]},
      "k1": {"properties": {"kind": {"const": "k1"}, "size": {"maximum": 5},
                            "tags": {"items": {"type": "string"}}}, "required": ["kind"]},
      "t": {"properties": {"a": {"type": "string"}, "b": {"type": "string"}}}})";
  // Each schema text lacks its closing brace and must contain @KINDS@ as its last member. The last
  // two cases also refer to "#/missing", which nothing defines. In one of them the reference
  // stands at "b", after "a" has already failed the same branch, so they test the errors of the
  // run as well as the findings.
  const struct {
    const char* schema;
    const char* instance;
  } cases[] = {
      {R"({"items": {"oneOf": [{"$ref": "#/$defs/k0"}, {"$ref": "#/$defs/k1"}]}, @KINDS@)",
       R"([{"kind": "k0", "size": 1}, {"kind": "k1", "size": -1, "tags": [1]},
           {"kind": "k2", "size": 9, "tags": ["x", 2]}, {"size": 3}])"},
      {R"({"allOf": [{"oneOf": [{"$ref": "#/$defs/t"}, {"type": "array"}]},
                     {"anyOf": [{"$ref": "#/$defs/t"}, {"type": "string"}]},
                     {"not": {"$ref": "#/$defs/t"}}], @KINDS@)",
       R"({"a": 1, "b": 2})"},
      {R"({"if": {"properties": {"a": {"const": 1}, "b": {"type": "string"}}},
           "then": {"required": ["x"]}, "else": {"required": ["y"], "minProperties": 3}, @KINDS@)",
       R"({"a": 2, "b": 3})"},
      {R"({"anyOf": [{"properties": {"a": {"type": "string"}, "b": {"$ref": "#/missing"}}},
                     {"required": ["c"]}], @KINDS@)",
       R"({"a": 1, "b": 2})"},
      {R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
           "anyOf": [{"type": "object"}, {"properties": {"a": {"$ref": "#/missing"}}}],
           "unevaluatedProperties": false, @KINDS@)",
       R"({"a": 1, "z": 2})"},
  };
  for (const auto& c : cases) {
    std::string schema = c.schema;
    // 7 is the length of "@KINDS@", and the added "}" closes the schema object. A case without the
    // marker would make replace throw, since find then returns npos.
    schema.replace(schema.find("@KINDS@"), 7, kinds + "}");
    SCOPED_TRACE(schema);
    SchemaRun run(schema);
    const std::vector<Finding> findings = run.Run(c.instance);
    // Kept in a variable of its own before the validator runs again, because GetExtraResults is
    // asked again below for the errors of the history run.
    LJSONSchemaSubSchemaResultList runErrors = run.validator.GetExtraResults();
    ASSERT_FALSE(findings.empty());
    run.validator.SetOptionFlags(kValidatorOptionHistory);
    EXPECT_EQ(run.Run(c.instance), findings);
    // Both result trees are flattened from depth 0 into plain lists, so that nesting and order are
    // compared along with the messages.
    std::vector<Finding> stopped, whole;
    for (const auto& result : runErrors) Flatten(result, 0, stopped);
    for (const auto& result : run.validator.GetExtraResults()) Flatten(result, 0, whole);
    EXPECT_EQ(stopped, whole);
  }
}

// The schema pointer ends at the schema that holds the failing keyword, and the keyword is given
// separately: "/properties/list/items" with "type", not "/properties/list/items/type". Array
// positions count from 0, so the 2 in ["a", 2] is at "#/list/1".
TEST(NodeEvaluation, FindingsPointIntoInstanceAndSchema) {
  SchemaRun run(R"({"properties": {"list": {"items": {"type": "string"}}}})");
  std::vector<Finding> findings = run.Run(R"({"list": ["a", 2]})");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].instance, "#/list/1");
  EXPECT_EQ(findings[0].schema, "/properties/list/items");
  EXPECT_EQ(findings[0].keyword, "type");
}

TEST(NodeEvaluation, Draft07AnyOfStopsAtTheFirstValidBranch) {
  // A later branch would fail on "b": in draft-07 it is never run, so the
  // evaluated members of the first branch are all that counts.
  SchemaRun draft7(R"({"$schema": "http://json-schema.org/draft-07/schema#",
    "anyOf": [{"type": "object"}, {"properties": {"b": {"type": "string"}}}]})");
  // {"b": 1} is an object, so the first branch passes and decides the "anyOf".
  EXPECT_TRUE(draft7.Errors(R"({"b": 1})").empty());
  // The first branch evaluates only "a" and the second only "b". If the run stopped after the
  // first valid branch here, "b" would count as unevaluated and "unevaluatedProperties": false
  // would reject it.
  SchemaRun draft2019(R"({"$schema": "https://json-schema.org/draft/2019-09/schema",
    "anyOf": [{"properties": {"a": true}}, {"properties": {"b": true}}],
    "unevaluatedProperties": false})");
  // Every branch runs and every passing one contributes its evaluations.
  EXPECT_TRUE(draft2019.Errors(R"({"a": 1, "b": 2})").empty());
}

struct CycleCase {
  const char* name;
  const char* schema;
};

class ReferenceCycles : public testing::TestWithParam<CycleCase> {};

// The main point is that Run returns at all; endless recursion would exhaust the stack. At most
// one finding is allowed, so a cycle may or may not be reported, but it must not pile up results
// on each turn.
TEST_P(ReferenceCycles, EndWithoutRecursingForever) {
  SchemaRun run(GetParam().schema);
  std::vector<Finding> findings = run.Run(R"({"a": 1})");
  EXPECT_LE(findings.size(), 1u);
}

// In these schemas the references lead back to their start without moving on in the instance. In
// ThroughAllOf, "a" leads to "b" and "b" to "a" while the value stays {"a": 1}, so the size of the
// instance cannot end the recursion.
const CycleCase kCycles[] = {
    {"SelfReference", R"({"$ref": "#"})"},
    {"ThroughAllOf", R"({"$defs": {"a": {"allOf": [{"$ref": "#/$defs/b"}]},
                         "b": {"allOf": [{"$ref": "#/$defs/a"}]}}, "$ref": "#/$defs/a"})"},
    {"ThroughAnyOfAndOneOf", R"({"$defs": {"a": {"anyOf": [{"$ref": "#/$defs/b"}]},
                                 "b": {"oneOf": [{"$ref": "#/$defs/a"}]}}, "$ref": "#/$defs/a"})"},
    {"Draft07ThroughAllOf", R"({"$schema": "http://json-schema.org/draft-07/schema#",
        "definitions": {"a": {"allOf": [{"$ref": "#/definitions/b"}]},
                        "b": {"allOf": [{"$ref": "#/definitions/a"}]}},
        "allOf": [{"$ref": "#/definitions/a"}]})"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCycles, testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the cycles above: "$ref": "#" also returns to the root schema, but each turn
// goes one "next" deeper into the instance. A guard against cycles must not cut this short. The
// values 1 and 2 pass, and "x" on the third level is the single finding.
TEST(NodeEvaluation, RecursiveSchemaChecksEveryLevel) {
  SchemaRun run(R"({"properties": {"v": {"type": "integer"}, "next": {"$ref": "#"}}})");
  std::vector<Finding> findings = run.Run(R"({"v": 1, "next": {"v": 2, "next": {"v": "x"}}})");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].instance, "#/next/next/v");
}

// Asks for the stop from inside a callback, while the run is under way. It holds a reference, so
// the validator must outlive the sink. The test is for equality with 3, so the stop is requested
// once, even if the count goes on.
class StoppingSink : public LJSONSchemaValidatorHistoryNotify {
public:
  explicit StoppingSink(LJSONSchemaValidatorDraft4& validator) : validator(validator) {}
  bool OnValidatorStep() override { return true; }
  bool OnValidatorProgress() override {
    if (++progress == 3) validator.RequestStop();
    return true;
  }
  bool OnValidatorResult() override { return true; }
  void SetText(const std::u16string&) override {}

  LJSONSchemaValidatorDraft4& validator;
  int progress = 0;
};

TEST(NodeEvaluation, RequestStopEndsTheRunAndHoldsUntilTheNextRun) {
  SchemaRun run(R"({"items": {"type": "string"}})");
  StoppingSink sink(run.validator);
  run.validator.SetNotifySink(&sink);
  // Stopped at the third evaluation: items 0 and 1 are checked, no more.
  std::vector<Finding> findings = run.Run(R"([1, 2, 3, 4, 5])");
  // The first progress call is for the array, the second for item 0 and the third for item 1. The
  // evaluation during which the stop is requested still finishes, so there are two findings, not
  // one.
  EXPECT_EQ(findings.size(), 2u);
  EXPECT_TRUE(run.validator.IsStopRequested());
  // A direct evaluation adds nothing while the flag stands.
  LJSONSchemaValidationRun direct;
  LJSONSchemaSubSchemaResultList list;
  auto doc = ParseText("7");
  run.validator.ValidateNode(doc->GetChild(0), doc.get(), run.root->GetChildren()[0], direct, list,
                             false);
  EXPECT_TRUE(list.empty());
  // The next run clears it.
  run.validator.SetNotifySink(nullptr);
  // All five numbers fail "type": "string", so a flag left over from the stopped run would show as
  // a smaller count.
  EXPECT_EQ(run.Run(R"([1, 2, 3, 4, 5])").size(), 5u);
}

TEST(NodeEvaluation, SetRootSchemaWithDraftFromSchema) {
  SchemaRun run(R"({"$schema": "http://json-schema.org/draft-06/schema#"})");
  EXPECT_EQ(run.validator.GetDraft(), kSchemaDraft06);
  LJSONSchemaValidatorDraft4 fresh;
  // A document root without any child holds no schema from which a draft could be read, and the
  // fallback is then draft-04. This is a different situation from a schema that is there but has
  // no "$schema", which NoSchemaKeywordFollowsNewestDraft covers.
  LJSONSchemaNode notASingleSchema(kSchemaGroupNone, kSchemaTypeDocumentRoot, 0);
  fresh.SetRootSchema(&notASingleSchema, kSchemaDraftUnknown, run.sets);
  EXPECT_EQ(fresh.GetDraft(), kSchemaDraft04);
}

// With no value at all, "type" still reports, in a wording of its own, while "minimum" has no
// number to compare and stays silent.
TEST(NodeEvaluation, EmptyDocumentIsANullInstance) {
  SchemaRun typed(R"({"type": "object"})");
  EXPECT_EQ(typed.Errors(""), std::vector<std::string>{
                                  "No input data for type detection. Expected type(s): [object]"});
  SchemaRun untyped(R"({"minimum": 3})");
  EXPECT_TRUE(untyped.Errors("").empty());
}

// The schema false rejects every instance, so an empty result after detaching shows that nothing
// was evaluated. Detaching hands back the same pointer that `run.root` still owns; the caller must
// not delete it.
TEST(NodeEvaluation, DetachedRootMakesRunsNoOps) {
  SchemaRun run(R"(false)");
  EXPECT_EQ(run.Run("1").size(), 1u);
  EXPECT_EQ(run.validator.DetachRootSchema(), run.root.get());
  EXPECT_TRUE(run.Run("1").empty());
}

}  // namespace
