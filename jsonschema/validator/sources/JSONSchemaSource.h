#pragma once
// LJSONSchemaSource: where the JSON Schema of a validation comes from: a file
// path or URL, an entry of the schema catalog, a tree already in memory or a
// schema pool. Every open document keeps one as its schema association; the
// workers that validate with it take copies. A copy shares the schema trees
// (its own and those of its pool's entries) instead of cloning them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "json/GridBoxDataAccessor.h"
#include "jsonschema/validator/sources/JSONSchemaPool.h"

class LDocumentLoader;
class LJSONSchemaNode;

// Kinds of schema source.
enum : int32_t {
  kSchemaSourcePath = 0,     // a schema file path or URL: loaded from the location
  kSchemaSourceCatalog = 1,  // a schema catalog entry: loaded from the entry's "url"
  kSchemaSourceTree = 2,     // a schema tree in memory (a generated schema)
  kSchemaSourcePool = 3,     // a schema pool: its root entry's schema
  kSchemaSourceNone = 4,     // no schema
};

// Limit on the size of a schema text read by GetSchemaRoot.
inline constexpr int kSchemaSourceSizeLimitMB = 100;

class LJSONSchemaSource : public LGridBoxDataAccessorInterface {
public:
  LJSONSchemaSource() = default;
  LJSONSchemaSource(const LJSONSchemaSource&) = default;
  LJSONSchemaSource& operator=(const LJSONSchemaSource&) = default;
  virtual ~LJSONSchemaSource() = default;

  // Grid accessor: kind 3 (a schema source); release drops the schema root and
  // deletes the source; there are no box events.
  int GetAccessorKind() override { return 3; }
  void Release() override;
  void AttachBox(LGridBoxDataAccessorEvents*) override {}
  void DetachBox() override {}

  // The root schema node. `basePath` is the path of the document being
  // validated (may be empty): a relative location is taken from its folder.
  // Kinds 0 and 1 load the schema through `loader` (null: no schema); the
  // tree built records the location it was loaded from, so that its own
  // relative references resolve from the right folder. `loadedNow` tells
  // whether this call built the tree (then it is set even when the build
  // failed). `sets` receives the identifiers and anchors of the schema.
  // The result shares ownership: a tree of kind 2 or 3 lives on in the source
  // or pool; a tree loaded now lives as long as the caller keeps the result.
  // A text read again that is the same as the one the source (or a copy of
  // it) last built from, at the same path, gives that tree again, with
  // `loadedNow` false, unless another caller still holds it: a document's
  // checks build their schema once until its text or its location changes.
  // Null when there is no schema, the text cannot be had, is not well-formed
  // or gives no schema. `text`, when given, receives the text a tree of kind
  // 0 or 1 was built from while the tree carries no faults yet
  // (LJSONSchemaNode::GetSchemaFaults), so that the caller can check it;
  // empty otherwise.
  std::shared_ptr<LJSONSchemaNode> GetSchemaRoot(std::u16string_view basePath, bool& loadedNow,
                                                 LJSONSchemaReferenceSets& sets,
                                                 LDocumentLoader* loader,
                                                 std::u16string* text = nullptr) const;

  // Where a source of kind 0 or 1 loads its schema from: the location, a
  // relative one taken from the folder of `basePath` (the document being
  // validated; may be empty). Empty for the other kinds.
  std::u16string ResolvedLocation(std::u16string_view basePath) const;

  // True when the location is not empty, or for a pool source whose pool
  // holds at least one entry.
  bool HasSchema() const;

  // Kind 4, no location, name, description or patterns, no schema root, and a
  // pool without entries (its id, title and root index stay).
  void Reset();

  int32_t kind = kSchemaSourceNone;
  std::u16string location;                      // kinds 0 and 1; as typed, may be relative
  std::u16string name;                          // catalog entry's "name"
  std::u16string description;                   // catalog entry's "description"
  std::vector<std::u16string> fileMatch;        // catalog entry's "fileMatch" patterns
  std::shared_ptr<LJSONSchemaNode> schemaRoot;  // kind 2
  LJSONSchemaPool pool;  // kind 3; a kind 0 source may carry one for its references

private:
  // The tree last built from a loaded text, shared by the copies of the
  // source (a document's checks run on copies of its source).
  struct LastBuilt {
    std::mutex mutex;
    std::u16string path;
    std::u16string text;
    std::shared_ptr<LJSONSchemaNode> root;
    LJSONSchemaReferenceSets sets;
  };
  std::shared_ptr<LastBuilt> lastBuilt_ = std::make_shared<LastBuilt>();
};
