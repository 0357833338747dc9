#pragma once
// The schema pools of the schema pools file ("json-schema-pools.json" in the
// per-user settings folder, or the file the setting
// "JSONSchemaPoolsConfigPath" names). The user writes that file; the program
// only reads it.
//
// The file's single root value is an array of pool objects:
//   {"id": "shop", "title": "Shop schemas", "rootIndex": 1,
//    "entries": ["common.json", "order.json"]}
// "id" (not empty) and an "entries" array are required; an entry is the path
// or URL of one schema, relative ones taken from the pools file's folder.

#include <list>
#include <string>
#include <string_view>

#include "jsonschema/validator/sources/JSONSchemaPool.h"

class LDocumentLoader;
class LJSONNode;

// Limit on the size of the pools file.
inline constexpr std::uint32_t kSchemaPoolsFileLimit = 500000000;

// The pools file's name in the per-user settings folder.
inline constexpr char16_t kSchemaPoolsFileName[] = u"json-schema-pools.json";

class LJSONSchemaPoolsContainer {
public:
  LJSONSchemaPoolsContainer() = default;
  LJSONSchemaPoolsContainer(const LJSONSchemaPoolsContainer&) = default;
  LJSONSchemaPoolsContainer& operator=(const LJSONSchemaPoolsContainer&) = default;
  virtual ~LJSONSchemaPoolsContainer() = default;

  // Empties the container and reads the pools of the file at `path`, loading
  // every entry's schema through `loader`. Reports nothing: a missing, too
  // large or wrongly shaped file gives no pools, a pool object without "id"
  // or "entries" is left out, and so is an entry that cannot be loaded, parsed
  // or built. The root index keeps naming the schema it named in the file:
  // entries left out before it move it down, and when the root entry itself
  // is left out the pool has no root.
  void LoadFromFile(std::u16string_view path, LDocumentLoader* loader);
  // The same for the text of the pools file at `path` (an editor's copy of
  // it, say); relative entries start from the folder of `path`.
  void LoadFromText(std::u16string_view text, std::u16string_view path, LDocumentLoader* loader);

  // Copies the first pool whose id equals `poolId` (exactly) into `pool`;
  // false, with `pool` unchanged, when no pool has that id.
  bool FindPoolById(std::u16string_view poolId, LJSONSchemaPool& pool) const;

  std::list<LJSONSchemaPool> pools;  // in file order
};

// The path the pools are read from: `settingPath` (the setting
// "JSONSchemaPoolsConfigPath") when it is not empty, else the file's name in
// the per-user settings folder (empty when that folder is unknown).
std::u16string ResolveSchemaPoolsPath(std::u16string_view settingPath);

// Reads one pool object; false when it is to be skipped. Entry paths are
// resolved against `baseFolder` when it is not empty.
bool AddPoolFromJSON(const LJSONNode* object, std::u16string_view baseFolder,
                     LDocumentLoader* loader, LJSONSchemaPool& pool);
