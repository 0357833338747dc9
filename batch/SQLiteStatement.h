#pragma once
// One prepared SQLite statement that is finalized when it goes out of scope,
// so that no statement outlives the operation that made it.
//
// Values are only ever bound as parameters. A failure at any step (prepare,
// bind, step) is kept: the statement then refuses to run, and the reason goes
// into the error text that the owner of the connection lent.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteStatement {
public:
  // Prepares `sql` (numbered parameters ?1, ?2, ...) on `db`; a null `db`
  // counts as a failed preparation.
  SQLiteStatement(sqlite3* db, std::u16string_view sql, std::u16string& errorText);
  ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  bool IsPrepared() const { return statement_ != nullptr; }
  // Prepared and every bind so far succeeded.
  bool IsReady() const { return statement_ != nullptr && bound_; }

  // Parameters count from 1. Texts are copied by SQLite; an empty text is
  // bound as '' (never as NULL). 32-bit values and flags go in sign-extended.
  SQLiteStatement& Bind(int index, std::u16string_view text);
  // Without this a literal would take the bool overload.
  SQLiteStatement& Bind(int index, const char16_t* text) {
    return Bind(index, std::u16string_view(text));
  }
  SQLiteStatement& Bind(int index, std::int64_t value);
  SQLiteStatement& Bind(int index, int value) { return Bind(index, std::int64_t{value}); }
  SQLiteStatement& Bind(int index, bool value) { return Bind(index, std::int64_t{value ? 1 : 0}); }

  // Runs a statement that returns no rows; true when it completed.
  bool Execute();
  // Moves to the next result row; false at the end and on an error (then
  // Failed() tells the two apart).
  bool NextRow();
  bool Failed() const { return failed_; }

  // Makes the statement ready to run again with new values.
  void Reset();

  // Columns of the current row, counting from 0; NULL reads as empty or 0.
  std::u16string ColumnText(int column) const;
  int ColumnInt(int column) const;
  std::int64_t ColumnInt64(int column) const;

  sqlite3_stmt* Handle() const { return statement_; }

private:
  void Fail(int code);

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  std::u16string& error_;
  bool bound_ = true;
  bool failed_ = false;
};
