#include "jsonschema/model/SchemaAnalysis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SchemaTestHelpers.h"
#include "foundation/JSONEscape.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "tests/support/TestPaths.h"

namespace {

struct Analysis {
  std::unique_ptr<LJSONSchemaNode> root;
  LJSONSchemaAnalysisRecords records;
  LJSONSchemaIssueList issues;
  LJSONSchemaIssueIndex index;
};

// Analyses a schema the way the analyzer front end does: once, from the
// root, with fresh records.
void Analyze(Analysis& analysis) {
  ASSERT_NE(analysis.root, nullptr);
  AnalyzeSchemaNode(analysis.root.get(), analysis.records, analysis.issues, analysis.index);
  EXPECT_TRUE(analysis.records.walkStack.empty());
  EXPECT_TRUE(analysis.records.activeSet.empty());
}

std::u16string ReadFixture(const std::string& name) {
  std::ifstream file(testsupport::TestDataDir() + "/jsonschema/model/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return Utf8ToUtf16(content.str());
}

std::u16string Decoded(const LJSONNode* value) {
  std::u16string text = static_cast<const LJSONNodeValue*>(value)->valueText;
  int count = 0;
  UnescapeJSONString(text, count);
  return text;
}

std::string Printable(const LJSONSchemaIssue& issue) {
  return std::to_string(issue.code) + " " + Utf16ToUtf8(issue.schemaPointer) + " " +
         Utf16ToUtf8(issue.message);
}

// Each case of the fixture: a schema and the issues its analysis records, in
// order, as [code, pointer, message].
TEST(SchemaAnalysis, FixtureSchemasGiveTheirIssueLists) {
  bool wellFormed = false;
  auto fixture = ParseJSONTextToTree(ReadFixture("analysis-cases.json"), true, wellFormed);
  ASSERT_TRUE(fixture && wellFormed);
  const LJSONNode* cases = fixture->GetChild(0);
  ASSERT_GT(cases->GetChildCount(), 0u);
  for (size_t i = 0; i < cases->GetChildCount(); ++i) {
    const LJSONNode* item = cases->GetChild(i);
    SCOPED_TRACE(Utf16ToUtf8(Decoded(item->FindChildByName(u"name"))));
    LJSONNodeDoc document;
    std::unique_ptr<LJSONNode> schema = item->FindChildByName(u"schema")->DeepCopy();
    schema->name.clear();
    schema->parent = &document;
    document.AddChild(schema.release());

    Analysis analysis;
    analysis.root =
        CreateSchemaFromJSONDocument(&document, u"", true, analysis.records.referenceSets);
    Analyze(analysis);

    std::vector<std::string> expected, actual;
    const LJSONNode* issues = item->FindChildByName(u"issues");
    for (size_t k = 0; k < issues->GetChildCount(); ++k) {
      const LJSONNode* issue = issues->GetChild(k);
      LJSONSchemaIssue record;
      record.code = std::stoi(Utf16ToUtf8(Decoded(issue->GetChild(0))));
      record.schemaPointer = Decoded(issue->GetChild(1));
      record.message = Decoded(issue->GetChild(2));
      expected.push_back(Printable(record));
    }
    for (const LJSONSchemaIssue& issue : analysis.issues) actual.push_back(Printable(issue));
    EXPECT_EQ(actual, expected);
  }
}

TEST(SchemaAnalysis, IssuesCarryTheSchemaPathAndFillTheDefinitionSets) {
  Analysis analysis;
  analysis.root = LoadTestSchema(
      uR"({"$schema": "http://json-schema.org/draft-07/schema#", "type": "object",
           "properties": {"a": {"$ref": "#/definitions/used"}},
           "definitions": {"used": {"type": "string"}, "unused": {"type": "string", "pattern": ""}}})",
      analysis.records.referenceSets, u"/schemas/s.json");
  Analyze(analysis);
  ASSERT_EQ(analysis.issues.size(), 1u);
  EXPECT_EQ(analysis.issues[0].schemaPath, u"/schemas/s.json");
  EXPECT_EQ(analysis.issues[0].schemaPointer, u"/definitions/unused/pattern");

  LJSONSchemaNode* definitions = TopSchema(analysis.root)->GetDefinitionsGroup();
  size_t position = 0;
  LJSONSchemaNode* used = definitions->FindChildByName(u"used", position);
  LJSONSchemaNode* unused = definitions->FindChildByName(u"unused", position);
  EXPECT_EQ(analysis.records.definitionsSet, (std::set<LJSONSchemaNode*>{used, unused}));
  EXPECT_EQ(analysis.records.referencedSet, (std::set<LJSONSchemaNode*>{used}));

  // The index keeps later findings of a recorded (node, code) out.
  AddSchemaIssue(unused, kSchemaIssueEmptyPattern, u"again", u"pattern", analysis.issues,
                 analysis.index);
  EXPECT_EQ(analysis.issues.size(), 1u);
  EXPECT_TRUE(IsSchemaNodeVisited(unused, kSchemaIssueEmptyPattern, analysis.index));
  EXPECT_FALSE(IsSchemaNodeVisited(used, kSchemaIssueEmptyPattern, analysis.index));
}

// A chain of references where every schema refers to the next one twice: a
// walk without the recursion guard would never end, one that repeats every
// path would take 2^n steps.
TEST(SchemaAnalysis, ReferenceCyclesEndAndAreReported) {
  std::u16string schema = uR"({"type": "object", "definitions": {)";
  const int count = 12;
  for (int i = 0; i < count; ++i) {
    const std::u16string next = IntToText(i + 1 == count ? 0 : i + 1);
    schema += (i ? u", " : u"") + (u"\"d" + IntToText(i)) +
              uR"(": {"type": "object", "properties": {"x": {"$ref": "#/definitions/d)" + next +
              uR"("}, "y": {"$ref": "#/definitions/d)" + next + u"\"}}}";
  }
  schema += u"}}";
  Analysis analysis;
  analysis.root = LoadTestSchema(schema, analysis.records.referenceSets);
  Analyze(analysis);
  ASSERT_FALSE(analysis.issues.empty());
  for (const LJSONSchemaIssue& issue : analysis.issues)
    EXPECT_EQ(issue.code, kSchemaIssueRecursiveReference) << Printable(issue);
}

// 40 levels of "allOf" of two references to the level below: 2^40 paths
// through the branches, each schema reached by many of them. The analysis
// visits each branch a bounded number of times (a walk along every path would
// not end) and finds what it finds for 3 levels: the property of the bottom
// level declared twice by the branches that share it, and the required name
// that nothing declares.
TEST(SchemaAnalysis, ReferenceFanOutIsAnalysedOncePerBranch) {
  for (const int levels : {3, 40}) {
    SCOPED_TRACE(levels);
    std::u16string schema =
        uR"({"$schema": "http://json-schema.org/draft-07/schema#",
        "$ref": "#/definitions/l)" +
        IntToText(levels) +
        uR"(", "definitions": {
        "l0": {"type": "object", "properties": {"x": {}}, "required": ["y"]})";
    for (int i = 1; i <= levels; ++i) {
      const std::u16string below = u"{\"$ref\": \"#/definitions/l" + IntToText(i - 1) + u"\"}";
      schema += u", \"l" + IntToText(i) + u"\": {\"allOf\": [" + below + u", " + below + u"]}";
    }
    schema += u"}}";
    Analysis analysis;
    analysis.root = LoadTestSchema(schema, analysis.records.referenceSets);
    Analyze(analysis);
    std::vector<std::string> actual;
    for (const LJSONSchemaIssue& issue : analysis.issues) actual.push_back(Printable(issue));
    const std::string duplicate =
        "Multiple definitions of property in schema branch: \"x\"\nAlready defined at: "
        "/definitions/l1/allOf/0";
    EXPECT_EQ(actual, (std::vector<std::string>{
                          "16 /definitions/l1/allOf/1 " + duplicate,
                          "16 /definitions/l1/allOf/0 " + duplicate,
                          "8 / Required key(s) \"y\" not found in named properties.",
                      }));
  }
}

}  // namespace

namespace {

// Every level is a schema and its "properties" group.
TEST(SchemaAnalysis, DeeplyNestedSchemasAreAnalysed) {
  std::u16string schema;
  const int depth = 150;
  for (int i = 0; i < depth; ++i) schema += u"{\"type\": \"object\", \"properties\": {\"a\": ";
  schema += u"{\"type\": \"string\", \"pattern\": \"\"}";
  for (int i = 0; i < depth; ++i) schema += u"}}";
  Analysis analysis;
  analysis.root = LoadTestSchema(schema, analysis.records.referenceSets);
  Analyze(analysis);
  ASSERT_EQ(analysis.issues.size(), 1u);
  EXPECT_EQ(analysis.issues[0].code, kSchemaIssueEmptyPattern);
}

}  // namespace
