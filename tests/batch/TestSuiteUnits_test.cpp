// The public JSON-Schema-Test-Suite through test-suite units, as a batch
// settings file describes them: every required case gives one finding, and
// every mismatch must be one the validator is known to fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "batch/JSONSchemaTestTasks.h"
#include "batch/LBatchValidation.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "jsonschema/model/MetaSchemas.h"
#include "tests/batch/BatchTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSuiteFolder.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSuite = fs::path(testsupport::TestSuitesDir()) / "JSON-Schema-Test-Suite";

// Files, with the suite's remotes served under http://localhost:1234/.
class SuiteLoader : public LDocumentLoader {
public:
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override {
    std::u16string uri(location);
    const std::u16string remote = u"http://localhost:1234/";
    if (uri.rfind(remote, 0) == 0) {
      const std::size_t hash = uri.find(u'#');
      if (hash != std::u16string::npos) uri.resize(hash);
      uri = Utf8ToUtf16((kSuite / "remotes").string()) + u"/" + uri.substr(remote.size());
    } else if (std::u16string meta =
                   MetaSchemaFileForURI(uri, Utf8ToUtf16(testsupport::SchemasDir()));
               !meta.empty()) {
      uri = meta;
    }
    return files_.LoadDocument(uri, text, error, openDocumentsOnly, sizeLimitMB);
  }

private:
  LFileDocumentLoader files_;
};

std::set<std::string> ExpectedFailures() {
  std::set<std::string> keys;
  std::ifstream in(fs::path(testsupport::ValidatorTestDir()) / "testsuite-expected-failures.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (const std::size_t reason = line.find("  # "); reason != std::string::npos)
      line.resize(reason);
    keys.insert(line);
  }
  return keys;
}

// "draft/file|group|test" of the case a finding names ("; Case: /n/tests/m").
std::string CaseKey(const std::string& draft, const fs::path& root,
                    const LValidateResult& finding) {
  const std::u16string& text = finding.description;
  const std::size_t at = text.find(u"; Case: ");
  const std::size_t end = text.find(u';', at + 8);
  const std::u16string pointer =
      text.substr(at + 8, end == std::u16string::npos ? end : end - at - 8);
  std::ifstream in(Utf16ToUtf8(finding.file), std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  bool wellFormed = false;
  auto tree = ParseJSONTextToTree(Utf8ToUtf16(content), true, wellFormed);
  std::u16string group, test;
  const std::u16string groupPointer = pointer.substr(0, pointer.find(u"/tests/"));
  if (LJSONNode* node = FindJSONNodeByPointer(tree.get(), groupPointer))
    node->GetStringMember(u"description", group);
  if (LJSONNode* node = FindJSONNodeByPointer(tree.get(), pointer))
    node->GetStringMember(u"description", test);
  return draft + "/" + fs::relative(Utf16ToUtf8(finding.file), root).generic_string() + "|" +
         Utf16ToUtf8(group) + "|" + Utf16ToUtf8(test);
}

}  // namespace

TEST(TestSuiteUnits, RequiredTestsOfEveryDraftGiveTheirVerdicts) {
  TESLOOM_REQUIRE_TEST_SUITE(kSuite / "tests");
  // The meta-schemas of the build: each group's schema is checked against
  // its draft's, as an installed program checks it.
  SetSchemasFolder(Utf8ToUtf16(testsupport::SchemasDir()));
  const std::set<std::string> expected = ExpectedFailures();
  const struct {
    const char* folder;
    int draft;
  } drafts[] = {
      {"draft4", 0}, {"draft6", 1}, {"draft7", 2}, {"draft2019-09", 3}, {"draft2020-12", 4}};
  std::string xml = "<batch_settings><batch_units>";
  for (const auto& d : drafts)
    xml += "<batch_unit type='json-schema-test-suite'><folder_settings folder='" +
           (kSuite / "tests" / d.folder).string() +
           "' subfolders='true'/><file_extensions><extension>json</extension>"
           "</file_extensions></batch_unit>";
  xml += "</batch_units></batch_settings>";
  const auto parser = ParseXMLText(xml);
  LBatchSettings settings;
  ASSERT_TRUE(settings.ReadXML(parser->getDocument()));
  std::size_t index = 0;
  for (const auto& unit : settings.GetBatchUnits()) {
    auto* suite = dynamic_cast<LJSONSchemaTestSuiteBatchUnit*>(unit.get());
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->documentLoader, nullptr) << "a settings file names no loader";
    suite->draft = drafts[index++].draft;
    suite->includeOptionalTests = false;
  }
  SuiteLoader loader;
  LTaskEngine engine;
  LBatchValidation validation(&engine);
  validation.documentLoader = &loader;  // the running program's
  RecordingSink sink;
  ASSERT_TRUE(RunBatchUnit(validation, settings, &sink, LSchematronSettings(), nullptr));
  std::size_t cases = 0, unit = 0;
  std::vector<std::string> regressions;
  for (std::size_t i = 0; i < sink.events.size(); ++i) {
    if (sink.events[i].rfind("begin ", 0) == 0) ++unit;
  }
  EXPECT_EQ(unit, 5u);
  unit = 0;
  std::size_t record = 0;
  for (const std::string& event : sink.events) {
    if (event.rfind("begin ", 0) == 0) {
      ++unit;
      continue;
    }
    ASSERT_EQ(event.rfind("results ", 0), 0u) << event;
    const LValidateResults& results = *sink.records[record++];
    const std::string draft = drafts[unit - 1].folder;
    const fs::path root = kSuite / "tests" / draft;
    EXPECT_EQ(Utf16ToUtf8(results.path).find("/optional/"), std::string::npos);
    for (const auto& finding : results.findings) {
      ++cases;
      if (finding->kind != kValidateResultError) continue;
      const std::string key = CaseKey(draft, root, *finding);
      if (!expected.count(key))
        regressions.push_back(key + ": " + Utf16ToUtf8(finding->description));
    }
  }
  EXPECT_GT(cases, 3000u);
  for (const std::string& key : regressions) ADD_FAILURE() << "regression: " << key;
  SetSchemasFolder(u"");
}
