/*
 * Builds schema pools from a JSON configuration text, loading each listed schema on the way.
 * LoadFromFile reads the text and passes it to LoadFromText, which hands each array item to
 * AddPoolFromJSON; that in turn sends the entry paths through LoadSchemaIntoPool. A schema or pool
 * object that fails is dropped alone, and the rest is still read. FindPoolById gives out copies
 * that share the schema trees.
 */
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"

#include <climits>

#include "foundation/DocumentLoader.h"
#include "foundation/JSONEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/SettingsText.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"

namespace {

// Loads, parses and builds the schema at `path` and appends it to the pool.
bool LoadSchemaIntoPool(LJSONSchemaPool& pool, const std::u16string& path,
                        LDocumentLoader* loader) {
  if (!loader) return false;
  std::u16string text, error;
  if (!loader->LoadDocument(path, text, error, kAnyDocument, kNoSizeLimit)) return false;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  // Stricter than for the pools file: a schema with a syntax error is left out, not built from
  // what could be parsed.
  if (!document || !wellFormed) return false;
  LJSONSchemaReferenceSets sets;
  std::unique_ptr<LJSONSchemaNode> root =
      CreateSchemaFromJSONDocument(document.get(), path, true, sets);
  return AddSchemaToPool(pool, std::move(root), sets, path);
}

}  // namespace

// Checks id and entries before it touches the pool, so a refused object leaves the caller's pool
// as it was. Once past these checks it returns true, even when no entry loads.
bool AddPoolFromJSON(const LJSONNode* object, std::u16string_view baseFolder,
                     LDocumentLoader* loader, LJSONSchemaPool& pool) {
  if (!object || object->kind != kJSONNodeKindObject) return false;
  const LJSONNode* idMember = object->FindChildByName(u"id");
  const LJSONNode* entries = object->FindChildByName(u"entries");
  if (!idMember || !entries || entries->kind != kJSONNodeKindArray) return false;
  if (idMember->kind != kJSONNodeKindValue) return false;
  const LJSONValueText& id = static_cast<const LJSONNodeValue*>(idMember)->valueText;
  if (id.empty()) return false;
  pool = LJSONSchemaPool(id);

  const LJSONNode* title = object->FindChildByName(u"title");
  if (title && title->kind == kJSONNodeKindValue)
    pool.title = static_cast<const LJSONNodeValue*>(title)->valueText;

  int32_t fileRootIndex = 0;
  LJSONNode* rootIndex = object->FindChildByName(u"rootIndex");
  if (rootIndex && rootIndex->kind == kJSONNodeKindValue) {
    int64_t value = 0;
    // A value below the int32_t range becomes -1, which names no entry, just as other negative
    // values do.
    if (static_cast<LJSONNodeValue*>(rootIndex)->GetInt64(value) && value < INT_MAX)
      fileRootIndex = value < INT_MIN ? -1 : static_cast<int32_t>(value);
  }

  // Entries that fail to load are left out; the root index is counted in the
  // file's positions and moved onto the list of what was added.
  int32_t filePosition = 0;
  int32_t failedBeforeRoot = 0;
  bool rootFailed = false;
  for (const LJSONNode* item : entries->children) {
    std::u16string path;
    if (item->kind == kJSONNodeKindValue)
      path = static_cast<const LJSONNodeValue*>(item)->valueText;
    int count = 0;
    // The tree keeps texts with their JSON escapes, so "a\/b.json" has to be decoded before it can
    // serve as a path.
    UnescapeJSONString(path, count);
    if (!baseFolder.empty()) path = ResolveRelativePath(baseFolder, path);
    const bool added = !path.empty() && LoadSchemaIntoPool(pool, path, loader);
    if (!added && filePosition < fileRootIndex) ++failedBeforeRoot;
    if (!added && filePosition == fileRootIndex) rootFailed = true;
    ++filePosition;
  }
  // With entries a, b, c and rootIndex 2, a failure of a gives 2 - 1 = 1, the place of c among
  // those added. If c itself fails, the result is -1 and GetRootEntry finds nothing. An index past
  // the end of the file's list stays past the end of the shorter one, as each failure lowers both
  // by one.
  pool.rootIndex = rootFailed ? -1 : fileRootIndex - failedBeforeRoot;
  return true;
}

void LJSONSchemaPoolsContainer::LoadFromFile(std::u16string_view path, LDocumentLoader* loader) {
  pools.clear();
  if (path.empty()) return;
  std::u16string text, errorText;
  int resultCode = 0;
  TextEncoding encoding = kEncodingNotSet;
  bool hadMark = false, notLittleEndian = false;
  if (!LoadTextFile(path, text, errorText, resultCode, kTextKindHintNoDeclaration, encoding,
                    hadMark, notLittleEndian, kSchemaPoolsFileLimit))
    return;
  LoadFromText(text, path, loader);
}

void LJSONSchemaPoolsContainer::LoadFromText(std::u16string_view text, std::u16string_view path,
                                             LDocumentLoader* loader) {
  pools.clear();
  // The pools are read from whatever the parser could build.
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  if (!document || document->GetChildCount() != 1) return;
  const LJSONNode* array = document->GetChild(0);
  if (array->kind != kJSONNodeKindArray) return;
  std::u16string baseFolder;
  SplitPathFileAndFolder(path, baseFolder);
  for (const LJSONNode* item : array->children) {
    LJSONSchemaPool pool;
    if (AddPoolFromJSON(item, baseFolder, loader, pool)) pools.push_back(std::move(pool));
  }
}

bool LJSONSchemaPoolsContainer::FindPoolById(std::u16string_view poolId,
                                             LJSONSchemaPool& pool) const {
  for (const LJSONSchemaPool& candidate : pools) {
    if (candidate.id == poolId) {
      // Copied out, so the caller's pool stays usable after the container is reloaded.
      pool = candidate;
      return true;
    }
  }
  return false;
}

std::u16string ResolveSchemaPoolsPath(std::u16string_view settingPath) {
  if (!settingPath.empty()) return std::u16string(settingPath);
  return GetSettingsFilePath(kSchemaPoolsFileName);
}
