#include "jsonschema/validator/sources/JSONSchemaSource.h"

#include "foundation/DocumentLoader.h"
#include "foundation/PathUtils.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"

void LJSONSchemaSource::Release() {
  schemaRoot.reset();
  delete this;
}

std::shared_ptr<LJSONSchemaNode> LJSONSchemaSource::GetSchemaRoot(std::u16string_view basePath,
                                                                  bool& loadedNow,
                                                                  LJSONSchemaReferenceSets& sets,
                                                                  LDocumentLoader* loader) const {
  loadedNow = false;
  if (kind == kSchemaSourcePool) {
    LJSONSchemaPoolEntry entry;
    if (!pool.GetRootEntry(entry)) return nullptr;
    sets = entry.referenceSets;
    return entry.schemaRoot;
  }
  if (kind == kSchemaSourceTree) return schemaRoot;
  if (location.empty()) return nullptr;
  std::u16string path = location;
  if (IsRelativePath(path) && !basePath.empty()) {
    std::u16string folder;
    SplitPathFileAndFolder(basePath, folder);
    if (!folder.empty()) path = ResolveRelativePath(folder, path);
  }
  if (!loader) return nullptr;
  std::u16string text, error;
  if (!loader->LoadDocument(path, text, error, false, kSchemaSourceSizeLimitMB)) return nullptr;
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> document =
      ParseJSONTextToTree(std::u16string_view(text), true, wellFormed);
  if (!document || !wellFormed) return nullptr;
  loadedNow = true;
  return CreateSchemaFromJSONDocument(document.get(), path, true, sets);
}

bool LJSONSchemaSource::HasSchema() const {
  return !location.empty() || (kind == kSchemaSourcePool && !pool.entries.empty());
}

void LJSONSchemaSource::Reset() {
  kind = kSchemaSourceNone;
  location.clear();
  name.clear();
  description.clear();
  fileMatch.clear();
  schemaRoot.reset();
  pool.Clear();
}
