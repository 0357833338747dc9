/*
 * Stores built schemas in a pool and finds them again by root index, path or registered
 * identifier. AddSchemaToPool appends a tree with its reference sets, and the searches run from
 * the front, so the earliest entry wins when two share a path or identifier. Identifier lookups
 * hand out raw node pointers, which stay valid only while some copy of the entry holds the tree.
 */
#include "jsonschema/validator/sources/JSONSchemaPool.h"

#include "foundation/PathUtils.h"
#include "jsonschema/model/JSONSchemaNode.h"

void LJSONSchemaPoolEntry::SetSchema(std::unique_ptr<LJSONSchemaNode> root,
                                     const LJSONSchemaReferenceSets& sets,
                                     std::u16string_view newPath) {
  path = newPath;
  referenceSets = sets;
  schemaRoot = std::move(root);
}

bool LJSONSchemaPool::GetRootEntry(LJSONSchemaPoolEntry& entry) const {
  // A root index of -1 marks a pool whose root schema failed to load.
  if (rootIndex < 0 || static_cast<size_t>(rootIndex) >= entries.size()) return false;
  auto it = entries.begin();
  std::advance(it, rootIndex);
  entry = *it;
  return true;
}

LJSONSchemaNode* LJSONSchemaPool::FindRegisteredSchema(std::u16string_view location) const {
  LJSONSchemaPool::EntryList::const_iterator position;
  // The leading :: selects the free function, which the member of the same name would otherwise
  // hide.
  return ::FindRegisteredSchema(*this, location, position);
}

bool AddSchemaToPool(LJSONSchemaPool& pool, std::unique_ptr<LJSONSchemaNode> root,
                     const LJSONSchemaReferenceSets& sets, std::u16string_view path) {
  if (!root) return false;
  LJSONSchemaPoolEntry entry;
  entry.SetSchema(std::move(root), sets, path);
  // The entry class declares only copy operations, so this copies the reference sets and shares
  // the tree.
  pool.entries.push_back(std::move(entry));
  return true;
}

bool FindPoolEntryByPath(const LJSONSchemaPool& pool, std::u16string_view path,
                         LJSONSchemaPool::EntryList::const_iterator& position) {
  // Set before the empty-path return so that the caller gets the end position there too.
  position = pool.entries.end();
  if (path.empty()) return false;
  std::u16string wanted(path);
  NormalizeFolderPath(wanted, true);
  for (position = pool.entries.begin(); position != pool.entries.end(); ++position) {
    if (position->path.empty()) continue;
    std::u16string candidate = position->path;
    NormalizeFolderPath(candidate, true);
    if (candidate == wanted) return true;
  }
  return false;
}

LJSONSchemaNode* FindRegisteredSchema(const LJSONSchemaPool& pool, std::u16string_view identifier,
                                      LJSONSchemaPool::EntryList::const_iterator& position) {
  const std::u16string key(identifier);
  for (position = pool.entries.begin(); position != pool.entries.end(); ++position) {
    auto found = position->referenceSets.identifiers.find(key);
    if (found != position->referenceSets.identifiers.end()) return found->second;
  }
  return nullptr;
}
