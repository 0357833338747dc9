#pragma once
// The process-wide table of custom "format" names and the regular expressions
// that decide them, read from the custom formats file
// ("json-validator-formats.json").
//
// The user-interface thread reloads the table while validation runs on worker
// threads read it. A load therefore builds a complete new table aside and
// publishes it in one step; a reader takes the table once (GetTable) at the
// start of its run and keeps that snapshot, so it never sees a half-done load
// and a reload takes effect for runs that start after it.

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class LJSONNode;

// Format name -> regular-expression text, both as written in the file (JSON
// escapes still encoded), ordered by UTF-16 code units, case-sensitive.
using LCustomFormatTable = std::map<std::u16string, std::u16string>;

// Limit on the size of the custom formats file.
inline constexpr std::uint32_t kCustomFormatsFileLimit = 500000000;

// The custom formats file's name in the per-user settings folder.
inline constexpr char16_t kCustomFormatsFileName[] = u"json-validator-formats.json";

class LJSONSchemaValidatorFormat {
public:
  LJSONSchemaValidatorFormat();  // empty table
  virtual ~LJSONSchemaValidatorFormat() = default;
  LJSONSchemaValidatorFormat(const LJSONSchemaValidatorFormat&) = delete;
  LJSONSchemaValidatorFormat& operator=(const LJSONSchemaValidatorFormat&) = delete;

  // Replaces the table by the formats of the file at `path`. An empty path,
  // and a file that is missing, unreadable, too large, not well-formed or
  // whose single top-level value is not an array, give an empty table.
  // Reports nothing.
  void LoadFormatDefinitions(std::u16string_view path);

  // The table as last published; never null. Hold on to it for a whole run.
  std::shared_ptr<const LCustomFormatTable> GetTable() const;

private:
  mutable std::mutex lock;
  std::shared_ptr<const LCustomFormatTable> table;
};

// The program's one format table, created on first use and destroyed at exit.
LJSONSchemaValidatorFormat& GetJSONSchemaValidatorFormat();

// The path the custom formats are read from: `settingPath` (the setting
// "JSONValidatorCustomFormatsPath") when it is not empty, else the file's
// name in the per-user settings folder (empty when that folder is unknown).
std::u16string ResolveCustomFormatsPath(std::u16string_view settingPath);

// Adds the (name, expression) pair of every usable element to `table`: an
// object with value members "format" (not empty) and "regex". Names already
// in the table keep their first expression; other elements are skipped.
void CollectCustomFormatPatterns(std::span<LJSONNode* const> elements, LCustomFormatTable& table);
