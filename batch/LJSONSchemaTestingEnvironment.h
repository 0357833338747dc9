#pragma once
// JSON Schema test collections: a named configuration of a schema (a file or
// a schema pool), a folder of instance files and an include filter, kept in
// the history database. Running a collection validates every included file,
// writes the outcome as "test-results.json" in a run folder below the
// testing folder, records the run with its findings, and compares each
// file's outcome with the collection's reference run: the run passes only
// when every file matches and every file of the reference is still there.
// A coverage test runs the same files, records nothing, and collects which
// schema positions the files reached and which exist.
//
// Testing folder layout: <testing folder>/<collection id>/<run id>/test-results.json.
// Everything runs on the caller's thread; the environment is not shared.
// A collection's schema file is compiled once for its runs, and again when
// one of the texts it was made from changed; every file of a run is
// validated by that compiled schema's validator. A schema pool is used as
// the pools container built it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/BatchUnitKinds.h"
#include "batch/QuorriDBRecords.h"
#include "foundation/LValidatorOutputBase.h"

class LDocumentLoader;
class LJSONNode;
class LJSONSchemaPoolsContainer;
class LJSONSharedSchemaCache;
class LQuorriDB;

// Grid accessor kinds of the three records.
inline constexpr int kTestingAccessorCollection = 6;
inline constexpr int kTestingAccessorRun = 7;
inline constexpr int kTestingAccessorItem = 8;

// Passed states of a run.
inline constexpr std::int32_t kTestNotCompared = 0;
inline constexpr std::int32_t kTestPassed = 1;
inline constexpr std::int32_t kTestFailed = 2;

// The testing folder's name below the windowed program's settings folder.
inline constexpr char16_t kSchemaTestingFolderName[] = u"JSONSchemaTesting";
// The testing folder both programs use: kSchemaTestingFolderName below the
// windowed program's per-user settings folder (GetAppDataFolder(u"Tesloom")),
// created when missing; empty when no settings folder is known.
std::u16string DefaultSchemaTestingFolder();

// Run type of test runs in the table validation_run.
inline constexpr std::int32_t kValidationRunTypeTest = 1;

// One tested file of a run.
class LQuorriSchemaTestingItem {
public:
  int GetAccessorKind() const { return kTestingAccessorItem; }

  std::u16string relativePath;  // below the collection's test folder
  std::int32_t state = kTestNotCompared;
  std::u16string pointer;  // of its "data-instance-path" in the results file
};

// One recorded run.
class LQuorriSchemaTestRun {
public:
  int GetAccessorKind() const { return kTestingAccessorRun; }

  std::int32_t id = 0;
  std::int32_t collectionId = 0;
  std::int64_t validationRunId = 0;  // 0 until known
  bool isReference = false;
  std::int32_t passedState = kTestNotCompared;
  std::u16string inputDate;
  std::int32_t totalFindings = 0;
  std::int32_t newFindings = 0;
  std::int32_t resolvedFindings = 0;
  std::int32_t changedFindings = 0;
  std::int32_t unchangedFindings = 0;
  std::vector<LQuorriSchemaTestingItem> items;  // filled by LoadSchemaTestRunResults
};

// One collection.
class LQuorriSchemaTestingEntry {
public:
  int GetAccessorKind() const { return kTestingAccessorCollection; }

  std::int64_t id = 0;
  std::u16string name;
  std::u16string schemaPath;
  std::u16string schemaPoolId;  // used only when the schema path is empty
  std::u16string testFolder;
  std::u16string includePattern;
  bool includePatternIsRegex = false;
  std::vector<LQuorriSchemaTestRun> runs;  // newest first
};

// What the caller of a coverage test implements: told of each schema
// position the walk lists; setting `stop` ends the walk.
class LJSONSchemaTestingEnvironmentCallbacks {
public:
  virtual ~LJSONSchemaTestingEnvironmentCallbacks() = default;
  virtual void OnEndpoint(const std::u16string& location) = 0;
  bool stop = false;
};

// The output sink of a collection run: builds the test-results document.
class LSchemaTestingOutput : public LValidatorOutputBase {
public:
  LSchemaTestingOutput();
  ~LSchemaTestingOutput() override;

  // Starts the results document of `collection` run as `unit`; true when the
  // "tests" array was made.
  bool BeginCollection(const LQuorriSchemaTestingEntry& collection,
                       const LJSONSchemaTestingBatchUnit* unit);
  bool OutputResults(const LValidateResults& results) override;
  bool OutputMessage(const std::u16string& /*text*/) override { return true; }
  bool BeginBatchUnit(const LBatchUnit& unit) override;
  bool Finish(const std::u16string& /*logPath*/) override { return true; }
  // After the walk: every test of the reference that no file matched fails
  // the run; each is added to the "missing-reference-tests" array of the
  // collection object.
  void FinishReferenceComparison();

  std::int32_t GetPassedState() const { return passedState_; }
  LJSONNode* GetResultsTree() const { return results_.get(); }

private:
  std::int32_t passedState_ = kTestNotCompared;
  const LBatchUnit* unit_ = nullptr;
  std::unique_ptr<LJSONNode> results_;
  LJSONNode* collection_ = nullptr;
  LJSONNode* tests_ = nullptr;
  // The reference's unmatched tests by path, in array order; made at the
  // first file.
  bool referenceIndexed_ = false;
  std::unordered_map<std::u16string, std::deque<LJSONNode*>> referenceByPath_;
};

class LJSONSchemaTestingEnvironment {
public:
  LJSONSchemaTestingEnvironment();
  virtual ~LJSONSchemaTestingEnvironment();
  LJSONSchemaTestingEnvironment(const LJSONSchemaTestingEnvironment&) = delete;
  LJSONSchemaTestingEnvironment& operator=(const LJSONSchemaTestingEnvironment&) = delete;

  // Rebuilds the collections list from the database (newest first), each
  // with its runs.
  void LoadSchemaTestCollections(LQuorriDB& database);
  // Rebuilds the run list of `collection`.
  void LoadSchemaTestRuns(LQuorriSchemaTestingEntry& collection, LQuorriDB& database);
  // The run's results file, or empty for a run or collection id below 1.
  std::u16string GetSchemaTestRunResultsPath(const LQuorriSchemaTestRun& run) const;
  // Runs `collection`. Normal mode: true when the run was recorded in
  // `database` (required), `passed` then holds its state. Coverage mode:
  // nothing is recorded; the coverage records and the endpoint map are
  // filled. False, with the reason in `error`, when the run could not be
  // made: no loader, no schema, a test folder that cannot be walked, an
  // include expression that does not compile, no database, the run row not
  // inserted.
  bool RunSchemaTestCollection(const LQuorriSchemaTestingEntry* collection, LDocumentLoader* loader,
                               const LJSONSchemaPoolsContainer* pools, LQuorriDB* database,
                               std::int32_t& passed, bool coverage,
                               LJSONSchemaTestingEnvironmentCallbacks* callbacks,
                               std::u16string* error = nullptr);
  // Rebuilds the run's items from the "tests" array of its results document.
  void LoadSchemaTestRunResults(LQuorriSchemaTestRun& run, const LJSONNode* tests) const;
  bool SetSchemaTestRunAsReference(const LQuorriSchemaTestRun* run, LQuorriDB* database);
  bool DeleteSchemaTestRun(const LQuorriSchemaTestRun* run, LQuorriDB* database);

  LQuorriSchemaTestingEntry* FindCollection(std::int64_t id);

  std::u16string testingFolder;
  std::vector<LQuorriSchemaTestingEntry> collections;
  std::vector<LSchemaCoverageRecord> coverageRecords;  // of the last coverage test
  // Schema resource path (normalized, lower-case) -> schema locations found there.
  std::map<std::u16string, std::set<std::u16string>> endpointMap;

private:
  // The compiled schema files of the runs so far.
  std::unique_ptr<LJSONSharedSchemaCache> schemaCache_;
};

// "json-schema-test:<collection id>", the owner key of a collection's validation runs.
std::u16string FormatTestOwnerKey(std::int64_t collectionId);
// The include pattern and its regular-expression flag from additional_options.
void ParseTestCollectionOptions(const std::u16string& text, LQuorriSchemaTestingEntry& collection);

// Compares one file's outcome with the reference's tests: kTestPassed or
// kTestFailed, the matched reference test (null when none), and the two
// words ("equal", "different", "unknown"; empty without a match).
std::int32_t CompareWithReferenceTest(const std::u16string& path, const std::u16string& md5,
                                      bool valid, const LJSONNode* results,
                                      LJSONNode* referenceTests, LJSONNode*& matched,
                                      std::u16string& md5Word, std::u16string& validityWord);
// The finding rows of a results document.
std::vector<LRunFindingRecord> CollectTestFindings(const LJSONNode* resultsTree);
// How `current` compares with `baseline`, row by row.
LRunComparisonCounters CompareFindingSets(const std::vector<LRunFindingRecord>& baseline,
                                          const std::vector<LRunFindingRecord>& current);
