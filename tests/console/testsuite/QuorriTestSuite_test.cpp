// The JSON-Schema-Test-Suite through the console program: each test group's
// schema and data are written to files and validated with `Quorri -v -s`, and
// every verdict must be the one the validator gives in process for the same
// files. The program is the build without the sanitizers (the validator runs
// under them in this process): a thousand sanitized starts cost minutes of
// processor time for what the in-process run already checks. The suite's remote schemas are served
// by the loopback server, the meta-schemas come from the build: no test needs the network.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/StringConvert.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/SerializeJSONNode.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONValidatorBuiltIn.h"
#include "tests/console/QuorriRun.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(testsupport::TestSuitesDir()) / "JSON-Schema-Test-Suite";
// Where the suite's schemas expect their remotes.
const std::string kRemoteBase = "http://localhost:1234/";
constexpr unsigned kParallelRuns = 6;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The remotes with every mention of their base moved to the loopback server.
void CopyRemotes(const fs::path& from, const fs::path& to, const std::string& base) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else if (entry.is_regular_file()) {
      fs::create_directories(target.parent_path());
      WriteWholeFile(target, ReplaceAll(ReadWholeFile(entry.path()), kRemoteBase, base));
    }
  }
}

std::string JSONText(const LJSONNode* value) {
  std::unique_ptr<LJSONNode> copy = value->DeepCopy();
  copy->name.clear();
  std::u16string text;
  SerializeJSONNode(copy.get(), text, 0, u"  ");
  return Utf16ToUtf8(text);
}

struct DraftFolder {
  const char* folder;
  const char* schemaURI;  // put into root schemas that name none
};

const DraftFolder kDrafts[] = {
    {"draft4", "http://json-schema.org/draft-04/schema#"},
    {"draft6", "http://json-schema.org/draft-06/schema#"},
    {"draft7", "http://json-schema.org/draft-07/schema#"},
    {"draft2019-09", nullptr},
    {"draft2020-12", nullptr},
};

enum Category { kRequired, kOptional, kFormat };
const char* const kCategoryNames[] = {"required", "optional", "format"};

struct Group {
  std::string key;  // file|group description
  Category category = kRequired;
  std::string schema;
  std::vector<std::string> data;
  std::vector<bool> expected;
  // Filled by the runs.
  std::vector<int> console;    // 1 valid, 0 invalid, -1 no verdict line
  std::vector<int> inProcess;  // 1 valid, 0 invalid
};

std::vector<Group> ReadGroups(const DraftFolder& draft, const std::string& base) {
  std::vector<Group> groups;
  const fs::path root = kSuite / "tests" / draft.folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, root);
    Category category = kRequired;
    if (relative.begin()->string() == "optional")
      category = relative.parent_path().filename() == "format" ? kFormat : kOptional;
    // One program run per group costs most of a second under the sanitizers:
    // the optional and format groups run in process only (TestSuite_test).
    if (category != kRequired) continue;
    bool wellFormed = false;
    auto parsed = ParseJSONTextToTree(std::u16string_view(Utf8ToUtf16(ReadWholeFile(file))), true,
                                      wellFormed);
    if (!parsed || !wellFormed || parsed->GetChildCount() != 1) {
      ADD_FAILURE() << "unreadable suite file " << file;
      continue;
    }
    for (LJSONNode* entry : parsed->GetChild(0)->children) {
      LJSONNode* schema = entry->FindChildByName(u"schema");
      LJSONNode* tests = entry->FindChildByName(u"tests");
      if (!schema || !tests) continue;
      Group group;
      std::u16string description;
      entry->GetStringMember(u"description", description);
      group.key = relative.generic_string() + "|" + Utf16ToUtf8(description);
      group.category = category;
      if (draft.schemaURI && schema->kind == kJSONNodeKindObject &&
          !schema->FindChildByName(u"$schema")) {
        auto member = CreateJSONValueNode(kJSONValueString, u"$schema");
        member->valueText = Utf8ToUtf16(draft.schemaURI);
        member->parent = schema;
        schema->InsertChildAt(member.release(), 0);
      }
      group.schema = ReplaceAll(JSONText(schema), kRemoteBase, base);
      for (LJSONNode* test : tests->children) {
        const LJSONNode* data = test->FindChildByName(u"data");
        if (!data) continue;
        bool valid = false;
        test->GetBooleanMember(u"valid", valid);
        group.data.push_back(JSONText(data));
        group.expected.push_back(valid);
      }
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

// Runs one group through Quorri and in process, in its own folder.
void RunGroup(Group& group, const fs::path& folder) {
  fs::create_directories(folder);
  WriteWholeFile(folder / "schema.json", group.schema);
  std::vector<std::string> args = {"-v", "-s", "schema.json"};
  for (size_t i = 0; i < group.data.size(); ++i) {
    const std::string name = "d" + std::to_string(i) + ".json";
    WriteWholeFile(folder / name, group.data[i]);
    args.push_back(name);
  }
  const QuorriResult run = RunQuorriProgram(testsupport::QuorriPlainProgram(), args, folder);
  LJSONValidatorBuiltIn validator;
  validator.Initialize(nullptr, nullptr, false);
  for (size_t i = 0; i < group.data.size(); ++i) {
    const std::string name = "d" + std::to_string(i) + ".json";
    int verdict = -1;
    if (run.out.find("\n" + name + "; valid\n") != std::string::npos) verdict = 1;
    if (run.out.find("\n" + name + "; invalid\n") != std::string::npos) verdict = 0;
    group.console.push_back(verdict);
    LValidateRequest request;
    request.path = Utf8ToUtf16((folder / name).string());
    request.externalSchema = Utf8ToUtf16((folder / "schema.json").string());
    std::unique_ptr<LValidateResults> results = validator.Validate(request);
    group.inProcess.push_back(results && results->done && results->valid ? 1 : 0);
  }
}

class QuorriTestSuite : public testing::TestWithParam<DraftFolder> {};

TEST_P(QuorriTestSuite, GivesTheVerdictsOfTheValidatorInProcess) {
  const DraftFolder& draft = GetParam();
  if (!fs::is_directory(kSuite / "tests")) TESLOOM_ENVIRONMENT_SKIP("no test suite at " << kSuite);
  TempFolder dir;
  fs::create_directories(dir / "remotes");
  testsupport::TestHttpServer server({"--files", (dir / "remotes").string()});
  ASSERT_TRUE(server.running());
  const std::string base = server.Url("/files/");
  CopyRemotes(kSuite / "remotes", dir / "remotes", base);
  SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir()));

  std::vector<Group> groups = ReadGroups(draft, base);
  ASSERT_FALSE(groups.empty());
  // Some thousand short runs: the leak check at the end of each would take
  // most of their time; the other tests of the program run it.
  const testsupport::ScopedEnv noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kParallelRuns; ++w)
    workers.emplace_back([&] {
      for (size_t i = next++; i < groups.size(); i = next++)
        RunGroup(groups[i], dir / ("g" + std::to_string(i)));
    });
  for (std::thread& worker : workers) worker.join();
  SetSchemasFolder(u"");

  int console[3] = {}, inProcess[3] = {}, total[3] = {};
  for (const Group& group : groups) {
    for (size_t i = 0; i < group.data.size(); ++i) {
      const int expected = group.expected[i] ? 1 : 0;
      total[group.category] += 1;
      console[group.category] += group.console[i] == expected;
      inProcess[group.category] += group.inProcess[i] == expected;
      EXPECT_EQ(group.console[i], group.inProcess[i])
          << draft.folder << "/" << group.key << " test " << i;
    }
  }
  std::printf("%-13s", draft.folder);
  for (int c = 0; c < 3; ++c)
    std::printf("  %s console %d/%d in process %d/%d", kCategoryNames[c], console[c], total[c],
                inProcess[c], total[c]);
  std::printf("\n");
  for (int c = 0; c < 3; ++c) EXPECT_EQ(console[c], inProcess[c]) << kCategoryNames[c];
}

INSTANTIATE_TEST_SUITE_P(Drafts, QuorriTestSuite, testing::ValuesIn(kDrafts), [](const auto& info) {
  std::string name = info.param.folder;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
