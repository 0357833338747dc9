#pragma once
// The contract through which every validator is driven: a request describing
// the document, and the validator base that answers it with a result set.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateResults.h"

class LXMLCatalog;
class LDocumentLoader;

struct LValidateRequest {
  std::u16string path;  // document path or URL; becomes the result set's path
  // The document's text when the caller holds it (lent); null: the validator
  // reads the document by path through its document loader.
  const std::u16string* text = nullptr;
  // The most findings a validator reports; 0 or less: no limit.
  std::int32_t maximumFindings = 0;
  std::int32_t timeout = -1;  // ms to wait for an external program; below 1: no limit
  // XML Schema: reuse the grammars cached in the validator's pool.
  bool reuseCachedGrammars = false;
  // Schematron: a request of a batch keeps the stylesheet compiled beside the
  // schema for the requests that follow.
  bool keepBatchFile = false;
  std::u16string externalSchema;  // schema chosen by the caller; sets the external-schema flag
};

class LValidatorBase {
public:
  LValidatorBase() = default;
  LValidatorBase(const LValidatorBase&) = delete;
  LValidatorBase& operator=(const LValidatorBase&) = delete;
  virtual ~LValidatorBase() = default;

  // The base keeps nothing and answers true; validators that need the
  // catalog or the loader keep them in the two fields.
  virtual bool Initialize(LXMLCatalog* /*catalog*/, LDocumentLoader* /*loader*/,
                          bool /*grammarCaching*/) {
    return true;
  }
  virtual void EnableGrammarCaching() {}
  // Checks the document of `request`; null when no result set could be made.
  virtual std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) = 0;

  LXMLCatalog* catalog = nullptr;             // lent
  LDocumentLoader* documentLoader = nullptr;  // lent
};

// Whether a document checked by an XML validator is itself a schema: when the
// caller's document information marks it as one (`markedAsSchema`), or when
// the path's extension is "xsd", "rng" or "dtd" in any case. The XML
// validators store the answer as the result set's is-schema flag.
bool IsSchemaFileExtension(std::u16string_view path, bool markedAsSchema = false);
