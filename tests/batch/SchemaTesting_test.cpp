// JSON Schema test collections with a real history database, the include
// filter, the finding comparison and the test-suite task.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/JSONSchemaTestTasks.h"
#include "batch/LBatchValidation.h"
#include "batch/LJSONSchemaTestingEnvironment.h"
#include "batch/LQuorriDB.h"
#include "foundation/DocumentLoader.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "tests/batch/BatchTestSupport.h"
#include "tests/batch/QuorriDBFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// The tested interfaces take UTF-16, while file contents, std::filesystem paths and gtest messages
// are handled here as UTF-8, so U and N convert at that border.
std::u16string U(const std::string& text) {
  return Utf8ToUtf16(text);
}
std::string N(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// A function that returns a value cannot use ASSERT_*, so a malformed file is recorded as a
// failure and the test goes on with whatever tree the parser gave.
std::unique_ptr<LJSONNode> ParseFile(const fs::path& path) {
  bool wellFormed = false;
  auto tree = ParseJSONTextToTree(U(ReadWholeFile(path)), true, wellFormed);
  EXPECT_TRUE(wellFormed) << path;
  return tree;
}

std::string Text(LJSONNode* tree, const char16_t* pointer) {
  LJSONNode* node = FindJSONNodeByPointer(tree, pointer);
  if (!node || node->kind != kJSONNodeKindValue) return "<none>";
  return N(static_cast<LJSONNodeValue*>(node)->valueText);
}

// A collection of a schema and a folder of instances, in a settings folder
// with its own history database.
class SchemaTestCollection : public QuorriDBFixture {
protected:
  // XDG_CONFIG_HOME has to be set before DefaultSchemaTestingFolder is asked, because the expected
  // path lies below folder_. A fatal failure in here keeps gtest from running the test body.
  void SetUp() override {
    QuorriDBFixture::SetUp();
    configHome_.emplace("XDG_CONFIG_HOME", folder_);
    ASSERT_TRUE(db_.Open(Folder()));
    environment_.testingFolder = DefaultSchemaTestingFolder();
    ASSERT_EQ(environment_.testingFolder, U(folder_ + "/Tesloom/JSONSchemaTesting"));
    ASSERT_TRUE(fs::is_directory(N(environment_.testingFolder)));
    WriteWholeFile(root_ / "schema.json",
                   R"({"type": "object", "properties": {"n": {"type": "integer"}}})");
    fs::create_directories(root_ / "tests" / "Sub");
    WriteWholeFile(root_ / "tests" / "good.json", R"({"n": 1})");
    // This file breaks the schema, as "x" is no integer. Its subfolder and capital letters also
    // let the tests check that the walk descends and that paths keep their letter case.
    WriteWholeFile(root_ / "tests" / "Sub" / "Bad.json", R"({"n": "x"})");
  }

  // The returned reference points into environment_.collections, so loading the collections again
  // may leave it dangling. Tests that change the entry afterwards change the copy in memory and
  // not the database row. Call it once per test, as it expects exactly one collection.
  LQuorriSchemaTestingEntry& Collection(const std::string& options = "") {
    EXPECT_TRUE(db_.InsertTestCollection(u"orders", U((root_ / "schema.json").string()), u"",
                                         U((root_ / "tests").string()), U(options)));
    environment_.LoadSchemaTestCollections(db_);
    EXPECT_EQ(environment_.collections.size(), 1u);
    return environment_.collections.front();
  }

  // The return value tells whether the run took place, and passed receives the outcome of the
  // comparison. A run can thus return true and still give kTestFailed. The false argument is the
  // coverage switch, which the coverage tests set to true.
  bool RunIt(LQuorriSchemaTestingEntry& collection, std::int32_t& passed,
             std::u16string* error = nullptr) {
    return environment_.RunSchemaTestCollection(&collection, &loader_, nullptr, &db_, passed, false,
                                                nullptr, error);
  }

  // Relies on the newest run standing at the front of collection.runs. The caller must keep the
  // returned tree alive for as long as it uses nodes found in it.
  std::unique_ptr<LJSONNode> Newest(const LQuorriSchemaTestingEntry& collection) {
    return ParseFile(N(environment_.GetSchemaTestRunResultsPath(collection.runs.front())));
  }

  // Optional because the variable is set during SetUp and not at construction. Being declared
  // first, it is destroyed last of these members, so the variable stays set while the database and
  // the environment are torn down.
  std::optional<testsupport::ScopedEnv> configHome_;
  LQuorriDB db_;
  LJSONSchemaTestingEnvironment environment_;
  LFileDocumentLoader loader_;
  testsupport::TempFolder files_{"schema-testing"};
  // Initialised from files_, so it must stay declared after it.
  fs::path root_ = files_.path();
};

}  // namespace

// The steps build on each other: every run sees the files and the reference the earlier steps left
// behind, so a step cannot be moved or removed alone.
TEST_F(SchemaTestCollection, RunsAreRecordedAndComparedWithTheReference) {
  LQuorriSchemaTestingEntry& collection = Collection();
  std::int32_t passed = -1;
  ASSERT_TRUE(RunIt(collection, passed));
  EXPECT_EQ(passed, kTestNotCompared) << "no reference yet";
  ASSERT_EQ(collection.runs.size(), 1u);
  EXPECT_GT(collection.runs.front().validationRunId, 0);
  // The count holds a record for each file besides the real findings: 2 files plus the one type
  // error in Bad.json make 3.
  EXPECT_EQ(collection.runs.front().totalFindings, 3) << "two files, one finding";

  // The results file: members in their order, paths with their letter case.
  const std::string first =
      ReadWholeFile(N(environment_.GetSchemaTestRunResultsPath(collection.runs.front())));
  // Holds the offset of the first occurrence of each name, in the expected order, so ascending
  // offsets prove the order of the members.
  std::vector<std::size_t> at;
  for (const char* member :
       {"\"description\"", "\"schema-path\"", "\"schema-pool-id\"", "\"schema-pool-name\"",
        "\"include-pattern\"", "\"include-pattern-regex\"", "\"tests\"", "\"data-instance-path\"",
        "\"data-md5-hash\"", "\"valid\""})
    at.push_back(first.find(member));
  // A missing name gives npos, the largest possible offset. In the middle of the list it breaks
  // the ascending order, but at the end it would still look sorted, hence the separate check of
  // the last entry.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << first;
  EXPECT_EQ(at.back() == std::string::npos, false) << first;
  EXPECT_NE(first.find("Sub/Bad.json"), std::string::npos) << first;
  EXPECT_EQ(first.find("reference-comparison"), std::string::npos) << first;

  ASSERT_TRUE(environment_.SetSchemaTestRunAsReference(&collection.runs.front(), &db_));
  ASSERT_TRUE(collection.runs.front().isReference);

  // Nothing changed: passed.
  ASSERT_TRUE(RunIt(collection, passed));
  EXPECT_EQ(passed, kTestPassed);
  // The same 3 records as in the first run, each found again in the reference.
  EXPECT_EQ(collection.runs.front().unchangedFindings, 3);

  // A changed file, a new one, a malformed one, and a file gone.
  WriteWholeFile(root_ / "tests" / "good.json", R"({"n": 2})");
  WriteWholeFile(root_ / "tests" / "new.json", R"({})");
  WriteWholeFile(root_ / "tests" / "broken.json", R"({"n": )");
  fs::remove(root_ / "tests" / "Sub" / "Bad.json");
  ASSERT_TRUE(RunIt(collection, passed));
  EXPECT_EQ(passed, kTestFailed);
  auto tree = Newest(collection);
  LJSONNode* tests = FindJSONNodeByPointer(tree.get(), u"/0/tests");
  // The three tests are good.json, new.json and broken.json. The removed Bad.json is not listed
  // here but under missing-reference-tests.
  ASSERT_TRUE(tests && tests->GetChildCount() == 3);
  // Keyed by file name so that the checks do not depend on the order of the walk. The pointers
  // belong to tree and are valid until tree is assigned again below.
  std::map<std::string, LJSONNode*> byName;
  for (LJSONNode* test : tests->children) {
    std::u16string path;
    test->GetStringMember(u"data-instance-path", path);
    byName[fs::path(N(path)).filename().string()] = test;
  }
  // Checked before the lookups, since operator[] on an absent name would insert a null pointer.
  ASSERT_EQ(byName.size(), 3u);
  // The new text {"n": 2} changes the hash but is still valid, so the two checks differ for the
  // same file.
  EXPECT_EQ(Text(byName["good.json"], u"/reference-comparison/md5-hash-check"), "different");
  EXPECT_EQ(Text(byName["good.json"], u"/reference-comparison/validation-result-check"), "equal");
  EXPECT_EQ(Text(byName["new.json"], u"/reference-comparison/passed"), "false");
  // No reference test has this path, so the word is written but empty, the same result
  // CompareWithReferenceTest gives when nothing matches.
  EXPECT_EQ(Text(byName["new.json"], u"/reference-comparison/md5-hash-check"), "");
  EXPECT_EQ(Text(byName["broken.json"], u"/valid"), "false") << "a malformed file is a test";
  // The failure to parse is itself stored as a result of the test.
  EXPECT_NE(FindJSONNodeByPointer(byName["broken.json"], u"/results/0"), nullptr);
  EXPECT_NE(Text(tree.get(), u"/0/missing-reference-tests/0").find("Sub/Bad.json"),
            std::string::npos)
      << "the file that is gone is named";

  // Only the file gone: that alone fails the run.
  fs::remove(root_ / "tests" / "new.json");
  fs::remove(root_ / "tests" / "broken.json");
  // Writing the first text again brings back the hash of the reference, so good.json passes once
  // more and cannot be the cause of the failed run.
  WriteWholeFile(root_ / "tests" / "good.json", R"({"n": 1})");
  ASSERT_TRUE(RunIt(collection, passed));
  EXPECT_EQ(passed, kTestFailed);

  // The run items, relative to the test folder.
  LQuorriSchemaTestRun& newest = collection.runs.front();
  // Frees the earlier tree, so the pointers in byName must not be used from here on.
  tree = Newest(collection);
  environment_.LoadSchemaTestRunResults(newest, FindJSONNodeByPointer(tree.get(), u"#/0/tests"));
  ASSERT_EQ(newest.items.size(), 1u);
  EXPECT_EQ(newest.items[0].relativePath, u"good.json");
  // The item passes although its run failed: the state of an item speaks for its own file, and the
  // file that is gone has no item.
  EXPECT_EQ(newest.items[0].state, kTestPassed);
  // The pointer leads to the path member inside the results file, not to a place in the tested
  // instance.
  EXPECT_EQ(newest.items[0].pointer, u"/0/tests/0/data-instance-path");

  // Marking twice leaves one reference and every state cleared; deleting a
  // run leaves its folder.
  const std::size_t runs = collection.runs.size();
  // Four runs exist now and the first one made is the reference. Marking another run has to move
  // the mark, which the count of exactly one reference below proves.
  ASSERT_TRUE(environment_.SetSchemaTestRunAsReference(&collection.runs[1], &db_));
  ASSERT_TRUE(environment_.SetSchemaTestRunAsReference(&collection.runs[1], &db_));
  int references = 0;
  for (const auto& run : collection.runs) {
    references += run.isReference;
    // The states were found against the former reference, so they say nothing about the new one.
    EXPECT_EQ(run.passedState, kTestNotCompared);
  }
  EXPECT_EQ(references, 1);
  // Taken before the deletion, because afterwards runs[0] is a different run.
  const std::u16string resultsPath = environment_.GetSchemaTestRunResultsPath(collection.runs[0]);
  ASSERT_TRUE(environment_.DeleteSchemaTestRun(&collection.runs[0], &db_));
  EXPECT_EQ(collection.runs.size(), runs - 1);
  EXPECT_TRUE(fs::exists(N(resultsPath)));
  // A run that was never recorded has no folder, and the empty path says so.
  EXPECT_EQ(environment_.GetSchemaTestRunResultsPath(LQuorriSchemaTestRun()), u"");
}

// Each step repairs the previous obstacle before it sets up the next one, so that the expected
// error can come from one cause at a time. The changes are made to the entry in memory.
TEST_F(SchemaTestCollection, RunsThatCouldNotLookAtTheFilesAreNotRecorded) {
  // The pattern is an unclosed group, which matters because the options ask for a regular
  // expression.
  LQuorriSchemaTestingEntry& collection =
      Collection(R"({"includePattern": "(", "includePatternRegex": true})");
  std::int32_t passed = -1;
  std::u16string error;
  EXPECT_FALSE(RunIt(collection, passed, &error));
  EXPECT_NE(error.find(u"not a valid regular expression"), std::u16string::npos) << N(error);

  // Without this reset the invalid pattern would still be there when the missing folder is tested.
  collection.includePatternIsRegex = false;
  collection.includePattern.clear();
  collection.testFolder = U((root_ / "missing").string());
  EXPECT_FALSE(RunIt(collection, passed, &error));
  EXPECT_NE(error.find(u"Unable to start batch at"), std::u16string::npos) << N(error);

  // The folder is good again, leaving the missing schema file as the obstacle for both calls
  // below.
  collection.testFolder = U((root_ / "tests").string());
  collection.schemaPath = U((root_ / "no-schema.json").string());
  EXPECT_FALSE(RunIt(collection, passed, &error));
  EXPECT_FALSE(environment_.RunSchemaTestCollection(&collection, &loader_, nullptr, nullptr, passed,
                                                    false, nullptr, &error));
  // Reads the runs afresh from the database, so an empty list shows that nothing was stored and
  // not merely that the list in memory was left alone.
  environment_.LoadSchemaTestRuns(collection, db_);
  EXPECT_TRUE(collection.runs.empty());
}

// The reference's file stays well-formed JSON, but its tests are an object instead of a list. The
// new run still succeeds and is left uncompared, rather than failing with its files reported as
// new.
TEST_F(SchemaTestCollection, AReferenceWhoseTestsCannotBeReadIsNotCompared) {
  LQuorriSchemaTestingEntry& collection = Collection();
  std::int32_t passed = -1;
  ASSERT_TRUE(RunIt(collection, passed));
  ASSERT_TRUE(environment_.SetSchemaTestRunAsReference(&collection.runs.front(), &db_));
  WriteWholeFile(N(environment_.GetSchemaTestRunResultsPath(collection.runs.front())),
                 R"([{"tests": {}}])");
  ASSERT_TRUE(RunIt(collection, passed));
  EXPECT_EQ(passed, kTestNotCompared);
}

TEST_F(SchemaTestCollection, ACoverageTestRecordsNothingAndListsTheSchemaPositions) {
  LQuorriSchemaTestingEntry& collection = Collection();
  // Counts the callbacks for schema positions. It lives on the stack of the test, which outlasts
  // the call it is passed to.
  struct Counter : LJSONSchemaTestingEnvironmentCallbacks {
    void OnEndpoint(const std::u16string&) override { ++count; }
    int count = 0;
  } counter;
  std::int32_t passed = -1;
  // With the coverage switch on, a null database is accepted, since there is no run to store.
  ASSERT_TRUE(environment_.RunSchemaTestCollection(&collection, &loader_, nullptr, nullptr, passed,
                                                   true, &counter));
  EXPECT_EQ(environment_.coverageRecords.size(), 2u);
  std::u16string key = U((root_ / "schema.json").string());
  // The map's keys are normalised paths, so the plain path must go through the same function
  // before the lookup. The count is checked first because operator[] would add an empty set for an
  // unknown key.
  NormalizeFolderPath(key, true);
  ASSERT_EQ(environment_.endpointMap.count(key), 1u);
  // The empty pointer is the schema's root. /properties is absent because it is a container of
  // subschemas and no schema itself.
  EXPECT_EQ(environment_.endpointMap[key], (std::set<std::u16string>{u"", u"/properties/n"}));
  EXPECT_EQ(counter.count, 2);
  environment_.LoadSchemaTestRuns(collection, db_);
  EXPECT_TRUE(collection.runs.empty());
}

// A collection whose schema is a pool: its root entry validates, references
// between the entries resolve, and the coverage walk lists every entry once.
TEST_F(SchemaTestCollection, APoolCollectionValidatesWithTheRootEntry) {
  LJSONSchemaPoolsContainer pools;
  LJSONSchemaPool& pool = pools.pools.emplace_back(u"pool-1");
  pool.title = u"Orders pool";
  // Neither file is written to disk, so the reference has to be met from the pool. The relative
  // name item.json, resolved against the $id of the first entry, gives exactly the $id of the
  // second.
  const std::pair<std::u16string, std::u16string> entries[] = {
      {U((root_ / "root.json").string()),
       uR"({"$id": "https://example.test/root.json", "properties": {"n": {"$ref": "item.json"}}})"},
      {U((root_ / "item.json").string()),
       uR"({"$id": "https://example.test/item.json", "type": "integer"})"},
  };
  for (const auto& [path, text] : entries) {
    LJSONSchemaReferenceSets sets;
    std::u16string error;
    auto schema = LoadJSONSchemaFromText(text, path, sets, error);
    ASSERT_TRUE(schema) << N(error);
    ASSERT_TRUE(AddSchemaToPool(pool, std::move(schema), sets, path));
  }
  // The schema path is left empty and the pool id takes its place.
  ASSERT_TRUE(
      db_.InsertTestCollection(u"pooled", u"", u"pool-1", U((root_ / "tests").string()), u""));
  environment_.LoadSchemaTestCollections(db_);
  LQuorriSchemaTestingEntry& collection = environment_.collections.front();
  std::int32_t passed = -1;
  ASSERT_TRUE(environment_.RunSchemaTestCollection(&collection, &loader_, &pools, &db_, passed,
                                                   false, nullptr));
  auto tree = Newest(collection);
  EXPECT_EQ(Text(tree.get(), u"/0/schema-pool-name"), "Orders pool");
  EXPECT_EQ(Text(tree.get(), u"/0/schema-pool-id"), "pool-1");
  int invalid = 0;
  for (LJSONNode* test : FindJSONNodeByPointer(tree.get(), u"/0/tests")->children) {
    bool valid = true;
    test->GetBooleanMember(u"valid", valid);
    invalid += !valid;
  }
  // Counts over the two files of the fixture: 1 is an integer and passes, "x" is not.
  EXPECT_EQ(invalid, 1) << "Bad.json's string fails the referenced entry";

  ASSERT_TRUE(environment_.RunSchemaTestCollection(&collection, &loader_, &pools, nullptr, passed,
                                                   true, nullptr));
  // One key for each of the two pool entries, so the entry reached by reference has its own set of
  // positions.
  EXPECT_EQ(environment_.endpointMap.size(), 2u);

  // A pool id that names no pool gives no schema.
  collection.schemaPoolId = u"pool-2";
  EXPECT_FALSE(environment_.RunSchemaTestCollection(&collection, &loader_, &pools, &db_, passed,
                                                    false, nullptr));
}

// A loader that notes the name of every file it reads.
class NamingLoader : public LFileDocumentLoader {
public:
  // The name is noted before the read, so an attempt that fails counts too. The folder is dropped,
  // so files of the same name in different folders would be counted together.
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override {
    names.push_back(fs::path(N(std::u16string(location))).filename().string());
    return LFileDocumentLoader::LoadDocument(location, text, error, openDocumentsOnly, sizeLimitMB);
  }
  std::vector<std::string> names;
};

// The runs of a collection validate with the schema file's compiled form:
// one validator for all files reads the schema's reference once, a second
// run compares the texts the schema was made from before its first file and
// reads nothing more of them, and a changed schema file is read again.
TEST_F(SchemaTestCollection, RunsShareTheCompiledSchemaUntilItsFileChanges) {
  // Replaces the fixture's schema with one that needs a second file, which makes the reads of a
  // referenced schema countable.
  WriteWholeFile(root_ / "schema.json",
                 R"({"type": "object", "properties": {"n": {"$ref": "part.json"}}})");
  // Lies beside the schema, where the relative reference looks for it, and outside the tests
  // folder, so it is not taken for an instance.
  WriteWholeFile(root_ / "part.json", R"({"type": "integer"})");
  WriteWholeFile(root_ / "tests" / "third.json", R"({"n": 3})");
  LQuorriSchemaTestingEntry& collection = Collection();
  NamingLoader loader;
  // Clears the names first, so the counts after a call belong to that run alone. An ASSERT inside
  // a lambda leaves just the lambda, which is why the calls are wrapped in
  // ASSERT_NO_FATAL_FAILURE.
  auto run = [&] {
    loader.names.clear();
    std::int32_t passed = -1;
    ASSERT_TRUE(environment_.RunSchemaTestCollection(&collection, &loader, nullptr, &db_, passed,
                                                     false, nullptr));
  };
  auto reads = [&](const std::string& name) {
    return std::count(loader.names.begin(), loader.names.end(), name);
  };
  // The parsed tree dies when the lambda returns, so the list is copied to be compared with a
  // later run. Null is returned when there is no list.
  auto tests = [&] {
    std::unique_ptr<LJSONNode> tree = Newest(collection);
    LJSONNode* list = FindJSONNodeByPointer(tree.get(), u"/0/tests");
    std::unique_ptr<LJSONNode> copy = list ? list->DeepCopy() : nullptr;
    return copy;
  };
  auto valid = [](LJSONNode* list) {
    std::map<std::string, bool> verdicts;
    for (LJSONNode* test : list->children) {
      std::u16string path;
      bool flag = false;
      test->GetStringMember(u"data-instance-path", path);
      test->GetBooleanMember(u"valid", flag);
      verdicts[fs::path(N(path)).filename().string()] = flag;
    }
    return verdicts;
  };

  ASSERT_NO_FATAL_FAILURE(run());
  EXPECT_EQ(reads("part.json"), 1) << "one validator for the run's three files";
  const std::unique_ptr<LJSONNode> first = tests();
  ASSERT_TRUE(first);
  EXPECT_EQ(valid(first.get()),
            (std::map<std::string, bool>{
                {"Bad.json", false}, {"good.json", true}, {"third.json", true}}));

  ASSERT_NO_FATAL_FAILURE(run());
  // Guards the begin() + 2 below, which would pass the end of a shorter list.
  ASSERT_GE(loader.names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(loader.names.begin(), loader.names.begin() + 2),
            (std::vector<std::string>{"schema.json", "part.json"}))
      << "the compiled schema's texts are compared before the first file";
  // The single read is the one for the comparison; the schema was not loaded a second time.
  EXPECT_EQ(reads("schema.json"), 1);
  EXPECT_EQ(reads("part.json"), 1) << "the walk kept the reference";
  const std::unique_ptr<LJSONNode> second = tests();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->IsEqualTo(first.get())) << "the same findings";

  // Swaps the accepted type, so every verdict must turn around: "x" is now valid, 1 and 3 are not.
  // A stale compiled schema would show in the verdicts as well as in the read counts.
  WriteWholeFile(root_ / "schema.json",
                 R"({"type": "object", "properties": {"n": {"type": "string"}}})");
  ASSERT_NO_FATAL_FAILURE(run());
  EXPECT_EQ(reads("schema.json"), 2) << "compared, then read again";
  // The comparison has already failed at schema.json, so the old reference is not even read to be
  // compared.
  EXPECT_EQ(reads("part.json"), 0) << "the new schema names no reference";
  const std::unique_ptr<LJSONNode> changed = tests();
  ASSERT_TRUE(changed);
  EXPECT_EQ(valid(changed.get()),
            (std::map<std::string, bool>{
                {"Bad.json", true}, {"good.json", false}, {"third.json", false}}));
}

TEST(SchemaTestOptions, CollectionOptionsAndOwnerKey) {
  LQuorriSchemaTestingEntry entry;
  ParseTestCollectionOptions(uR"({"includePattern": "*.json", "includePatternRegex": true})",
                             entry);
  EXPECT_EQ(entry.includePattern, u"*.json");
  EXPECT_TRUE(entry.includePatternIsRegex);
  // The entry is reused on purpose: a pattern that is no string and a missing flag must reset what
  // the first call stored, not leave it standing.
  ParseTestCollectionOptions(uR"({"includePattern": 5})", entry);
  EXPECT_EQ(entry.includePattern, u"");
  EXPECT_FALSE(entry.includePatternIsRegex);
  ParseTestCollectionOptions(u"not json", entry);
  EXPECT_EQ(entry.includePattern, u"");
  EXPECT_EQ(FormatTestOwnerKey(12), u"json-schema-test:12");
}

TEST(SchemaTestIncludeFilter, PatternsTable) {
  // Without regex the pattern is a list split at semicolons and commas, with spaces trimmed and
  // letter case ignored; a list with no usable part, such as ";,", includes everything. With regex
  // a match anywhere in the name is enough, so "test" finds mytest.json, while the anchored form
  // refuses it.
  const struct {
    const char16_t* pattern;
    bool regex;
    const char16_t* path;
    bool included;
  } cases[] = {
      {u"", false, u"/t/a.txt", true},
      {u" *.json; test-*.json ", false, u"/t/a.JSON", true},
      {u" *.json; test-*.json ", false, u"/t/Test-1.json", true},
      {u"*.json", false, u"/t/a.txt", false},
      {u";,", false, u"/t/a.txt", true},
      {u"test", true, u"/t/mytest.json", true},
      {u"^test\\.json$", true, u"/t/TEST.json", true},
      {u"^test\\.json$", true, u"/t/mytest.json", false},
      {u"a", true, u"/folder-a/b.json", false},  // the name only
  };
  for (const auto& c : cases) {
    const LTestIncludeFilter filter(c.pattern, c.regex);
    std::u16string error;
    EXPECT_TRUE(filter.IsValid(error));
    EXPECT_EQ(filter.Includes(c.path), c.included) << N(c.pattern) << " " << N(c.path);
  }
  std::u16string error;
  // The unclosed bracket does not make the constructor throw; the problem is kept until IsValid
  // reports it with a text.
  EXPECT_FALSE(LTestIncludeFilter(u"[a-", true).IsValid(error));
  EXPECT_FALSE(error.empty());
}

TEST(SchemaTestFindings, CompareFindingSetsTable) {
  // Subject and location get the same text, and rule and severity are fixed, so rows differ in
  // subject, message or state alone.
  auto row = [](const char16_t* subject, const char16_t* message, int state = 3) {
    LRunFindingRecord r;
    r.subject_id = subject;
    r.rule_id = u"type";
    r.severity = u"error";
    r.message_key = message;
    r.location = subject;
    r.state = state;
    return r;
  };
  // Rows with the same subject are paired, and a different message or state then counts as
  // changed. A different subject makes no pair: a against b is one resolved and one added. In the
  // last case the replaced row would have counted as changed, since its message is x and not m.
  const struct {
    std::vector<LRunFindingRecord> baseline, current;
    std::int32_t added, resolved, changed, unchanged;
  } cases[] = {
      {{}, {}, 0, 0, 0, 0},
      {{row(u"a", u"m")}, {row(u"a", u"m")}, 0, 0, 0, 1},
      {{row(u"a", u"m")}, {row(u"a", u"other")}, 0, 0, 1, 0},
      {{row(u"a", u"m")}, {row(u"a", u"m", 1)}, 0, 0, 1, 0},
      {{row(u"a", u"m")}, {row(u"b", u"m")}, 1, 1, 0, 0},
      // A later row of the same key replaces the earlier one.
      {{row(u"a", u"x"), row(u"a", u"m")}, {row(u"a", u"m")}, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const LRunComparisonCounters counts = CompareFindingSets(c.baseline, c.current);
    EXPECT_EQ(counts.new_findings, c.added);
    EXPECT_EQ(counts.resolved_findings, c.resolved);
    EXPECT_EQ(counts.changed_findings, c.changed);
    EXPECT_EQ(counts.unchanged_findings, c.unchanged);
  }
}

namespace {

// Runs the task on one file and puts the kind of each finding into its text, so that a list of
// strings checks severity and wording together. Run is expected to succeed even for unreadable
// files, whose trouble arrives as a finding.
std::vector<std::string> SuiteFindings(const fs::path& file, bool asText = false) {
  LFileDocumentLoader loader;
  LJSONSchemaTestSuiteTask task;
  task.filePath = U(file.string());
  task.documentLoader = &loader;
  task.validateDataAsText = asText;
  EXPECT_TRUE(task.Run());
  std::vector<std::string> texts;
  for (const auto& finding : task.GetResults().findings)
    texts.push_back((finding->kind == kValidateResultError ? "error: " : "") +
                    N(finding->description));
  return texts;
}

}  // namespace

TEST(SchemaTestSuiteTask, OneFindingPerCaseWithTheTextsOfTheCase) {
  testsupport::TempFolder dir("suite-task");
  WriteWholeFile(dir / "suite.json", R"([
    {"description": "ints", "schema": {"type": "integer"}, "tests": [
      {"description": "one", "data": 1, "valid": true},
      {"description": "text", "data": "a", "valid": true},
      {"data": 2, "valid": false},
      {"description": "no verdict", "data": "b"},
      {"description": "no data", "valid": true}]},
    {"schema": {"minimum": 3}, "tests": [{"description": "low", "data": 1, "valid": false}]},
    {"description": "no schema", "tests": [{"data": 1, "valid": true}]},
    {"description": "no tests", "schema": {}, "tests": {}}])");
  // The pointer keeps the position in the file. The test without data gives no line, nor do the
  // groups without a schema or with tests that are no list. The string "b" fails the integer type,
  // but with no expected verdict there is nothing to contradict, so it is no error. A missing
  // group description leaves the text before the arrow empty, and a missing test description drops
  // the arrow.
  const std::vector<std::string> expected = {
      "ints --> one; Case: /0/tests/0",
      "error: ints --> text; Case: /0/tests/1; Validator reported issues but test case should be "
      "valid.",
      "error: ints; Case: /0/tests/2; Validator reported NO issues but test case should be "
      "invalid.",
      "ints --> no verdict; Case: /0/tests/3",
      " --> low; Case: /1/tests/0",
  };
  EXPECT_EQ(SuiteFindings(dir / "suite.json"), expected);
  EXPECT_EQ(SuiteFindings(dir / "suite.json", true), expected) << "through the streaming validator";

  // Well-formed JSON whose top level is an object gives no finding, unlike the broken and missing
  // files below.
  WriteWholeFile(dir / "object.json", R"({"schema": {}})");
  EXPECT_TRUE(SuiteFindings(dir / "object.json").empty());

  // Files that give nothing to run are errors, never an empty pass.
  WriteWholeFile(dir / "broken.json", R"([{"schema": )");
  const auto broken = SuiteFindings(dir / "broken.json");
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_NE(broken[0].find("error: The test-suite file"), std::string::npos) << broken[0];
  const auto missing = SuiteFindings(dir / "missing.json");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("could not be read"), std::string::npos) << missing[0];

  // Neither a path nor a loader is set, so Run refuses, yet the results already carry the
  // test-suite status.
  LJSONSchemaTestSuiteTask bare;
  EXPECT_FALSE(bare.Run());
  EXPECT_EQ(bare.GetResults().GetStatus(), kValidateStatusSchemaTestSuite);
}

TEST(SchemaTestSuiteTask, UnitsSkipTheOptionalFolderWhenAsked) {
  testsupport::TempFolder dir("suite-unit");
  fs::create_directories(dir / "suite" / "optional");
  const std::string suite = R"([{"schema": {}, "tests": [{"data": 1, "valid": true}]}])";
  WriteWholeFile(dir / "suite" / "a.json", suite);
  WriteWholeFile(dir / "suite" / "optional" / "b.json", suite);
  // A file whose own name is optional, placed beside the folder of that name, to show that it is
  // skipped as well.
  WriteWholeFile(dir / "suite" / "optional.json", suite);
  LFileDocumentLoader loader;
  for (const bool optional : {true, false}) {
    // The unit is moved into the settings, so both are built anew for each round.
    LBatchSettings settings;
    auto unit = std::make_unique<LJSONSchemaTestSuiteBatchUnit>();
    unit->folderSettings = std::make_unique<LBatchFolderSettings>();
    unit->folderSettings->path = U((dir / "suite").string() + "/");
    unit->folderSettings->includeSubfolders = true;
    unit->documentLoader = &loader;
    unit->includeOptionalTests = optional;
    settings.AddBatchUnit(std::move(unit));
    RecordingSink sink;
    LTaskEngine engine;
    LBatchValidation validation(&engine);
    ASSERT_TRUE(RunBatchUnit(validation, settings, &sink, LSchematronSettings(), nullptr));
    // Each file holds a single case and so gives one record: a.json, optional/b.json and
    // optional.json make 3. Without the optional tests a.json alone remains.
    EXPECT_EQ(sink.records.size(), optional ? 3u : 1u);
  }
}

TEST(SchemaTestFindings, CompareWithReferenceTestTable) {
  // Reference tests: two of the same path (the first unmatched one is taken),
  // one without hash, one invalid with results.
  bool wellFormed = false;
  auto reference = ParseJSONTextToTree(
      uR"([{"tests": [
        {"data-instance-path": "/t/a.json", "data-md5-hash": "aa", "valid": true},
        {"data-instance-path": "/t/a.json", "data-md5-hash": "bb", "valid": true},
        {"data-instance-path": "/t/nohash.json", "valid": true},
        {"data-instance-path": "/t/bad.json", "data-md5-hash": "cc", "valid": false,
         "results": [{"type": "type", "description": "wrong"}]},
        {"data-instance-path": "/t/bad2.json", "data-md5-hash": "dd", "valid": false,
         "results": [{"type": "type", "description": "wrong"}]},
        {"data-instance-path": "/t/A.json", "valid": true}]}])",
      true, wellFormed);
  ASSERT_TRUE(wellFormed);
  // Points into reference, which must outlive the loop. The loop also adds marks to these nodes,
  // so the list changes from case to case.
  LJSONNode* tests = FindJSONNodeByPointer(reference.get(), u"#/0/tests");
  auto results =
      ParseJSONTextToTree(uR"([{"type": "type", "description": "wrong"}])", true, wellFormed);
  auto other =
      ParseJSONTextToTree(uR"([{"type": "type", "description": "other"}])", true, wellFormed);
  // As a test object holds them: members named "results".
  results->GetChild(0)->name = u"results";
  other->GetChild(0)->name = u"results";
  // The order of the rows matters, because a matched reference test is used up. The first row
  // takes the test with hash aa, the second gets the one with bb and fails on the hash, and the
  // third finds none. A missing hash gives "unknown" and still passes. For bad2.json both sides
  // are invalid, but the descriptions differ, so the validity word covers the results too.
  const struct {
    const char16_t* path;
    const char16_t* md5;
    bool valid;
    const LJSONNode* results;
    std::int32_t state;
    const char* md5Word;
    const char* validityWord;
  } cases[] = {
      {u"/t/a.json", u"aa", true, nullptr, kTestPassed, "equal", "equal"},
      // The first test is taken now, so the second one of the path answers.
      {u"/t/a.json", u"aa", true, nullptr, kTestFailed, "different", "equal"},
      {u"/t/a.json", u"aa", true, nullptr, kTestFailed, "", ""},  // both taken
      {u"/t/nohash.json", u"", true, nullptr, kTestPassed, "unknown", "equal"},
      {u"/t/bad.json", u"cc", false, results->GetChild(0), kTestPassed, "equal", "equal"},
      {u"/t/bad2.json", u"dd", false, other->GetChild(0), kTestFailed, "equal", "different"},
      {u"/t/a.JSON", u"", true, nullptr, kTestFailed, "", ""},  // paths compare exactly
  };
  for (const auto& c : cases) {
    LJSONNode* matched = nullptr;
    std::u16string md5Word, validityWord;
    EXPECT_EQ(CompareWithReferenceTest(c.path, c.md5, c.valid, c.results, tests, matched, md5Word,
                                       validityWord),
              c.state)
        << N(c.path);
    EXPECT_EQ(N(md5Word), c.md5Word) << N(c.path);
    EXPECT_EQ(N(validityWord), c.validityWord) << N(c.path);
    // The sink marks what matched; the comparison itself only finds it.
    if (matched) {
      // This mark is what makes the next search pass over the test. Without it the second row
      // would match the hash aa again and pass.
      auto mark = CreateJSONValueNode(kJSONValueBoolean, u"ref-taken");
      mark->SetValueText(u"true");
      // The parent is set by hand before the node is handed over, and release() leaves its
      // ownership to the tree.
      mark->parent = matched;
      matched->AddChild(mark.release());
    }
  }
}
