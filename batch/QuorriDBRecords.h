#pragma once
// The row records that carry history database rows between the database and
// its users: a recorded validation run with its findings, one finding, a
// folder history entry and the counters of a run comparison.

#include <cstdint>
#include <string>
#include <vector>

class SQLiteStatement;

// One finding of a validation run. The run it belongs to is the run whose
// list holds it.
struct LRunFindingRecord {
  std::u16string subject_id;   // what the finding is about
  std::u16string rule_id;      // which rule produced it
  std::u16string severity;     // severity text
  std::u16string message_key;  // message or message key
  std::u16string location;     // where in the subject
  std::int32_t state = 0;      // state code as the writer sets it

  bool operator==(const LRunFindingRecord&) const = default;
};

// One `validation_run` row with its findings.
struct LValidationRunRecord {
  std::int64_t rowid = 0;
  std::int32_t run_type = 0;  // 1: a JSON Schema test run
  std::u16string owner_key;   // for test runs "json-schema-test:<collection id>"
  std::int64_t legacy_run_id = 0;
  std::u16string input_scope;
  std::u16string schema_identity;
  std::u16string artifact_path;
  std::u16string input_date;  // seconds since 1970 as decimal text
  bool is_baseline = false;
  std::int64_t compared_run_id = 0;  // 0 when the run was compared with none
  std::int32_t status = 0;
  std::int32_t total_findings = 0;
  std::int32_t new_findings = 0;
  std::int32_t resolved_findings = 0;
  std::int32_t changed_findings = 0;
  std::int32_t unchanged_findings = 0;
  std::vector<LRunFindingRecord> findings;

  // Sets every field but `findings` from a row whose columns are `rowid`
  // followed by the fifteen columns of the table in table order.
  void ReadFromRow(const SQLiteStatement& row);
};

// One entry of the folder history.
struct LFolderPathEntry {
  std::u16string path;
  std::int64_t date = 0;  // the last visit, seconds since 1970
};

// How a run compares with the run it was compared with.
struct LRunComparisonCounters {
  std::int32_t new_findings = 0;
  std::int32_t resolved_findings = 0;
  std::int32_t changed_findings = 0;
  std::int32_t unchanged_findings = 0;
};
