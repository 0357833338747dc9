/*
 * Checks the fixes proposed for an invalid instance in three stages: the JSON Patch texts that
 * BuildFixOperations writes, the result object CreateValidationFixPatch makes from a fix, and a
 * full round of validating, applying and validating again. Schemas and instances are parsed from
 * literals; Schema finds the node a fix is asked for, and FixedValues makes the inserted values
 * predictable. A fix holds its operations as text, so Apply parses each one before it runs it on
 * the instance tree. The first stage therefore tests both the exact wording and the effect of an
 * operation.
 */
#include <gtest/gtest.h>

#include <map>

#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaReferences.h"
#include "jsonschema/model/SampleValues.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/ValidationFixOperations.h"
#include "jsonschema/validator/ValidationFixPatch.h"
#include "tests/jsonschema/validator/ValidatorTestSupport.h"

using validator_test::A;
using validator_test::U;

namespace {

// Inserts "S" for every value and picks enum entries with a seeded generator.
class FixedValues : public LFixValueSource {
public:
  // The default seed keeps a test repeatable; the enum test passes a different seed for each pick
  // instead.
  explicit FixedValues(uint32_t seed = 1) : random(seed) {}
  // The answer is JSON text, quotes included, since it ends up as the "value" of an operation. The
  // schema's type is ignored on purpose: the AppendItem case gets "S" even though its items are
  // integers.
  void BuildSampleValueText(LJSONSchemaNode* schemaNode, std::u16string& text) override {
    asked.push_back(schemaNode);
    text = u"\"S\"";
  }
  // Handed out by reference, so the state of the generator moves on from one pick to the next
  // within the same object.
  LSampleRandom& GetRandom() override { return random; }

  LSampleRandom random;
  std::vector<LJSONSchemaNode*> asked;
};

// The result is a document node that wraps the parsed value, so the top value itself is
// GetChild(0). A failed parse is reported with EXPECT because gtest's ASSERT macros can't be used
// in a function that returns a value.
std::unique_ptr<LJSONNodeDoc> Parse(const std::string& json) {
  bool wellFormed = false;
  auto document = ParseJSONTextToTree(std::u16string_view(U(json)), true, wellFormed);
  EXPECT_TRUE(document && wellFormed) << json;
  return document;
}

// Keeps the parsed JSON, the reference sets and the schema tree alive together. Members are
// destroyed in reverse order, so the tree goes before the sets and the document it was built from.
struct Schema {
  explicit Schema(const std::string& json) {
    document = Parse(json);
    root = CreateSchemaFromJSONDocument(document.get(), u"", true, sets);
  }
  // The search starts at the first child because the root node only wraps the top schema. An empty
  // pointer becomes "#", the top schema itself, and "/properties/o" becomes "#/properties/o". The
  // node returned still belongs to this Schema, so it must not be used after it.
  LJSONSchemaNode* At(const std::u16string& pointer) {
    return FindSchemaNodeByPointer(root->GetChildren()[0], pointer.empty() ? u"#" : u"#" + pointer);
  }
  std::unique_ptr<LJSONNodeDoc> document;
  LJSONSchemaReferenceSets sets;
  std::unique_ptr<LJSONSchemaNode> root;
};

// Applies every operation of the fix to `instance`.
void Apply(const LValidationFixOperation& fix, LJSONNodeDoc& instance) {
  // The document node, not its first child, is the root of the patch: an operation with the path
  // "" then replaces the top value inside the document, as the ConstObject case needs.
  LJSONNode* root = &instance;
  // The order matters: each operation works on the instance as the one before it left it.
  for (const std::u16string& text : fix.operations) {
    bool wellFormed = false;
    auto operation = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    EXPECT_TRUE(operation && wellFormed && operation->GetChildCount() == 1) << A(text);
    int code = 0;
    std::u16string message;
    EXPECT_TRUE(ApplyJSONPatch(operation->GetChild(0), root, code, message))
        << A(text) << ": " << A(message);
  }
}

// One row of the table: the inputs of BuildFixOperations and what must come out. In both pointers
// "" means the top value. The property name is given as spelled in JSON text, so a quote in it
// arrives with its backslash.
struct FixCase {
  const char* name;
  const char* schema;
  const char* schemaPointer;  // the schema node asking for the fix
  const char* instance;
  const char* instancePointer;
  int32_t fixType;
  const char* property;
  const char* operation;  // the single operation text expected
  const char* target;
  const char* after;  // the instance after the fix
};

class FixOperations : public ::testing::TestWithParam<FixCase> {};

TEST_P(FixOperations, AreTheTextsThatRepairTheInstance) {
  const FixCase& c = GetParam();
  Schema schema(c.schema);
  LJSONSchemaNode* schemaNode = schema.At(U(c.schemaPointer));
  ASSERT_NE(schemaNode, nullptr);
  auto instance = Parse(c.instance);
  const LJSONNode* node = FindJSONNodeByPointer(instance.get(), U(c.instancePointer));
  ASSERT_NE(node, nullptr);
  FixedValues values;
  LValidationFixOperation fix;
  ASSERT_TRUE(BuildFixOperations(c.fixType, node, schemaNode, U(c.property), values, fix));
  // Must hold before the first element is read below.
  ASSERT_EQ(fix.operations.size(), 1u);
  EXPECT_EQ(A(fix.operations[0]), c.operation);
  EXPECT_EQ(A(fix.targetPointer), c.target);
  EXPECT_EQ(fix.fixType, c.fixType);
  // The wording matched; now the operation has to work too. The comparison is between trees, so
  // the spacing of the expected text does not matter.
  Apply(fix, *instance);
  auto expected = Parse(c.after);
  std::u16string text;
  SerializeJSONNode(instance.get(), text, 0, u"");
  EXPECT_TRUE(instance->IsEqualTo(expected.get())) << A(text);
}

// The operation texts are compared letter by letter, spaces included. In a path "~" is written
// "~0" and "/" is written "~1", so the name "a/b~c" gives "/a~1b~0c". Type changes keep the value
// where they can: true becomes "true" and "42" becomes 42, while 5 turned into an object is just
// an empty one.
INSTANTIATE_TEST_SUITE_P(
    Types, FixOperations,
    ::testing::Values(
        FixCase{"Required", R"({"properties":{"a":{"type":"string"}},"required":["a"]})", "", "{}",
                "", kFixAddRequired, "a", R"({ "op": "add", "path": "/a", "value": "S" })", "/a",
                R"({"a":"S"})"},
        FixCase{"OptionalInNestedObject", R"({"properties":{"o":{"properties":{"b":{}}}}})",
                "/properties/o", R"({"o":{}})", "/o", kFixAddOptional, "b",
                R"({ "op": "add", "path": "/o/b", "value": "S" })", "/o/b", R"({"o":{"b":"S"}})"},
        FixCase{"AppendItem", R"({"properties":{"list":{"items":{"type":"integer"}}}})",
                "/properties/list", R"({"list":[]})", "/list", kFixAppendItem, "",
                R"({ "op": "add", "path": "/list/-", "value": "S" })", "/list/0",
                R"({"list":["S"]})"},
        FixCase{"RemoveNameWithSlashAndTilde", R"({"additionalProperties":false})", "",
                R"({"a/b~c":1,"k":2})", "", kFixRemoveAdditional, "a/b~c",
                R"({ "op": "remove", "path": "/a~1b~0c" })", "", R"({"k":2})"},
        FixCase{"ToString", R"({"properties":{"n":{"type":"string"}}})", "/properties/n",
                R"({"n":true})", "/n", kFixToString, "",
                R"({ "op": "replace", "path": "/n", "value": "true" })", "/n", R"({"n":"true"})"},
        FixCase{"ToInteger", R"({"type":"integer"})", "", R"(["42"])", "/0", kFixToInteger, "",
                R"({ "op": "replace", "path": "/0", "value": 42 })", "/0", "[42]"},
        FixCase{"ToObject", R"({"type":"object"})", "", R"({"x":5})", "/x", kFixToObject, "",
                R"({ "op": "replace", "path": "/x", "value": { } })", "/x", R"({"x":{}})"},
        FixCase{"ConstObject", R"({"const":{"a":[1],"b":"t\"x"}})", "", "{}", "", kFixConstValue,
                "", R"({ "op": "replace", "path": "", "value": { "a": [ 1 ], "b": "t\"x" } })", "",
                R"({"a":[1],"b":"t\"x"})"},
        FixCase{"ConstScalarString", R"({"const":"v"})", "", R"({"x":1})", "/x", kFixConstValue, "",
                R"({ "op": "replace", "path": "/x", "value": "v" })", "/x", R"({"x":"v"})"},
        // Names are decoded for the path and the path escaped again for JSON.
        FixCase{"EscapedMemberNames", R"({"properties":{"q\"x":{}}})", "", R"({"a\u0042":{}})",
                "/aB", kFixAddRequired, "q\\\"x",
                R"({ "op": "add", "path": "/aB/q\"x", "value": "S" })", "/a\\u0042/q\\\"x",
                R"({"a\u0042":{"q\"x":"S"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixOperationConditions, NothingIsProposedWithoutWhatTheTypeNeeds) {
  FixedValues values;
  LValidationFixOperation fix;
  auto instance = Parse(R"({"list":[]})");
  // The document wraps the object, and the object's first child is the array named "list".
  const LJSONNode* object = instance->GetChild(0);
  const LJSONNode* list = object->GetChild(0);
  // A required name that "properties" does not declare.
  Schema undeclared(R"({"properties":{"a":{}},"required":["b"]})");
  EXPECT_FALSE(BuildFixOperations(kFixAddRequired, object, undeclared.At(u""), u"b", values, fix));
  Schema noProperties(R"({"required":["b"]})");
  EXPECT_FALSE(
      BuildFixOperations(kFixAddRequired, object, noProperties.At(u""), u"b", values, fix));
  // "items" beside "contains": two sub-schemas, no item fix.
  Schema two(R"({"items":{"type":"integer"},"contains":{"type":"integer"}})");
  EXPECT_FALSE(BuildFixOperations(kFixAppendItem, list, two.At(u""), u"", values, fix));
  Schema none(R"({"type":"string"})");
  // This schema has neither "enum" nor "const", so there is no value to offer for either type.
  EXPECT_FALSE(BuildFixOperations(kFixEnumValue, list, none.At(u""), u"", values, fix));
  EXPECT_FALSE(BuildFixOperations(kFixConstValue, list, none.At(u""), u"", values, fix));
  // A null schema node is allowed and gives false, even for a name that other schemas here
  // declare.
  EXPECT_FALSE(BuildFixOperations(kFixAddRequired, object, nullptr, u"a", values, fix));
}

TEST(FixOperationConditions, RootValueFollowsTheSchemaType) {
  FixedValues values;
  struct Case {
    const char* schema;
    std::vector<std::u16string> operations;
  };
  for (const Case& c :
       {Case{R"({"type":["object","array"]})", {uR"({ "op": "add", "path": "", "value": { } })"}},
        Case{R"({"type":"array"})", {uR"({ "op": "add", "path": "", "value": [ ] })"}},
        Case{R"({"type":"string"})", {}}}) {
    Schema schema(c.schema);
    LValidationFixOperation fix;
    // There is no instance node yet, hence the null. The call succeeds for "string" as well but
    // leaves the operations empty, so true does not promise that there is something to apply. Of
    // several types only one value is made: "object" and "array" together give { }.
    ASSERT_TRUE(BuildFixOperations(kFixAddRootValue, nullptr, schema.At(u""), u"", values, fix));
    EXPECT_EQ(fix.operations, c.operations) << c.schema;
    // CreateValidationFixPatch reads this flag to choose kValidateResultBuildStructure as the kind
    // of its result.
    EXPECT_EQ(fix.buildsStructure, 1);
    EXPECT_TRUE(fix.instancePointer.empty() && fix.targetPointer.empty());
  }
}

TEST(FixOperationConditions, EnumFixPicksEveryScalarEntryFavouringTheFirst) {
  Schema schema(R"({"enum":[{"o":1},1,2,3]})");
  auto instance = Parse("7");
  std::map<std::string, int> seen;
  // Each seed makes a new generator and one pick. The seeds are fixed at 0 to 399, so the counts
  // are the same in each run.
  for (uint32_t seed = 0; seed < 400; ++seed) {
    FixedValues values(seed);
    LValidationFixOperation fix;
    ASSERT_TRUE(
        BuildFixOperations(kFixEnumValue, instance->GetChild(0), schema.At(u""), u"", values, fix));
    const std::string text = A(fix.operations[0]);
    const std::string prefix = R"({ "op": "replace", "path": "", "value": )";
    // With the common prefix checked, the rest of the text tells which entry was picked: entry 2
    // is counted under "2 }".
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    ++seen[text.substr(prefix.size())];
  }
  EXPECT_EQ(seen.size(), 3u);  // "1 }", "2 }", "3 }": numbers, never strings or the object
  // Only the first and the last entry are compared, so the exact weighting may change without
  // breaking this test.
  EXPECT_GT(seen["1 }"], seen["3 }"]);
}

TEST(FixOperationConditions, ConstTooLargeToWriteDropsTheFix) {
  // Over 10 MB once written as UTF-16 text.
  const std::string item = "\"" + std::string(100000, 'a') + "\"";
  // The first item is written here and the loop adds 59 more, 60 in all. That is 6,000,000
  // letters, or about 12 MB at two bytes each, enough to pass the limit.
  std::string big = R"({"const":[)" + item;
  for (int i = 1; i < 60; ++i) big += "," + item;
  big += "]}";
  Schema schema(big);
  auto instance = Parse("1");
  FixedValues values;
  LValidationFixOperation fix;
  EXPECT_FALSE(
      BuildFixOperations(kFixConstValue, instance->GetChild(0), schema.At(u""), u"", values, fix));
}

// The first two fields go into the fix; the last two are what the patch must show for it.
struct PatchCase {
  int32_t fixType;
  int32_t buildsStructure;
  const char* description;
  const char* instancePointer;
};

// Every row uses the same fix apart from its type and flag. The name "a<b" shows where escaping
// applies: the description is HTML and has "a&lt;b", while the pointer keeps "a<b". Removing a
// property points at the property, "/o/a<b", the other described types at "/o". The changes to
// object and to array get neither a description nor an instance pointer.
TEST(ValidationFixPatch, DescribesEachFixType) {
  for (const PatchCase& c : {
           PatchCase{kFixAddRequired, 0,
                     "Adding missing required property <strong>a&lt;b</strong>.", "/o"},
           PatchCase{kFixAddDependency, 0, "Adding missing dependeny property \"a&lt;b\".", "/o"},
           PatchCase{kFixAddOptional, 1, "Adding property \"a&lt;b\" to structure.", "/o"},
           PatchCase{kFixAddRootValue, 1, "Adding value to structure.", "/o"},
           PatchCase{kFixAppendItem, 1, "Append value defined by \"items\" schema to array.", "/o"},
           PatchCase{kFixRemoveAdditional, 0,
                     "Remove property <strong>a&lt;b</strong> violating \"additionalProperties\" "
                     "from structure.",
                     "/o/a<b"},
           PatchCase{kFixEnumValue, 0, "Use value from enum array.", "/o"},
           PatchCase{kFixToString, 0, "Change value type to string.", "/o"},
           PatchCase{kFixToInteger, 0, "Change value type to integer.", "/o"},
           PatchCase{kFixToNumber, 0, "Change value type to number.", "/o"},
           PatchCase{kFixConstValue, 0, "Set instance to value from \"const\" keyword in schema.",
                     "/o"},
           PatchCase{kFixToObject, 0, "", ""},
           PatchCase{kFixToArray, 0, "", ""},
       }) {
    LValidationFixOperation fix;
    fix.fixType = c.fixType;
    fix.buildsStructure = c.buildsStructure;
    fix.instancePointer = u"/o";
    fix.propertyName = u"a<b";
    fix.schemaPointer = u"/properties/o";
    // Never applied in this test; it only has to come back unchanged in patch->fix.
    fix.operations = {u"{ }"};
    std::unique_ptr<LValidateResultPatch> patch = CreateValidationFixPatch(fix);
    EXPECT_EQ(A(patch->description), c.description) << c.fixType;
    EXPECT_EQ(A(patch->jsonpointerInstance), c.instancePointer) << c.fixType;
    EXPECT_EQ(patch->jsonpointerSchema, u"/properties/o");
    // The kind follows the flag alone, not the fix type.
    EXPECT_EQ(patch->kind,
              c.buildsStructure ? kValidateResultBuildStructure : kValidateResultValidationFix);
    EXPECT_TRUE(patch->HasFixPatch());
    EXPECT_TRUE(patch->fix == fix);
    // A new patch starts at run 0; the number is set afterwards, as the clone test does.
    EXPECT_EQ(patch->runNumber, 0);
  }
}

TEST(ValidationFixPatch, CloneKeepsTheFixAndTheRunNumber) {
  LValidationFixOperation fix;
  fix.fixType = kFixEnumValue;
  fix.operations = {u"{ \"op\": \"remove\", \"path\": \"/a\" }"};
  auto patch = CreateValidationFixPatch(fix);
  patch->runNumber = 7;
  std::unique_ptr<LValidateResult> copy = patch->Clone();
  // Checked first because the static_cast below does not verify the type at run time.
  ASSERT_TRUE(copy->HasFixPatch());
  auto* copied = static_cast<LValidateResultPatch*>(copy.get());
  EXPECT_EQ(copied->runNumber, 7);
  EXPECT_TRUE(copied->fix == fix);
  EXPECT_EQ(copied->description, patch->description);
}

// What the editor does with the fixes of an invalid document: applies each
// one and validates again.
TEST(FixAndRevalidate, AppliedFixesMakeTheDocumentValid) {
  Schema schema(R"({"type":"object","required":["a","n"],"additionalProperties":false,
      "properties":{"a":{"type":"string"},"n":{"type":"integer"},"e":{"enum":["x","y"]},
                    "c":{"const":{"k":[1]}}, "s":{"type":"string"}}})");
  // Five kinds of error in one object: "a" and "n" are missing, "b/c" is not declared, "z" is not
  // in the enum, {} is not the const value and true is not a string. The slash in "b/c" also sends
  // an escaped path through the round trip.
  auto instance = Parse(R"({"b/c":1,"e":"z","c":{},"s":true})");
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(schema.root.get(), kSchemaDraft07, schema.sets);
  LSampleRandom random(5);
  // FixedValues plays no part here, so the value added for "n" has to be an integer or the second
  // run fails. The seed keeps the run repeatable.
  validator.SetRandomSource(&random);

  LValidationFixList fixes;
  LJSONSchemaSubSchemaResultList results;
  validator.Validate(instance.get(), nullptr, results, true, fixes);
  ASSERT_TRUE(HasErrorResult(results));
  // A set, so the two fixes for the missing "a" and "n" count as one type.
  std::set<int32_t> types;
  for (const LValidationFixOperation& fix : fixes.fixes) {
    types.insert(fix.fixType);
    std::unique_ptr<LValidateResultPatch> patch = CreateValidationFixPatch(fix);
    // Applies the copy of the fix held by the patch, so that copy must be complete. All fixes come
    // from one run made before any change; they can be applied in turn because each touches a
    // different member, and members are addressed by name, so removing one does not move the
    // others.
    Apply(patch->fix, *instance);
  }
  EXPECT_EQ(types, (std::set<int32_t>{kFixAddRequired, kFixRemoveAdditional, kFixEnumValue,
                                      kFixConstValue, kFixToString}));

  // New lists, so that nothing left from the first run can be mistaken for a result of the second.
  LValidationFixList again;
  LJSONSchemaSubSchemaResultList after;
  validator.Validate(instance.get(), nullptr, after, true, again);
  std::u16string text;
  SerializeJSONNode(instance.get(), text, 0, u"");
  EXPECT_FALSE(HasErrorResult(after)) << A(text);
  EXPECT_TRUE(again.fixes.empty());
}

}  // namespace
