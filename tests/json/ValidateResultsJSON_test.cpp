// The JSON form of findings and result sets, compared as written text.

#include "json/ValidateResultsJSON.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "json/SerializeJSONNode.h"

namespace {

// Writes with two blanks per level from level 0, the layout that the expected texts in these tests
// spell out.
std::string Text(LJSONNode* node) {
  std::u16string out;
  SerializeJSONNode(node, out, 0, u"  ");
  return Utf16ToUtf8(out);
}

// Sets just the fields that most cases vary; pointers and xpath are filled in by the test that
// needs them.
std::unique_ptr<LValidateResult> Finding(int kind, std::uint32_t line, std::uint32_t column,
                                         const char16_t* description) {
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = kind;
  finding->line = line;
  finding->column = column;
  finding->SetDescription(description);
  return finding;
}

TEST(LValidateResultToJSON, MembersByKindPositionAndTexts) {
  struct Case {
    const char* name;
    int kind;
    std::uint32_t line, column;
    const char16_t* xpath;
    const char16_t* instance;
    const char16_t* schema;
    const char* expected;
  };
  const Case cases[] = {
      {"error with position and pointers", 2, 3, 7, u"", u"/a", u"#/b",
       "{\n  \"type\": \"error\",\n  \"position\": {\n    \"line\": 3,\n    \"col\": 7\n  },\n"
       "  \"description\": \"Bad \\\"x\\\" &amp; <y>\",\n  \"jsonpointerInstance\": \"/a\",\n"
       "  \"jsonpointerSchema\": \"#/b\"\n}"},
      {"no position for line and column 0", 0, 0, 0, u"", u"", u"",
       "{\n  \"type\": \"undefined\",\n  \"description\": \"Bad \\\"x\\\" &amp; <y>\"\n}"},
      {"position for column alone", 1, 0, 5, u"", u"", u"",
       "{\n  \"type\": \"warning\",\n  \"position\": {\n    \"line\": 0,\n    \"col\": 5\n  },\n"
       "  \"description\": \"Bad \\\"x\\\" &amp; <y>\"\n}"},
      {"message with xpath", 3, 0, 0, u"/r/e[2]", u"", u"",
       "{\n  \"type\": \"message\",\n  \"description\": \"Bad \\\"x\\\" &amp; <y>\",\n"
       "  \"xpath\": \"/r/e[2]\"\n}"},
      {"no type for a fix", 4, 0, 0, u"", u"", u"#/s",
       "{\n  \"description\": \"Bad \\\"x\\\" &amp; <y>\",\n  \"jsonpointerSchema\": \"#/s\"\n}"},
      {"no type for build structure", 5, 0, 0, u"", u"", u"",
       "{\n  \"description\": \"Bad \\\"x\\\" &amp; <y>\"\n}"},
  };
  for (const auto& c : cases) {
    auto finding = Finding(c.kind, c.line, c.column, u"Bad \"x\" &amp; <y>");
    finding->xpath = c.xpath;
    finding->jsonpointerInstance = c.instance;
    finding->jsonpointerSchema = c.schema;
    auto node = ValidateResultToJSON(*finding);
    ASSERT_NE(node, nullptr);
    // The name does not show in the expected text, because a node without an object as parent is
    // written without its key; hence the separate check.
    EXPECT_EQ(node->name, u"result");
    EXPECT_EQ(Text(node.get()), c.expected) << c.name;
  }
}

// Gives the tests a filled result set without findings; a test adds its own and changes the mode
// or time where needed.
class LValidateResultsToJSON : public ::testing::Test {
protected:
  void SetUp() override {
    // The expected times are in UTC, so the zone is fixed before they are formatted. tzset makes
    // the C library read the variable again; the setting holds for the whole process.
    setenv("TZ", "UTC", 1);
    tzset();
    results.path = u"/d/a&amp;b.json";
    results.done = true;
    results.schemaDtdRef = true;
    // Holds a real tab character, which must come out as the escape \t.
    results.general = u"tab\there";
    results.time = 0;
  }
  LValidateResults results;
};

// The arguments after the results are, in order: leave out the time, write it in ISO form, leave
// out the findings, and the limit on findings, where -1 means no limit. Time 0 is the start of
// 1970 in UTC. The finding of kind 4 has neither type nor position, so its object holds the
// description alone.
TEST_F(LValidateResultsToJSON, ValidationWithTimeAndFindings) {
  results.Add(Finding(2, 1, 2, u"first"));
  results.Add(Finding(4, 0, 0, u"fix"));
  auto node = ValidateResultsToJSON(results, false, true, false, -1);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, u"file");
  EXPECT_EQ(Text(node.get()),
            "{\n"
            "  \"path\": \"/d/a&amp;b.json\",\n"
            "  \"done\": true,\n"
            "  \"general\": \"tab\\there\",\n"
            "  \"is_schema\": false,\n"
            "  \"schema_dtd_ref\": true,\n"
            "  \"valid\": false,\n"
            "  \"time\": \"1970-01-01T00:00:00\",\n"
            "  \"results\": [\n"
            "    {\n"
            "      \"type\": \"error\",\n"
            "      \"position\": {\n"
            "        \"line\": 1,\n"
            "        \"col\": 2\n"
            "      },\n"
            "      \"description\": \"first\"\n"
            "    },\n"
            "    {\n"
            "      \"description\": \"fix\"\n"
            "    }\n"
            "  ]\n"
            "}");
  // Array items carry no member name.
  EXPECT_TRUE(node->GetChild(7)->GetChild(0)->name.empty());
}

// In well-formed mode the member well_formed takes the place of is_schema, schema_dtd_ref and
// valid, even though the fixture sets the schema reference flag.
TEST_F(LValidateResultsToJSON, WellFormedModeLocaleTimeAndLimits) {
  results.wellFormedMode = true;
  results.wellFormed = true;
  results.time = 1700000000;
  // With the ISO flag off the time is written in the style of ctime: 1700000000 seconds are
  // 22:13:20 on 14 November 2023 in UTC.
  auto node = ValidateResultsToJSON(results, false, false, false, -1);
  EXPECT_EQ(Text(node.get()),
            "{\n  \"path\": \"/d/a&amp;b.json\",\n  \"done\": true,\n"
            "  \"general\": \"tab\\there\",\n  \"well_formed\": true,\n"
            "  \"time\": \"Tue Nov 14 22:13:20 2023\"\n}");

  // Stops before the closing brace so that each case can append its own end. It has no time
  // member, since the calls from here on leave the time out.
  const std::string head =
      "{\n  \"path\": \"/d/a&amp;b.json\",\n  \"done\": true,\n"
      "  \"general\": \"tab\\there\",\n  \"well_formed\": true";
  // No findings: no "results" even when a limit is given.
  EXPECT_EQ(Text(ValidateResultsToJSON(results, true, true, false, 0).get()), head + "\n}");

  for (int i = 1; i <= 3; ++i) results.Add(Finding(3, 0, 0, u"m"));
  const std::string item =
      "    {\n      \"type\": \"message\",\n      \"description\": \"m\"\n    }";
  struct Case {
    bool omitFindings;
    int limit;
    std::string expected;
  };
  // With three findings present, limit 0 still writes an empty results array, whereas leaving the
  // findings out drops the member entirely. Limit 2 keeps the first two, and -1 writes all three.
  const Case cases[] = {
      {false, 0, head + ",\n  \"results\": []\n}"},
      {false, 2, head + ",\n  \"results\": [\n" + item + ",\n" + item + "\n  ]\n}"},
      {false, -1, head + ",\n  \"results\": [\n" + item + ",\n" + item + ",\n" + item + "\n  ]\n}"},
      {true, -1, head + "\n}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(ValidateResultsToJSON(results, true, true, c.omitFindings, c.limit).get()),
              c.expected)
        << c.omitFindings << " " << c.limit;
  }
}

}  // namespace
