// The folder history, the stylesheet history and the document associations.

#include "batch/LQuorriDB.h"
#include "batch/SQLiteStatement.h"
#include "foundation/PathUtils.h"

namespace {
// The only kind of folder and stylesheet entry there is.
constexpr int kEntryType = 0;
}  // namespace

bool LQuorriDB::UpdateFolderPath(std::u16string_view folderPath) {
  std::u16string path(folderPath);
  // Rows are matched by exact text, so the path is stored in this form; FindFolderPath expects a
  // path already brought to it.
  NormalizeFolderPath(path, false);
  const std::int64_t now = QuorriDBNow();
  // The count is read and written back under one write lock, so that a visit
  // counted by the other program at the same time is not lost.
  LQuorriDBTransaction transaction(*this);
  // Each early return after this one leaves without Commit, so the transaction's destructor rolls
  // back what was written.
  if (!transaction.IsActive()) return false;
  std::int32_t count = 0;
  const Lookup lookup = LookUpFolderPath(path, count);
  if (lookup == Lookup::Failed) return false;
  if (lookup == Lookup::Found) {
    SQLiteStatement update(db_,
                           u"UPDATE folder_paths SET count = ?1, date = ?2 "
                           u"WHERE path = ?3 AND type = ?4",
                           error_);
    // A folder counted 4 times so far gets 5; a new one starts at the literal 1 of the INSERT
    // below.
    update.Bind(1, count + 1).Bind(2, now).Bind(3, path).Bind(4, kEntryType);
    if (!update.Execute()) return false;
  } else {
    SQLiteStatement insert(db_,
                           u"INSERT INTO folder_paths (path, type, date, count) "
                           u"VALUES (?1, ?2, ?3, 1)",
                           error_);
    insert.Bind(1, path).Bind(2, kEntryType).Bind(3, now);
    if (!insert.Execute()) return false;
  }
  return transaction.Commit();
}

bool LQuorriDB::FindFolderPath(std::u16string_view normalizedPath, std::int32_t& count) {
  return LookUpFolderPath(normalizedPath, count) == Lookup::Found;
}

LQuorriDB::Lookup LQuorriDB::LookUpFolderPath(std::u16string_view normalizedPath,
                                              std::int32_t& count) {
  SQLiteStatement query(db_,
                        u"SELECT path, type, date, count FROM folder_paths "
                        u"WHERE path = ?1 AND type = ?2",
                        error_);
  query.Bind(1, normalizedPath).Bind(2, kEntryType);
  // No row can mean three things: the statement was not prepared, the read failed, or the path is
  // unknown. Only the last is NotFound; count is written just for a found row.
  if (!query.NextRow())
    return query.IsReady() && !query.Failed() ? Lookup::NotFound : Lookup::Failed;
  count = query.ColumnInt(3);
  return Lookup::Found;
}

bool LQuorriDB::GetFolderPaths(std::vector<LFolderPathEntry>& entries) {
  // GROUP BY folds several rows of one path into one entry. Equal counts are ordered by the newer
  // date: with 5 visits each, date 200 comes before date 100.
  SQLiteStatement query(db_,
                        u"SELECT path, date, count FROM folder_paths WHERE type = ?1 "
                        u"GROUP BY path ORDER BY count DESC, date DESC",
                        error_);
  query.Bind(1, kEntryType);
  if (!query.IsReady()) return false;
  std::vector<LFolderPathEntry> found;
  while (query.NextRow()) found.push_back({query.ColumnText(0), query.ColumnInt64(1)});
  // The loop ends the same way after the last row and after an error, so the collected list is
  // handed over only once a failure is ruled out.
  if (query.Failed()) return false;
  entries = std::move(found);
  return true;
}

bool LQuorriDB::UpdateXSLFile(std::u16string_view path, std::int64_t date, std::int32_t& key) {
  bool found = false;
  {
    // The block destroys the lookup statement before the next statement runs on the connection, so
    // the key is copied out inside it.
    SQLiteStatement query(db_, u"SELECT key, path, type, date FROM xsl_files WHERE path = ?1",
                          error_);
    query.Bind(1, path);
    if (query.NextRow()) {
      found = true;
      key = query.ColumnInt(0);
    }
  }
  if (!found) {
    key = NextKey(u"xsl_files");
    return false;
  }
  SQLiteStatement update(db_, u"UPDATE xsl_files SET date = ?1 WHERE key = ?2", error_);
  update.Bind(1, date).Bind(2, key);
  return update.Execute();
}

// Does not look for an existing row with this path itself; it is meant for a path that
// UpdateXSLFile did not find, with the key given there.
bool LQuorriDB::InsertXSLFile(std::int32_t key, std::u16string_view path, std::int64_t date) {
  SQLiteStatement insert(db_,
                         u"INSERT INTO xsl_files (key, path, type, date) "
                         u"VALUES (?1, ?2, ?3, ?4)",
                         error_);
  insert.Bind(1, key).Bind(2, path).Bind(3, kEntryType).Bind(4, date);
  return insert.Execute();
}

bool LQuorriDB::GetFileAssociation(std::u16string_view path, std::u16string& schematronPath,
                                   std::u16string& xslPath, std::u16string& jsonSchema,
                                   bool& isJSONSchema) {
  SQLiteStatement query(db_,
                        u"SELECT key, path, path_schematron, path_xsl, path_json, "
                        u"jsonschema FROM file_assoc WHERE path = ?1",
                        error_);
  query.Bind(1, path);
  // Nothing has been assigned yet, so the caller's values survive; false stands for a failed read
  // as well as for a path without a row.
  if (!query.NextRow()) return false;
  // Column numbers count from 0 in the order of the SELECT list, where key and path take 0 and 1;
  // a change of that list has to change them too.
  schematronPath = query.ColumnText(2);
  xslPath = query.ColumnText(3);
  jsonSchema = query.ColumnText(4);
  isJSONSchema = query.ColumnInt(5) != 0;
  return true;
}

bool LQuorriDB::SetFileAssociation(std::u16string_view path, std::u16string_view schematronPath,
                                   std::u16string_view xslPath, std::u16string_view jsonSchema,
                                   bool isJSONSchema) {
  // The lookup, the key and the write under one lock: two programs closing
  // the same document never make two rows for it, nor two rows one key.
  LQuorriDBTransaction transaction(*this);
  if (!transaction.IsActive()) return false;
  bool found = false;
  {
    SQLiteStatement query(db_, u"SELECT key FROM file_assoc WHERE path = ?1", error_);
    query.Bind(1, path);
    found = query.NextRow();
    // Without this check a failed read would look like an absent row and lead to an insert beside
    // an existing one.
    if (query.Failed()) return false;
  }
  if (found) {
    // Replaces all four values, so an empty text overwrites what was stored; a caller that means
    // to change one passes the others as they were.
    SQLiteStatement update(db_,
                           u"UPDATE file_assoc SET path_schematron = ?1, path_xsl = ?2, "
                           u"path_json = ?3, jsonschema = ?4 WHERE path = ?5",
                           error_);
    update.Bind(1, schematronPath).Bind(2, xslPath).Bind(3, jsonSchema).Bind(4, isJSONSchema);
    update.Bind(5, path);
    if (!update.Execute()) return false;
  } else {
    SQLiteStatement insert(db_,
                           u"INSERT INTO file_assoc (key, path, path_schematron, path_xsl, "
                           u"path_json, jsonschema) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           error_);
    insert.Bind(1, NextKey(u"file_assoc")).Bind(2, path).Bind(3, schematronPath);
    insert.Bind(4, xslPath).Bind(5, jsonSchema).Bind(6, isJSONSchema);
    if (!insert.Execute()) return false;
  }
  return transaction.Commit();
}
