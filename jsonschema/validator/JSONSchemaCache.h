#pragma once
// Schemas made once for many validations. A run that validates many
// instances against one schema (Quorri -v over many files, a batch unit)
// reads, builds and checks the schema once and lets the walk keep its plans
// of the schema's nodes from one instance to the next. A compiled schema
// stands while the files it was made from (the schema and every file its
// references read) keep their identity: an edited schema is made again.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DocumentLoader.h"
#include "jsonschema/model/JSONSchemaReferenceSets.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "platform/FileIdentity.h"

class LJSONSchemaNode;

// Hands every load to another loader and notes the identity each local file
// had when it was read (or that it was missing).
class LJSONSchemaStampingLoader : public LDocumentLoader {
public:
  explicit LJSONSchemaStampingLoader(LDocumentLoader* inner) : inner_(inner) {}
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;
  // Whether every file read so far still has the identity it had then.
  bool FilesUnchanged() const;

private:
  struct Stamp {
    std::string path;  // UTF-8
    bool exists = false;
    platform::FileIdentity identity;
  };
  LDocumentLoader* inner_;  // lent
  std::vector<Stamp> stamps_;
};

// A schema ready for validations: its tree and identifiers, the check of its
// text against its meta-schema (whose faults the tree carries), and a
// validator that keeps its work on the schema between instances. Used by
// one thread at a time.
struct LJSONCompiledSchema {
  explicit LJSONCompiledSchema(LDocumentLoader* inner) : loader(inner) {}

  std::u16string location;
  std::shared_ptr<LJSONSchemaNode> schema;
  LJSONSchemaReferenceSets sets;
  // What the meta-schema check found, at the places in the schema's text;
  // null when there was no meta-schema to check against.
  std::unique_ptr<LJSONValidatorResults> metaCheck;
  // The loader of the schema and of its references: validations pass it on.
  LJSONSchemaStampingLoader loader;
  LJSONSchemaValidatorDraft4 validator;
};

// The last few schemas compiled, by location.
class LJSONSchemaCache {
public:
  static constexpr std::size_t kEntries = 8;

  // The compiled schema at `location` read through `loader` (lent, it must
  // outlive the cache): the one made before while its files are unchanged,
  // else a new one. Null with `error` as LoadJSONSchemaFromLocation gives
  // it; a schema that cannot be had is not kept.
  LJSONCompiledSchema* Get(std::u16string_view location, LDocumentLoader* loader,
                           std::u16string& error);

private:
  std::list<std::unique_ptr<LJSONCompiledSchema>> entries_;  // the newest first
};
