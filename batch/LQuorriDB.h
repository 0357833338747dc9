#pragma once
// The history database: one SQLite file, "quorri.db" in the per-user settings
// folder, that keeps what the programs remember between runs (folders shown,
// stylesheets used, each document's associations, the JSON Schema test
// collections, their runs and the validation runs with their findings).
//
// Both programs may have the file open at once. A statement that meets the
// other program's lock waits for it (see SetBusyTimeout) instead of failing
// at once; a write that still fails makes its operation answer false, with
// the reason in ErrorText. Operations that write more than one statement run
// them in one transaction, so they happen whole or not at all; SQLite's
// rollback journal (its default mode) keeps the file consistent when a
// program is interrupted. A file that is not a database, or a damaged one, is
// reported by Open and left untouched.
//
// Every value goes into SQL as a bound parameter. Texts are compared exactly
// (letter case matters); callers that want paths to match regardless of case
// lower-case them first. Used on its owner's thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/QuorriDBRecords.h"

struct sqlite3;

inline constexpr char16_t kQuorriDBFileName[] = u"quorri.db";

class LQuorriDB {
public:
  // How long a statement waits for the other program's lock by default.
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  LQuorriDB() = default;
  virtual ~LQuorriDB();
  LQuorriDB(const LQuorriDB&) = delete;
  LQuorriDB& operator=(const LQuorriDB&) = delete;

  // Opens or creates "quorri.db" in the settings folder (which must exist;
  // trailing separators are ignored), creates the missing tables and adds the
  // columns that files of earlier versions lack, keeping every row. False,
  // with the reason in ErrorText, when the file cannot be opened, is not a
  // database or is damaged, or its tables cannot be brought up to date; the
  // connection is then closed and every later statement fails. OpenFailure
  // then tells a file held by the other program for longer than
  // `busyTimeoutMs` (worth trying again later) from a damaged one.
  bool Open(std::u16string_view settingsFolder, int busyTimeoutMs = kDefaultBusyTimeoutMs);

  enum class OpenFailure {
    None,     // open, or not tried yet
    Busy,     // the other program held its lock for longer than the time-out
    Damaged,  // the integrity check found the file damaged or not a database
    Other,    // no folder, no access, or the tables could not be set up
  };
  OpenFailure LastOpenFailure() const { return openFailure_; }

  // The connection, for the statements that the users of the database run on
  // their own; null before Open and after a failed one.
  sqlite3* Connection() const { return db_; }
  // The file that Open used.
  const std::u16string& FilePath() const { return path_; }
  // Why the last operation that failed did so (SQLite's message).
  const std::u16string& ErrorText() const { return error_; }

  // How long (milliseconds) a statement waits for a lock held by another
  // connection before it fails.
  void SetBusyTimeout(int milliseconds);

  // Folder history (`folder_paths`). UpdateFolderPath normalises the path
  // (blanks trimmed, trailing separators removed, letter case kept) and
  // counts one more visit now; false when that could not be written.
  bool UpdateFolderPath(std::u16string_view folderPath);
  // The visit count of a normalised path; true when the path is known.
  bool FindFolderPath(std::u16string_view normalizedPath, std::int32_t& count);
  // Every known folder once, most visited first. False (list untouched) when
  // the table cannot be read.
  bool GetFolderPaths(std::vector<LFolderPathEntry>& entries);

  // Stylesheet history (`xsl_files`). UpdateXSLFile refreshes the date of a
  // known path and answers true with its key; for an unknown path it answers
  // false with the key that InsertXSLFile should give it.
  bool UpdateXSLFile(std::u16string_view path, std::int64_t date, std::int32_t& key);
  bool InsertXSLFile(std::int32_t key, std::u16string_view path, std::int64_t date);

  // Document associations (`file_assoc`), keyed by the document path.
  // GetFileAssociation leaves the out values untouched when the path has no row.
  bool GetFileAssociation(std::u16string_view path, std::u16string& schematronPath,
                          std::u16string& xslPath, std::u16string& jsonSchema, bool& isJSONSchema);
  bool SetFileAssociation(std::u16string_view path, std::u16string_view schematronPath,
                          std::u16string_view xslPath, std::u16string_view jsonSchema,
                          bool isJSONSchema);

  // JSON Schema test collections and their runs. InsertTestCollection answers
  // false without writing when the name is absent or already present.
  bool FindTestCollection(std::u16string_view name);
  bool InsertTestCollection(std::optional<std::u16string_view> name, std::u16string_view schemaPath,
                            std::u16string_view schemaPool, std::u16string_view testFolder,
                            std::u16string_view options);
  // Deletes the collection's row and the rows of its runs in one
  // transaction; true only when the collection's row was there and both
  // deletions are in the file (a row id below 1 deletes nothing).
  bool DeleteTestCollection(std::int64_t collectionId);
  // `runId` is -1 unless the row was inserted.
  bool InsertTestRun(std::int32_t collectionId, bool isReference, std::int32_t outcome,
                     std::int64_t& runId);

  // Validation runs and their findings. InsertValidationRun stores the run
  // row (an empty `input_date` becomes the current time, also in `run`);
  // `runId` is -1 unless the row was inserted.
  bool InsertValidationRun(LValidationRunRecord& run, std::int64_t& runId);
  // Stores the run row and its `findings` in one transaction: both or neither.
  bool RecordValidationRun(LValidationRunRecord& run, std::int64_t& runId);
  // Replaces every finding of the run with `findings`, all or nothing.
  bool ReplaceRunFindings(std::int64_t runId, const std::vector<LRunFindingRecord>& findings);
  // The findings of the run; true when there is at least one.
  bool GetRunFindings(std::int64_t runId, std::vector<LRunFindingRecord>& findings);
  bool UpdateRunComparison(std::int64_t runId, std::int64_t comparedRunId,
                           const LRunComparisonCounters& counters);
  // The newest run (by `input_date`) with these keys; `run` (but its
  // findings) is filled only when one is found.
  bool GetRunsByOwner(std::int32_t runType, std::u16string_view ownerKey, std::int64_t legacyRunId,
                      LValidationRunRecord& run);
  bool GetRunsByArtifact(std::u16string_view artifactPath, LValidationRunRecord& run);
  // Makes the run the only baseline of its run type and owner key.
  bool SetBaselineRun(std::int32_t runType, std::u16string_view ownerKey, std::int64_t runId);
  // Deletes the newest run with these keys and its findings.
  bool DeleteValidationRun(std::int32_t runType, std::u16string_view ownerKey,
                           std::int64_t legacyRunId);

private:
  friend class LQuorriDBTransaction;

  // A lookup that failed is not the same as one that found nothing: a write
  // that follows must not add a second row for what is already there.
  enum class Lookup { Found, NotFound, Failed };
  Lookup LookUpFolderPath(std::u16string_view normalizedPath, std::int32_t& count);
  Lookup LookUpTestCollection(std::u16string_view name);

  bool FailOpen(std::u16string reason, OpenFailure failure = OpenFailure::Other);
  // A busy failure when the last failed step met a lock held by another
  // connection; `reason` with `failure` otherwise.
  bool FailOpenUnlessBusy(std::u16string reason, OpenFailure failure);
  bool CheckFile();
  bool CreateTables();
  bool AddMissingColumns();
  bool Exec(std::u16string_view sql);
  std::int32_t NextKey(std::u16string_view table);

  sqlite3* db_ = nullptr;
  OpenFailure openFailure_ = OpenFailure::None;
  // SQLite's code of the last failed step of Open (the check or an Exec).
  int lastFailureCode_ = 0;
  std::u16string path_;
  std::u16string error_;
};

// A transaction over the history database: what is written while it lives is
// kept only when Commit succeeds, and rolled back otherwise. Inside another
// transaction it becomes a savepoint of that one. The outermost one takes the
// write lock at once, so that it never has to give up a read lock midway.
class LQuorriDBTransaction {
public:
  explicit LQuorriDBTransaction(LQuorriDB& db);
  ~LQuorriDBTransaction();
  LQuorriDBTransaction(const LQuorriDBTransaction&) = delete;
  LQuorriDBTransaction& operator=(const LQuorriDBTransaction&) = delete;

  // False when the transaction could not be begun.
  bool IsActive() const { return active_; }
  // True when everything written is now in the file (or in the outer
  // transaction).
  bool Commit();

private:
  void Rollback();

  LQuorriDB& db_;
  bool nested_ = false;
  bool active_ = false;
};

// The current time as the history database stores it in `input_date`
// columns: the decimal digits of the seconds since 1970.
std::u16string QuorriDBTimeText(std::int64_t seconds);
std::int64_t QuorriDBNow();
