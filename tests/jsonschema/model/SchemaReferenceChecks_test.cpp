/*
 * Checks the issues and records that the schema analysis produces for references: unresolved
 * targets, recursion, ignored siblings of "$ref" and duplicate names. Most tests load a schema
 * from text or a fixture file, run it through Analyze and compare the sorted issue lines exactly.
 * Tests on documents that refer to each other use a file loader, and one of them counts requests
 * to show that a cycle does not read a file twice. The last test sends the same fixture through
 * the sub-schema walk instead of the analysis.
 */
#include "jsonschema/model/SchemaReferenceChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "SchemaTestSupport.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/JSONSchemaPointers.h"
#include "jsonschema/model/SchemaAnalysis.h"
#include "jsonschema/model/SchemaSubSchemaWalk.h"
#include "tests/support/TestPaths.h"

using namespace schema_test;

namespace {

const std::string kRefs = testsupport::TestDataDir() + "/jsonschema/refs";

// The codes the reference checks record.
bool IsReferenceCheckCode(int32_t code) {
  // Analyze drops the issues with other codes, so the exact comparisons below do not depend on
  // what else the analysis reports.
  switch (code) {
    case kSchemaIssueAmbiguousKeyword:
    case kSchemaIssueUnresolvedReference:
    case kSchemaIssueRecursiveReference:
    case kSchemaIssueIgnoredRefSibling:
    case kSchemaIssueUnresolvedRecursiveRef:
      return true;
    default:
      return false;
  }
}

// Runs the schema analysis (which calls the reference checks for every node
// it walks) from the top schema and lists the issues of the reference checks
// as "pointer code message", sorted.
std::vector<std::string> Analyze(const LoadedSchema& s, LDocumentLoader* loader = nullptr,
                                 LJSONSchemaAnalysisRecords* out = nullptr) {
  LJSONSchemaAnalysisRecords records;
  records.loader = loader;
  // The identifiers and anchors gathered while loading must be in the records before the analysis
  // starts, since references are resolved during it.
  records.referenceSets = s.sets;
  LJSONSchemaIssueList issues;
  LJSONSchemaIssueIndex index;
  AnalyzeSchemaNode(s.top(), records, issues, index);
  // Whatever the walk enters it must leave again, even when a cycle or a failed reference cuts it
  // short.
  EXPECT_TRUE(records.walkStack.empty());
  EXPECT_TRUE(records.activeSet.empty());
  std::vector<std::string> list;
  for (const LJSONSchemaIssue& issue : issues) {
    if (IsReferenceCheckCode(issue.code))
      list.push_back(A(issue.schemaPointer) + " " + std::to_string(issue.code) + " " +
                     A(issue.message));
  }
  // Makes the result independent of the order in which nodes are walked.
  std::sort(list.begin(), list.end());
  // The records are handed over last, because nothing may read them after the move.
  if (out) *out = std::move(records);
  return list;
}

// Reads schema files and counts how often each one is asked for.
class CountingFileLoader : public LFileDocumentLoader {
public:
  std::map<std::u16string, int> requests;
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override {
    // Counted before the read, so a failed request counts as well.
    ++requests[std::u16string(location)];
    return LFileDocumentLoader::LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB);
  }
};

// Loads a schema file of the reference fixtures.
LoadedSchema LoadFile(const std::string& path) {
  LFileDocumentLoader files;
  std::u16string text, error;
  LoadedSchema s;
  EXPECT_TRUE(files.LoadDocument(U(path), text, error, false, 0)) << A(error);
  bool wellFormed = false;
  auto doc = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  EXPECT_TRUE(doc && wellFormed) << path;
  // The file's path becomes the schema's location, the base for its relative references. If
  // parsing failed, root stays null and top() returns null, which callers check.
  if (doc) s.root = CreateSchemaFromJSONDocument(doc.get(), U(path), true, s.sets);
  return s;
}

}  // namespace

TEST(SchemaReferenceChecksTest, SelfReferenceIsWalkedOnceMore) {
  auto s = Load(R"({"$schema": "http://json-schema.org/draft-07/schema#", "$ref": "#"})");
  EXPECT_EQ(Analyze(s), std::vector<std::string>{"/$ref 6 Recursive reference #"});
}

TEST(SchemaReferenceChecksTest, RefSiblingsPerDraft) {
  // The repeated "x" triggers the ambiguous keyword issue in both drafts. In draft-07 only
  // "properties" is reported as ignored beside "$ref"; "definitions" and "title" are not.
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
  // The loader holds no documents, so loading "missing.json" fails. The message shows it resolved
  // against the folder of "/schemas/main.json"; the "#/definitions/missing" reference stays within
  // the loaded schema.
  MemoryDocumentLoader loader;
  EXPECT_EQ(Analyze(s, &loader),
            (std::vector<std::string>{
                "/properties/a/$ref 5 Can't resolve schema location #/definitions/missing",
                "/properties/b/$ref 5 Can't load schema from /schemas/missing.json"}));
  // A "$dynamicRef" is reported under the name "$recursiveRef", in the pointer as well as in the
  // message.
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
  LJSONSchemaAnalysisRecords records;
  Analyze(s, nullptr, &records);
  LJSONSchemaNode* used = FindSchemaNodeByPointer(s.root.get(), u"#/definitions/used");
  // Only resolved targets enter this set: neither the "unused" definition nor a null for the
  // missing one.
  EXPECT_EQ(records.referencedSet, std::set<LJSONSchemaNode*>{used});
  EXPECT_EQ(records.referencePairs.size(), 2u);
  // A pair joins the schema holding the "$ref" with its target; a reference that cannot be
  // resolved is still recorded, with a null target.
  EXPECT_EQ(records.referencePairs.count(
                {FindSchemaNodeByPointer(s.root.get(), u"#/properties/b"), nullptr}),
            1u);
}

TEST(SchemaReferenceChecksTest, CyclesAcrossDocumentsEnd) {
  const std::string path = kRefs + "/cycle-a.json";
  const LoadedSchema s = LoadFile(path);
  ASSERT_NE(s.top(), nullptr);
  CountingFileLoader files;
  std::vector<std::string> issues = Analyze(s, &files);
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(issues.empty());
  for (const auto& issue : issues)
    EXPECT_NE(issue.find(" 6 Recursive reference cycle-"), std::string::npos) << issue;
  // Each document of the cycle is read once, however often the walk comes back to it.
  for (const auto& [location, count] : files.requests) EXPECT_EQ(count, 1) << A(location);
  // Shows that the second document was really requested, so the counts above were not checked on
  // an empty map.
  EXPECT_EQ(files.requests.count(U(kRefs + "/cycle-b.json")), 1u);
}

TEST(SchemaReferenceChecksTest, SubSchemaWalkFollowsReferencesIntoOtherDocuments) {
  const std::string path = kRefs + "/cycle-a.json";
  const LoadedSchema s = LoadFile(path);
  ASSERT_NE(s.top(), nullptr);
  LFileDocumentLoader files;
  LJSONSchemaSubSchemaWalk walk;
  walk.loader = &files;
  walk.referenceSets = s.sets;
  std::set<LJSONSchemaNode*> visited;
  const std::u16string location = U(path);
  s.top()->WalkSubSchemas(location, walk, visited, nullptr);
  EXPECT_TRUE(walk.walkStack.empty());
  const std::u16string other = U(kRefs + "/cycle-b.json");
  // Checked before the lookup below, because operator[] would quietly insert an empty set for a
  // missing location.
  ASSERT_EQ(walk.pointerLists.count(other), 1u);
  // The empty pointer stands for the whole document. Each document's pointers are listed under its
  // own location, even though the walk started in the other one.
  EXPECT_EQ(walk.pointerLists[other], (std::set<std::u16string>{u"", u"/properties/a"}));
  EXPECT_EQ(walk.pointerLists[location], (std::set<std::u16string>{u"", u"/properties/b"}));
}
