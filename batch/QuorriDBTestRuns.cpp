// The JSON Schema test collections and test runs, and the validation runs
// with their findings.

#include <sqlite3.h>

#include "batch/LQuorriDB.h"
#include "batch/SQLiteStatement.h"
#include "foundation/PathUtils.h"

namespace {

// `rowid` and the fifteen columns of `validation_run` in table order, as
// LValidationRunRecord::ReadFromRow takes them.
constexpr std::u16string_view kRunColumns =
    u"SELECT rowid, run_type, owner_key, legacy_run_id, input_scope, schema_identity, "
    u"artifact_path, input_date, is_baseline, compared_run_id, status, total_findings, "
    u"new_findings, resolved_findings, changed_findings, unchanged_findings FROM validation_run ";

// Newest first; of runs made in the same second the one recorded last.
constexpr std::u16string_view kNewestFirst = u" ORDER BY input_date DESC, rowid DESC LIMIT 1";

}  // namespace

// The numbers are positions in the SELECT list of kRunColumns, so a column added in the middle
// there shifts every later read here. Since rowid takes position 0, the rest line up with the
// parameters of InsertValidationRun: status is column 10 here and ?10 there. The findings already
// in the record are left alone, so a reused record keeps those of its earlier run until
// GetRunFindings refills them.
void LValidationRunRecord::ReadFromRow(const SQLiteStatement& row) {
  rowid = row.ColumnInt64(0);
  run_type = row.ColumnInt(1);
  owner_key = row.ColumnText(2);
  legacy_run_id = row.ColumnInt64(3);
  input_scope = row.ColumnText(4);
  schema_identity = row.ColumnText(5);
  artifact_path = row.ColumnText(6);
  input_date = row.ColumnText(7);
  is_baseline = row.ColumnInt(8) != 0;
  compared_run_id = row.ColumnInt64(9);
  status = row.ColumnInt(10);
  total_findings = row.ColumnInt(11);
  new_findings = row.ColumnInt(12);
  resolved_findings = row.ColumnInt(13);
  changed_findings = row.ColumnInt(14);
  unchanged_findings = row.ColumnInt(15);
}

// A failed query also answers false here, so false does not prove that the name is free. Code that
// must tell the two apart uses LookUpTestCollection, as InsertTestCollection does.
bool LQuorriDB::FindTestCollection(std::u16string_view name) {
  return LookUpTestCollection(name) == Lookup::Found;
}

LQuorriDB::Lookup LQuorriDB::LookUpTestCollection(std::u16string_view name) {
  SQLiteStatement query(db_, u"SELECT name FROM json_schema_test_collections WHERE name = ?1",
                        error_);
  query.Bind(1, name);
  if (query.NextRow()) return Lookup::Found;
  // No row means NotFound only if the statement was ready and stepping it raised no error.
  // Otherwise a database that could not be read would look like one without the name, and
  // InsertTestCollection would go on to insert.
  return query.IsReady() && !query.Failed() ? Lookup::NotFound : Lookup::Failed;
}

bool LQuorriDB::InsertTestCollection(std::optional<std::u16string_view> name,
                                     std::u16string_view schemaPath, std::u16string_view schemaPool,
                                     std::u16string_view testFolder, std::u16string_view options) {
  // Only a missing name is refused here; an empty one is present and passes on to the lookup.
  if (!name) return false;
  // Checked and inserted under one lock, so that the name stays unique when
  // both programs add a collection at once.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  // Both Found and Failed stop the insert: the name has to be proven absent, not merely unseen.
  if (LookUpTestCollection(*name) != Lookup::NotFound) return false;
  // NormalizeFolderPath works on the string it is given, so the two paths are copied out of the
  // caller's views first. The schema pool and the options are stored as passed.
  std::u16string schema(schemaPath);
  std::u16string folder(testFolder);
  NormalizeFolderPath(schema, false);
  NormalizeFolderPath(folder, false);
  SQLiteStatement insert(db_,
                         u"INSERT INTO json_schema_test_collections (name, schema_path, "
                         u"schema_pool, test_folder, additional_options, input_date) "
                         u"VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         error_);
  insert.Bind(1, *name).Bind(2, schema).Bind(3, schemaPool).Bind(4, folder).Bind(5, options);
  insert.Bind(6, QuorriDBTimeText(QuorriDBNow()));
  if (!insert.Execute()) return false;
  return transaction.Commit();
}

bool LQuorriDB::DeleteTestCollection(std::int64_t collectionId) {
  if (collectionId < 1) return false;
  // The runs go with their collection, or both stay.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  {
    SQLiteStatement runs(db_, u"DELETE FROM json_schema_test_run WHERE id_collection = ?1", error_);
    runs.Bind(1, collectionId);
    if (!runs.Execute()) return false;
  }
  SQLiteStatement row(db_, u"DELETE FROM json_schema_test_collections WHERE rowid = ?1", error_);
  row.Bind(1, collectionId);
  // A delete that matches no row still executes without error, so the row count decides. For an
  // unknown id it is 0, and the method returns before Commit. The count belongs to the latest
  // change on this connection and must be read before another statement alters rows.
  if (!row.Execute() || sqlite3_changes(db_) != 1) return false;
  return transaction.Commit();
}

bool LQuorriDB::InsertTestRun(std::int32_t collectionId, bool isReference, std::int32_t outcome,
                              std::int64_t& runId) {
  // The caller sees -1 on every failing path, whatever the variable held before.
  runId = -1;
  if (collectionId <= 0) return false;
  SQLiteStatement insert(db_,
                         u"INSERT INTO json_schema_test_run (id_collection, input_date, "
                         u"is_reference, test_passed) VALUES (?1, ?2, ?3, ?4)",
                         error_);
  insert.Bind(1, collectionId).Bind(2, QuorriDBTimeText(QuorriDBNow()));
  insert.Bind(3, isReference).Bind(4, outcome);
  if (!insert.Execute()) return false;
  // SQLite keeps this id per connection, so it has to be fetched before anything else is inserted
  // through db_.
  runId = sqlite3_last_insert_rowid(db_);
  return true;
}

// Writes only the run row: run.findings is not looked at, and the counters are stored as the
// caller set them rather than counted from the list. The rowid in the record is neither used nor
// updated; the new id comes back through runId alone.
bool LQuorriDB::InsertValidationRun(LValidationRunRecord& run, std::int64_t& runId) {
  runId = -1;
  // The date is filled in on the caller's record, so after the call it holds the same text as the
  // row. A date that is already set is kept, which lets a run be recorded under an earlier time.
  if (run.input_date.empty()) run.input_date = QuorriDBTimeText(QuorriDBNow());
  SQLiteStatement insert(
      db_,
      u"INSERT INTO validation_run (run_type, owner_key, legacy_run_id, input_scope, "
      u"schema_identity, artifact_path, input_date, is_baseline, compared_run_id, status, "
      u"total_findings, new_findings, resolved_findings, changed_findings, "
      u"unchanged_findings) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
      u"?14, ?15)",
      error_);
  insert.Bind(1, run.run_type).Bind(2, run.owner_key).Bind(3, run.legacy_run_id);
  insert.Bind(4, run.input_scope).Bind(5, run.schema_identity).Bind(6, run.artifact_path);
  insert.Bind(7, run.input_date).Bind(8, run.is_baseline).Bind(9, run.compared_run_id);
  insert.Bind(10, run.status).Bind(11, run.total_findings).Bind(12, run.new_findings);
  insert.Bind(13, run.resolved_findings).Bind(14, run.changed_findings);
  insert.Bind(15, run.unchanged_findings);
  if (!insert.Execute()) return false;
  runId = sqlite3_last_insert_rowid(db_);
  return true;
}

bool LQuorriDB::RecordValidationRun(LValidationRunRecord& run, std::int64_t& runId) {
  LQuorriDBTransaction transaction(*this);
  runId = -1;
  if (!transaction.IsActive()) return false;
  // The new id stays in a local until Commit has succeeded. If writing the findings or the commit
  // fails, the caller is left with -1 and not with the id of a row that was never committed.
  std::int64_t id = -1;
  // The row goes first because its id is what the findings are stored under. ReplaceRunFindings
  // opens a transaction of its own inside this one, so LQuorriDBTransaction has to keep working
  // when nested.
  if (!InsertValidationRun(run, id) || !ReplaceRunFindings(id, run.findings)) return false;
  if (!transaction.Commit()) return false;
  runId = id;
  return true;
}

bool LQuorriDB::ReplaceRunFindings(std::int64_t runId,
                                   const std::vector<LRunFindingRecord>& findings) {
  if (runId <= 0) return false;
  // A run never keeps half of its old findings or half of its new ones.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  {
    SQLiteStatement remove(db_, u"DELETE FROM validation_run_finding WHERE run_id = ?1", error_);
    remove.Bind(1, runId);
    if (!remove.Execute()) return false;
  }
  SQLiteStatement insert(db_,
                         u"INSERT INTO validation_run_finding (run_id, subject_id, rule_id, "
                         u"severity, message_key, location, state) "
                         u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                         error_);
  // An empty list only clears the old findings and needs no insert statement, so its state matters
  // only when there is something to write.
  if (!findings.empty() && !insert.IsPrepared()) return false;
  for (const LRunFindingRecord& finding : findings) {
    // One prepared statement serves the whole list. SQLite refuses new bindings on a statement
    // that has been stepped and not reset, so the reset must come before the binds of each round.
    insert.Reset();
    insert.Bind(1, runId).Bind(2, finding.subject_id).Bind(3, finding.rule_id);
    insert.Bind(4, finding.severity).Bind(5, finding.message_key).Bind(6, finding.location);
    insert.Bind(7, finding.state);
    if (!insert.Execute()) return false;
  }
  return transaction.Commit();
}

// Returns the findings in the order ReplaceRunFindings inserted them. False covers a run without
// findings as well as a failed query, and the list is cleared in either case.
bool LQuorriDB::GetRunFindings(std::int64_t runId, std::vector<LRunFindingRecord>& findings) {
  findings.clear();
  if (runId <= 0) return false;
  SQLiteStatement query(db_,
                        u"SELECT run_id, subject_id, rule_id, severity, message_key, "
                        u"location, state FROM validation_run_finding WHERE run_id = ?1 "
                        u"ORDER BY rowid",
                        error_);
  query.Bind(1, runId);
  while (query.NextRow()) {
    // Column 0 is the run id, which the record does not hold, so reading starts at 1. The values
    // fill the record by position and must follow the order of its fields.
    findings.push_back({query.ColumnText(1), query.ColumnText(2), query.ColumnText(3),
                        query.ColumnText(4), query.ColumnText(5), query.ColumnInt(6)});
  }
  return !findings.empty();
}

// Touches only the compared run and the four comparison counters; the status, the total and the
// stored findings stay as they were recorded.
bool LQuorriDB::UpdateRunComparison(std::int64_t runId, std::int64_t comparedRunId,
                                    const LRunComparisonCounters& counters) {
  if (runId <= 0) return false;
  SQLiteStatement update(db_,
                         u"UPDATE validation_run SET compared_run_id = ?1, "
                         u"new_findings = ?2, resolved_findings = ?3, changed_findings = ?4, "
                         u"unchanged_findings = ?5 WHERE rowid = ?6",
                         error_);
  update.Bind(1, comparedRunId).Bind(2, counters.new_findings);
  update.Bind(3, counters.resolved_findings).Bind(4, counters.changed_findings);
  update.Bind(5, counters.unchanged_findings).Bind(6, runId);
  return update.Execute();
}

// Yields a single run, the newest match, without its findings; GetRunFindings fetches those by
// run.rowid. When nothing matches, the caller's record is left unchanged.
bool LQuorriDB::GetRunsByOwner(std::int32_t runType, std::u16string_view ownerKey,
                               std::int64_t legacyRunId, LValidationRunRecord& run) {
  std::u16string sql(kRunColumns);
  sql += u"WHERE run_type = ?1 AND owner_key = ?2 AND legacy_run_id = ?3";
  sql += kNewestFirst;
  SQLiteStatement query(db_, sql, error_);
  query.Bind(1, runType).Bind(2, ownerKey).Bind(3, legacyRunId);
  if (!query.NextRow()) return false;
  run.ReadFromRow(query);
  return true;
}

bool LQuorriDB::GetRunsByArtifact(std::u16string_view artifactPath, LValidationRunRecord& run) {
  std::u16string sql(kRunColumns);
  sql += u"WHERE artifact_path = ?1";
  sql += kNewestFirst;
  SQLiteStatement query(db_, sql, error_);
  query.Bind(1, artifactPath);
  if (!query.NextRow()) return false;
  run.ReadFromRow(query);
  return true;
}

bool LQuorriDB::SetBaselineRun(std::int32_t runType, std::u16string_view ownerKey,
                               std::int64_t runId) {
  // Both updates or neither: the owner never ends up without its baseline.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  {
    // Clearing has to come before marking, as it covers all runs of the owner, including the one
    // to be marked. With runs 4 (the baseline) and 9, both go to 0 and then 9 is set to 1; in the
    // reverse order 9 would lose its mark again.
    SQLiteStatement clear(db_,
                          u"UPDATE validation_run SET is_baseline = 0 "
                          u"WHERE run_type = ?1 AND owner_key = ?2",
                          error_);
    clear.Bind(1, runType).Bind(2, ownerKey);
    if (!clear.Execute()) return false;
  }
  SQLiteStatement mark(db_, u"UPDATE validation_run SET is_baseline = 1 WHERE rowid = ?1", error_);
  mark.Bind(1, runId);
  if (!mark.Execute()) return false;
  return transaction.Commit();
}

bool LQuorriDB::DeleteValidationRun(std::int32_t runType, std::u16string_view ownerKey,
                                    std::int64_t legacyRunId) {
  // The run row and its findings go together, or both stay.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  LValidationRunRecord run;
  // The findings are keyed by the row's id, which the caller does not supply, so the run is looked
  // up first, within the same transaction. If several runs share the three keys, only the newest
  // is deleted. No match returns false.
  if (!GetRunsByOwner(runType, ownerKey, legacyRunId, run)) return false;
  {
    SQLiteStatement findings(db_, u"DELETE FROM validation_run_finding WHERE run_id = ?1", error_);
    findings.Bind(1, run.rowid);
    if (!findings.Execute()) return false;
  }
  SQLiteStatement row(db_, u"DELETE FROM validation_run WHERE rowid = ?1", error_);
  row.Bind(1, run.rowid);
  if (!row.Execute()) return false;
  return transaction.Commit();
}
