#include "jsonschema/validator/sources/JSONSchemaSource.h"

#include "foundation/DocumentLoader.h"
#include "foundation/PathUtils.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/MetaSchemas.h"

void LJSONSchemaSource::Release() {
  schemaRoot.reset();
  delete this;
}

std::shared_ptr<LJSONSchemaNode> LJSONSchemaSource::GetSchemaRoot(std::u16string_view basePath,
                                                                  bool& loadedNow,
                                                                  LJSONSchemaReferenceSets& sets,
                                                                  LDocumentLoader* loader,
                                                                  std::u16string* builtFrom) const {
  loadedNow = false;
  if (builtFrom) builtFrom->clear();
  if (kind == kSchemaSourcePool) {
    LJSONSchemaPoolEntry entry;
    if (!pool.GetRootEntry(entry)) return nullptr;
    sets = entry.referenceSets;
    return entry.schemaRoot;
  }
  if (kind == kSchemaSourceTree) return schemaRoot;
  const std::u16string path = ResolvedLocation(basePath);
  if (path.empty()) return nullptr;
  std::u16string text, error;
  // A meta-schema of the drafts comes from the installation.
  if (!LoadMetaSchemaText(path, text, error)) {
    if (!error.empty() || !loader) return nullptr;
    if (!loader->LoadDocument(path, text, error, false, kSchemaSourceSizeLimitMB)) return nullptr;
  }
  std::lock_guard<std::mutex> lock(lastBuilt_->mutex);
  LastBuilt& last = *lastBuilt_;
  // The same text at the same path gives the same tree. One that another
  // caller still holds is not handed out twice: the walk of one run may not
  // share its tree with another thread's.
  if (last.root && last.root.use_count() == 1 && last.path == path && last.text == text) {
    sets = last.sets;
    if (builtFrom && !last.root->GetSchemaFaults()) *builtFrom = last.text;
    return last.root;
  }
  // Only a text that gave a schema counts as loaded: the caller owns what it
  // was handed only then.
  std::shared_ptr<LJSONSchemaNode> root = LoadJSONSchemaFromText(text, path, sets, error);
  loadedNow = root != nullptr;
  if (root && builtFrom) *builtFrom = text;
  if (root) {
    last.path = path;
    last.text = std::move(text);
    last.root = root;
    last.sets = sets;
  }
  return root;
}

std::u16string LJSONSchemaSource::ResolvedLocation(std::u16string_view basePath) const {
  if (kind == kSchemaSourcePool || kind == kSchemaSourceTree) return {};
  std::u16string path = location;
  if (IsRelativePath(path) && !basePath.empty()) {
    std::u16string folder;
    SplitPathFileAndFolder(basePath, folder);
    if (!folder.empty()) path = ResolveRelativePath(folder, path);
  }
  return path;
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
  lastBuilt_ = std::make_shared<LastBuilt>();
}
