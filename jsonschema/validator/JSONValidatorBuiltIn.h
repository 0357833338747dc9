#pragma once
// The JSON members of the validator family: LJSONValidator for syntax checks
// (its callers pass it to CheckJSONWellFormed) and LJSONValidatorBuiltIn,
// which validates a JSON instance against a JSON Schema named by the request.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/DocumentLoader.h"
#include "foundation/LValidatorBase.h"
#include "jsonschema/validator/JSONSchemaCache.h"

class LValidateFindingSink;
class LJSONValidatorResults;

class LJSONValidatorBase : public LValidatorBase {
public:
  // Keeps the document loader; the catalog and the flag are not used.
  bool Initialize(LXMLCatalog* catalog, LDocumentLoader* loader, bool grammarCaching) override;
  void EnableGrammarCaching() override {}
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  LJSONValidatorResults* currentResults = nullptr;  // the latest results made; not owned
};

class LJSONValidator : public LJSONValidatorBase {
public:
  // An empty result set: the checks are CheckJSONWellFormed's.
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;
};

class LJSONValidatorBuiltIn : public LJSONValidatorBase, public LDocumentLoader {
public:
  // Loads instance and schema (a relative schema path against the instance's
  // folder), validates and returns the findings.
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;
  // Files by path, everything else as a URL (the meta-schemas of the drafts
  // never get this far: MetaSchemas.h).
  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;

  // When set (lent), the findings of the walk and the notes of the run go to
  // it as they are made (ValidateJSONTree); the results keep the messages of
  // the run's set-up, the syntax findings and the schema's own findings.
  LValidateFindingSink* findingSink = nullptr;
  // For findings read by people: each finding about an instance node has
  // its line and column, and an instance that is not well-formed is not
  // validated: its results (done, not valid) hold the syntax findings alone.
  bool forReaders = false;
  // When set, a schema the meta-schema of its draft rejects (the check made
  // when the schema is read, MetaSchemaCheck.h) validates no file. Each
  // file's results are then not done, with that as their general text and
  // the meta-schema's findings, which name the schema and its lines.
  bool checkMetaSchema = false;

  // The compiled schema that Validate uses for an instance naming the
  // schema at `location` (a path or URL, not relative), made now unless it
  // is made already: its tree and what its meta-schema check found. Null
  // with `error` when the schema cannot be had.
  const LJSONCompiledSchema* CompiledSchema(std::u16string_view location, std::u16string& error);

  LJSONValidatorBuiltIn();
  ~LJSONValidatorBuiltIn() override;

private:
  // The schemas of the validations so far: many instances against one
  // schema read and plan it once.
  LJSONSchemaCache schemaCache_;
};
