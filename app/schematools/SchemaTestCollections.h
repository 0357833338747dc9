#pragma once
// Adding a JSON Schema test collection to the history database: the checks
// of the request, the stored options text and the insert. Needs no window.

#include <string>
#include <string_view>

class LQuorriDB;

// What the Testing pane's create tab hands over.
struct LSchemaTestCollectionRequest {
  std::u16string name;
  std::u16string schemaPath;
  std::u16string schemaPoolName;
  std::u16string testFolder;
  std::u16string includePattern;
  bool includePatternIsRegex = false;
};

// Empty when the pattern is blank; else a JSON object without blanks:
// {"includePattern":"<trimmed, escaped>","includePatternRegex":true|false}.
std::u16string SchemaTestCollectionOptionsText(std::u16string_view includePattern, bool regex);

// Checks the request and stores it; empty when it was stored, else the
// warning to show (nothing is written then), also for a null database (one
// that cannot be opened).
std::u16string InsertSchemaTestCollection(LQuorriDB* database,
                                          const LSchemaTestCollectionRequest& request);
