#pragma once
// Schema pools: named sets of schemas that belong together, one of them the
// root schema of a validation and the others the schemas its references name.
// Reference resolution looks identifiers up among every schema of the pool.
//
// Pools and entries are copied by value; a copy shares the schema trees with
// what it was copied from (through shared pointers whose counts change
// atomically), so one thread may replace a pool or an entry's schema while
// another still validates with an older copy.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/model/JSONSchemaReferences.h"

class LJSONSchemaNode;

// One schema of a pool.
class LJSONSchemaPoolEntry {
public:
  LJSONSchemaPoolEntry() = default;
  LJSONSchemaPoolEntry(const LJSONSchemaPoolEntry&) = default;
  LJSONSchemaPoolEntry& operator=(const LJSONSchemaPoolEntry&) = default;
  virtual ~LJSONSchemaPoolEntry() = default;

  // Replaces the path, the reference sets and the schema tree; the entry takes
  // the new tree over and lets go of the old one (which lives on in copies).
  void SetSchema(std::unique_ptr<LJSONSchemaNode> root, const LJSONSchemaReferenceSets& sets,
                 std::u16string_view path);

  std::shared_ptr<LJSONSchemaNode> schemaRoot;  // shared by every copy
  LJSONSchemaReferenceSets referenceSets;       // registered while the tree was built
  std::u16string path;                          // where the schema was loaded from
};

class LJSONSchemaPool : public LJSONSchemaPoolLookupInterface {
public:
  using EntryList = std::list<LJSONSchemaPoolEntry>;

  LJSONSchemaPool() = default;
  explicit LJSONSchemaPool(std::u16string_view poolId) : id(poolId) {}
  LJSONSchemaPool(const LJSONSchemaPool&) = default;
  LJSONSchemaPool& operator=(const LJSONSchemaPool&) = default;
  virtual ~LJSONSchemaPool() = default;

  // Copies the entry at the root index into `entry`; false, with `entry`
  // unchanged, when the index is negative or not below the number of entries.
  bool GetRootEntry(LJSONSchemaPoolEntry& entry) const;
  // Removes every entry; id, title and root index stay.
  void Clear() { entries.clear(); }

  // Reference resolution's view of the pool.
  size_t GetEntryCount() const override { return entries.size(); }
  LJSONSchemaNode* FindRegisteredSchema(std::u16string_view location) const override;

  EntryList entries;  // in insertion order
  std::u16string id;
  std::u16string title;  // may be empty
  int32_t rootIndex = 0;
};

// Appends an entry with `root` (taken over), a copy of `sets` and `path`.
// False, with nothing added, when `root` is null.
bool AddSchemaToPool(LJSONSchemaPool& pool, std::unique_ptr<LJSONSchemaNode> root,
                     const LJSONSchemaReferenceSets& sets, std::u16string_view path);

// The first entry whose path equals `path` once both are normalised
// (NormalizeFolderPath with lower-casing); entries without a path are skipped.
// `position` is the entry's, or the end of the entries when there is none.
bool FindPoolEntryByPath(const LJSONSchemaPool& pool, std::u16string_view path,
                         LJSONSchemaPool::EntryList::const_iterator& position);

// The node registered under the identifier `identifier` ("$id", exact
// comparison) by the first entry that has it, with that entry's position;
// null and the end of the entries when none has it.
LJSONSchemaNode* FindRegisteredSchema(const LJSONSchemaPool& pool, std::u16string_view identifier,
                                      LJSONSchemaPool::EntryList::const_iterator& position);
