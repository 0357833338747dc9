#include "jsonschema/validator/JSONValidatorBuiltIn.h"

#include <cstdint>

#include "foundation/PathUtils.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "jsonschema/validator/MetaSchemas.h"

namespace {

// Instances and schemas alike are read up to 500000000 bytes.
constexpr int kDocumentSizeLimitMB = 500000000 >> 20;

}  // namespace

bool LJSONValidatorBase::Initialize(LXMLCatalog*, LDocumentLoader* loader, bool) {
  documentLoader = loader;
  return true;
}

std::unique_ptr<LValidateResults> LJSONValidatorBase::Validate(const LValidateRequest&) {
  return nullptr;
}

std::unique_ptr<LValidateResults> LJSONValidator::Validate(const LValidateRequest&) {
  return std::make_unique<LJSONValidatorResults>();
}

bool LJSONValidatorBuiltIn::LoadDocument(std::u16string_view location, std::u16string& text,
                                         std::u16string& error, bool, int) {
  std::u16string path(location);
  const std::u16string metaSchema = MetaSchemaFileForURI(location, schemasFolder);
  std::uint64_t size = 0;
  if (!metaSchema.empty() && GetFileSizeByPath(metaSchema, size)) path = metaSchema;
  LFileDocumentLoader files;
  return files.LoadDocument(path, text, error, false, kDocumentSizeLimitMB);
}

std::unique_ptr<LValidateResults> LJSONValidatorBuiltIn::Validate(const LValidateRequest& request) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = request.path;
  results->externalSchema = !request.externalSchema.empty();
  currentResults = results.get();

  // A run that does not get as far as validating leaves valid false.
  std::u16string instanceText, error;
  if (!request.text &&
      !LoadDocument(request.path, instanceText, error, kAnyDocument, kNoSizeLimit)) {
    results->AddMessage(error);
    return results;
  }
  const std::u16string& instance = request.text ? *request.text : instanceText;

  std::u16string schemaPath = request.externalSchema;
  if (IsRelativePath(schemaPath)) {
    std::u16string folder;
    SplitPathFileAndFolder(request.path, folder);
    if (!folder.empty())
      schemaPath = ResolveRelativePath(folder, schemaPath);
    else
      results->AddMessage(u"Unable to resolve relative schema path. No base path is provided.");
  }
  results->schemaPath = schemaPath;
  std::u16string schemaText;
  if (!LoadDocument(schemaPath, schemaText, error, false, kDocumentSizeLimitMB)) {
    results->AddMessage(error.empty() ? u"The schema could not be read: " + schemaPath : error);
    return results;
  }

  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> schemaDocument =
      ParseJSONTextToTree(std::u16string_view(schemaText), true, wellFormed);
  if (!schemaDocument || !wellFormed) {
    results->general = u"Error on parsing JSON schema.";
    return results;
  }
  LJSONSchemaReferenceSets sets;
  std::unique_ptr<LJSONSchemaNode> schema =
      CreateSchemaFromJSONDocument(schemaDocument.get(), schemaPath, true, sets);
  if (!schema) return results;

  std::unique_ptr<LJSONNodeDoc> tree =
      ParseJSONTextToTree(std::u16string_view(instance), true, wellFormed);
  if (!tree) {
    results->general = u"Error on parsing JSON instance.";
    return results;
  }
  // The syntax errors of an instance are findings of their own: a text that
  // is not well-formed is never valid, whatever the tree built from it says.
  if (!wellFormed) {
    LValidateRequest check;
    check.path = request.path;
    check.text = &instance;
    std::unique_ptr<LJSONValidatorResults> syntax =
        CheckJSONWellFormed(nullptr, check, false, nullptr);
    for (auto& finding : syntax->findings) results->AddFinding(std::move(finding));
  }

  LJSONSchemaValidatorDraft4 validator;
  validator.SetRootSchema(schema.get(), kSchemaDraftUnknown, sets);
  LJSONSchemaSubSchemaResultList list;
  LValidationFixList fixes;
  validator.Validate(tree.get(), this, list, false, fixes);

  results->done = true;
  bool hasError = false;
  for (const LJSONSchemaSubSchemaResult& result : list) result.AddToResults(hasError, *results);
  results->valid = !hasError && wellFormed;
  results->wellFormed = wellFormed;
  return results;
}
