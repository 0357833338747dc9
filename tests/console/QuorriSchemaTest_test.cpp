// End-to-end tests of Quorri's "-jst": a test collection of the windowed
// program's history database run by name, with exit codes as the shell sees
// them (501 is 245, 502 is 246, 503 is 247, 504 is 248).

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "batch/LJSONSchemaTestingEnvironment.h"
#include "batch/LQuorriDB.h"
#include "foundation/StringConvert.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// The parent of a process gets only the low eight bits of its exit code, and QuorriResult::status
// holds that byte. The program's codes are therefore reduced here: 501 - 256 = 245. Comparing a
// status with 501 itself could not succeed.
constexpr int kNotRun = 501 % 256;
constexpr int kArguments = 502 % 256;
constexpr int kNoCollection = 503 % 256;
constexpr int kFailed = 504 % 256;

std::u16string U(const fs::path& path) {
  return Utf8ToUtf16(path.string());
}

// A settings folder of its own (XDG_CONFIG_HOME, for this process and the
// program), a schema and a folder of one valid and one invalid instance.
class QuorriSchemaTest : public ::testing::Test {
protected:
  // Each instance file differs from the other only in n: good.json holds the integer the schema
  // asks for, Sub/Bad.json a string. Bad.json lies one folder down, so a run meets it only by
  // going into subfolders.
  void SetUp() override {
    WriteWholeFile(dir_ / "schema.json",
                   R"({"type": "object", "properties": {"n": {"type": "integer"}}})");
    fs::create_directories(dir_ / "tests" / "Sub");
    WriteWholeFile(dir_ / "tests" / "good.json", R"({"n": 1})");
    WriteWholeFile(dir_ / "tests" / "Sub" / "Bad.json", R"({"n": "x"})");
  }

  fs::path Settings() const { return config_ / "Tesloom"; }

  // Passes config_ explicitly because RunQuorriProgram would otherwise make a fresh settings
  // folder and remove it after the run. The collections added beforehand would then be unknown to
  // the program, and its recorded runs would be lost before Collection() could read them.
  QuorriResult Jst(const std::vector<std::string>& names) {
    std::vector<std::string> args{"-jst"};
    args.insert(args.end(), names.begin(), names.end());
    return RunQuorriProgram(testsupport::QuorriProgram(), args, dir_.path(), nullptr, {}, config_);
  }

  // Adds a collection as the windowed program's testing pane does.
  void AddCollection(const std::u16string& name, const std::u16string& schemaPath,
                     const std::u16string& poolId = u"", const std::u16string& options = u"") {
    // The program may not have run yet, so the folder may not exist. A folder left by an earlier
    // call is accepted, which lets a test add several collections.
    fs::create_directories(Settings());
    LQuorriDB db;
    // A failed ASSERT returns from this helper only, not from the test that called it. That return
    // is also why the helper must be void.
    ASSERT_TRUE(db.Open(U(Settings())));
    ASSERT_TRUE(db.InsertTestCollection(name, schemaPath, poolId, U(dir_ / "tests"), options));
  }

  // The collection named `name` as the database has it now, with its runs.
  LQuorriSchemaTestingEntry Collection(const std::u16string& name) {
    LQuorriDB db;
    // EXPECT rather than ASSERT, since a function with a return value cannot use the bare return
    // inside ASSERT.
    EXPECT_TRUE(db.Open(U(Settings())));
    LJSONSchemaTestingEnvironment environment;
    environment.testingFolder = DefaultSchemaTestingFolder();
    environment.LoadSchemaTestCollections(db);
    for (const auto& entry : environment.collections)
      if (entry.name == name) return entry;
    // An unknown name yields an empty entry, whose runs are empty too. The failure recorded here
    // keeps a test that expects no runs from passing because the collection itself is absent.
    ADD_FAILURE() << "no collection " << Utf16ToUtf8(name);
    return {};
  }

  void MarkNewestRunAsReference(const std::u16string& name) {
    LQuorriDB db;
    ASSERT_TRUE(db.Open(U(Settings())));
    LJSONSchemaTestingEnvironment environment;
    environment.testingFolder = DefaultSchemaTestingFolder();
    environment.LoadSchemaTestCollections(db);
    // Iterates by reference because the address of a run is passed on below: it has to point into
    // the collections this environment loaded, not into a copy such as Collection() returns.
    for (const auto& entry : environment.collections) {
      if (entry.name != name) continue;
      // Calling front() on an empty list is undefined, so the helper has to stop here when the
      // collection has no run.
      ASSERT_FALSE(entry.runs.empty());
      ASSERT_TRUE(environment.SetSchemaTestRunAsReference(&entry.runs.front(), &db));
      return;
    }
    ADD_FAILURE() << "no collection " << Utf16ToUtf8(name);
  }

  // The order of these members matters: config_ is built from dir_, and configHome_ from config_.
  // Destruction goes the other way, so the environment override ends before the temporary folder
  // does.
  TempFolder dir_{"quorri-jst"};
  fs::path config_ = dir_ / "config";
  testsupport::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.string()};
};

}  // namespace

// Nothing is added first, so the Tesloom folder does not exist when the program starts;
// RunQuorriProgram makes only its parent. The database and the testing folder checked at the end
// therefore come from the program, even though the call fails.
TEST_F(QuorriSchemaTest, AFirstRunMakesTheSettingsAndSaysNoCollectionHasTheName) {
  const QuorriResult r = Jst({"orders"});
  EXPECT_EQ(r.status, kNoCollection) << r.err;
  EXPECT_EQ(r.err, "No JSON Schema test collection is named \"orders\".\n");
  EXPECT_EQ(r.out.find("Test run:"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(Settings() / "quorri.db"));
  EXPECT_TRUE(fs::is_directory(Settings() / "JSONSchemaTesting"));
}

TEST_F(QuorriSchemaTest, TheNameIsTakenExactlyWithoutItsSurroundingQuotes) {
  AddCollection(u"orders", U(dir_ / "schema.json"));
  // The third case has two quotes in front and one behind, so removing a single matching pair
  // would not be enough to find the collection.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"orders"}, 0},
      {{"\"orders\""}, 0},
      {{"\"\"orders\""}, 0},
      {{"Orders"}, kNoCollection},    // letter case matters
      {{"or\"ders"}, kNoCollection},  // inner quotes stay
      {{"orders "}, kNoCollection},
      {{"orders", "more"}, kArguments},
  };
  for (const auto& c : cases) {
    const QuorriResult r = Jst(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("\nTest run: Unknown\n"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("Test run:"), std::string::npos) << c.args[0];
    }
    if (c.status == kArguments) {
      EXPECT_EQ(r.err, "Wrong number of arguments for JSON Schema testing operation.\n");
    }
  }
  // Three of the seven cases end with 0, and the four refused ones must leave no run behind.
  EXPECT_EQ(Collection(u"orders").runs.size(), 3u) << "each run found is recorded";
}

TEST_F(QuorriSchemaTest, FailedTestsFailTheCall) {
  AddCollection(u"orders", U(dir_ / "schema.json"));
  QuorriResult r = Jst({"orders"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nTest run: Unknown\n"), std::string::npos) << "no reference yet";

  // Bad.json is already invalid in the run marked here. The next run still passes, which shows
  // that results are judged against the reference and not by whether every file is valid.
  MarkNewestRunAsReference(u"orders");
  r = Jst({"orders"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nTest run: Passed\n"), std::string::npos) << r.out;

  // A valid file turns invalid: a regression.
  WriteWholeFile(dir_ / "tests" / "good.json", R"({"n": "one"})");
  r = Jst({"orders"});
  EXPECT_EQ(r.status, kFailed) << r.err;
  EXPECT_NE(r.out.find("\nTest run: Failed\n"), std::string::npos) << r.out;

  const LQuorriSchemaTestingEntry collection = Collection(u"orders");
  ASSERT_EQ(collection.runs.size(), 3u);
  // The newest run comes first, so front() is the third run, the one made after good.json was
  // changed.
  EXPECT_EQ(collection.runs.front().passedState, kTestFailed);
}

TEST_F(QuorriSchemaTest, ARunThatCannotBeMadeSaysWhy) {
  fs::create_directories(dir_ / "empty");
  // Adding a collection succeeds although its schema file does not exist; the problem shows only
  // when the collection is run.
  AddCollection(u"no schema", U(dir_ / "missing.json"));
  AddCollection(u"bad pattern", U(dir_ / "schema.json"), u"",
                uR"({"includePattern": "(", "includePatternRegex": true})");
  AddCollection(u"no pool", u"", u"pool-9");
  {
    // A test folder that is gone.
    LQuorriDB db;
    // AddCollection points every collection at the existing tests folder, so this one is inserted
    // directly. The enclosing block ends the database object's life before the program is started.
    ASSERT_TRUE(db.Open(U(Settings())));
    ASSERT_TRUE(
        db.InsertTestCollection(u"no folder", U(dir_ / "schema.json"), u"", U(dir_ / "gone"), u""));
  }
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"no schema", "The collection's schema could not be loaded."},
      {"bad pattern", "not a valid regular expression"},
      {"no pool", "The collection's schema could not be loaded."},
      {"no folder", "Unable to start batch at"},
  };
  for (const auto& c : cases) {
    const QuorriResult r = Jst({c.name});
    EXPECT_EQ(r.status, kNotRun) << c.name << "\n" << r.err;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the fixed text. The specific reason may stand anywhere after it.
    EXPECT_EQ(r.err.rfind("The JSON Schema test could not be run: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out.find("Test run:"), std::string::npos) << c.name;
    EXPECT_TRUE(Collection(Utf8ToUtf16(c.name)).runs.empty()) << c.name;
  }
}

// The pools are those the windowed program reads: the file its options name.
TEST_F(QuorriSchemaTest, APoolCollectionRunsWithTheWindowedProgramsPools) {
  // The root's relative reference resolves against its own $id and so arrives at the $id of
  // item.json. Both documents have to be in the pool for the integer rule to apply.
  WriteWholeFile(
      dir_ / "root.json",
      R"({"$id": "https://example.test/root.json", "properties": {"n": {"$ref": "item.json"}}})");
  WriteWholeFile(dir_ / "item.json",
                 R"({"$id": "https://example.test/item.json", "type": "integer"})");
  const fs::path poolsFile = dir_ / "pools" / "my-pools.json";
  fs::create_directories(poolsFile.parent_path());
  // rootIndex 0 picks the first of the entries, root.json, so the order of the two paths matters.
  WriteWholeFile(poolsFile, R"([{"id": "pool-1", "title": "Orders pool", "rootIndex": 0,
                                 "entries": [")" +
                                (dir_ / "root.json").string() + R"(", ")" +
                                (dir_ / "item.json").string() + R"("]}])");
  // The setting that names the pools file lies in a folder beside Settings(), under the same
  // config_ that Jst hands to the program.
  fs::create_directories(config_ / "Quorrimark");
  WriteWholeFile(config_ / "Quorrimark" / "QuorrimarkSettings.json",
                 R"({"JSONSchemaPoolsConfigPath": ")" + poolsFile.string() + R"("})");
  AddCollection(u"pooled", u"", u"pool-1");

  const QuorriResult r = Jst({"pooled"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nTest run: Unknown\n"), std::string::npos) << r.out;

  const LQuorriSchemaTestingEntry collection = Collection(u"pooled");
  // Stops the test when there is no run, since front() is used on the list below.
  ASSERT_EQ(collection.runs.size(), 1u);
  LJSONSchemaTestingEnvironment environment;
  environment.testingFolder = DefaultSchemaTestingFolder();
  const std::string results =
      ReadWholeFile(Utf16ToUtf8(environment.GetSchemaTestRunResultsPath(collection.runs.front())));
  EXPECT_NE(results.find("\"Orders pool\""), std::string::npos) << results;
  // Bad.json's string fails the entry the root refers to; good.json passes.
  EXPECT_NE(results.find("\"valid\": false"), std::string::npos) << results;
  EXPECT_NE(results.find("\"valid\": true"), std::string::npos) << results;
}
