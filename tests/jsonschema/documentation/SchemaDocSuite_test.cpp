/*
 * Runs the documentation generator over the JSON files of the JSON Schema test suite and checks
 * each generated page as plain text. A file is decoded, parsed to a JSON tree, and the "schema"
 * members of its groups are written back to text, loaded as schema trees and turned into HTML. A
 * helper then collects the ids of the page so that duplicates can be counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../model/SchemaTestHelpers.h"
#include "foundation/StringConvert.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/documentation/SchemaDocumentation.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

namespace {

// The values of every id attribute of the page, counted by value.
std::multiset<std::string> IdsOf(const std::string& page) {
  std::multiset<std::string> ids;
  // The leading space in the search text keeps attributes such as data-id out, and the 5 added
  // below is the length of that search text.
  for (size_t at = page.find(" id=\""); at != std::string::npos; at = page.find(" id=\"", at + 1)) {
    const size_t start = at + 5;
    ids.insert(page.substr(start, page.find('"', start) - start));
  }
  return ids;
}

// Every schema of the JSON Schema test suite documents into a page whose ids
// are unique (links and clip paths depend on it) and whose texts stay inert.
TEST(SchemaDocSuite, EverySuiteSchemaGivesAPageWithUniqueIds) {
  const std::filesystem::path suite =
      std::filesystem::path(testsupport::TestSuitesDir()) / "JSON-Schema-Test-Suite" / "tests";
  TESLOOM_REQUIRE_TEST_SUITE(suite);
  size_t schemas = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::u16string text = Utf8ToUtf16(bytes.str());
    bool wellFormed = false;
    auto file = ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    ASSERT_TRUE(file && wellFormed) << entry.path();
    for (LJSONNode* group : file->children[0]->children) {
      LJSONNode* schema = group->FindChildByName(u"schema");
      if (!schema) continue;
      std::u16string member;
      SerializeJSONNode(schema, member, 0, u"");
      // The serialized member starts with its own name, so the value begins after the first colon;
      // the name "schema" holds none itself.
      const std::u16string schemaText = member.substr(member.find(u':') + 1);
      auto tree = LoadTestSchema(schemaText);
      ASSERT_TRUE(tree) << entry.path();
      const std::string page = GenerateSchemaDocumentation(tree.get());
      ++schemas;
      SCOPED_TRACE(entry.path().string() + ": " + Utf16ToUtf8(schemaText));
      EXPECT_EQ(page.substr(page.size() - 7), "</html>");
      EXPECT_EQ(page.find("<script"), std::string::npos);
      const std::multiset<std::string> ids = IdsOf(page);
      for (const std::string& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
    }
  }
  // Without this count a folder that holds no schema would pass with nothing checked.
  EXPECT_GT(schemas, 0u);
}

}  // namespace
