/*
 * Opens the SQLite history database and brings its tables up to the layout listed here. Open runs
 * in a fixed order: connect, set the busy time-out, check the file, then create tables and add
 * missing columns in one transaction. Statements run through Exec leave their error text and
 * SQLite code in the object, and Open uses that code to tell a locked database from a failed one.
 * The transaction class nests by means of savepoints and undoes its work unless Commit succeeds.
 */
#include "batch/LQuorriDB.h"

#include <sqlite3.h>

#include <chrono>
#include <set>

#include "batch/SQLiteStatement.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// Both views must refer to text that outlives the table list; the string literals used below do.
struct ColumnDef {
  std::u16string_view name;
  std::u16string_view type;
};

struct TableDef {
  std::u16string_view name;
  std::vector<ColumnDef> columns;
  // Columns that files of earlier versions may lack, added on open.
  std::vector<ColumnDef> addedLater;
};

// No keys, indexes, defaults or constraints: rows are told apart by their
// rowid, and the statements keep names and paths unique.
const std::vector<TableDef>& Tables() {
  static const std::vector<TableDef> tables = {
      {u"folder_paths",
       {{u"path", u"varchar(512)"}, {u"type", u"int"}, {u"date", u"int"}, {u"count", u"int"}},
       {}},
      {u"xsl_files",
       {{u"key", u"int"}, {u"path", u"varchar(512)"}, {u"type", u"int"}, {u"date", u"int"}},
       {}},
      {u"file_assoc",
       {{u"key", u"int"},
        {u"path", u"varchar(512)"},
        {u"path_schematron", u"varchar(512)"},
        {u"path_xsl", u"varchar(512)"},
        {u"path_json", u"varchar(512)"},
        {u"jsonschema", u"boolean"}},
       {}},
      {u"json_schema_test_collections",
       {{u"name", u"varchar(128)"},
        {u"schema_path", u"varchar(512)"},
        {u"schema_pool", u"varchar(512)"},
        {u"test_folder", u"varchar(512)"}},
       {{u"additional_options", u"varchar(2000)"}, {u"input_date", u"varchar(50)"}}},
      {u"json_schema_test_run",
       {{u"id_collection", u"int"},
        {u"input_date", u"varchar(50)"},
        {u"is_reference", u"int"},
        {u"test_passed", u"int"}},
       {}},
      {u"validation_run",
       {{u"run_type", u"int"},
        {u"owner_key", u"varchar(512)"},
        {u"legacy_run_id", u"int"},
        {u"input_scope", u"varchar(1024)"},
        {u"schema_identity", u"varchar(1024)"},
        {u"artifact_path", u"varchar(1024)"},
        {u"input_date", u"varchar(50)"},
        {u"is_baseline", u"int"},
        {u"compared_run_id", u"int"},
        {u"status", u"int"},
        {u"total_findings", u"int"},
        {u"new_findings", u"int"},
        {u"resolved_findings", u"int"},
        {u"changed_findings", u"int"},
        {u"unchanged_findings", u"int"}},
       {}},
      {u"validation_run_finding",
       {{u"run_id", u"int"},
        {u"subject_id", u"varchar(1024)"},
        {u"rule_id", u"varchar(1024)"},
        {u"severity", u"varchar(64)"},
        {u"message_key", u"varchar(2048)"},
        {u"location", u"varchar(1024)"},
        {u"state", u"int"}},
       {}},
  };
  return tables;
}

// Columns of both lists go in, so a newly created table needs no later ALTER TABLE. For
// folder_paths the result is "CREATE TABLE IF NOT EXISTS folder_paths (path varchar(512), type
// int, date int, count int)".
std::u16string CreateTableStatement(const TableDef& table) {
  std::u16string sql = u"CREATE TABLE IF NOT EXISTS ";
  sql += table.name;
  sql += u" (";
  bool first = true;
  for (const auto* list : {&table.columns, &table.addedLater}) {
    for (const ColumnDef& column : *list) {
      if (!first) sql += u", ";
      first = false;
      sql += column.name;
      sql += u' ';
      sql += column.type;
    }
  }
  sql += u')';
  return sql;
}

}  // namespace

LQuorriDB::~LQuorriDB() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Returns false in every case, so that callers can return its result directly.
bool LQuorriDB::FailOpen(std::u16string reason, OpenFailure failure) {
  error_ = std::move(reason);
  openFailure_ = failure;
  // Nothing is left open: every later statement fails at preparation.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  return false;
}

// Needs lastFailureCode_ set by the failed step. The low byte is the primary result code: the
// extended code 517 (SQLITE_BUSY_SNAPSHOT) masks to 5, SQLITE_BUSY. When the database is busy, the
// caller's reason and failure kind are replaced.
bool LQuorriDB::FailOpenUnlessBusy(std::u16string reason, OpenFailure failure) {
  const int code = lastFailureCode_ & 0xFF;
  if (code != SQLITE_BUSY && code != SQLITE_LOCKED) return FailOpen(std::move(reason), failure);
  return FailOpen(FormatText(u"The history database %s is in use by another program; it is "
                             u"tried again on its next use.",
                             path_.c_str()),
                  OpenFailure::Busy);
}

// Can be called again on the same object: the earlier connection is closed and the earlier error
// state cleared first.
bool LQuorriDB::Open(std::u16string_view settingsFolder, int busyTimeoutMs) {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  error_.clear();
  openFailure_ = OpenFailure::None;
  lastFailureCode_ = SQLITE_OK;

  std::u16string folder(settingsFolder);
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  // Tests the argument, not the trimmed copy: "/" trims to nothing but still names the root
  // folder.
  if (settingsFolder.empty())
    return FailOpen(u"No settings folder is known for the history database.");
  path_ = folder + u"/" + kQuorriDBFileName;

  const int rc = sqlite3_open_v2(Utf16ToUtf8(path_).c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it holds the detailed
    // message. Without a handle, only the result code can be described.
    const char* message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return FailOpen(FormatText(u"The history database %s cannot be opened: %s", path_.c_str(),
                               Utf8ToUtf16(message).c_str()));
  }
  // Set before the first statement, so that the file check already waits for a lock held
  // elsewhere.
  SetBusyTimeout(busyTimeoutMs);
  // SQLite reads nothing of the file until the first statement, so a file
  // that is not a database would only show up later; look at it first, and
  // never write to a file that fails the check.
  if (!CheckFile()) return false;
  if (!CreateTables()) {
    return FailOpenUnlessBusy(
        FormatText(u"The tables of the history database %s cannot be set up: %s", path_.c_str(),
                   error_.c_str()),
        OpenFailure::Other);
  }
  return true;
}

bool LQuorriDB::CheckFile() {
  std::u16string reason;
  {
    // The inner block ends the statement before a failure closes the connection; sqlite3_close
    // refuses to close while a statement is still unfinalized.
    SQLiteStatement check(db_, u"PRAGMA quick_check", reason);
    lastFailureCode_ = SQLITE_OK;
    if (check.NextRow()) {
      const std::u16string answer = check.ColumnText(0);
      // An intact file answers with the single row "ok"; otherwise the first problem row becomes
      // the reason. The code stays SQLITE_OK then, so the file is reported as damaged, not busy.
      if (answer != u"ok") reason = answer;
    } else if (!check.Failed() && reason.empty()) {
      reason = u"no answer to the integrity check";
    } else {
      // Read here because the code is lost once the connection is closed.
      lastFailureCode_ = sqlite3_errcode(db_);
    }
  }
  if (reason.empty()) return true;
  // A lock the other program holds longer than the time-out says nothing
  // about the file: the check did not run.
  return FailOpenUnlessBusy(
      FormatText(
          u"The history database %s is damaged or is not a database and is left as it is: %s",
          path_.c_str(), reason.c_str()),
      OpenFailure::Damaged);
}

// On success, error_ and lastFailureCode_ are not reset here, so they mean something only after a
// false result.
bool LQuorriDB::Exec(std::u16string_view sql) {
  SQLiteStatement statement(db_, sql, error_);
  if (statement.Execute()) return true;
  lastFailureCode_ = db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
  return false;
}

// An early return leaves the transaction uncommitted, and its destructor then undoes the tables
// and columns made so far.
bool LQuorriDB::CreateTables() {
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  for (const TableDef& table : Tables()) {
    if (!Exec(CreateTableStatement(table))) return false;
  }
  if (!AddMissingColumns()) return false;
  return transaction.Commit();
}

bool LQuorriDB::AddMissingColumns() {
  for (const TableDef& table : Tables()) {
    if (table.addedLater.empty()) continue;
    std::set<std::u16string> present;
    {
      // Column 1 of a table_info row is the column's name. The block ends this read before ALTER
      // TABLE changes the same table.
      SQLiteStatement info(db_, u"PRAGMA table_info(" + std::u16string(table.name) + u")", error_);
      while (info.NextRow()) present.insert(info.ColumnText(1));
      // A failed read must not pass for a table without these columns: adding one that exists is
      // an error in SQLite.
      if (info.Failed()) return false;
    }
    // ADD COLUMN keeps every row; the new column is NULL in the old ones.
    for (const ColumnDef& column : table.addedLater) {
      if (present.count(std::u16string(column.name))) continue;
      std::u16string sql = u"ALTER TABLE ";
      sql += table.name;
      sql += u" ADD COLUMN ";
      sql += column.name;
      sql += u' ';
      sql += column.type;
      if (!Exec(sql)) return false;
    }
  }
  return true;
}

void LQuorriDB::SetBusyTimeout(int milliseconds) {
  if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

// One above the highest key: 7 gives 8, and an empty table gives 1. Reading the key and inserting
// the row belong in one transaction, or another connection could pick the same number.
std::int32_t LQuorriDB::NextKey(std::u16string_view table) {
  std::u16string sql = u"SELECT key FROM ";
  sql += table;
  sql += u" ORDER BY key DESC LIMIT 1";
  std::u16string ignored;
  SQLiteStatement query(db_, sql, ignored);
  if (!query.NextRow()) return 1;
  return query.ColumnInt(0) + 1;
}

LQuorriDBTransaction::LQuorriDBTransaction(LQuorriDB& db) : db_(db) {
  if (!db_.db_) {
    db_.error_ = u"The history database is not open.";
    return;
  }
  // Autocommit is off while a transaction is open, and SQLite does not allow a second BEGIN, so an
  // inner one becomes a savepoint. BEGIN IMMEDIATE takes the write lock at once, so a conflict
  // shows up here rather than at a later write.
  nested_ = sqlite3_get_autocommit(db_.db_) == 0;
  active_ = db_.Exec(nested_ ? u"SAVEPOINT quorri_write" : u"BEGIN IMMEDIATE");
}

LQuorriDBTransaction::~LQuorriDBTransaction() {
  if (active_) Rollback();
}

// Committing a nested transaction merely merges its changes into the outer one, which can still
// undo them. A COMMIT that fails on a lock leaves the transaction open, hence the rollback.
bool LQuorriDBTransaction::Commit() {
  if (!active_) return false;
  if (!db_.Exec(nested_ ? u"RELEASE quorri_write" : u"COMMIT")) {
    Rollback();
    return false;
  }
  active_ = false;
  return true;
}

void LQuorriDBTransaction::Rollback() {
  active_ = false;
  // The reason of the failure stays the error text, not the rollback's.
  std::u16string ignored;
  if (nested_) {
    SQLiteStatement(db_.db_, u"ROLLBACK TO quorri_write", ignored).Execute();
    // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; RELEASE removes it.
    SQLiteStatement(db_.db_, u"RELEASE quorri_write", ignored).Execute();
  } else if (sqlite3_get_autocommit(db_.db_) == 0) {
    // Reached only if a transaction is still open, since SQLite ends it by itself after some
    // errors, such as a full disk.
    SQLiteStatement(db_.db_, u"ROLLBACK", ignored).Execute();
  }
}

std::u16string QuorriDBTimeText(std::int64_t seconds) {
  return Utf8ToUtf16(std::to_string(seconds));
}

// Whole seconds of the system clock, which can be set back, so later calls may return smaller
// values.
std::int64_t QuorriDBNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
