// The JSON-Schema-Test-Suite as a test of the validator: every test of drafts
// 4, 6, 7, 2019-09 and 2020-12 is run and counted, required, optional and
// format tests apart. A required test that fails is a regression unless it is
// listed, with its reason, in testsuite-expected-failures.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "jsonschema/validator/StreamingValidation.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(testsupport::TestSuitesDir()) / "JSON-Schema-Test-Suite";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Serves the suite's remotes under http://localhost:1234/ and the
// meta-schemas from the build.
class SuiteLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error, bool,
                    int) override {
    std::u16string uri(location);
    const size_t hash = uri.find(u'#');
    if (hash != std::u16string::npos) uri.resize(hash);
    fs::path file;
    const std::u16string remote = u"http://localhost:1234/";
    if (uri.rfind(remote, 0) == 0) {
      file = kSuite / "remotes" / Utf16ToUtf8(uri.substr(remote.size()));
    } else {
      const std::u16string meta = MetaSchemaFileForURI(uri, Utf8ToUtf16(testsupport::SchemasDir()));
      if (meta.empty()) {
        error = u"Not served: " + uri;
        return false;
      }
      file = Utf16ToUtf8(meta);
    }
    if (!fs::is_regular_file(file)) {
      error = u"Missing: " + uri;
      return false;
    }
    text = Utf8ToUtf16(ReadFile(file));
    return true;
  }
};

struct DraftFolder {
  const char* folder;
  int32_t draft;          // forced for drafts 4, 6 and 7
  const char* schemaURI;  // put into root schemas that name none
};

const DraftFolder kDrafts[] = {
    {"draft4", kSchemaDraft04, "http://json-schema.org/draft-04/schema#"},
    {"draft6", kSchemaDraft06, "http://json-schema.org/draft-06/schema#"},
    {"draft7", kSchemaDraft07, "http://json-schema.org/draft-07/schema#"},
    {"draft2019-09", kSchemaDraftUnknown, nullptr},
    {"draft2020-12", kSchemaDraftUnknown, nullptr},
};

enum Category { kRequired, kOptional, kFormat };
const char* const kCategoryNames[] = {"required", "optional", "format"};

struct Counts {
  int passed = 0;
  int total = 0;
};

// "draft/file|group|test" of every required test expected to fail.
std::set<std::string> ReadExpectedFailures() {
  std::set<std::string> keys;
  std::ifstream in(fs::path(testsupport::ValidatorTestDir()) / "testsuite-expected-failures.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t reason = line.find("  # ");
    if (reason != std::string::npos) line.resize(reason);
    keys.insert(line);
  }
  return keys;
}

std::unique_ptr<LJSONNodeDoc> AsDocument(const LJSONNode* value) {
  auto doc = std::make_unique<LJSONNodeDoc>();
  std::unique_ptr<LJSONNode> copy = value->DeepCopy();
  copy->name.clear();
  copy->parent = doc.get();
  doc->AddChild(copy.release());
  return doc;
}

// True when the run judged the data valid. For the format tests of 2019-09
// and later a format warning counts as a failure (format as an assertion).
bool RunCase(LJSONSchemaNode* schema, const LJSONSchemaReferenceSets& sets, int32_t draft,
             const LJSONNode* data, bool formatAsserts) {
  std::unique_ptr<LJSONNodeDoc> instance = AsDocument(data);
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(schema, draft, sets);
  SuiteLoader loader;
  LJSONSchemaSubSchemaResultList results;
  LValidationFixList fixes;
  validator.Validate(instance.get(), &loader, results, false, fixes);
  std::vector<const LJSONSchemaSubSchemaResult*> pending;
  for (const auto& result : results) pending.push_back(&result);
  while (!pending.empty()) {
    const LJSONSchemaSubSchemaResult* result = pending.back();
    pending.pop_back();
    for (const auto& message : result->messages) {
      if (message.first == kSubSchemaMessageError) return false;
      if (formatAsserts && result->keyword == u"format") return false;
    }
    for (const auto& nested : result->nested) pending.push_back(&nested);
  }
  return true;
}

// One test of the suite with the schema it runs against.
struct SuiteCase {
  const DraftFolder* draft = nullptr;
  Category category = kRequired;
  std::string key;  // "draft/file|group|test"
  LJSONSchemaNode* schema = nullptr;
  const LJSONSchemaReferenceSets* sets = nullptr;
  const LJSONNode* data = nullptr;
  bool expectValid = false;
};

// Calls `each` for every test of every draft, file by file in name order.
// Root schemas of drafts 4, 6 and 7 that name no draft get theirs. After
// the last test of a draft `draftDone` is called with it.
void ForEachSuiteCase(const std::function<void(const SuiteCase&)>& each,
                      const std::function<void(const DraftFolder&)>& draftDone = {}) {
  for (const DraftFolder& draft : kDrafts) {
    const fs::path root = kSuite / "tests" / draft.folder;
    std::vector<std::pair<fs::path, Category>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".json") continue;
      const fs::path relative = fs::relative(entry.path(), root);
      const std::string first = relative.begin()->string();
      Category category = kRequired;
      if (first == "optional")
        category = relative.parent_path().filename() == "format" ? kFormat : kOptional;
      files.emplace_back(entry.path(), category);
    }
    std::sort(files.begin(), files.end());
    for (const auto& [file, category] : files) {
      bool wellFormed = false;
      auto groups =
          ParseJSONTextToTree(std::u16string_view(Utf8ToUtf16(ReadFile(file))), true, wellFormed);
      ASSERT_TRUE(groups && wellFormed && groups->GetChildCount() == 1) << file;
      const std::string name =
          std::string(draft.folder) + "/" + fs::relative(file, root).generic_string();
      for (LJSONNode* group : groups->GetChild(0)->children) {
        std::u16string groupText;
        group->GetStringMember(u"description", groupText);
        LJSONNode* schemaJSON = group->FindChildByName(u"schema");
        LJSONNode* tests = group->FindChildByName(u"tests");
        if (!schemaJSON || !tests) continue;
        std::unique_ptr<LJSONNodeDoc> schemaDoc = AsDocument(schemaJSON);
        LJSONNode* top = schemaDoc->GetChild(0);
        if (draft.schemaURI && top->kind == kJSONNodeKindObject &&
            !top->FindChildByName(u"$schema")) {
          auto member = CreateJSONValueNode(kJSONValueString, u"$schema");
          member->valueText = Utf8ToUtf16(draft.schemaURI);
          member->parent = top;
          top->InsertChildAt(member.release(), 0);
        }
        LJSONSchemaReferenceSets sets;
        std::unique_ptr<LJSONSchemaNode> schema =
            CreateSchemaFromJSONDocument(schemaDoc.get(), u"", true, sets);
        ASSERT_TRUE(schema) << name;
        for (LJSONNode* test : tests->children) {
          std::u16string testText;
          test->GetStringMember(u"description", testText);
          SuiteCase c;
          c.draft = &draft;
          c.category = category;
          c.key = name + "|" + Utf16ToUtf8(groupText) + "|" + Utf16ToUtf8(testText);
          c.schema = schema.get();
          c.sets = &sets;
          c.data = test->FindChildByName(u"data");
          test->GetBooleanMember(u"valid", c.expectValid);
          if (c.data) each(c);
        }
      }
    }
    if (draftDone) draftDone(draft);
  }
}

// The JSON text of a test's data.
std::u16string DataText(const LJSONNode* data) {
  std::unique_ptr<LJSONNode> copy = data->DeepCopy();
  copy->name.clear();
  std::u16string text;
  SerializeJSONNode(copy.get(), text, 0, u"");
  return text;
}

// The errors and notes of a run, each once with its count.
std::map<std::pair<int, std::u16string>, int> MessagesOf(
    const LJSONSchemaSubSchemaResultList& results) {
  std::map<std::pair<int, std::u16string>, int> messages;
  std::vector<const LJSONSchemaSubSchemaResult*> pending;
  for (const auto& result : results) pending.push_back(&result);
  while (!pending.empty()) {
    const LJSONSchemaSubSchemaResult* result = pending.back();
    pending.pop_back();
    for (const auto& [kind, text] : result->messages) ++messages[{kind, text}];
    for (const auto& nested : result->nested) pending.push_back(&nested);
  }
  return messages;
}

// True when the streaming run judged the data valid, as RunCase counts.
bool RunStreamingCase(const SuiteCase& c, bool formatAsserts) {
  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(c.schema, c.draft->draft, *c.sets);
  SuiteLoader loader;
  const LJSONSchemaStreamingResult outcome =
      validator.ValidateLargeInstance(DataText(c.data), false, &loader);
  if (!outcome.wellFormed || validator.PassedEvaluationBound()) return false;
  for (const auto& [message, count] : MessagesOf(outcome.results))
    if (message.first == kSubSchemaMessageError) return false;
  if (formatAsserts) {
    std::vector<const LJSONSchemaSubSchemaResult*> pending;
    for (const auto& result : outcome.results) pending.push_back(&result);
    while (!pending.empty()) {
      const LJSONSchemaSubSchemaResult* result = pending.back();
      pending.pop_back();
      if (result->keyword == u"format" && !result->messages.empty()) return false;
      for (const auto& nested : result->nested) pending.push_back(&nested);
    }
  }
  return true;
}

}  // namespace

// Every scalar instance of the suite, against its schema: the streaming run,
// which decides most scalars without the tree evaluator, reports what the
// tree walk reports. (It names the value in its "enum" message.)
TEST(JSONSchemaTestSuite, ScalarInstancesStreamAsTheTreeFinds) {
  TESLOOM_REQUIRE_TEST_SUITE(kSuite / "tests");
  ForEachSuiteCase([](const SuiteCase& c) {
    if (c.data->kind != kJSONNodeKindValue) return;
    SuiteLoader loader;
    LJSONSchemaValidatorDraft4 treeRun;
    treeRun.SetRootSchema(c.schema, c.draft->draft, *c.sets);
    std::unique_ptr<LJSONNodeDoc> instance = AsDocument(c.data);
    LJSONSchemaSubSchemaResultList tree;
    LValidationFixList fixes;
    treeRun.Validate(instance.get(), &loader, tree, false, fixes);
    LJSONSchemaValidatorDraft4 streamRun;
    streamRun.SetRootSchema(c.schema, c.draft->draft, *c.sets);
    const LJSONSchemaStreamingResult streamed =
        streamRun.ValidateLargeInstance(DataText(c.data), false, &loader);
    auto expected = MessagesOf(tree);
    auto got = MessagesOf(streamed.results);
    // The enum message is the one the modes word apart.
    for (auto* messages : {&expected, &got})
      for (auto it = messages->begin(); it != messages->end();)
        it = it->first.second.find(u"not found in enum array") != std::u16string::npos
                 ? messages->erase(it)
                 : std::next(it);
    EXPECT_EQ(got, expected) << c.key;
  });
}

// Every required test through the streaming run: it gives the expected
// verdict wherever the tree walk does, that is except where the expected
// failures list a test (whose verdict it may give either way).
TEST(JSONSchemaTestSuite, RequiredTestsStreamToTheTreeVerdict) {
  TESLOOM_REQUIRE_TEST_SUITE(kSuite / "tests");
  const std::set<std::string> expected = ReadExpectedFailures();
  Counts counts;
  ForEachSuiteCase(
      [&](const SuiteCase& c) {
        if (c.category != kRequired) return;
        const bool passed = RunStreamingCase(c, false) == c.expectValid;
        ++counts.total;
        if (passed) ++counts.passed;
        if (!passed && expected.count(c.key) == 0) ADD_FAILURE() << "streamed: " << c.key;
      },
      [&](const DraftFolder& draft) {
        std::printf("%-13s  streamed required %d/%d\n", draft.folder, counts.passed, counts.total);
        counts = Counts();
      });
}

TEST(JSONSchemaTestSuite, RequiredTestsDoNotRegress) {
  TESLOOM_REQUIRE_TEST_SUITE(kSuite / "tests");
  const std::set<std::string> expected = ReadExpectedFailures();
  const bool verbose = std::getenv("TESLOOM_SUITE_VERBOSE") != nullptr;
  std::set<std::string> unexpectedlyPassing;
  std::vector<std::string> regressions;
  Counts counts[3];
  ForEachSuiteCase(
      [&](const SuiteCase& c) {
        const bool formatAsserts = c.category == kFormat && c.draft->draft == kSchemaDraftUnknown;
        const bool passed =
            RunCase(c.schema, *c.sets, c.draft->draft, c.data, formatAsserts) == c.expectValid;
        Counts& count = counts[c.category];
        ++count.total;
        if (passed) ++count.passed;
        if (c.category != kRequired) {
          // TESLOOM_SUITE_VERBOSE=1 lists the optional and format tests that fail.
          if (!passed && verbose)
            std::printf("fails (%s): %s\n", kCategoryNames[c.category], c.key.c_str());
          return;
        }
        const bool listed = expected.count(c.key) != 0;
        if (!passed && !listed) regressions.push_back(c.key);
        if (passed && listed) unexpectedlyPassing.insert(c.key);
      },
      [&](const DraftFolder& draft) {
        std::printf("%-13s", draft.folder);
        for (int i = 0; i < 3; ++i) {
          std::printf("  %s %d/%d", kCategoryNames[i], counts[i].passed, counts[i].total);
          counts[i] = Counts();
        }
        std::printf("\n");
      });
  for (const std::string& key : unexpectedlyPassing)
    std::printf("passes now, drop it from the expected failures: %s\n", key.c_str());
  for (const std::string& key : regressions) ADD_FAILURE() << "regression: " << key;
}
