/*
 * Runs a collection of JSON test files against one schema through the batch runner, records the
 * outcome and compares it with an earlier run marked as reference. The environment sets up a
 * one-unit batch, `LSchemaTestingOutput` turns each file's result into a node of the results
 * document while it matches the reference tests, and the finished document is written to disk
 * beside a history row in the database. In coverage mode no run is recorded; the schema's
 * endpoints are collected instead. The output sink needs `BeginCollection` before the batch and
 * `FinishReferenceComparison` after it, while the unit still exists.
 */
#include "batch/LJSONSchemaTestingEnvironment.h"

#include <filesystem>
#include <utility>

#include "batch/JSONSchemaTestTasks.h"
#include "batch/LBatchSettings.h"
#include "batch/LBatchValidation.h"
#include "batch/LQuorriDB.h"
#include "batch/LTaskEngine.h"
#include "batch/SQLiteStatement.h"
#include "foundation/DocumentLoader.h"
#include "foundation/JSONEscape.h"
#include "foundation/LSchematronSettings.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"
#include "json/ValidateResultsJSON.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/model/SchemaReferenceChecks.h"
#include "jsonschema/model/SchemaSubSchemaWalk.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/MetaSchemaCheck.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"

namespace {

// Size limit of a reference run's results file, in millions of bytes.
constexpr int kReferenceResultsLimitMB = 500;
// Used both when a run is written and when its path is rebuilt later, so a new name would cut off
// the results already on disk.
constexpr char16_t kResultsFileName[] = u"test-results.json";

// --- building the results document -----------------------------------------

// Appends `node` to `parent` and links it back (the writer walks up the
// parents).
LJSONNode* Adopt(LJSONNode* parent, std::unique_ptr<LJSONNode> node) {
  // The raw pointer is taken before `release()`, since `parent` owns the node from then on;
  // callers get a pointer that lives as long as the tree.
  LJSONNode* raw = node.get();
  raw->parent = parent;
  parent->AddChild(node.release());
  return raw;
}

LJSONNode* AddMember(LJSONNode* parent, const char16_t* name, std::unique_ptr<LJSONNode> node) {
  node->name = name;
  return Adopt(parent, std::move(node));
}

LJSONNode* AddString(LJSONNode* parent, const char16_t* name, std::u16string_view text) {
  auto value = CreateJSONValueNode(kJSONValueString, name);
  // Value nodes hold JSON source text, so the text is escaped first: a path holding one double
  // quote is stored with a backslash before it.
  std::u16string escaped(text);
  EscapeJSONStringValue(escaped);
  value->SetValueText(std::move(escaped));
  return Adopt(parent, std::move(value));
}

LJSONNode* AddBoolean(LJSONNode* parent, const char16_t* name, bool flag) {
  auto value = CreateJSONValueNode(kJSONValueBoolean, name);
  value->SetValueText(flag ? u"true" : u"false");
  return Adopt(parent, std::move(value));
}

// --- reading members ---------------------------------------------------------

// A string member's decoded text; empty when missing or not a string.
std::u16string StringMember(const LJSONNode* object, std::u16string_view name) {
  std::u16string text;
  if (object) object->GetStringMember(name, text);
  return text;
}

// The text of a member as the comparison reads it: a string decoded, any
// other value as written; false when missing.
bool MemberText(const LJSONNode* object, std::u16string_view name, std::u16string& text) {
  text.clear();
  const LJSONNode* member = object ? object->FindChildByName(name) : nullptr;
  if (!member) return false;
  // For an array or object the text stays empty but the result is true, so such a member counts as
  // present with an empty text, not as missing.
  if (member->kind == kJSONNodeKindValue) {
    if (!object->GetStringMember(name, text))
      text = static_cast<const LJSONNodeValue*>(member)->valueText;
  }
  return true;
}

bool IsArray(const LJSONNode* node) {
  return node && node->kind == kJSONNodeKindArray;
}
bool IsObject(const LJSONNode* node) {
  return node && node->kind == kJSONNodeKindObject;
}

// The paths of data-instance-path: '/' separators, blanks and trailing
// separators dropped, letter case kept (files on this system are told apart
// by case, and the path must open again).
std::u16string InstancePathKey(std::u16string path) {
  NormalizeFolderPath(path, false);
  return path;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return AppendPathComponent(folder, name);
}

std::u16string Decimal(std::int64_t value) {
  return Utf8ToUtf16(std::to_string(value));
}

// --- the coverage walk -------------------------------------------------------

class EndpointListener : public LJSONSchemaSubSchemaWalkListener {
public:
  explicit EndpointListener(LJSONSchemaTestingEnvironmentCallbacks* callbacks)
      : callbacks_(callbacks) {}
  void OnSchemaPointer(const std::u16string& /*documentLocation*/,
                       const std::u16string& schemaPointer) override {
    if (!callbacks_) return;
    callbacks_->OnEndpoint(schemaPointer);
    // Taken over after each call, so a stop asked for inside `OnEndpoint` also ends the loop over
    // the pool's entries in `RunSchemaTestCollection`.
    stop = callbacks_->stop;
  }

private:
  LJSONSchemaTestingEnvironmentCallbacks* callbacks_;
};

// Walks `root` under `key` and merges what it lists into `endpoints`, every
// document location normalized and lower-cased.
void WalkEndpoints(LJSONSchemaNode* root, const std::u16string& key,
                   const LJSONSchemaPoolLookupInterface* pool, LDocumentLoader* loader,
                   EndpointListener& listener,
                   std::map<std::u16string, std::set<std::u16string>>& endpoints) {
  if (!root) return;
  LJSONSchemaSubSchemaWalk walk;
  walk.pool = pool;
  walk.loader = loader;
  std::set<LJSONSchemaNode*> visited;
  root->WalkSubSchemas(key, walk, visited, &listener);
  // Locations that differ only in letter case fall on one key and their pointers are united: lists
  // of 2 and 3 pointers with one in common give a set of 4.
  for (auto& [location, pointers] : walk.pointerLists) {
    std::u16string normalized = location;
    NormalizeFolderPath(normalized, true);
    endpoints[normalized].insert(pointers.begin(), pointers.end());
  }
}

}  // namespace

// --- free functions ----------------------------------------------------------

std::u16string DefaultSchemaTestingFolder() {
  std::u16string settings = GetAppDataFolder(u"Tesloom");
  if (settings.empty()) return settings;
  while (settings.size() > 1 && settings.back() == u'/') settings.pop_back();
  const std::u16string folder = Join(settings, kSchemaTestingFolderName);
  CreateFolderPath(folder);
  return folder;
}

// Collection 7 gives `json-schema-test:7`. Recording, lookup, baseline and deletion build the key
// here, and stored rows are found by it, so a changed form would lose the rows already recorded.
std::u16string FormatTestOwnerKey(std::int64_t collectionId) {
  return u"json-schema-test:" + Decimal(collectionId);
}

// Resets both options before reading, so an empty, malformed or non-object text leaves the
// collection without a pattern rather than with a stale one.
void ParseTestCollectionOptions(const std::u16string& text, LQuorriSchemaTestingEntry& collection) {
  collection.includePattern.clear();
  collection.includePatternIsRegex = false;
  if (text.empty()) return;
  bool wellFormed = false;
  std::unique_ptr<LJSONNode> tree = ParseJSONTextToTree(text, true, wellFormed);
  if (!tree || !wellFormed) return;
  const LJSONNode* object = tree.get();
  // The parser may wrap the value in a document node; only a document with a single child is
  // unwrapped, anything else counts as no options.
  if (object->kind == kJSONNodeKindDocument)
    object = object->GetChildCount() == 1 ? object->GetChild(0) : nullptr;
  if (!IsObject(object)) return;
  object->GetStringMember(u"includePattern", collection.includePattern);
  object->GetBooleanMember(u"includePatternRegex", collection.includePatternIsRegex);
}

namespace {

// The comparison of a file with the reference test it was matched to.
std::int32_t CompareWithMatchedTest(const LJSONNode* matched, const std::u16string& md5, bool valid,
                                    const LJSONNode* results, std::u16string& md5Word,
                                    std::u16string& validityWord) {
  std::u16string text;
  if (MemberText(matched, u"data-md5-hash", text))
    md5Word = text == md5 ? u"equal" : u"different";
  else
    md5Word = u"unknown";
  if (MemberText(matched, u"valid", text)) {
    // Findings are compared only when both sides are invalid. Two valid results are equal at once;
    // for two invalid ones the findings must match as well, if the reference holds a `results`
    // member.
    bool equal = text == (valid ? u"true" : u"false");
    if (equal && !valid) {
      if (const LJSONNode* referenceResults = matched->FindChildByName(u"results"))
        equal = results && referenceResults->IsEqualTo(results);
    }
    validityWord = equal ? u"equal" : u"different";
  } else {
    validityWord = u"unknown";
  }
  // A missing reference hash is tolerated, a missing reference validity is not: `unknown` with
  // `equal` passes, `equal` with `unknown` fails, and `different` in either word fails.
  return (md5Word == u"equal" || md5Word == u"unknown") && validityWord == u"equal" ? kTestPassed
                                                                                    : kTestFailed;
}

}  // namespace

// Matches by exact path text against the first reference test not yet marked `ref-taken`. It does
// not set that mark itself, so a caller that wants one file per test must add it. With no match
// both words stay empty and the result is failed.
std::int32_t CompareWithReferenceTest(const std::u16string& path, const std::u16string& md5,
                                      bool valid, const LJSONNode* results,
                                      LJSONNode* referenceTests, LJSONNode*& matched,
                                      std::u16string& md5Word, std::u16string& validityWord) {
  matched = nullptr;
  md5Word.clear();
  validityWord.clear();
  if (!referenceTests) return kTestFailed;
  for (LJSONNode* test : referenceTests->children) {
    if (!IsObject(test) || test->FindChildByName(u"ref-taken")) continue;
    std::u16string testPath;
    if (!test->GetStringMember(u"data-instance-path", testPath) || testPath != path) continue;
    matched = test;
    break;
  }
  if (!matched) return kTestFailed;
  return CompareWithMatchedTest(matched, md5, valid, results, md5Word, validityWord);
}

// Flattens a results document into one row of overall validity per test plus one per finding, so a
// valid test without findings and an invalid one with three give 2 + 3 = 5 rows. A document
// without the expected outer array or `tests` array gives none.
std::vector<LRunFindingRecord> CollectTestFindings(const LJSONNode* resultsTree) {
  std::vector<LRunFindingRecord> rows;
  const LJSONNode* root = resultsTree;
  if (root && root->kind == kJSONNodeKindDocument)
    root = root->GetChildCount() == 1 ? root->GetChild(0) : nullptr;
  if (!IsArray(root) || root->GetChildCount() == 0) return rows;
  const LJSONNode* tests = root->GetChild(0)->FindChildByName(u"tests");
  if (!IsArray(tests)) return rows;
  // Returns the first non-empty string among `names`, so the order of the list is the order of
  // preference; a member that is not a string is passed over.
  auto first = [](const LJSONNode* object, std::initializer_list<const char16_t*> names,
                  std::u16string fallback) {
    for (const char16_t* name : names) {
      std::u16string text = StringMember(object, name);
      if (!text.empty()) return text;
    }
    return fallback;
  };
  for (const LJSONNode* test : tests->children) {
    const std::u16string path = StringMember(test, u"data-instance-path");
    bool valid = false;
    if (test) test->GetBooleanMember(u"valid", valid);
    LRunFindingRecord overall;
    overall.subject_id = path;
    overall.location = path;
    overall.rule_id = u"overall-validity";
    overall.severity = valid ? u"info" : u"error";
    overall.message_key = valid ? u"valid" : u"invalid";
    overall.state = valid ? 1 : 3;
    rows.push_back(std::move(overall));
    const LJSONNode* results = test ? test->FindChildByName(u"results") : nullptr;
    if (!IsArray(results)) continue;
    for (const LJSONNode* finding : results->children) {
      LRunFindingRecord row;
      row.subject_id = path;
      row.state = 3;
      row.rule_id = first(finding, {u"schema-path", u"schema-location", u"keyword", u"type"}, u"");
      row.severity = first(finding, {u"severity", u"level"}, u"error");
      row.location = first(finding, {u"data-path", u"path"}, path);
      // Must follow `severity`, which is the fallback here; a finding with neither a message nor a
      // severity gets `error` in both.
      row.message_key = first(finding, {u"message", u"description"}, row.severity);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Two rows are the same finding when subject, rule and location agree; severity, message and state
// decide only whether it changed. If the baseline holds A and B, and the current run holds A with
// a new severity and C, the counters are one changed, one new (C) and one resolved (B).
LRunComparisonCounters CompareFindingSets(const std::vector<LRunFindingRecord>& baseline,
                                          const std::vector<LRunFindingRecord>& current) {
  auto byKey = [](const std::vector<LRunFindingRecord>& rows) {
    std::map<std::u16string, std::u16string> map;
    for (const LRunFindingRecord& row : rows) {
      std::u16string key = row.subject_id + u"\n" + row.rule_id + u"\n" + row.location;
      std::u16string full =
          key + u"\n" + row.severity + u"\n" + row.message_key + u"\n" + Decimal(row.state);
      // Rows with the same key collapse to the last one, so the counters count distinct keys and
      // may add up to less than the number of rows.
      map[std::move(key)] = std::move(full);
    }
    return map;
  };
  const auto before = byKey(baseline);
  const auto after = byKey(current);
  LRunComparisonCounters counters;
  for (const auto& [key, full] : after) {
    const auto found = before.find(key);
    if (found == before.end())
      ++counters.new_findings;
    else if (found->second == full)
      ++counters.unchanged_findings;
    else
      ++counters.changed_findings;
  }
  for (const auto& [key, full] : before)
    if (!after.count(key)) ++counters.resolved_findings;
  return counters;
}

// --- the output sink -------------------------------------------------------

LSchemaTestingOutput::LSchemaTestingOutput() = default;
LSchemaTestingOutput::~LSchemaTestingOutput() = default;

bool LSchemaTestingOutput::BeginCollection(const LQuorriSchemaTestingEntry& collection,
                                           const LJSONSchemaTestingBatchUnit* unit) {
  // The old tree dies here, so the raw pointers into it and the index of the previous reference
  // are reset before anything is added.
  results_ = CreateJSONNode(kJSONNodeKindArray);
  referenceIndexed_ = false;
  referenceByPath_.clear();
  collection_ = nullptr;
  tests_ = nullptr;
  passedState_ = kTestNotCompared;
  collection_ = Adopt(results_.get(), CreateJSONNode(kJSONNodeKindObject));
  AddString(collection_, u"description", collection.name);
  AddString(collection_, u"schema-path", collection.schemaPath);
  AddString(collection_, u"schema-pool-id", collection.schemaPoolId);
  AddString(collection_, u"schema-pool-name",
            unit && unit->schemaSource.kind == kSchemaSourcePool ? unit->schemaSource.pool.title
                                                                 : std::u16string());
  AddString(collection_, u"include-pattern", collection.includePattern);
  AddBoolean(collection_, u"include-pattern-regex", collection.includePatternIsRegex);
  tests_ = AddMember(collection_, u"tests", CreateJSONNode(kJSONNodeKindArray));
  // Starts as passed only when there is a reference; from then on a mismatch can turn it to failed
  // and nothing turns it back.
  if (unit && unit->referenceResults) passedState_ = kTestPassed;
  return tests_ != nullptr;
}

bool LSchemaTestingOutput::BeginBatchUnit(const LBatchUnit& unit) {
  // Kept as a bare pointer: `OutputResults` and `FinishReferenceComparison` read the unit through
  // it, so it must still exist when they are called.
  unit_ = &unit;
  return true;
}

bool LSchemaTestingOutput::OutputResults(const LValidateResults& results) {
  // Without `BeginCollection` there is no `tests` array to add to, and the result is dropped
  // without an error.
  if (!tests_) return true;
  auto test = CreateJSONNode(kJSONNodeKindObject);
  const std::u16string path = InstancePathKey(results.path);
  AddString(test.get(), u"data-instance-path", path);
  std::u16string md5;
  // A file that cannot be hashed gets no hash member, and its empty hash then differs from a real
  // one in the reference.
  const bool hashed = ComputeFileMD5(results.path, md5);
  if (hashed)
    AddString(test.get(), u"data-md5-hash", md5);
  else
    md5.clear();
  AddBoolean(test.get(), u"valid", results.valid);
  LJSONNode* findings = nullptr;
  if (std::unique_ptr<LJSONNode> form =
          ValidateResultsToJSON(results, kWithoutTime, kISOTime, kWithFindings, kAllFindings)) {
    if (LJSONNode* list = form->FindChildByName(u"results")) {
      // Detached from `form` first, so that the list has one owner when `test` adopts it and is
      // not destroyed with `form`.
      form->RemoveChild(list);
      findings = Adopt(test.get(), std::unique_ptr<LJSONNode>(list));
    }
  }
  const auto* testingUnit = unit_ && unit_->GetKindMask() == kBatchUnitKindSchemaTesting
                                ? static_cast<const LJSONSchemaTestingBatchUnit*>(unit_)
                                : nullptr;
  if (testingUnit && testingUnit->referenceResults) {
    LJSONNode* comparison =
        AddMember(test.get(), u"reference-comparison", CreateJSONNode(kJSONNodeKindObject));
    // The const is cast away because matched tests are marked in this tree; the mark is what
    // `FinishReferenceComparison` looks for afterwards.
    LJSONNode* referenceTests =
        FindJSONNodeByPointer(const_cast<LJSONNode*>(testingUnit->referenceResults), u"#/0/tests");
    if (IsArray(referenceTests)) {
      // The same answer as CompareWithReferenceTest's search (the first
      // unmatched test of the path, in array order) from an index made once,
      // so that a large collection is not compared file by file with every
      // reference test.
      if (!referenceIndexed_) {
        referenceIndexed_ = true;
        for (LJSONNode* candidate : referenceTests->children) {
          std::u16string candidatePath;
          if (IsObject(candidate) && !candidate->FindChildByName(u"ref-taken") &&
              candidate->GetStringMember(u"data-instance-path", candidatePath))
            referenceByPath_[candidatePath].push_back(candidate);
        }
      }
      LJSONNode* matched = nullptr;
      if (auto found = referenceByPath_.find(path);
          found != referenceByPath_.end() && !found->second.empty()) {
        // Several reference tests may share a path; each file takes the earliest one left, so with
        // two such tests a third file of that path finds none.
        matched = found->second.front();
        found->second.pop_front();
      }
      std::u16string md5Word, validityWord;
      // A file with no reference test left is a failure with both words empty, so a file added
      // since the reference run fails the run.
      const std::int32_t state = matched ? CompareWithMatchedTest(matched, md5, results.valid,
                                                                  findings, md5Word, validityWord)
                                         : kTestFailed;
      if (passedState_ == kTestPassed && state == kTestFailed) passedState_ = kTestFailed;
      AddBoolean(comparison, u"passed", state == kTestPassed);
      AddString(comparison, u"md5-hash-check", md5Word);
      AddString(comparison, u"validation-result-check", validityWord);
      // Kept in memory only: each reference test matches one file at most.
      if (matched) AddBoolean(matched, u"ref-taken", true);
    }
  }
  Adopt(tests_, std::move(test));
  return true;
}

// Lists the reference tests no file has claimed and turns a passed run into a failed one for them,
// so a deleted test file fails the run. It works from the `ref-taken` marks, so it belongs after
// the last `OutputResults`; earlier, tests still to come would be listed as missing.
void LSchemaTestingOutput::FinishReferenceComparison() {
  const auto* testingUnit = unit_ && unit_->GetKindMask() == kBatchUnitKindSchemaTesting
                                ? static_cast<const LJSONSchemaTestingBatchUnit*>(unit_)
                                : nullptr;
  if (!collection_ || !testingUnit || !testingUnit->referenceResults) return;
  LJSONNode* referenceTests =
      FindJSONNodeByPointer(const_cast<LJSONNode*>(testingUnit->referenceResults), u"#/0/tests");
  if (!IsArray(referenceTests)) return;
  LJSONNode* missing = nullptr;
  for (const LJSONNode* test : referenceTests->children) {
    if (!IsObject(test) || test->FindChildByName(u"ref-taken")) continue;
    // Made at the first missing test, so a complete run has no such member.
    if (!missing)
      missing =
          AddMember(collection_, u"missing-reference-tests", CreateJSONNode(kJSONNodeKindArray));
    AddString(missing, u"", StringMember(test, u"data-instance-path"));
    if (passedState_ == kTestPassed) passedState_ = kTestFailed;
  }
}

// --- the environment -------------------------------------------------------

namespace {

// Keeps the messages a batch run sends (units that could not start) beside
// building the results document.
class CollectionRunOutput : public LSchemaTestingOutput {
public:
  bool OutputMessage(const std::u16string& text) override {
    if (!messages.empty()) messages += u"\n";
    messages += text;
    return true;
  }
  // Empty after a run means that each unit ran, since `RunBatchUnit` sends a message for one that
  // did not.
  std::u16string messages;
};

bool Fail(std::u16string* error, std::u16string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

// The cache belongs to the environment, so it outlives single runs and is shared between them.
LJSONSchemaTestingEnvironment::LJSONSchemaTestingEnvironment()
    : schemaCache_(std::make_unique<LJSONSharedSchemaCache>()) {}

LJSONSchemaTestingEnvironment::~LJSONSchemaTestingEnvironment() = default;

// The pointer leads into `collections` and is invalid once that vector is reloaded or grows; a
// null result means the collection is not loaded.
LQuorriSchemaTestingEntry* LJSONSchemaTestingEnvironment::FindCollection(std::int64_t id) {
  for (LQuorriSchemaTestingEntry& collection : collections)
    if (collection.id == id) return &collection;
  return nullptr;
}

void LJSONSchemaTestingEnvironment::LoadSchemaTestCollections(LQuorriDB& database) {
  collections.clear();
  std::u16string error;
  SQLiteStatement query(database.Connection(),
                        u"SELECT rowid, name, schema_path, schema_pool, test_folder, "
                        u"additional_options FROM json_schema_test_collections "
                        u"ORDER BY input_date DESC, rowid DESC",
                        error);
  while (query.NextRow()) {
    LQuorriSchemaTestingEntry collection;
    collection.id = query.ColumnInt64(0);
    collection.name = query.ColumnText(1);
    collection.schemaPath = query.ColumnText(2);
    collection.schemaPoolId = query.ColumnText(3);
    collection.testFolder = query.ColumnText(4);
    ParseTestCollectionOptions(query.ColumnText(5), collection);
    LoadSchemaTestRuns(collection, database);
    collections.push_back(std::move(collection));
  }
}

void LJSONSchemaTestingEnvironment::LoadSchemaTestRuns(LQuorriSchemaTestingEntry& collection,
                                                       LQuorriDB& database) {
  collection.runs.clear();
  if (collection.id <= 0) return;
  std::u16string error;
  // Newest first matters beyond display: `RunSchemaTestCollection` takes the first run marked as
  // reference it meets.
  SQLiteStatement query(database.Connection(),
                        u"SELECT rowid, id_collection, input_date, is_reference, test_passed "
                        u"FROM json_schema_test_run WHERE id_collection = ?1 "
                        u"ORDER BY input_date DESC, rowid DESC",
                        error);
  query.Bind(1, collection.id);
  std::vector<LQuorriSchemaTestRun> runs;
  while (query.NextRow()) {
    LQuorriSchemaTestRun run;
    run.id = query.ColumnInt(0);
    run.collectionId = query.ColumnInt(1);
    run.inputDate = query.ColumnText(2);
    run.isReference = query.ColumnInt(3) != 0;
    const int passed = query.ColumnInt(4);
    // A stored number other than the two outcomes reads as not compared, so later code meets only
    // the three known states.
    run.passedState = passed == kTestPassed || passed == kTestFailed ? passed : kTestNotCompared;
    runs.push_back(std::move(run));
  }
  // The validation runs are read once the run list is complete, so that no
  // two statements are open at once.
  for (LQuorriSchemaTestRun& run : runs) {
    LValidationRunRecord record;
    if (database.GetRunsByOwner(kValidationRunTypeTest, FormatTestOwnerKey(run.collectionId),
                                run.id, record)) {
      run.validationRunId = record.rowid;
      run.totalFindings = record.total_findings;
      run.newFindings = record.new_findings;
      run.resolvedFindings = record.resolved_findings;
      run.changedFindings = record.changed_findings;
      run.unchangedFindings = record.unchanged_findings;
    }
  }
  collection.runs = std::move(runs);
}

std::u16string LJSONSchemaTestingEnvironment::GetSchemaTestRunResultsPath(
    const LQuorriSchemaTestRun& run) const {
  // Collection 7, run 12 gives `7/12/test-results.json` below the testing folder.
  // `RunSchemaTestCollection` stores the same path in the history record and later looks the
  // baseline up by it, so both must be built alike. A run without positive ids has no path.
  if (run.collectionId < 1 || run.id < 1) return u"";
  return Join(Join(Join(testingFolder, Decimal(run.collectionId)), Decimal(run.id)),
              kResultsFileName);
}

// Checks the inputs, builds a one-unit batch, runs it and then either collects coverage or records
// the run. Objects are declared so that the schema and the reference tree outlive `settings`,
// whose unit holds plain pointers to them; keep that order. False comes with a reason in `error`,
// but true can too: a results file that could not be written leaves the run recorded and the
// reason set.
bool LJSONSchemaTestingEnvironment::RunSchemaTestCollection(
    const LQuorriSchemaTestingEntry* collection, LDocumentLoader* loader,
    const LJSONSchemaPoolsContainer* pools, LQuorriDB* database, std::int32_t& passed,
    bool coverage, LJSONSchemaTestingEnvironmentCallbacks* callbacks, std::u16string* error) {
  passed = kTestNotCompared;
  if (!collection || !loader) return Fail(error, u"No collection or document loader.");
  if (!coverage && !database) return Fail(error, u"No history database to record the run in.");
  // Checked first: an expression that does not compile would test no file.
  const LTestIncludeFilter filter(collection->includePattern, collection->includePatternIsRegex);
  std::u16string filterError;
  if (!filter.IsValid(filterError)) return Fail(error, filterError);
  const std::u16string collectionFolder = Join(testingFolder, Decimal(collection->id));
  CreateFolderPath(collectionFolder);

  auto unit = std::make_unique<LJSONSchemaTestingBatchUnit>();
  LJSONSchemaTestingBatchUnit& testing = *unit;
  testing.documentLoader = loader;
  testing.coverage = coverage;
  testing.includePattern = collection->includePattern;
  testing.includePatternIsRegularExpression = collection->includePatternIsRegex;
  // A schema path wins over a pool id; the pool is looked up only when the path is empty.
  if (!collection->schemaPath.empty()) {
    testing.schemaSource.kind = kSchemaSourcePath;
    testing.schemaSource.location = collection->schemaPath;
  } else if (!collection->schemaPoolId.empty() && pools &&
             pools->FindPoolById(collection->schemaPoolId, testing.schemaSource.pool)) {
    testing.schemaSource.kind = kSchemaSourcePool;
  }
  testing.folderSettings = std::make_unique<LBatchFolderSettings>();
  testing.folderSettings->path = collection->testFolder;
  testing.folderSettings->includeSubfolders = true;

  // The run holds the compiled schema of a schema file to its end.
  std::shared_ptr<LJSONCompiledSchema> compiled;
  if (testing.schemaSource.kind == kSchemaSourcePath) {
    std::u16string schemaError;
    compiled = schemaCache_->Take(testing.schemaSource.ResolvedLocation(u""), loader, schemaError);
    if (compiled) {
      testing.rootSchema = compiled->schema;
      testing.rootSchemaSets = compiled->sets;
      testing.validator = &compiled->validator;
      testing.schemaLoader = &compiled->loader;
    }
  } else {
    bool loadedNow = false;
    std::u16string schemaText;
    testing.rootSchema = testing.schemaSource.GetSchemaRoot(u"", loadedNow, testing.rootSchemaSets,
                                                            loader, &schemaText);
    if (testing.rootSchema) CheckSchemaTreeText(*testing.rootSchema, schemaText);
  }
  if (!testing.rootSchema) return Fail(error, u"The collection's schema could not be loaded.");

  // The newest run marked as reference, when its results can be read.
  std::unique_ptr<LJSONNode> reference;
  std::int64_t baselineId = 0;
  // Runs come newest first and the loop ends at the first reference, readable or not: an older one
  // is not tried instead, and the new run then counts as not compared.
  if (LQuorriSchemaTestingEntry* known = FindCollection(collection->id)) {
    for (const LQuorriSchemaTestRun& run : known->runs) {
      if (!run.isReference) continue;
      const std::u16string path = GetSchemaTestRunResultsPath(run);
      if (path.empty()) break;
      std::u16string text, loadError;
      if (loader->LoadDocument(path, text, loadError, kAnyDocument, kReferenceResultsLimitMB)) {
        bool wellFormed = false;
        reference = ParseJSONTextToTree(text, true, wellFormed);
        // Results whose tests cannot be found cannot be compared: the run is
        // then not compared, rather than passed.
        if (reference && !IsArray(FindJSONNodeByPointer(reference.get(), u"#/0/tests")))
          reference.reset();
      }
      // Looked up whether or not the results file could be read, so the finding counters can still
      // be compared when the file comparison cannot.
      LValidationRunRecord baseline;
      if (database && database->GetRunsByArtifact(path, baseline) && baseline.rowid > 0)
        baselineId = baseline.rowid;
      break;
    }
  }
  testing.referenceResults = reference.get();

  LBatchSettings settings;
  // Ownership moves to `settings`, but the unit stays at its address, so `testing` remains usable
  // for as long as `settings` lives.
  settings.AddBatchUnit(std::move(unit));
  LTaskEngine engine;
  LBatchValidation validation(&engine);
  CollectionRunOutput output;
  output.BeginCollection(*collection, &testing);
  // This returns true even when the unit could not start, which shows only in `output.messages`.
  if (!RunBatchUnit(validation, settings, &output, LSchematronSettings(), nullptr))
    return Fail(error, validation.message);
  // A folder that cannot be walked would record a run with no tests, which
  // would pass against any reference.
  if (!output.messages.empty()) return Fail(error, output.messages);
  // Must come before the state is read: a reference test without a file can still turn passed into
  // failed.
  output.FinishReferenceComparison();
  passed = output.GetPassedState();

  if (coverage) {
    // The records belong to the unit, which dies with `settings`, so they are moved out to the
    // environment and replace those of the last coverage run.
    coverageRecords.swap(testing.coverageRecords);
    testing.coverageRecords.clear();
    endpointMap.clear();
    EndpointListener listener(callbacks);
    if (testing.schemaSource.kind == kSchemaSourcePool) {
      for (const LJSONSchemaPoolEntry& entry : testing.schemaSource.pool.entries) {
        if (listener.stop) break;
        std::u16string key = entry.path;
        NormalizeFolderPath(key, true);
        // An entry whose key an earlier walk already filled is skipped, so its endpoints are not
        // reported to the callbacks a second time.
        if (endpointMap.count(key)) continue;
        WalkEndpoints(entry.schemaRoot.get(), key, &testing.schemaSource.pool, loader, listener,
                      endpointMap);
      }
    } else {
      std::u16string key = collection->schemaPath;
      NormalizeFolderPath(key, true);
      WalkEndpoints(testing.rootSchema.get(), key, nullptr, loader, listener, endpointMap);
    }
    // Coverage ends here without a run being recorded, which is why this mode accepts a null
    // `database`.
    return true;
  }

  LJSONNode* tree = output.GetResultsTree();
  if (!tree) return Fail(error, u"The run gave no results.");
  std::u16string text;
  SerializeJSONNode(tree, text, 0, u"  ");
  const std::int32_t stored = passed == kTestPassed || passed == kTestFailed ? passed : 0;
  std::int64_t runId = -1;
  // The row comes first because its id names the folder the results file goes into.
  if (!database->InsertTestRun(static_cast<std::int32_t>(collection->id), false, stored, runId))
    return Fail(error, database->ErrorText());
  const std::u16string resultsPath = Join(Join(collectionFolder, Decimal(runId)), kResultsFileName);
  std::u16string writeError;
  if (WriteTextFileWithEncoding(text, nullptr, kEncodingUtf8, false, resultsPath, writeError, true,
                                false)) {
    LValidationRunRecord record;
    record.run_type = kValidationRunTypeTest;
    record.owner_key = FormatTestOwnerKey(collection->id);
    // Ties the record to the test run's row; `LoadSchemaTestRuns` and `DeleteSchemaTestRun` find
    // it by this id and the owner key.
    record.legacy_run_id = runId;
    record.input_scope = collection->testFolder;
    record.schema_identity =
        collection->schemaPath.empty() ? collection->schemaPoolId : collection->schemaPath;
    record.artifact_path = resultsPath;
    record.status = stored;
    record.findings = CollectTestFindings(tree);
    record.total_findings = static_cast<std::int32_t>(record.findings.size());
    std::int64_t validationRunId = -1;
    if (database->RecordValidationRun(record, validationRunId) && baselineId > 0) {
      std::vector<LRunFindingRecord> baselineRows;
      if (database->GetRunFindings(baselineId, baselineRows))
        database->UpdateRunComparison(validationRunId, baselineId,
                                      CompareFindingSets(baselineRows, record.findings));
    }
  } else if (error) {
    *error = writeError;
  }
  // Reads the list again so that it holds the new run; pointers to this collection's earlier run
  // objects are invalid afterwards.
  if (LQuorriSchemaTestingEntry* known = FindCollection(collection->id))
    LoadSchemaTestRuns(*known, *database);
  return true;
}

void LJSONSchemaTestingEnvironment::LoadSchemaTestRunResults(LQuorriSchemaTestRun& run,
                                                             const LJSONNode* tests) const {
  if (!IsArray(tests)) return;
  // Cleared only once there is an array to read, so a call without one keeps the items `run` had.
  run.items.clear();
  std::u16string base;
  // The folder is brought into the same form as the stored paths, so that the part below it can be
  // cut off. An unknown collection leaves `base` empty, and with it the relative paths.
  for (const LQuorriSchemaTestingEntry& collection : collections)
    if (collection.id == run.collectionId) base = InstancePathKey(collection.testFolder);
  for (const LJSONNode* test : tests->children) {
    if (!IsObject(test)) continue;
    LQuorriSchemaTestingItem item;
    const std::u16string path = StringMember(test, u"data-instance-path");
    item.relativePath = base.empty() ? u"" : GetSubPathBelowFolder(base, path);
    bool passedFlag = false;
    const LJSONNode* comparison = test->FindChildByName(u"reference-comparison");
    // A test without a comparison keeps the item's default state, since a run made without a
    // reference has nothing to pass or fail.
    if (comparison && comparison->GetBooleanMember(u"passed", passedFlag))
      item.state = passedFlag ? kTestPassed : kTestFailed;
    if (const LJSONNode* member = test->FindChildByName(u"data-instance-path"))
      BuildJSONPointer(member, item.pointer);
    run.items.push_back(std::move(item));
  }
}

bool LJSONSchemaTestingEnvironment::SetSchemaTestRunAsReference(const LQuorriSchemaTestRun* run,
                                                                LQuorriDB* database) {
  if (!run || !database || run->collectionId < 1 || run->id < 1) return false;
  // Copied now because `run` may point into the list that `LoadSchemaTestRuns` replaces below;
  // nothing after that call may read it.
  const std::int32_t collectionId = run->collectionId;
  const std::int32_t runId = run->id;
  std::int64_t validationRunId = run->validationRunId;
  bool result = false;
  {
    LQuorriDBTransaction transaction(*database);
    std::u16string error;
    // One collection has one reference, so the mark is taken from all its runs before one is given
    // it. The outcomes go too, as they were measured against the previous reference.
    SQLiteStatement clear(database->Connection(),
                          u"UPDATE json_schema_test_run SET is_reference = 0, test_passed = 0 "
                          u"WHERE id_collection = ?1",
                          error);
    clear.Bind(1, collectionId);
    SQLiteStatement mark(database->Connection(),
                         u"UPDATE json_schema_test_run SET is_reference = 1 "
                         u"WHERE id_collection = ?1 AND rowid = ?2",
                         error);
    mark.Bind(1, collectionId).Bind(2, runId);
    if (transaction.IsActive() && clear.Execute() && mark.Execute()) {
      if (validationRunId < 1) {
        LValidationRunRecord record;
        if (database->GetRunsByOwner(kValidationRunTypeTest, FormatTestOwnerKey(collectionId),
                                     runId, record))
          validationRunId = record.rowid;
      }
      // The baseline mark of the validation run follows the reference mark within the same
      // transaction. A run that has no such record still becomes the reference.
      if (validationRunId > 0)
        database->SetBaselineRun(kValidationRunTypeTest, FormatTestOwnerKey(collectionId),
                                 validationRunId);
      result = transaction.Commit();
    }
  }
  if (LQuorriSchemaTestingEntry* known = FindCollection(collectionId))
    LoadSchemaTestRuns(*known, *database);
  return result;
}

// Removes the row and the validation record within one transaction, then reloads the collection's
// runs whether or not that worked, so the list shows what the database holds.
bool LJSONSchemaTestingEnvironment::DeleteSchemaTestRun(const LQuorriSchemaTestRun* run,
                                                        LQuorriDB* database) {
  if (!run || !database || run->collectionId < 1 || run->id < 1) return false;
  const std::int32_t collectionId = run->collectionId;
  const std::int32_t runId = run->id;
  bool result = false;
  {
    LQuorriDBTransaction transaction(*database);
    std::u16string error;
    SQLiteStatement remove(database->Connection(),
                           u"DELETE FROM json_schema_test_run WHERE id_collection = ?1 AND "
                           u"rowid = ?2",
                           error);
    // Both ids must match, so a run id paired with another collection's id matches no row.
    remove.Bind(1, collectionId).Bind(2, runId);
    if (transaction.IsActive() && remove.Execute()) {
      database->DeleteValidationRun(kValidationRunTypeTest, FormatTestOwnerKey(collectionId),
                                    runId);
      result = transaction.Commit();
    }
  }
  // The run folder and its results file stay on disk.
  if (LQuorriSchemaTestingEntry* known = FindCollection(collectionId))
    LoadSchemaTestRuns(*known, *database);
  return result;
}
