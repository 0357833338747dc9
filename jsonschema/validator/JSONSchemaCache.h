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
#include <mutex>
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

// Hands every load to another loader and notes what each local file gave
// when it was read: its identity (or that it was missing) and its text.
class LJSONSchemaStampingLoader : public LDocumentLoader {
public:
  explicit LJSONSchemaStampingLoader(LDocumentLoader* inner) : inner_(inner) {}
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;
  // Whether every file read so far still has the identity it had then.
  bool FilesUnchanged() const;
  // Whether every file read so far gives the same text through the inner
  // loader now: for a loader that answers from open documents, whose edits
  // change no file.
  bool TextsUnchanged() const;
  // The loader the loads go to from now on (lent).
  void SetInner(LDocumentLoader* inner) { inner_ = inner; }

private:
  struct Stamp {
    std::u16string location;
    std::string path;  // UTF-8
    bool exists = false;
    platform::FileIdentity identity;
    bool openDocumentsOnly = false;
    int sizeLimitMB = 0;
    bool loaded = false;
    std::size_t textSize = 0;
    std::size_t textHash = 0;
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

// The last few schemas compiled, by location, for one thread.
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

// Compiled schemas for validations on several threads, such as the window's
// checks of a document after each edit. Take lends one compiled schema to
// one validation until the lease (the pointer it returns and its copies) is
// dropped; a validation meanwhile gets a schema compiled for it alone. A
// compiled schema stands while every local file it was made from gives the
// same text through the loader (answered from an open document, an unsaved
// edit counts), so each check reads the schema's texts again but builds and
// plans the schema only when one of them changed.
class LJSONSharedSchemaCache {
public:
  static constexpr std::size_t kEntries = 4;

  // The compiled schema at `location` (a path or URL, not relative; a
  // meta-schema of the drafts comes from the installation), read through
  // `loader` (lent, for the validation that holds the lease). Null with
  // `error` as LoadJSONSchemaFromLocation gives it.
  std::shared_ptr<LJSONCompiledSchema> Take(std::u16string_view location, LDocumentLoader* loader,
                                            std::u16string& error);

private:
  std::mutex mutex_;
  std::list<std::shared_ptr<LJSONCompiledSchema>> entries_;  // the newest first
};
