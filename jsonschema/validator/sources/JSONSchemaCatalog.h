#pragma once
// The schema catalog: schema sources (all of kind 1) read from a public JSON
// catalog document, downloaded once per run from the setting
// "SchemastoreOrgUrl". A document without a schema of its own finds its
// schema here by its file name.
//
// A start-up worker fills the catalog while the user-interface thread reads
// it, so the entries are published whole: readers take a snapshot
// (GetEntries) and never see a list half filled.
//
// Catalog document:
//   {"schemas": [{"name": "package.json", "description": "...",
//                 "url": "https://...", "fileMatch": ["package.json"]}, ...]}

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "jsonschema/validator/sources/JSONSchemaSource.h"

using LJSONSchemaCatalogEntries = std::vector<LJSONSchemaSource>;

class LJSONSchemaCatalog {
public:
  LJSONSchemaCatalog();

  // The entries as last published; never null.
  std::shared_ptr<const LJSONSchemaCatalogEntries> GetEntries() const;
  // Publishes `entries` in place of the current ones.
  void Replace(LJSONSchemaCatalogEntries entries);

private:
  mutable std::mutex lock;
  std::shared_ptr<const LJSONSchemaCatalogEntries> entries;
};

// Replaces the catalog's entries by those of the catalog document at
// `address` (http or https). The catalog is emptied first, so a failed
// download leaves it empty; reports nothing. A download whose `cancel` flag
// becomes true ends within about a second and leaves the catalog empty.
void DownloadSchemaCatalog(LJSONSchemaCatalog& catalog, std::u16string_view address,
                           const std::atomic<bool>* cancel = nullptr);

// Appends one entry per item of the "schemas" array of a catalog text. The
// member texts are taken as the document holds them (escapes not decoded); an
// item that is no object gives an entry with empty fields. False when the
// text is not a well-formed catalog document (entries read so far stay).
bool ParseSchemaCatalog(std::u16string_view text, LJSONSchemaCatalogEntries& entries);

// Copies the first entry with a pattern that matches `fileName` into
// `source`: each pattern, with "*" put in front, is matched against the whole
// name without regard to case; a pattern ".json" matches nothing. False, with
// `source` unchanged, when none matches.
bool FindCatalogSchemaForFile(const LJSONSchemaCatalog& catalog, std::u16string_view fileName,
                              LJSONSchemaSource& source);
