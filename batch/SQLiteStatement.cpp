/*
 * Takes a statement through its cycle of bind, step, read and reset. The constructor compiles the
 * text, the binds fill its parameters, and Execute or NextRow steps it. Apart from a null
 * connection, failures go through Fail, which sets failed_ and writes the lent error string; a
 * failed bind also clears bound_, so IsReady turns false and later binds and steps do nothing.
 * Reset lifts both flags again but leaves the error text as it was.
 */
#include "batch/SQLiteStatement.h"

#include <sqlite3.h>

#include <climits>

#include "foundation/StringConvert.h"

SQLiteStatement::SQLiteStatement(sqlite3* db, std::u16string_view sql, std::u16string& errorText)
    : db_(db), error_(errorText) {
  if (!db_) {
    error_ = u"The history database is not open.";
    failed_ = true;
    return;
  }
  // The view need not end in a null character, while the length -1 makes SQLite read up to one, so
  // a terminated copy is passed.
  const std::u16string text(sql);
  if (sqlite3_prepare16_v2(db_, text.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
    Fail(sqlite3_errcode(db_));
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SQLiteStatement::~SQLiteStatement() {
  sqlite3_finalize(statement_);
}

void SQLiteStatement::Fail(int code) {
  failed_ = true;
  const char* message = db_ ? sqlite3_errmsg(db_) : nullptr;
  // The connection's message can belong to an earlier call when the code
  // came from a bind; the code's own text is always right.
  error_ = Utf8ToUtf16(sqlite3_errstr(code));
  if (message && sqlite3_errcode(db_) == code) error_ = Utf8ToUtf16(message);
}

SQLiteStatement& SQLiteStatement::Bind(int index, std::u16string_view text) {
  if (!IsReady()) return *this;
  // SQLite takes the length in bytes as an int.
  if (text.size() > static_cast<std::size_t>(INT_MAX / 2)) {
    bound_ = false;
    Fail(SQLITE_TOOBIG);
    return *this;
  }
  // A null pointer would bind NULL, and NULL equals nothing in a condition.
  const char16_t* data = text.empty() ? u"" : text.data();
  // The limit above keeps the byte count within an int: 1073741823 code units give 2147483646
  // bytes.
  const int rc = sqlite3_bind_text16(statement_, index, data, static_cast<int>(text.size() * 2),
                                     SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) {
    bound_ = false;
    Fail(rc);
  }
  return *this;
}

SQLiteStatement& SQLiteStatement::Bind(int index, std::int64_t value) {
  if (!IsReady()) return *this;
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) {
    bound_ = false;
    Fail(rc);
  }
  return *this;
}

bool SQLiteStatement::Execute() {
  if (!IsReady()) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) return true;
  Fail(rc);
  return false;
}

bool SQLiteStatement::NextRow() {
  // After a failed step, failed_ keeps a row loop from stepping again until Reset.
  if (!IsReady() || failed_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Fail(rc);
  return false;
}

void SQLiteStatement::Reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bound values; without this call a parameter left unbound in the next
  // run would carry the last run's value instead of NULL.
  sqlite3_clear_bindings(statement_);
  bound_ = true;
  failed_ = false;
}

std::u16string SQLiteStatement::ColumnText(int column) const {
  const void* text = sqlite3_column_text16(statement_, column);
  if (!text) return {};
  // Asked for after the text, so that the size is that of the UTF-16 form just fetched; halving it
  // gives code units, and embedded null characters survive.
  const int bytes = sqlite3_column_bytes16(statement_, column);
  return std::u16string(static_cast<const char16_t*>(text), static_cast<std::size_t>(bytes) / 2);
}

int SQLiteStatement::ColumnInt(int column) const {
  return sqlite3_column_int(statement_, column);
}

std::int64_t SQLiteStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(statement_, column);
}
