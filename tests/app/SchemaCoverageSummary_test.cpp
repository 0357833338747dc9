// The summary of a coverage run of a tiny collection: the locations its data
// reached are left out of the uncovered list, the full list has them all,
// and a stop during the summary shortens only the uncovered list.

#include "app/schematools/SchemaCoverageSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/LJSONSchemaTestingEnvironment.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<std::string> Strings(LJSONNode* tree, const char16_t* pointer) {
  std::vector<std::string> texts;
  LJSONNode* array = FindJSONNodeByPointer(tree, pointer);
  if (array == nullptr) return {"<none>"};
  for (std::size_t i = 0; i < array->GetChildCount(); ++i)
    texts.push_back(Utf16ToUtf8(static_cast<LJSONNodeValue*>(array->GetChild(i))->valueText));
  return texts;
}

class CoverageSummary : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.Write("schema.json", R"({"type": "object", "properties": {"a": {"type": "integer"},)"
                                 R"( "b": {"type": "string"}}})");
    folder_.Write("data/one.json", R"({"a": 1})");
    // This text would reach /properties/b if it were read. The pattern *.json keeps it out, which
    // is what leaves b uncovered.
    folder_.Write("data/skip.txt", R"({"b": "x"})");
    collection_.id = 7;
    collection_.name = u"orders";
    collection_.schemaPath = Utf8ToUtf16((folder_.path() / "schema.json").string());
    collection_.testFolder = Utf8ToUtf16((folder_.path() / "data").string());
    collection_.includePattern = u"*.json";
    environment_.testingFolder = Utf8ToUtf16((folder_.path() / "testing").string());
    std::int32_t passed = 0;
    std::u16string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
    // finished run whose results are in environment_.
    ASSERT_TRUE(environment_.RunSchemaTestCollection(&collection_, &loader_, nullptr, nullptr,
                                                     passed, true, nullptr, &error))
        << Utf16ToUtf8(error);
    // One schema file was used, so the run leaves one entry in the map.
    ASSERT_EQ(environment_.endpointMap.size(), 1u);
  }
  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The tree can
  // therefore come back null, and the callers check it before use.
  std::unique_ptr<LJSONNode> Parse(const std::u16string& text) {
    bool wellFormed = false;
    auto tree = ParseJSONTextToTree(text, true, wellFormed);
    EXPECT_TRUE(tree && wellFormed) << Utf16ToUtf8(text);
    return tree;
  }

  testsupport::TempFolder folder_{"coverage-summary"};
  LQuorriSchemaTestingEntry collection_;
  LJSONSchemaTestingEnvironment environment_;
  LFileDocumentLoader loader_;
};

TEST_F(CoverageSummary, TheUncoveredListLeavesOutWhatTheDataReached) {
  auto tree = Parse(BuildCoverageSummaryText(collection_, environment_, u"2026-12-17T01:00:00"));
  ASSERT_TRUE(tree);
  LJSONNode* root = tree.get();
  const struct {
    const char16_t* pointer;
    const char* value;
  } plain[] = {{u"/title", "JSON Schema coverage summary"},
               {u"/test", "orders"},
               {u"/include-pattern", "*.json"},
               {u"/date", "2026-12-17T01:00:00"}};
  for (const auto& p : plain) {
    // The cast comes before the null check, which is fine: casting a null pointer gives null
    // again.
    auto* node = static_cast<LJSONNodeValue*>(FindJSONNodeByPointer(root, p.pointer));
    ASSERT_NE(node, nullptr) << Utf16ToUtf8(p.pointer);
    EXPECT_EQ(Utf16ToUtf8(node->valueText), p.value);
  }
  EXPECT_EQ(Strings(root, u"/schema-locations-no-coverage/schema-resources/0/locations"),
            (std::vector<std::string>{"/properties/b"}))
      << "only b was never reached: the .txt file is not included";
  // The empty string is the JSON Pointer of the schema root. The object in one.json reached it and
  // its member a reached /properties/a, so these two are missing from the uncovered list above.
  EXPECT_EQ(Strings(root, u"/schema-locations-full-set/schema-resources/0/locations"),
            (std::vector<std::string>{"", "/properties/a", "/properties/b"}));
  auto* path = static_cast<LJSONNodeValue*>(
      FindJSONNodeByPointer(root, u"/schema-locations-full-set/schema-resources/0/path"));
  ASSERT_NE(path, nullptr);
  // The folder is a temporary one with a changing name, so the check looks for the file name
  // alone.
  EXPECT_NE(Utf16ToUtf8(path->valueText).find("schema.json"), std::string::npos);
  EXPECT_EQ(Utf16ToUtf8(CoverageResultsName(collection_.name)), "orders-coverage-results.json");
}

TEST_F(CoverageSummary, AStopDuringTheSummaryShortensOnlyTheUncoveredList) {
  // The callback answers false from its first call, which asks for a stop before a schema resource
  // is listed as uncovered. With b unreached, a full run would have listed one.
  auto tree = Parse(BuildCoverageSummaryText(collection_, environment_, u"now",
                                             [](const std::u16string&) { return false; }));
  ASSERT_TRUE(tree);
  LJSONNode* uncovered =
      FindJSONNodeByPointer(tree.get(), u"/schema-locations-no-coverage/schema-resources");
  ASSERT_NE(uncovered, nullptr);
  EXPECT_EQ(uncovered->GetChildCount(), 0u);
  // The same three locations as without a stop: the root, /properties/a and /properties/b.
  EXPECT_EQ(Strings(tree.get(), u"/schema-locations-full-set/schema-resources/0/locations").size(),
            3u);
}

}  // namespace
