/*
 * Fills a shared list of schema sources from a downloaded JSON document and looks a schema up in
 * it by file name. DownloadSchemaCatalog fetches the text, ParseSchemaCatalog turns it into a
 * local list, and Replace publishes that list in one step. Lookups work on the snapshot from
 * GetEntries, so the mutex guards only the pointer and is not held while patterns are matched.
 */
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"

#include <climits>

#include "foundation/HttpRequest.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace {

std::u16string MemberValueText(const LJSONNode* object, std::u16string_view name) {
  const LJSONNode* member = object->FindChildByName(name);
  if (!member || member->kind != kJSONNodeKindValue) return {};
  return static_cast<const LJSONNodeValue*>(member)->valueText;
}

LJSONSchemaSource ReadCatalogEntry(const LJSONNode* item) {
  LJSONSchemaSource source;
  source.kind = kSchemaSourceCatalog;
  if (item->kind != kJSONNodeKindObject) return source;
  source.name = MemberValueText(item, u"name");
  source.description = MemberValueText(item, u"description");
  source.location = MemberValueText(item, u"url");
  const LJSONNode* patterns = item->FindChildByName(u"fileMatch");
  if (patterns && patterns->kind == kJSONNodeKindArray) {
    for (const LJSONNode* pattern : patterns->children) {
      std::u16string text;
      if (pattern->kind == kJSONNodeKindValue)
        text = static_cast<const LJSONNodeValue*>(pattern)->valueText;
      source.fileMatch.push_back(std::move(text));
    }
  }
  return source;
}

// Such a pattern would become "*.json" in the lookup and claim every JSON file for one schema.
bool IsBareJSONExtension(const std::u16string& pattern) {
  return EqualsNoCase(pattern, u".json");
}

}  // namespace

// Starts with an empty list, not a null pointer, because FindCatalogSchemaForFile dereferences the
// snapshot unchecked.
LJSONSchemaCatalog::LJSONSchemaCatalog()
    : entries(std::make_shared<const LJSONSchemaCatalogEntries>()) {}

std::shared_ptr<const LJSONSchemaCatalogEntries> LJSONSchemaCatalog::GetEntries() const {
  std::lock_guard<std::mutex> guard(lock);
  return entries;
}

void LJSONSchemaCatalog::Replace(LJSONSchemaCatalogEntries newEntries) {
  // Built before the lock is taken, so readers wait only for the pointer swap. A reader with the
  // former list keeps it alive through its own shared pointer.
  auto published = std::make_shared<const LJSONSchemaCatalogEntries>(std::move(newEntries));
  std::lock_guard<std::mutex> guard(lock);
  entries = std::move(published);
}

bool ParseSchemaCatalog(std::u16string_view text, LJSONSchemaCatalogEntries& entries) {
  if (text.empty()) return false;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document = ParseJSONTextToTree(text, true, wellFormed);
  if (!document || !wellFormed || document->GetChildCount() == 0) return false;
  const LJSONNode* schemas = document->GetChild(0)->FindChildByName(u"schemas");
  if (!schemas) return false;
  for (const LJSONNode* item : schemas->children) entries.push_back(ReadCatalogEntry(item));
  return true;
}

void DownloadSchemaCatalog(LJSONSchemaCatalog& catalog, std::u16string_view address,
                           const std::atomic<bool>* cancel) {
  catalog.Replace({});
  if (address.empty()) return;
  std::u16string headers;
  std::unique_ptr<unsigned char[]> body;
  std::uint64_t length = 0;
  if (!SendHttpRequest(address, u"GET", headers, body, length, nullptr, 0, 0, cancel)) return;
  if (cancel && cancel->load()) return;
  std::u16string text;
  // A body of INT_MAX bytes or more is not converted; the text stays empty and the parser refuses
  // it.
  if (body && length < static_cast<std::uint64_t>(INT_MAX))
    text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(body.get()), length));
  body.reset();
  LJSONSchemaCatalogEntries entries;
  // The result can be ignored: on failure nothing has been appended, so an empty list is
  // published.
  ParseSchemaCatalog(text, entries);
  catalog.Replace(std::move(entries));
}

bool FindCatalogSchemaForFile(const LJSONSchemaCatalog& catalog, std::u16string_view fileName,
                              LJSONSchemaSource& source) {
  const std::shared_ptr<const LJSONSchemaCatalogEntries> entries = catalog.GetEntries();
  for (const LJSONSchemaSource& entry : *entries) {
    for (const std::u16string& pattern : entry.fileMatch) {
      if (IsBareJSONExtension(pattern)) continue;
      // The pattern "package.json" becomes "*package.json", which fits a full path as well as a
      // bare name, and also "my-package.json".
      if (MatchWildcardPattern(fileName, u"*" + pattern)) {
        source = entry;
        return true;
      }
    }
  }
  return false;
}
