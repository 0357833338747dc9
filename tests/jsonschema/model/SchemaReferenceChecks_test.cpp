#include "jsonschema/model/SchemaReferenceChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaPointers.h"

using namespace schema_test;

namespace {

const std::string kRefs = std::string(TESLOOM_TEST_DATA_DIR) + "/jsonschema/refs";

// A small analysis walk around the reference checks: one context per schema
// position, issues once per (node, code).
struct TestAnalysis : LJSONSchemaAnalysisCallbacks {
  std::map<std::pair<LJSONSchemaNode*, int32_t>, std::string> issues;
  int visits = 0;

  void AnalyzeSchemaNode(LJSONSchemaNode* node, LJSONSchemaAnalysisRecords& records) override {
    ++visits;
    if (node->GetKeywordGroup() == kSchemaGroupEnum ||
        node->GetKeywordGroup() == kSchemaGroupRequired)
      return;
    const bool position = node->IsSchemaPosition();
    if (position) {
      LJSONSchemaWalkContext context;
      context.schemaNode = node;
      context.draft = node->GetDraft();
      records.walkStack.push_back(context);
    }
    const bool hasRef = CheckSchemaReferences(node, records);
    CheckRefSiblingKeywords(node, records, position, hasRef);
    if (position) records.walkStack.pop_back();
  }
  void AddSchemaIssue(LJSONSchemaNode* node, int32_t code, const std::u16string& text,
                      const char16_t* keyword) override {
    std::u16string pointer;
    node->BuildSchemaPointer(pointer);
    if (keyword) pointer += u"/" + std::u16string(keyword);
    issues.emplace(std::make_pair(node, code),
                   A(pointer) + " " + std::to_string(code) + " " + A(text));
  }
  std::vector<std::string> List() const {
    std::vector<std::string> list;
    for (const auto& [key, text] : issues) list.push_back(text);
    std::sort(list.begin(), list.end());
    return list;
  }
};

std::vector<std::string> Analyze(const LoadedSchema& s, LDocumentLoader* loader = nullptr,
                                 TestAnalysis* out = nullptr) {
  TestAnalysis analysis;
  LJSONSchemaAnalysisRecords records;
  records.callbacks = &analysis;
  records.loader = loader;
  records.referenceSets = s.sets;
  analysis.AnalyzeSchemaNode(s.top(), records);
  EXPECT_TRUE(records.walkStack.empty());
  EXPECT_TRUE(records.activeSet.empty());
  if (out) *out = analysis;
  return analysis.List();
}

}  // namespace

TEST(SchemaReferenceChecksTest, SelfReferenceIsWalkedOnceMore) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#", "$ref": "#"})");
  EXPECT_EQ(Analyze(s), std::vector<std::string>{"/$ref 6 Recursive reference #"});
}

TEST(SchemaReferenceChecksTest, RefSiblingsPerDraft) {
  const char* members = R"("$ref": "#/definitions/a", "definitions": {"a": {"properties": {
      "x": {}, "x": {}}}}, "properties": {"p": {}}, "title": "t"})";
  auto draft7 =
      Load(std::string(R"({"$schema": "http://json-schema.org/draft-07/schema#", )") + members);
  EXPECT_EQ(Analyze(draft7),
            (std::vector<std::string>{
                "/definitions/a/properties/x 3 Ambiguous keyword \"x\"",
                "/properties 17 Ignored schema keyword \"properties\" at schema level with $ref "
                "field."}));
  // From 2019-09 on siblings count; "definitions" is analysed there too (and
  // named "$defs", the keyword of that draft).
  auto draft2019 = Load(
      std::string(R"({"$schema": "https://json-schema.org/draft/2019-09/schema", )") + members);
  EXPECT_EQ(Analyze(draft2019),
            std::vector<std::string>{"/$defs/a/properties/x 3 Ambiguous keyword \"x\""});
}

TEST(SchemaReferenceChecksTest, UnresolvedReferences) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#",
    "properties": {"a": {"$ref": "#/definitions/missing"}, "b": {"$ref": "missing.json"}}})",
                "/schemas/main.json");
  MemoryDocumentLoader loader;
  EXPECT_EQ(Analyze(s, &loader),
            (std::vector<std::string>{
                "/properties/a/$ref 5 Can't resolve schema location #/definitions/missing",
                "/properties/b/$ref 5 Can't load schema from /schemas/missing.json"}));
  auto dynamic = Load(R"({"$schema": "https://json-schema.org/draft/2020-12/schema",
    "properties": {"a": {"$dynamicRef": "#nowhere"}}})");
  EXPECT_EQ(
      Analyze(dynamic),
      std::vector<std::string>{"/properties/a/$recursiveRef 24 Can't resolve $recursiveRef schema "
                               "location."});
}

TEST(SchemaReferenceChecksTest, ReferencesRecordPairsAndTargets) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#",
    "definitions": {"used": {}, "unused": {}},
    "properties": {"a": {"$ref": "#/definitions/used"}, "b": {"$ref": "#/definitions/gone"}}})");
  TestAnalysis analysis;
  LJSONSchemaAnalysisRecords records;
  records.callbacks = &analysis;
  records.referenceSets = s.sets;
  analysis.AnalyzeSchemaNode(s.top(), records);
  LJSONSchemaNode* used = FindSchemaNodeByPointer(s.root.get(), u"#/definitions/used");
  EXPECT_EQ(records.referencedSet, std::set<LJSONSchemaNode*>{used});
  EXPECT_EQ(records.referencePairs.size(), 2u);
  EXPECT_EQ(records.referencePairs.count(
                {FindSchemaNodeByPointer(s.root.get(), u"#/properties/b"), nullptr}),
            1u);
}

TEST(SchemaReferenceChecksTest, CyclesAcrossDocumentsEnd) {
  LFileDocumentLoader files;
  std::u16string text, error;
  const std::string path = kRefs + "/cycle-a.json";
  ASSERT_TRUE(files.LoadDocument(U(path), text, error, false, 0));
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  LoadedSchema s;
  s.root = CreateSchemaFromJSONDocument(doc.get(), U(path), true, s.sets);
  TestAnalysis analysis;
  std::vector<std::string> issues = Analyze(s, &files, &analysis);
  ASSERT_FALSE(issues.empty());
  for (const auto& issue : issues)
    EXPECT_NE(issue.find(" 6 Recursive reference cycle-"), std::string::npos) << issue;
  EXPECT_LT(analysis.visits, 200);
}

namespace {

// A small sub-schema walk around WalkReferencedSchemas.
struct TestWalk : LJSONSchemaSubSchemaWalkCallbacks {
  std::set<LJSONSchemaNode*> visited;
  void WalkSubSchemas(LJSONSchemaNode* node, const std::u16string& location,
                      LJSONSchemaSubSchemaWalk& walk) override {
    if (location.empty()) return;
    const bool position = node->IsSchemaPosition();
    if (position) {
      std::u16string pointer;
      node->BuildSchemaPointer(pointer);
      walk.pointerLists[location].insert(pointer);
      LJSONSchemaWalkContext context;
      context.schemaNode = node;
      context.draft = node->GetDraft();
      walk.walkStack.push_back(context);
    }
    const bool hasRef = WalkReferencedSchemas(node, walk, visited);
    for (LJSONSchemaNode* child : node->GetChildren()) {
      const int32_t group = child->GetKeywordGroup();
      if (position && (group == 0 || group == 11 || group == 15 || group == 18)) continue;
      if (position && hasRef && node->GetDraft() <= kSchemaDraft07) continue;
      WalkSubSchemas(child, location, walk);
    }
    if (position) walk.walkStack.pop_back();
  }
};

}  // namespace

TEST(SchemaReferenceChecksTest, SubSchemaWalkFollowsReferencesIntoOtherDocuments) {
  LFileDocumentLoader files;
  std::u16string text, error;
  const std::string path = kRefs + "/cycle-a.json";
  ASSERT_TRUE(files.LoadDocument(U(path), text, error, false, 0));
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  LoadedSchema s;
  s.root = CreateSchemaFromJSONDocument(doc.get(), U(path), true, s.sets);
  TestWalk walker;
  LJSONSchemaSubSchemaWalk walk;
  walk.callbacks = &walker;
  walk.loader = &files;
  walk.referenceSets = s.sets;
  std::u16string location = U(path);
  walker.WalkSubSchemas(s.top(), location, walk);
  EXPECT_TRUE(walk.walkStack.empty());
  const std::u16string other = U(kRefs + "/cycle-b.json");
  ASSERT_EQ(walk.pointerLists.count(other), 1u);
  EXPECT_EQ(walk.pointerLists[other], (std::set<std::u16string>{u"", u"/properties/a"}));
  EXPECT_EQ(walk.pointerLists[location], (std::set<std::u16string>{u"", u"/properties/b"}));
}
