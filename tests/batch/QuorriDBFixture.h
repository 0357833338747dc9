#pragma once
// A history database in a new temporary folder, with helpers that look at the
// file directly through SQLite.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "batch/LQuorriDB.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

class QuorriDBFixture : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }

  std::u16string Folder() const { return Utf8ToUtf16(folder_); }
  std::string FilePath() const { return folder_ + "/quorri.db"; }

  // Runs fixed SQL of the test on a connection; fails the test on an error.
  static void Run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }
  // The first column of the first row of a query as text ("" when none).
  static std::string Scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      if (text) value = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(statement);
    return value;
  }
  static int Count(sqlite3* db, const std::string& table) {
    return std::stoi(Scalar(db, "SELECT count(*) FROM " + table));
  }
  // "name type, name type, ..." of a table as SQLite reports its columns.
  static std::string Columns(sqlite3* db, const std::string& table) {
    sqlite3_stmt* statement = nullptr;
    std::string columns;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (!columns.empty()) columns += ", ";
      columns += reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      columns += ' ';
      // SQLite spells the types it knows as keywords in capitals.
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
      for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      columns += type;
    }
    sqlite3_finalize(statement);
    return columns;
  }
  static std::string ReadBytes(const std::string& path) { return testsupport::ReadWholeFile(path); }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    testsupport::WriteWholeFile(path, bytes);
  }

  testsupport::TempFolder temp_{"quorridb"};
  const std::string folder_ = temp_.path().string();
};

// A fixture whose database is open.
class OpenQuorriDB : public QuorriDBFixture {
protected:
  void SetUp() override {
    QuorriDBFixture::SetUp();
    ASSERT_TRUE(db_.Open(Folder())) << Utf16ToUtf8(db_.ErrorText());
  }
  sqlite3* Raw() const { return db_.Connection(); }

  LQuorriDB db_;
};
