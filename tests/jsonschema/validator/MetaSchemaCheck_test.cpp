// The meta-schema check of schema documents: the drafts' meta-schemas pass
// their own check, the test suite's cases that validate schemas against
// their draft's meta-schema come out as the suite says, and what a draft
// rejects becomes errors with the schema text's place.

#include "jsonschema/validator/MetaSchemaCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

namespace fs = std::filesystem;

namespace {

// Pairs a folder of the suite with the exact URI text expected back from
// MetaSchemaURIForSchemaText. The spelling matters: the URIs up to draft-07 end in "#", the two
// later ones do not.
struct Draft {
  const char* folder;   // of the test suite
  const char16_t* uri;  // its meta-schema
};

constexpr Draft kDrafts[] = {
    {"draft4", u"http://json-schema.org/draft-04/schema#"},
    {"draft6", u"http://json-schema.org/draft-06/schema#"},
    {"draft7", u"http://json-schema.org/draft-07/schema#"},
    {"draft2019-09", u"https://json-schema.org/draft/2019-09/schema"},
    {"draft2020-12", u"https://json-schema.org/draft/2020-12/schema"},
};

// Reads in binary mode so that the bytes arrive unchanged. A file that cannot be opened gives an
// empty string and no error, so callers have to notice that themselves.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The schemas folder is set outside the fixture object, so it is set before each test and replaced
// afterwards; otherwise the setting would carry over into other tests of the same process.
class MetaSchemaCheck : public ::testing::Test {
protected:
  void SetUp() override { SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir())); }
  void TearDown() override { SetSchemasFolder(u""); }

  // True when the check accepts `text`; the findings' texts in `findings`.
  static bool Accepts(const std::u16string& text, std::string* findings = nullptr) {
    std::u16string error;
    const auto results = CheckSchemaAgainstMetaSchema(text, u"s.json", error);
    // A null result means that the check itself could not run, which is different from a rejected
    // schema. Both make this method return false, so without this expectation a broken check would
    // pass for every case that expects an invalid schema.
    EXPECT_TRUE(results) << Utf16ToUtf8(text) << ": " << Utf16ToUtf8(error);
    if (!results) return false;
    EXPECT_TRUE(results->done);
    // The null test on `findings` is part of the loop condition, so callers that want only the
    // verdict skip the loop.
    for (std::uint32_t i = 0; findings && i < results->GetCount(); ++i) {
      const LValidateResultRef f = results->GetAt(i);
      *findings += std::to_string(f->line) + ":" + std::to_string(f->column) + " " +
                   Utf16ToUtf8(f->jsonpointerInstance) + " " + Utf16ToUtf8(f->description) + "\n";
    }
    return results->valid;
  }
};

}  // namespace

// Goes full circle for each draft: the URI gives the file, the file gives the text, and the text
// must give the same URI again before it is checked against itself.
TEST_F(MetaSchemaCheck, EachDraftsMetaSchemaPassesItsOwnCheck) {
  for (const Draft& draft : kDrafts) {
    const std::u16string file = MetaSchemaFileForURI(draft.uri);
    // Ends the test here, because ReadFile would turn an empty path into empty text and the later
    // failures would hide the cause.
    ASSERT_FALSE(file.empty()) << draft.folder;
    const std::u16string text = Utf8ToUtf16(ReadFile(Utf16ToUtf8(file)));
    EXPECT_EQ(MetaSchemaURIForSchemaText(text), draft.uri) << draft.folder;
    std::string findings;
    EXPECT_TRUE(Accepts(text, &findings)) << draft.folder << "\n" << findings;
  }
}

// The suite's groups whose schema is the draft's meta-schema alone: each
// test's data is a schema, valid or not as the test says.
TEST_F(MetaSchemaCheck, TheSuitesSchemaCasesOfEachDraft) {
  const fs::path suite =
      fs::path(testsupport::TestSuitesDir()) / "JSON-Schema-Test-Suite" / "tests";
  // Has to come before the loop, since directory_iterator throws when the folder does not exist.
  TESLOOM_REQUIRE_TEST_SUITE(suite);
  for (const Draft& draft : kDrafts) {
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(suite / draft.folder)) {
      if (entry.path().extension() != ".json") continue;
      bool wellFormed = false;
      const auto document =
          ParseJSONTextToTree(Utf8ToUtf16(ReadFile(entry.path())), true, wellFormed);
      ASSERT_TRUE(document && wellFormed) << entry.path();
      const LJSONNode* groups = document->GetChild(0);
      for (std::size_t g = 0; g < groups->GetChildCount(); ++g) {
        const LJSONNode* group = groups->GetChild(g);
        const LJSONNode* schema = group->FindChildByName(u"schema");
        std::u16string ref;
        // Groups whose schema has no "$ref" text, boolean schemas among them, are not about the
        // meta-schema and are skipped.
        if (!schema || !schema->GetStringMember(u"$ref", ref)) continue;
        const std::size_t members = schema->GetChildCount();
        // The one member is the "$ref" itself; a second is accepted only if it is "$schema". With
        // any other keyword beside the reference, the suite's verdict would not be that of the
        // meta-schema alone.
        const bool onlyRef = members == 1 || (members == 2 && schema->FindChildByName(u"$schema"));
        std::u16string uri = draft.uri;
        if (!onlyRef || (ref != uri && ref + u"#" != uri)) continue;
        const LJSONNode* tests = group->FindChildByName(u"tests");
        for (std::size_t t = 0; tests && t < tests->GetChildCount(); ++t) {
          const LJSONNode* test = tests->GetChild(t);
          bool valid = false;
          ASSERT_TRUE(test->GetBooleanMember(u"valid", valid));
          // Works on a copy because the name and the parent are cleared next: the value has to
          // stand as a document of its own, not as the member "data" of a test, and the parsed
          // suite file stays as it was.
          std::unique_ptr<LJSONNode> data = test->FindChildByName(u"data")->DeepCopy();
          data->name.clear();
          data->parent = nullptr;
          std::u16string text;
          SerializeJSONNode(data.get(), text, 0, u" ");
          // The data names its draft, as a schema document of that draft would.
          ASSERT_EQ(text.front(), u'{');
          // Puts "$schema" in as the first member by dropping the opening brace of the text and
          // writing a new one: {"type": 1} becomes {"$schema": "...","type": 1}.
          text = u"{\"$schema\": \"" + uri + u"\"," + (text.size() > 2 ? text.substr(1) : u"}");
          EXPECT_EQ(Accepts(text), valid) << draft.folder << ": " << Utf16ToUtf8(text);
          ++cases;
        }
      }
    }
    // Guards the filters above: if they matched nothing, no case would run and the test would
    // otherwise pass without checking anything.
    EXPECT_GE(cases, 4) << draft.folder;
  }
}

TEST_F(MetaSchemaCheck, WhatADraftRejectsIsAnErrorAtItsPlace) {
  const struct {
    const char16_t* schema;
    bool valid;
    // Matched against lines of the form "line:column pointer description". The first case expects
    // 3:2 because "minLength" is on the third line after one space, counting from 1. The space
    // after the pointer keeps "#/type " from matching a deeper place such as "#/type/0".
    const char* finding;  // part of the findings
  } cases[] = {
      {u"{\n \"type\": \"strin\",\n \"minLength\": -1,\n \"properties\": [1]\n}", false,
       "3:2 #/minLength "},
      {u"{\"type\": \"strin\"}", false, " #/type "},
      {u"{\"properties\": [1]}", false, " #/properties "},
      {u"{\"$schema\": \"http://json-schema.org/draft-04/schema#\", \"minItems\": 1.5}", false,
       " #/minItems "},
      {u"{\"$schema\": \"https://json-schema.org/draft/2020-12/schema\", \"$defs\": {\"a\": "
       u"{\"maxProperties\": \"2\"}}}",
       false, " #/$defs/a/maxProperties "},
      {u"{\"type\": [\"string\", \"null\"], \"minLength\": 0}", true, ""},
      {u"{}", true, ""},
  };
  for (const auto& c : cases) {
    std::string findings;
    EXPECT_EQ(Accepts(c.schema, &findings), c.valid) << Utf16ToUtf8(c.schema) << "\n" << findings;
    EXPECT_NE(findings.find(c.finding), std::string::npos) << Utf16ToUtf8(c.schema) << "\n"
                                                           << findings;
  }
  // A schema with a meta-schema of its own is not checked here.
  EXPECT_EQ(MetaSchemaURIForSchemaText(u"{\"$schema\": \"http://example.com/my-meta\"}"), u"");
  // An array at the root has no "$schema" member to read, so this must end with no URI rather than
  // fail.
  EXPECT_EQ(MetaSchemaURIForSchemaText(u"[1]"), u"");
}
