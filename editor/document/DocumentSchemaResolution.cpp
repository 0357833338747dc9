/*
 * Decides which schema a document is checked against and where that schema lies. For JSON,
 * ResolveSchemaSource goes from the explicit associations to the draft's meta-schema or the file
 * name, and the first rule that applies settles the answer. For XML, ResolveXMLSchemaLocation
 * reads the references found in the document itself. Both results can then go to
 * GetAssignedRootSchemaPath, which turns them into one path. LoadMetaSchemaPool is separate: it
 * builds a pool from a meta-schema folder, and pools of this kind are lent back to the JSON rules
 * through the services.
 */
#include "editor/document/DocumentSchemaResolution.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "foundation/LAppOptions.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "xml/parsers/LXMLInfo.h"

namespace {

bool IsXMLBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view TrimXMLBlanks(std::u16string_view text) {
  while (!text.empty() && IsXMLBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXMLBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A location relative to the document is taken from the document's folder;
// paths, "file:" and web addresses are kept as written.
std::u16string ResolveAgainstDocument(std::u16string_view location,
                                      std::u16string_view documentPath) {
  if (location.empty() || PathIsURL(location) || !IsRelativePath(location))
    return std::u16string(location);
  std::u16string folder;
  SplitPathFileAndFolder(documentPath, folder);
  // A document that has no folder, such as one not saved yet, offers no base, so the location
  // stays relative.
  if (folder.empty()) return std::u16string(location);
  return ResolveRelativePath(folder, location);
}

// Titles are compared exactly, including case, and the first match wins. `pool` is written only on
// success.
bool FindPoolByTitle(const LJSONSchemaPoolsContainer& pools, std::u16string_view title,
                     LJSONSchemaPool& pool) {
  for (const LJSONSchemaPool& candidate : pools.pools) {
    if (candidate.title == title) {
      pool = candidate;
      return true;
    }
  }
  return false;
}

// An empty path gives a default source, which means no schema, so callers can pass an unset option
// without checking it.
LJSONSchemaSource PathSource(std::u16string_view path) {
  LJSONSchemaSource source;
  if (path.empty()) return source;
  source.kind = kSchemaSourcePath;
  source.location = path;
  return source;
}

// Copies the lent pool into the source. A null pool or one without entries counts as no schema.
LJSONSchemaSource PoolSource(const LJSONSchemaPool* pool) {
  LJSONSchemaSource source;
  if (!pool || pool->entries.empty()) return source;
  source.kind = kSchemaSourcePool;
  source.pool = *pool;
  return source;
}

LJSONSchemaSource MetaSchemaSource(std::int32_t draftNumber,
                                   const LSchemaResolutionServices& services) {
  // The 2020-12 pool also serves unknown drafts and numbers outside the known range. This comes
  // before the options check because the pool does not need the options.
  if (draftNumber == kSchemaDraft2020 || draftNumber >= kSchemaDraftUnknown ||
      draftNumber < kSchemaDraft04)
    return PoolSource(services.vocabularyPool202012);
  if (!services.options) return {};
  const LAppOptions& options = *services.options;
  switch (draftNumber) {
    case kSchemaDraft04:
      return PathSource(options.JSONSchemaDraft4);
    case kSchemaDraft06:
      return PathSource(options.JSONSchemaDraft6);
    case kSchemaDraft07:
      return PathSource(options.JSONSchemaDraft7);
    default: {
      // 2019-09: the meta-schema file of the draft's folder; its vocabularies
      // come with the pool.
      if (options.JSONSchemaDraft201909.empty()) return {};
      LJSONSchemaSource source =
          PathSource(ResolveRelativePath(options.JSONSchemaDraft201909, u"schema.json"));
      // The kind remains a path even though the pool is filled in: the file is the schema, and the
      // pool only accompanies it.
      if (services.vocabularyPool201909) source.pool = *services.vocabularyPool201909;
      return source;
    }
  }
}

LJSONSchemaSource SourceForFileName(std::u16string_view displayName,
                                    const LSchemaResolutionServices& services) {
  LJSONSchemaSource source;
  // A catalog match on the displayed name goes before the extension table.
  if (services.catalog && FindCatalogSchemaForFile(*services.catalog, displayName, source))
    return source;
  std::u16string folder, extension;
  SplitFileExtension(SplitPathFileAndFolder(displayName, folder), extension);
  if (extension.empty() || !services.fileExtensions) return source;
  for (const LFileExtensionEntry& entry : services.fileExtensions->Entries) {
    if (!EqualsNoCase(entry.Extension, extension)) continue;
    if (entry.Type == 4 && services.options)
      return PathSource(services.options->JSONSchemaForJSONLD);
    // The first entry with this extension decides; a later one with the same extension is not
    // looked at.
    break;
  }
  return source;
}

}  // namespace

// The order of the tests is the order of precedence, and an explicit schema path overrides
// everything else. Without services even that path gives no schema.
LJSONSchemaSource ResolveSchemaSource(const LDocumentAssociations& associations,
                                      std::int32_t draftNumber, std::u16string_view displayName,
                                      const LSchemaResolutionServices* services) {
  if (!services) return {};
  if (!associations.jsonSchemaPath.empty()) return PathSource(associations.jsonSchemaPath);
  if (!associations.schemaPoolName.empty()) {
    LJSONSchemaSource source;
    if (services->pools &&
        FindPoolByTitle(*services->pools, associations.schemaPoolName, source.pool))
      source.kind = kSchemaSourcePool;
    // A pool name that matches no pool ends the search without a schema; it does not fall through
    // to the draft or the file name.
    return source;
  }
  if (associations.isJSONSchema) return MetaSchemaSource(draftNumber, *services);
  return SourceForFileName(displayName, *services);
}

std::u16string SchemaLocationFilePart(std::u16string_view value) {
  value = TrimXMLBlanks(value);
  const auto blank = std::find_if(value.begin(), value.end(), IsXMLBlank);
  // A value without an inner blank is taken as the location itself. For "urn:a  a.xsd" the blank
  // after "urn:a" is found, and trimming the rest gives "a.xsd".
  if (blank == value.end()) return std::u16string(value);
  return std::u16string(TrimXMLBlanks(value.substr(blank - value.begin())));
}

LXMLSchemaLocation ResolveXMLSchemaLocation(const LXMLInfo& info, bool isSchematron,
                                            std::u16string_view documentPath) {
  LXMLSchemaLocation result;
  std::u16string location;
  // The choice depends on which kind of reference is present, not on whether it has content: a
  // first hint of nothing but blanks leaves the location empty and does not lead on to the next
  // kind.
  if (!info.schemaLocationValues.empty()) {
    location = SchemaLocationFilePart(info.schemaLocationValues.front());
  } else if (!info.noNamespaceSchemaLocationValues.empty()) {
    location = TrimXMLBlanks(info.noNamespaceSchemaLocationValues.front());
  } else if (info.hasDoctype && !info.doctypeSystemId.empty()) {
    location = info.doctypeSystemId;
    result.isDTD = true;
  }
  if (location.empty()) {
    result.isDTD = false;
    // The built-in grammars come into play only when no location was found, so a document's own
    // reference goes before them.
    result.useBuiltInGrammars = info.declaresSchemaNamespace || info.isXSLT || isSchematron;
    return result;
  }
  result.location = ResolveAgainstDocument(location, documentPath);
  return result;
}

std::u16string GetAssignedRootSchemaPath(std::u16string_view xmlSchemaLocation,
                                         const LJSONSchemaSource& source,
                                         std::u16string_view documentPath) {
  std::u16string path(xmlSchemaLocation);
  // A pool has no single location, so the path comes from its root entry. If that entry or its
  // schema is missing, the result is empty; the source's location is not used for a pool.
  if (path.empty() && source.kind == kSchemaSourcePool) {
    LJSONSchemaPoolEntry root;
    if (source.pool.GetRootEntry(root) && root.schemaRoot)
      path = root.schemaRoot->GetRootSchemaPath();
  }
  if (path.empty() && source.kind != kSchemaSourcePool) path = source.location;
  return ResolveAgainstDocument(path, documentPath);
}

LJSONSchemaPool LoadMetaSchemaPool(std::u16string_view folder, std::u16string_view poolId,
                                   LDocumentLoader* loader) {
  LJSONSchemaPool pool(poolId);
  pool.title = poolId;
  if (folder.empty() || !loader) {
    // Marks the pool as having no root, as at the end of the function when the root file could not
    // be added.
    pool.rootIndex = -1;
    return pool;
  }
  std::vector<std::u16string> files{ResolveRelativePath(folder, u"schema.json")};
  std::vector<std::u16string> vocabularies;
  std::error_code error;
  const std::filesystem::path meta =
      std::filesystem::path(Utf16ToUtf8(folder)) / std::filesystem::path("meta");
  // The error code keeps a missing or unreadable "meta" folder from throwing: the loop just ends
  // and the pool goes without vocabularies.
  for (std::filesystem::directory_iterator it(meta, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".json" && it->is_regular_file(error))
      vocabularies.push_back(Utf8ToUtf16(it->path().string()));
  }
  // Directory iteration has no specified order, so sorting gives the pool the same order each
  // time. The root file is already in `files` and stays in front.
  std::sort(vocabularies.begin(), vocabularies.end());
  files.insert(files.end(), vocabularies.begin(), vocabularies.end());

  bool rootLoaded = false;
  for (const std::u16string& path : files) {
    std::u16string text, message;
    if (!loader->LoadDocument(path, text, message, kAnyDocument, kSchemaSourceSizeLimitMB))
      continue;
    bool wellFormed = false;
    std::unique_ptr<LJSONNodeDoc> document =
        ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
    if (!document || !wellFormed) continue;
    LJSONSchemaReferenceSets sets;
    const bool added = AddSchemaToPool(
        pool, CreateSchemaFromJSONDocument(document.get(), path, true, sets), sets, path);
    // Comparing addresses tells the root file from the vocabularies. It works because `path`
    // refers to the element in `files`, which the loop does not change.
    if (added && &path == &files.front()) rootLoaded = true;
  }
  // The root file is tried first, so its entry has index 0. If it failed, a vocabulary may stand
  // there instead, and -1 keeps that from being taken for the root.
  pool.rootIndex = rootLoaded ? 0 : -1;
  return pool;
}
