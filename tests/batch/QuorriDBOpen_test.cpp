/*
 * Opens the history database on folders and files in different states and checks what Open
 * reports, what it creates or upgrades and what it leaves alone. Where a test needs an existing
 * file, it writes one through LQuorriDB, plain SQLite or raw bytes, lets an LQuorriDB open it, and
 * then looks at the result through Connection() or byte by byte. kTables is the layout that new
 * and upgraded files are both held against. The last three tests set one connection against
 * another, so their order of locking, waiting and joining matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "QuorriDBFixture.h"

namespace {

// Each second string must equal the output of Columns() exactly: columns in table order, "name
// type" joined by ", ", types in lower case. A column added to the schema has to be added here at
// the same position.
const std::pair<const char*, const char*> kTables[] = {
    {"folder_paths", "path varchar(512), type int, date int, count int"},
    {"xsl_files", "key int, path varchar(512), type int, date int"},
    {"file_assoc",
     "key int, path varchar(512), path_schematron varchar(512), path_xsl varchar(512), "
     "path_json varchar(512), jsonschema boolean"},
    {"json_schema_test_collections",
     "name varchar(128), schema_path varchar(512), schema_pool varchar(512), "
     "test_folder varchar(512), additional_options varchar(2000), input_date varchar(50)"},
    {"json_schema_test_run",
     "id_collection int, input_date varchar(50), is_reference int, test_passed int"},
    {"validation_run",
     "run_type int, owner_key varchar(512), legacy_run_id int, input_scope varchar(1024), "
     "schema_identity varchar(1024), artifact_path varchar(1024), input_date varchar(50), "
     "is_baseline int, compared_run_id int, status int, total_findings int, new_findings int, "
     "resolved_findings int, changed_findings int, unchanged_findings int"},
    {"validation_run_finding",
     "run_id int, subject_id varchar(1024), rule_id varchar(1024), severity varchar(64), "
     "message_key varchar(2048), location varchar(1024), state int"},
};

}  // namespace

using QuorriDBOpen = QuorriDBFixture;

TEST_F(QuorriDBOpen, NewFileHasEveryTableWithItsDeclaredTypes) {
  {
    // The inner scope closes the first connection, so the second half reads what really reached
    // the file.
    LQuorriDB db;
    ASSERT_TRUE(db.Open(Folder()));
    for (const auto& [table, columns] : kTables)
      EXPECT_EQ(Columns(db.Connection(), table), columns) << table;
    // sqlite_master also lists indexes, triggers and views, so 7 means the seven tables of kTables
    // and nothing beside them.
    EXPECT_EQ(Count(db.Connection(), "sqlite_master"), 7);
    EXPECT_TRUE(db.UpdateFolderPath(u"/data"));
  }
  LQuorriDB again;
  ASSERT_TRUE(again.Open(Folder())) << Utf16ToUtf8(again.ErrorText());
  for (const auto& [table, columns] : kTables)
    EXPECT_EQ(Columns(again.Connection(), table), columns) << table;
  // The one row written before closing is still there: opening an existing file must not create
  // its tables afresh.
  EXPECT_EQ(Count(again.Connection(), "folder_paths"), 1);
}

TEST_F(QuorriDBOpen, TrailingSeparatorsOfTheFolderDoNotMatter) {
  // A backslash counts as a trailing separator too, whatever the platform. All four spellings must
  // end in the same path with a single slash before the file name.
  for (const std::u16string suffix : {u"", u"/", u"///", u"\\"}) {
    LQuorriDB db;
    ASSERT_TRUE(db.Open(Folder() + suffix));
    EXPECT_EQ(Utf16ToUtf8(db.FilePath()), FilePath());
  }
  EXPECT_TRUE(std::filesystem::exists(FilePath()));
}

TEST_F(QuorriDBOpen, FolderWithNonASCIINameIsUsedAsGiven) {
  // The name mixes an umlaut, Japanese characters and U+1F600, which takes two UTF-16 units but
  // four UTF-8 bytes, so a conversion that treats units one by one would miss the folder.
  const std::u16string sub = u"Pr\u00fcfung \u65e5\u672c \U0001F600";
  std::filesystem::create_directory(folder_ + "/" + Utf16ToUtf8(sub));
  LQuorriDB db;
  ASSERT_TRUE(db.Open(Folder() + u"/" + sub));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + Utf16ToUtf8(sub) + "/quorri.db"));
}

TEST_F(QuorriDBOpen, MissingFolderIsReportedAndEveryStatementFails) {
  LQuorriDB db;
  EXPECT_FALSE(db.Open(Folder() + u"/missing"));
  // The message has to name the file that could not be opened, not just the reason.
  EXPECT_NE(Utf16ToUtf8(db.ErrorText()).find("missing/quorri.db"), std::string::npos);
  EXPECT_EQ(db.Connection(), nullptr);
  EXPECT_FALSE(db.UpdateFolderPath(u"/data"));
  EXPECT_FALSE(db.InsertTestCollection(u"c", u"", u"", u"", u""));
  // Out values start with recognisable contents, because a failed call must leave them as they
  // were. The same holds for the entries list below, which a successful GetFolderPaths would
  // replace.
  std::u16string schematron = u"kept";
  std::u16string xsl, json;
  bool flag = true;
  EXPECT_FALSE(db.GetFileAssociation(u"/a.xml", schematron, xsl, json, flag));
  EXPECT_EQ(schematron, u"kept");
  std::vector<LFolderPathEntry> entries{{u"kept", 1}};
  EXPECT_FALSE(db.GetFolderPaths(entries));
  EXPECT_EQ(entries.size(), 1u);
  // A transaction on a database that is not open is inactive, and its destructor runs right here
  // on the temporary.
  EXPECT_FALSE(LQuorriDBTransaction(db).IsActive());
  // Open does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
}

TEST_F(QuorriDBOpen, NoFolderAtAllIsReported) {
  LQuorriDB db;
  // An empty folder must fail with a message; simply appending "/quorri.db" to it would point at
  // the root folder.
  EXPECT_FALSE(db.Open(u""));
  EXPECT_FALSE(db.ErrorText().empty());
}

// Files of earlier versions: each older layout gains what it lacks and keeps
// every row and value it had.
TEST_F(QuorriDBOpen, OlderLayoutsAreUpgradedKeepingTheirRows) {
  // The collections and row texts are pasted into CREATE TABLE and INSERT without a column list,
  // so both need the same number of entries. runTables tells whether json_schema_test_run exists
  // before the upgrade.
  struct Layout {
    const char* name;
    const char* collections;
    const char* row;
    bool runTables;
  };
  const Layout layouts[] = {
      {"four columns",
       "name varchar(128), schema_path varchar(512), schema_pool varchar(512), "
       "test_folder varchar(512)",
       "'it''s', '/s.json', '', '/tests'", false},
      {"with options",
       "name varchar(128), schema_path varchar(512), schema_pool varchar(512), "
       "test_folder varchar(512), additional_options varchar(2000)",
       "'it''s', '/s.json', '', '/tests', '{}'", true},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    // Each layout starts without a file. The LQuorriDB of the previous round is already closed, as
    // it lives inside the loop body.
    std::filesystem::remove(FilePath());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(FilePath().c_str(), &raw), SQLITE_OK);
    Run(raw, std::string("CREATE TABLE json_schema_test_collections (") + layout.collections + ")");
    Run(raw, std::string("INSERT INTO json_schema_test_collections VALUES (") + layout.row + ")");
    Run(raw, "CREATE TABLE folder_paths (path varchar(512), type int, date int, count int)");
    Run(raw, "INSERT INTO folder_paths VALUES ('/old', 0, 1000000000, 4)");
    if (layout.runTables)
      Run(raw,
          "CREATE TABLE json_schema_test_run (id_collection int, input_date varchar(50), "
          "is_reference int, test_passed int)");
    sqlite3_close(raw);

    LQuorriDB db;
    ASSERT_TRUE(db.Open(Folder())) << Utf16ToUtf8(db.ErrorText());
    // Columns are compared in order, so additional_options and input_date have to be appended in
    // that order, and missing tables have to be created.
    for (const auto& [table, columns] : kTables)
      EXPECT_EQ(Columns(db.Connection(), table), columns) << table;
    EXPECT_EQ(Scalar(db.Connection(),
                     "SELECT name || '|' || schema_path || '|' || test_folder "
                     "FROM json_schema_test_collections"),
              "it's|/s.json|/tests");
    // A row from before input_date existed gets NULL there, not an invented date.
    EXPECT_EQ(
        Scalar(db.Connection(), "SELECT input_date IS NULL FROM json_schema_test_collections"),
        "1");
    std::int32_t count = 0;
    EXPECT_TRUE(db.FindFolderPath(u"/old", count));
    // Neither the upgrade nor the lookup counts as a visit: the 4 stays 4.
    EXPECT_EQ(count, 4);
    // The upgraded row takes part in the check for duplicate names, while a new name is accepted
    // with all columns filled.
    EXPECT_FALSE(db.InsertTestCollection(u"it's", u"", u"", u"", u""));
    EXPECT_TRUE(db.InsertTestCollection(u"new", u"/n.json", u"", u"/t", u"{}"));
  }
}

// A file that is not a database, or whose pages are damaged, is reported and
// left byte for byte as it was.
TEST_F(QuorriDBOpen, DamagedFilesAreReportedAndNeverWritten) {
  auto makeDamagedDatabase = [this] {
    sqlite3* raw = nullptr;
    sqlite3_open(FilePath().c_str(), &raw);
    Run(raw, "CREATE TABLE folder_paths (path varchar(512), type int, date int, count int)");
    Run(raw,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO folder_paths SELECT printf('/folder/%05d', i), 0, i, i FROM n");
    sqlite3_close(raw);
    std::string bytes = ReadBytes(FilePath());
    // Scribble over the second page, the root of the table's tree, and a leaf
    // page in the middle of the file.
    for (std::size_t page : {std::size_t{1}, bytes.size() / 4096 / 2}) {
      // Pages are counted from 0 here, so page 1 covers bytes 4096 to 8191. Page 0 with the SQLite
      // header stays intact, which means the damage shows only when the content is checked.
      for (std::size_t i = page * 4096; i < (page + 1) * 4096 && i < bytes.size(); ++i)
        bytes[i] = '\x5a';
    }
    return bytes;
  };
  // Content is a function because the damaged-pages case has to build a real database at
  // FilePath() first.
  struct Case {
    const char* name;
    std::function<std::string()> content;
  };
  const Case cases[] = {
      {"plain text", [] { return std::string("folders:\n/data\n/home\n"); }},
      {"header only",
       [] {
         // The explicit length keeps the zero byte inside the text: 39 bytes in all, where a plain
         // C string would end after 15. The -1 drops the closing zero.
         static const char kHeader[] = "SQLite format 3\0garbage garbage garbage";
         return std::string(kHeader, sizeof kHeader - 1);
       }},
      {"random bytes", [] { return std::string(8192, '\x93'); }},
      {"damaged pages", makeDamagedDatabase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before content(), or the damaged-pages case would open the previous case's file
    // instead of a new one.
    std::filesystem::remove(FilePath());
    const std::string content = c.content();
    WriteBytes(FilePath(), content);
    {
      LQuorriDB db;
      EXPECT_FALSE(db.Open(Folder()));
      EXPECT_NE(Utf16ToUtf8(db.ErrorText()).find("damaged"), std::string::npos)
          << Utf16ToUtf8(db.ErrorText());
      EXPECT_EQ(db.LastOpenFailure(), LQuorriDB::OpenFailure::Damaged);
      // After a failed Open, writes are refused as well, so they cannot reach the damaged file.
      EXPECT_FALSE(db.UpdateFolderPath(u"/data"));
      std::int64_t runId = 0;
      EXPECT_FALSE(db.InsertTestRun(1, false, 0, runId));
    }
    // Checked after the scope above has closed the database, so a write made while closing would
    // show too.
    EXPECT_TRUE(ReadBytes(FilePath()) == content);
    // A journal left behind could be played back into the file at a later open.
    EXPECT_FALSE(std::filesystem::exists(FilePath() + "-journal"));
  }
}

TEST_F(QuorriDBOpen, AnEmptyFileBecomesANewDatabase) {
  // SQLite takes a file of zero bytes for a new database, so this is no damage, unlike the short
  // text file above.
  WriteBytes(FilePath(), "");
  LQuorriDB db;
  ASSERT_TRUE(db.Open(Folder()));
  EXPECT_EQ(Count(db.Connection(), "sqlite_master"), 7);
}

// Both programs write at once; every write lands and no visit count is lost.
TEST_F(QuorriDBOpen, TwoConnectionsWritingAtOnceBothLand) {
  // Creates the tables before the threads start and stays open to read the results afterwards.
  LQuorriDB setup;
  ASSERT_TRUE(setup.Open(Folder()));
  constexpr int kWrites = 40;
  // Each thread opens its own connection and only counts failures; the main thread checks the sum
  // after both joins.
  auto writer = [this](int id, std::atomic<int>& failures) {
    LQuorriDB db;
    if (!db.Open(Folder())) {
      ++failures;
      return;
    }
    for (int i = 0; i < kWrites; ++i) {
      if (!db.UpdateFolderPath(u"/shared")) ++failures;
      // The paths never meet: writer 1 uses /doc1000 to /doc1039, writer 2 uses /doc2000 to
      // /doc2039. Only /shared is written by both.
      if (!db.SetFileAssociation(u"/doc" + Utf8ToUtf16(std::to_string(id * 1000 + i)), u"", u"",
                                 u"", false))
        ++failures;
      LValidationRunRecord run;
      run.run_type = 1;
      run.owner_key = u"json-schema-test:" + Utf8ToUtf16(std::to_string(id));
      run.findings.resize(3);
      std::int64_t runId = 0;
      if (!db.RecordValidationRun(run, runId)) ++failures;
    }
  };
  std::atomic<int> failures{0};
  std::thread first(writer, 1, std::ref(failures));
  std::thread second(writer, 2, std::ref(failures));
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  std::int32_t count = 0;
  ASSERT_TRUE(setup.FindFolderPath(u"/shared", count));
  // 2 * 40 visits in a single row. Reading the count and writing it back without holding the lock
  // would lose some.
  EXPECT_EQ(count, 2 * kWrites);
  EXPECT_EQ(Count(setup.Connection(), "folder_paths"), 1);
  EXPECT_EQ(Count(setup.Connection(), "file_assoc"), 2 * kWrites);
  // New keys are derived from the largest one present, so two writers reading the same maximum
  // would hand out one key twice.
  EXPECT_EQ(Scalar(setup.Connection(), "SELECT count(DISTINCT key) FROM file_assoc"),
            std::to_string(2 * kWrites));
  EXPECT_EQ(Count(setup.Connection(), "validation_run"), 2 * kWrites);
  EXPECT_EQ(Count(setup.Connection(), "validation_run_finding"), 2 * 3 * kWrites);
}

// A write that meets the other program's lock waits for it; one that waits
// longer than the time-out fails, says why, and leaves nothing behind.
TEST_F(QuorriDBOpen, WriteWaitsForALockAndReportsOneThatOutlastsTheTimeout) {
  LQuorriDB holder;
  ASSERT_TRUE(holder.Open(Folder()));
  LQuorriDB writer;
  ASSERT_TRUE(writer.Open(Folder()));

  // BEGIN IMMEDIATE takes the write lock at once, without any write. The flag is set only after
  // that, so whoever waits for it is sure to meet the lock.
  auto holdLock = [&holder](std::chrono::milliseconds duration, std::atomic<bool>& locked) {
    Run(holder.Connection(), "BEGIN IMMEDIATE");
    locked = true;
    std::this_thread::sleep_for(duration);
    Run(holder.Connection(), "COMMIT");
  };

  std::atomic<bool> locked{false};
  // The writer still has its default time-out here, which has to outlast these 300 ms.
  std::thread shortHold(holdLock, std::chrono::milliseconds(300), std::ref(locked));
  while (!locked) std::this_thread::yield();
  EXPECT_TRUE(writer.UpdateFolderPath(u"/waited")) << Utf16ToUtf8(writer.ErrorText());
  shortHold.join();

  writer.SetBusyTimeout(50);
  // Without this reset the wait below would pass at once and the write could come before the lock.
  locked = false;
  std::thread longHold(holdLock, std::chrono::milliseconds(600), std::ref(locked));
  while (!locked) std::this_thread::yield();
  EXPECT_FALSE(writer.UpdateFolderPath(u"/refused"));
  EXPECT_NE(Utf16ToUtf8(writer.ErrorText()).find("locked"), std::string::npos)
      << Utf16ToUtf8(writer.ErrorText());
  std::int64_t runId = 0;
  // Two refused writes wait about 50 ms each, well within the 600 ms hold. The run id turns to -1
  // on failure.
  EXPECT_FALSE(writer.InsertTestRun(3, false, 1, runId));
  EXPECT_EQ(runId, -1);
  longHold.join();

  std::int32_t count = 0;
  EXPECT_TRUE(writer.FindFolderPath(u"/waited", count));
  EXPECT_FALSE(writer.FindFolderPath(u"/refused", count));
  EXPECT_EQ(Count(writer.Connection(), "json_schema_test_run"), 0);
}

// A file the other program holds locked for longer than the time-out is busy,
// not damaged: it is left as it is and opens once the lock is gone.
TEST_F(QuorriDBOpen, FileLockedAtOpenIsBusyNotDamaged) {
  {
    LQuorriDB setup;
    ASSERT_TRUE(setup.Open(Folder()));
    ASSERT_TRUE(setup.UpdateFolderPath(u"/kept"));
  }
  // Taken after the setup connection has closed, so the bytes are final.
  const std::string before = ReadBytes(FilePath());
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(FilePath().c_str(), &holder), SQLITE_OK);
  // An exclusive lock keeps even the integrity check's read out.
  Run(holder, "BEGIN EXCLUSIVE");
  {
    LQuorriDB db;
    // The second argument is the time-out for opening, kept short as the lock is not released
    // meanwhile.
    EXPECT_FALSE(db.Open(Folder(), 50));
    EXPECT_EQ(db.LastOpenFailure(), LQuorriDB::OpenFailure::Busy);
    const std::string text = Utf16ToUtf8(db.ErrorText());
    EXPECT_NE(text.find("in use by another program"), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
  }
  Run(holder, "COMMIT");
  sqlite3_close(holder);
  // The holder changed nothing inside its transaction, so even its COMMIT leaves the bytes alone.
  EXPECT_TRUE(ReadBytes(FilePath()) == before);
  LQuorriDB again;
  ASSERT_TRUE(again.Open(Folder())) << Utf16ToUtf8(again.ErrorText());
  EXPECT_EQ(again.LastOpenFailure(), LQuorriDB::OpenFailure::None);
  std::int32_t count = 0;
  EXPECT_TRUE(again.FindFolderPath(u"/kept", count));
}
