/*
 * Runs the statements of LQuorriDB on an open database, group by group: folders, stylesheets, file
 * associations, test collections with their runs, and validation runs with their findings. Tests
 * write through the class and read back through it or through Raw(), which shares its connection
 * and so sees the same state, even inside an open transaction. kHostileTexts goes through several
 * groups to show that texts are stored as values and not run as SQL. The failure tests plant
 * triggers that refuse one step, then check that the steps before it were undone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "QuorriDBFixture.h"
#include "foundation/PathUtils.h"

namespace {

// Texts that would change a statement pasted together from them, and texts
// that need more than ASCII.
const std::u16string kHostileTexts[] = {
    u"/it's here",
    u"/say \"hi\"",
    u"/x'); DROP TABLE folder_paths; --",
    u"/x\" OR 1=1 --",
    u"/100% %s %d ?1 :name @p $v",
    u"/back\\slash/semi;colon",
    u"/Stra\u00dfe/\u00e9t\u00e9/\u65e5\u672c\u8a9e",
    u"/emoji \U0001F600 \U0001D11E",
    u"/tab\there/line\nbreak",
};

// Decimal digits as UTF-16, as in 9 giving u"9", for building paths and subjects.
std::u16string Number(std::int64_t n) {
  return Utf8ToUtf16(std::to_string(n));
}

// The artifact path follows from the legacy id: 9 gives /runs/9/test-results.json. An empty date
// is filled in with the current time when the run is inserted.
LValidationRunRecord MakeRun(std::u16string owner, std::int64_t legacy, std::u16string date) {
  LValidationRunRecord run;
  run.run_type = 1;
  run.owner_key = std::move(owner);
  run.legacy_run_id = legacy;
  run.input_date = std::move(date);
  run.artifact_path = u"/runs/" + Number(legacy) + u"/test-results.json";
  return run;
}

// Sets the subject only; the other fields keep their defaults, which is enough where tests count
// or compare whole findings.
LRunFindingRecord Finding(std::u16string subject) {
  LRunFindingRecord finding;
  finding.subject_id = std::move(subject);
  return finding;
}

}  // namespace

using QuorriDBFolders = OpenQuorriDB;

TEST_F(QuorriDBFolders, SameFolderWrittenDifferentlyIsOneEntry) {
  ASSERT_TRUE(db_.UpdateFolderPath(u"/data/work"));
  const std::int64_t before = QuorriDBNow();
  // Leading blanks, the trailing slash and the tab behind it all have to go before the lookup, or
  // this would become a second entry.
  ASSERT_TRUE(db_.UpdateFolderPath(u"  /data/work/ \t"));
  std::vector<LFolderPathEntry> entries;
  ASSERT_TRUE(db_.GetFolderPaths(entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, u"/data/work");
  // The repeated visit must refresh the date. Greater or equal, because both visits may fall in
  // the same second.
  EXPECT_GE(entries[0].date, before);
  std::int32_t count = 0;
  ASSERT_TRUE(db_.FindFolderPath(u"/data/work", count));
  EXPECT_EQ(count, 2);
}

TEST_F(QuorriDBFolders, MostVisitedComeFirstAndLetterCaseCounts) {
  // A successful call replaces the list, so even an empty table has to clear the stale entry.
  std::vector<LFolderPathEntry> entries{{u"stale", 9}};
  ASSERT_TRUE(db_.GetFolderPaths(entries));
  EXPECT_TRUE(entries.empty());

  // Counts 3, 1, 5 and 2 are given out of order, so neither insertion order nor the alphabet
  // yields the expected list. If letter case were ignored, /five and /Five would merge into one
  // entry with 7 visits.
  const std::pair<std::u16string, int> visits[] = {
      {u"/three", 3}, {u"/one", 1}, {u"/five", 5}, {u"/Five", 2}};
  for (const auto& [path, times] : visits)
    for (int i = 0; i < times; ++i) ASSERT_TRUE(db_.UpdateFolderPath(path));
  ASSERT_TRUE(db_.GetFolderPaths(entries));
  std::vector<std::u16string> order;
  for (const LFolderPathEntry& entry : entries) order.push_back(entry.path);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"/five", u"/three", u"/Five", u"/one"}));
}

TEST_F(QuorriDBFolders, HostileTextsAreStoredFoundAndUpdatedAsGiven) {
  std::vector<std::u16string> stored;
  for (const std::u16string& text : kHostileTexts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    ASSERT_TRUE(db_.UpdateFolderPath(text));
    // The second call takes the update path, so each text passes through both the insert and the
    // update.
    ASSERT_TRUE(db_.UpdateFolderPath(text));
    std::u16string normalized = text;
    // UpdateFolderPath stores the normalised form, so lookups and the final comparison use that
    // form instead of the raw text.
    NormalizeFolderPath(normalized, false);
    stored.push_back(normalized);
    std::int32_t count = 0;
    ASSERT_TRUE(db_.FindFolderPath(normalized, count));
    EXPECT_EQ(count, 2);
  }
  std::vector<LFolderPathEntry> entries;
  ASSERT_TRUE(db_.GetFolderPaths(entries));
  // Nine texts, nine entries: normalising must not make two of them equal.
  EXPECT_EQ(entries.size(), std::size(kHostileTexts));
  for (const std::u16string& text : stored) {
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const LFolderPathEntry& e) {
      return e.path == text;
    })) << Utf16ToUtf8(text);
  }
  // Still seven tables, so the DROP TABLE text was stored and not executed.
  EXPECT_EQ(Count(Raw(), "sqlite_master"), 7);
}

using QuorriDBStylesheets = OpenQuorriDB;

TEST_F(QuorriDBStylesheets, KeysCountUpAndAKnownSheetIsRefreshed) {
  std::int32_t key = 0;
  // False means the sheet is unknown; key then holds the number to pass to InsertXSLFile. The
  // caller has to do that second step itself, as the update alone adds no row.
  EXPECT_FALSE(db_.UpdateXSLFile(u"/a'.xsl", 100, key));
  EXPECT_EQ(key, 1);
  ASSERT_TRUE(db_.InsertXSLFile(key, u"/a'.xsl", 100));
  EXPECT_FALSE(db_.UpdateXSLFile(u"/b.xsl", 200, key));
  EXPECT_EQ(key, 2);
  ASSERT_TRUE(db_.InsertXSLFile(key, u"/b.xsl", 200));

  // Reset, so the 1 below can only come from the stored row.
  key = 0;
  EXPECT_TRUE(db_.UpdateXSLFile(u"/a'.xsl", 300, key));
  EXPECT_EQ(key, 1);
  EXPECT_EQ(Count(Raw(), "xsl_files"), 2);
  // Only the date of the named sheet moves from 100 to 300; the other one keeps its 200.
  EXPECT_EQ(Scalar(Raw(), "SELECT date FROM xsl_files WHERE key = 1"), "300");
  EXPECT_EQ(Scalar(Raw(), "SELECT date FROM xsl_files WHERE key = 2"), "200");
}

using QuorriDBAssociations = OpenQuorriDB;

TEST_F(QuorriDBAssociations, SetTwiceUpdatesTheOneRow) {
  for (const std::u16string& text : kHostileTexts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    ASSERT_TRUE(db_.SetFileAssociation(text, text + u".sch", u"", u"<<pool's>>", false));
    // The second call replaces all values of the row, so the empty schematron has to wipe out the
    // .sch path set before.
    ASSERT_TRUE(db_.SetFileAssociation(text, u"", text + u".xsl", text + u".json", true));
    // Starts as "x", so the empty result below proves that the value was written and not just left
    // alone.
    std::u16string schematron = u"x", xsl, json;
    bool isSchema = false;
    ASSERT_TRUE(db_.GetFileAssociation(text, schematron, xsl, json, isSchema));
    EXPECT_EQ(schematron, u"");
    EXPECT_EQ(xsl, text + u".xsl");
    EXPECT_EQ(json, text + u".json");
    EXPECT_TRUE(isSchema);
  }
  // Two calls per text, yet one row each: nine rows, not eighteen.
  EXPECT_EQ(Count(Raw(), "file_assoc"), static_cast<int>(std::size(kHostileTexts)));
}

TEST_F(QuorriDBAssociations, NewRowTakesTheKeyAboveTheLargest) {
  // The larger key goes in first. The expected 8 is the maximum plus one, while the row count plus
  // one would give 3 and the last key plus one would give 4.
  Run(Raw(), "INSERT INTO file_assoc VALUES (7, '/seven', '', '', '', 0)");
  Run(Raw(), "INSERT INTO file_assoc VALUES (3, '/three', '', '', '', 0)");
  ASSERT_TRUE(db_.SetFileAssociation(u"/new", u"", u"", u"<<pool>>", false));
  EXPECT_EQ(Scalar(Raw(), "SELECT key FROM file_assoc WHERE path = '/new'"), "8");
  std::u16string schematron, xsl, json;
  // Starts as true, so the false below has to come from the row.
  bool isSchema = true;
  ASSERT_TRUE(db_.GetFileAssociation(u"/new", schematron, xsl, json, isSchema));
  EXPECT_EQ(json, u"<<pool>>");
  EXPECT_FALSE(isSchema);
}

TEST_F(QuorriDBAssociations, UnknownPathLeavesTheOutValues) {
  ASSERT_TRUE(db_.SetFileAssociation(u"/a.xml", u"s", u"x", u"j", true));
  std::u16string schematron = u"1", xsl = u"2", json = u"3";
  bool isSchema = false;
  // Differs from the stored path in letter case only, and that is enough to miss. The joined "123"
  // checks all three out values at once.
  EXPECT_FALSE(db_.GetFileAssociation(u"/A.xml", schematron, xsl, json, isSchema));
  EXPECT_EQ(schematron + xsl + json, u"123");
  EXPECT_FALSE(isSchema);
}

using QuorriDBCollections = OpenQuorriDB;

TEST_F(QuorriDBCollections, NamesAreUniqueExactlyAndPathsNormalised) {
  const std::int64_t before = QuorriDBNow();
  // The blanks around the schema path and the slash after the test folder are cut off before
  // storing; the options text is kept as it is.
  ASSERT_TRUE(db_.InsertTestCollection(u"it's \"mine\"", u" /schemas/s.json ", u"", u"/tests/case/",
                                       u"{\"includePattern\":\"*\"}"));
  EXPECT_EQ(Scalar(Raw(),
                   "SELECT schema_path || '|' || test_folder || '|' || additional_options "
                   "FROM json_schema_test_collections"),
            "/schemas/s.json|/tests/case|{\"includePattern\":\"*\"}");
  const std::string date = Scalar(Raw(), "SELECT input_date FROM json_schema_test_collections");
  // The date is stored as text, seconds since 1970, which has ten digits until the year 2286.
  EXPECT_EQ(date.size(), 10u);
  EXPECT_GE(std::stoll(date), before);

  EXPECT_TRUE(db_.FindTestCollection(u"it's \"mine\""));
  // Names are compared with letter case, so this spelling is free and can be inserted as a
  // separate collection further down.
  EXPECT_FALSE(db_.FindTestCollection(u"IT'S \"MINE\""));
  EXPECT_FALSE(db_.InsertTestCollection(u"it's \"mine\"", u"/other", u"", u"", u""));
  // A missing name is refused just like a duplicate one, and neither leaves a row.
  EXPECT_FALSE(db_.InsertTestCollection(std::nullopt, u"/other", u"", u"", u""));
  EXPECT_EQ(Count(Raw(), "json_schema_test_collections"), 1);
  EXPECT_TRUE(db_.InsertTestCollection(u"IT'S \"MINE\"", u"", u"pool-id", u"", u""));
  for (const std::u16string& text : kHostileTexts)
    EXPECT_TRUE(db_.InsertTestCollection(text, text, u"", text, text));
  // The two spellings of the first name plus nine hostile texts make 11 rows.
  EXPECT_EQ(Count(Raw(), "json_schema_test_collections"),
            2 + static_cast<int>(std::size(kHostileTexts)));
}

TEST_F(QuorriDBCollections, TestRunsNeedACollection) {
  // Starts at 5, so the -1 below must have been set by the refused call.
  std::int64_t runId = 5;
  EXPECT_FALSE(db_.InsertTestRun(0, false, 1, runId));
  EXPECT_EQ(runId, -1);
  EXPECT_FALSE(db_.InsertTestRun(-4, false, 1, runId));
  EXPECT_EQ(Count(Raw(), "json_schema_test_run"), 0);

  // No collection 3 exists in this database: only ids below 1 are refused, the collection itself
  // is not looked up.
  ASSERT_TRUE(db_.InsertTestRun(3, true, 2, runId));
  // The id handed back is the rowid of the new run, which the query below relies on.
  EXPECT_EQ(runId, 1);
  ASSERT_TRUE(db_.InsertTestRun(3, false, 0, runId));
  EXPECT_EQ(runId, 2);
  EXPECT_EQ(Scalar(Raw(),
                   "SELECT id_collection || '|' || is_reference || '|' || test_passed "
                   "FROM json_schema_test_run WHERE rowid = 1"),
            "3|1|2");
  EXPECT_EQ(Scalar(Raw(), "SELECT length(input_date) FROM json_schema_test_run"), "10");
}

TEST_F(QuorriDBCollections, DeletingACollectionTakesItsRunsAndOnlyThem) {
  // The ids used below are rowids, so in the new database "first" is 1 and "second" is 2.
  ASSERT_TRUE(db_.InsertTestCollection(u"first", u"/s.json", u"", u"/t", u""));
  ASSERT_TRUE(db_.InsertTestCollection(u"second", u"/s.json", u"", u"/t", u""));
  std::int64_t runId = -1;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_.InsertTestRun(1, i == 0, 1, runId));
  ASSERT_TRUE(db_.InsertTestRun(2, false, 1, runId));

  EXPECT_TRUE(db_.DeleteTestCollection(1));
  EXPECT_FALSE(db_.FindTestCollection(u"first"));
  EXPECT_TRUE(db_.FindTestCollection(u"second"));
  // One remaining value, 2: the three runs of collection 1 are gone and the run of the other
  // collection stays.
  EXPECT_EQ(Scalar(Raw(), "SELECT group_concat(id_collection) FROM json_schema_test_run"), "2");
  // A collection that is not there (any more) is no success.
  EXPECT_FALSE(db_.DeleteTestCollection(1));
  EXPECT_FALSE(db_.DeleteTestCollection(0));
  EXPECT_FALSE(db_.DeleteTestCollection(-2));
  // The three refused deletes touched neither table.
  EXPECT_EQ(Count(Raw(), "json_schema_test_collections"), 1);
  EXPECT_EQ(Count(Raw(), "json_schema_test_run"), 1);
}

TEST_F(QuorriDBCollections, FailedDeleteOfTheCollectionKeepsItsRuns) {
  ASSERT_TRUE(db_.InsertTestCollection(u"kept", u"/s.json", u"", u"/t", u""));
  std::int64_t runId = -1;
  ASSERT_TRUE(db_.InsertTestRun(1, false, 1, runId));
  // The collection's row refuses to go: the runs deleted before it come back.
  ASSERT_EQ(sqlite3_exec(Raw(),
                         "CREATE TRIGGER keep BEFORE DELETE ON json_schema_test_collections "
                         "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The failure has to reach the caller, and the delete of the runs has to be rolled back with it.
  // Without a transaction around both steps the collection would stay but its history would be
  // lost.
  EXPECT_FALSE(db_.DeleteTestCollection(1));
  EXPECT_TRUE(db_.FindTestCollection(u"kept"));
  EXPECT_EQ(Count(Raw(), "json_schema_test_run"), 1);
}

using QuorriDBRuns = OpenQuorriDB;

TEST_F(QuorriDBRuns, InsertedRunReadsBackWithEveryField) {
  LValidationRunRecord run = MakeRun(u"json-schema-test:4", 9, u"");
  run.input_scope = u"/tests/it's";
  run.schema_identity = u"\u00fcber.json";
  run.is_baseline = true;
  // Above the 32-bit range, so the id has to be written and read as a 64-bit number.
  run.compared_run_id = 5'000'000'000;
  run.status = 2;
  // The five counters all differ, so two columns swapped in the insert or the select would fail
  // the comparison.
  run.total_findings = 11;
  run.new_findings = 1;
  run.resolved_findings = 2;
  run.changed_findings = 3;
  run.unchanged_findings = 4;
  const std::int64_t before = QuorriDBNow();
  std::int64_t runId = 0;
  ASSERT_TRUE(db_.InsertValidationRun(run, runId));
  EXPECT_EQ(runId, 1);
  // The insert writes the date it chose back into the caller's record, which is why the record is
  // not const and can be compared as a whole below.
  EXPECT_EQ(run.input_date.size(), 10u);
  EXPECT_GE(std::stoll(Utf16ToUtf8(run.input_date)), before);

  LValidationRunRecord read;
  // Reading a run fills its own columns but leaves the findings list alone; those are fetched
  // separately with GetRunFindings.
  read.findings.resize(2);
  ASSERT_TRUE(db_.GetRunsByOwner(1, u"json-schema-test:4", 9, read));
  EXPECT_EQ(read.findings.size(), 2u);
  read.findings.clear();
  // The new id comes back through runId, so it is put into the record by hand before comparing.
  run.rowid = runId;
  EXPECT_EQ(
      std::tie(read.rowid, read.run_type, read.owner_key, read.legacy_run_id, read.input_scope,
               read.schema_identity, read.artifact_path, read.input_date, read.is_baseline,
               read.compared_run_id, read.status, read.total_findings, read.new_findings,
               read.resolved_findings, read.changed_findings, read.unchanged_findings),
      std::tie(run.rowid, run.run_type, run.owner_key, run.legacy_run_id, run.input_scope,
               run.schema_identity, run.artifact_path, run.input_date, run.is_baseline,
               run.compared_run_id, run.status, run.total_findings, run.new_findings,
               run.resolved_findings, run.changed_findings, run.unchanged_findings));

  LValidationRunRecord byArtifact;
  ASSERT_TRUE(db_.GetRunsByArtifact(u"/runs/9/test-results.json", byArtifact));
  EXPECT_EQ(byArtifact.rowid, runId);

  LValidationRunRecord untouched;
  untouched.owner_key = u"kept";
  // Each miss differs from the stored run in one part: the legacy id, the run type, or an artifact
  // path that is only a prefix. The record passed in must stay untouched.
  EXPECT_FALSE(db_.GetRunsByOwner(1, u"json-schema-test:4", 8, untouched));
  EXPECT_FALSE(db_.GetRunsByOwner(2, u"json-schema-test:4", 9, untouched));
  EXPECT_FALSE(db_.GetRunsByArtifact(u"/runs/9", untouched));
  EXPECT_EQ(untouched.owner_key, u"kept");

  // A date that is already set is kept and not replaced by the current time.
  LValidationRunRecord dated = MakeRun(u"o", 1, u"1700000000");
  ASSERT_TRUE(db_.InsertValidationRun(dated, runId));
  EXPECT_EQ(dated.input_date, u"1700000000");
  EXPECT_EQ(Scalar(Raw(), "SELECT input_date FROM validation_run WHERE rowid = 2"), "1700000000");
}

TEST_F(QuorriDBRuns, NewestOfThreeIsFoundAndOnlyItIsDeleted) {
  std::int64_t ids[3] = {};
  // The newest date belongs to the run inserted second, so picking the first or the last row would
  // give the wrong one.
  const std::u16string dates[] = {u"1700000200", u"1700000900", u"1700000500"};
  for (int i = 0; i < 3; ++i) {
    LValidationRunRecord run = MakeRun(u"json-schema-test:1", 7, dates[i]);
    // One finding per run, so the checks after the delete can tell which run lost its findings.
    run.findings = {{u"s" + Number(i), u"r", u"error", u"m", u"/", i}};
    ASSERT_TRUE(db_.RecordValidationRun(run, ids[i]));
  }
  LValidationRunRecord newest;
  ASSERT_TRUE(db_.GetRunsByOwner(1, u"json-schema-test:1", 7, newest));
  EXPECT_EQ(newest.rowid, ids[1]);

  // A delete that matches no run reports false and changes nothing.
  EXPECT_FALSE(db_.DeleteValidationRun(1, u"json-schema-test:1", 8));
  EXPECT_FALSE(db_.DeleteValidationRun(1, u"json-schema-test:2", 7));
  EXPECT_EQ(Count(Raw(), "validation_run"), 3);

  // All three runs share type, owner and legacy id; one call removes only the newest, together
  // with its findings.
  ASSERT_TRUE(db_.DeleteValidationRun(1, u"json-schema-test:1", 7));
  EXPECT_EQ(Count(Raw(), "validation_run"), 2);
  std::vector<LRunFindingRecord> findings;
  EXPECT_FALSE(db_.GetRunFindings(ids[1], findings));
  EXPECT_TRUE(db_.GetRunFindings(ids[0], findings));
  EXPECT_TRUE(db_.GetRunFindings(ids[2], findings));
  // With 1700000900 gone, the next newest is 1700000500, the third run.
  ASSERT_TRUE(db_.GetRunsByOwner(1, u"json-schema-test:1", 7, newest));
  EXPECT_EQ(newest.rowid, ids[2]);
}

TEST_F(QuorriDBRuns, FindingsAreReplacedWhole) {
  LValidationRunRecord run = MakeRun(u"o", 1, u"");
  std::int64_t runId = 0;
  ASSERT_TRUE(db_.InsertValidationRun(run, runId));
  std::vector<LRunFindingRecord> findings;
  for (const std::u16string& text : kHostileTexts)
    findings.push_back({text, text + u"r", u"warning", text + u"m", text + u"l", -3});
  ASSERT_TRUE(db_.ReplaceRunFindings(runId, findings));
  std::vector<LRunFindingRecord> read{Finding(u"stale")};
  ASSERT_TRUE(db_.GetRunFindings(runId, read));
  // Compares the order as well: findings come back in the order they were given, without the stale
  // entry.
  EXPECT_EQ(read, findings);

  const std::vector<LRunFindingRecord> fewer = {{u"only", u"r", u"error", u"m", u"/a", 1}};
  // Nine findings give way to one, so the old ones have to be deleted and not merely overwritten
  // or added to.
  ASSERT_TRUE(db_.ReplaceRunFindings(runId, fewer));
  ASSERT_TRUE(db_.GetRunFindings(runId, read));
  EXPECT_EQ(read, fewer);

  EXPECT_FALSE(db_.ReplaceRunFindings(0, {}));
  // A refused read still empties the list, unlike the single-record reads, which keep their out
  // values.
  EXPECT_FALSE(db_.GetRunFindings(0, read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(Count(Raw(), "validation_run_finding"), 1);

  // An empty list is valid for an existing run and clears its findings. Reading them then returns
  // false, which here means that there are none.
  ASSERT_TRUE(db_.ReplaceRunFindings(runId, {}));
  EXPECT_FALSE(db_.GetRunFindings(runId, read));
  EXPECT_TRUE(read.empty());
}

TEST_F(QuorriDBRuns, BaselineIsTheOnlyOneOfItsOwner) {
  std::int64_t ids[3] = {};
  // Runs 1 and 2 share an owner and run 3 has another. All three start as baseline, so the call
  // has one flag to clear and one that it must leave alone.
  const std::u16string owners[] = {u"a", u"a", u"b"};
  for (int i = 0; i < 3; ++i) {
    LValidationRunRecord run = MakeRun(owners[i], i + 1, u"");
    run.is_baseline = true;
    ASSERT_TRUE(db_.InsertValidationRun(run, ids[i]));
  }
  ASSERT_TRUE(db_.SetBaselineRun(1, u"a", ids[1]));
  // The inner query fixes the row order for group_concat. Run 1 loses its flag, run 2 keeps it,
  // and run 3 of owner b is not affected.
  EXPECT_EQ(Scalar(Raw(),
                   "SELECT group_concat(rowid || ':' || is_baseline, ' ') FROM "
                   "(SELECT rowid, is_baseline FROM validation_run ORDER BY rowid)"),
            "1:0 2:1 3:1");
}

TEST_F(QuorriDBRuns, ComparisonCountersAreStored) {
  LValidationRunRecord run = MakeRun(u"o", 1, u"");
  run.total_findings = 9;
  std::int64_t runId = 0;
  ASSERT_TRUE(db_.InsertValidationRun(run, runId));
  EXPECT_FALSE(db_.UpdateRunComparison(0, 4, {1, 2, 3, 4}));
  // The braces hold new, resolved, changed and unchanged in this order, as the comparison below
  // shows; the 4 before them is the run compared with.
  ASSERT_TRUE(db_.UpdateRunComparison(runId, 4, {1, 2, 3, 4}));
  LValidationRunRecord read;
  ASSERT_TRUE(db_.GetRunsByOwner(1, u"o", 1, read));
  // total_findings keeps the 9 from the insert, as the update writes only the compared run and the
  // four counters.
  EXPECT_EQ(std::tie(read.compared_run_id, read.new_findings, read.resolved_findings,
                     read.changed_findings, read.unchanged_findings, read.total_findings),
            std::make_tuple(std::int64_t{4}, 1, 2, 3, 4, 9));
}

// Writes that belong together are undone together when one of them fails.
TEST_F(QuorriDBRuns, AFailureMidwayUndoesTheWholeOperation) {
  LValidationRunRecord run = MakeRun(u"o", 1, u"");
  run.findings = {Finding(u"old-1"), Finding(u"old-2")};
  std::int64_t runId = 0;
  ASSERT_TRUE(db_.RecordValidationRun(run, runId));

  // Refuses only the subject "bad", so findings before it in a list get in first and there is
  // something to undo.
  Run(Raw(),
      "CREATE TRIGGER refuse_bad BEFORE INSERT ON validation_run_finding "
      "WHEN NEW.subject_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // By the time "bad" fails, the old findings are deleted and new-1 is written; both steps have to
  // be taken back.
  EXPECT_FALSE(
      db_.ReplaceRunFindings(runId, {Finding(u"new-1"), Finding(u"bad"), Finding(u"new-3")}));
  // The text raised by the trigger must still be in ErrorText() after the rollback.
  EXPECT_NE(Utf16ToUtf8(db_.ErrorText()).find("refused"), std::string::npos);
  std::vector<LRunFindingRecord> read;
  ASSERT_TRUE(db_.GetRunFindings(runId, read));
  EXPECT_EQ(read, run.findings);

  LValidationRunRecord second = MakeRun(u"o", 2, u"");
  second.findings = {Finding(u"fine"), Finding(u"bad")};
  std::int64_t secondId = 0;
  // Here the run's own row and the finding "fine" are undone too, so the table still holds just
  // the first run.
  EXPECT_FALSE(db_.RecordValidationRun(second, secondId));
  EXPECT_EQ(secondId, -1);
  EXPECT_EQ(Count(Raw(), "validation_run"), 1);

  Run(Raw(),
      "CREATE TRIGGER keep_runs BEFORE DELETE ON validation_run "
      "BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_FALSE(db_.DeleteValidationRun(1, u"o", 1));
  // The run could not be deleted, so its two findings must be there as well.
  EXPECT_EQ(Count(Raw(), "validation_run_finding"), 2);

  // Lets other values through and refuses only setting the flag to 1, so clearing old flags works
  // and the step after it fails.
  Run(Raw(),
      "CREATE TRIGGER keep_baseline BEFORE UPDATE OF is_baseline ON validation_run "
      "WHEN NEW.is_baseline = 1 BEGIN SELECT RAISE(ABORT, 'no'); END");
  // 2 serves as a marker: if the clearing were not undone, the flag would read 0 instead.
  Run(Raw(), "UPDATE validation_run SET is_baseline = 2");
  EXPECT_FALSE(db_.SetBaselineRun(1, u"o", runId));
  EXPECT_EQ(Scalar(Raw(), "SELECT is_baseline FROM validation_run"), "2");
}

TEST_F(QuorriDBRuns, OuterTransactionHoldsTheInnerOperations) {
  {
    // RecordValidationRun groups its own writes, yet inside this transaction its success is
    // provisional: the outer one decides, and its destructor rolls everything back.
    LQuorriDBTransaction outer(db_);
    ASSERT_TRUE(outer.IsActive());
    LValidationRunRecord run = MakeRun(u"o", 1, u"");
    run.findings = {Finding(u"f")};
    std::int64_t runId = 0;
    ASSERT_TRUE(db_.RecordValidationRun(run, runId));
    ASSERT_TRUE(db_.UpdateFolderPath(u"/inside"));
    // Dropped without Commit.
  }
  // These counts use the same connection, so they are read after the scope has ended; inside it
  // the rows would still be visible.
  EXPECT_EQ(Count(Raw(), "validation_run"), 0);
  EXPECT_EQ(Count(Raw(), "validation_run_finding"), 0);
  EXPECT_EQ(Count(Raw(), "folder_paths"), 0);

  // A new transaction can start once the first has been dropped. This time Commit keeps the write.
  LQuorriDBTransaction outer(db_);
  ASSERT_TRUE(db_.UpdateFolderPath(u"/inside"));
  ASSERT_TRUE(outer.Commit());
  EXPECT_EQ(Count(Raw(), "folder_paths"), 1);
}
