/*
 * Checks a request for a new test collection and stores it through the database it is given.
 * InsertSchemaTestCollection stops at the first check that fails and returns that message, so the
 * insert is reached only by a request that passed them all. The include pattern and its regex flag
 * travel together as one small JSON text made by SchemaTestCollectionOptionsText.
 */
#include "app/schematools/SchemaTestCollections.h"

#include "batch/LQuorriDB.h"
#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"

namespace {

constexpr char16_t kNoSchemaMessage[] =
    u"Unable to add JSON Schema test configuration. Please set either the JSON Schema path or "
    u"select a schema pool.";
constexpr char16_t kNoTestFolderMessage[] =
    u"Unable to add JSON Schema test configuration. The path to the test folder does not exist.";
constexpr char16_t kSchemaMissingMessage[] =
    u"Unable to add JSON Schema test configuration. The path to the JSON Schema does not exist.";
constexpr char16_t kNoDatabaseMessage[] =
    u"Unable to add JSON Schema test configuration. The history database cannot be opened.";
constexpr char16_t kNamePresentMessage[] =
    u"Unable to add JSON Schema test configuration. The selected name is already present.";

// Strips spaces and tabs only, so a line break counts as text. The result is a view into the
// caller's string and must not outlive it.
std::u16string_view TrimBlanks(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string SchemaTestCollectionOptionsText(std::u16string_view includePattern, bool regex) {
  const std::u16string_view pattern = TrimBlanks(includePattern);
  if (pattern.empty()) return {};
  // The pattern is the user's own text: "&amp;" in it stays as typed.
  std::u16string escaped(pattern);
  EscapeJSONStringValue(escaped, LEscapeSource::PlainText);
  // A pattern of "  *.json " without regex gives
  // {"includePattern":"*.json","includePatternRegex":false}.
  return u"{\"includePattern\":\"" + escaped + u"\",\"includePatternRegex\":" +
         (regex ? u"true" : u"false") + u"}";
}

std::u16string InsertSchemaTestCollection(LQuorriDB* database,
                                          const LSchemaTestCollectionRequest& request) {
  if (database == nullptr) return kNoDatabaseMessage;
  if (request.schemaPath.empty() && request.schemaPoolName.empty()) return kNoSchemaMessage;
  if (request.testFolder.empty() || !PathExists(request.testFolder)) return kNoTestFolderMessage;
  // The schema path is checked only when no pool is named; with a pool it may be empty or stale
  // and is still handed to the insert.
  if (request.schemaPoolName.empty() && !PathExists(request.schemaPath))
    return kSchemaMissingMessage;
  const std::u16string options =
      SchemaTestCollectionOptionsText(request.includePattern, request.includePatternIsRegex);
  if (!database->InsertTestCollection(request.name, request.schemaPath, request.schemaPoolName,
                                      request.testFolder, options))
    return kNamePresentMessage;
  return {};
}
