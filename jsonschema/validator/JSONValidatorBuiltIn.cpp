#include "jsonschema/validator/JSONValidatorBuiltIn.h"

#include <cstdint>

#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/TextFile.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "jsonschema/model/MetaSchemas.h"
#include "jsonschema/validator/JSONSchemaCache.h"
#include "jsonschema/validator/JSONValidation.h"
#include "jsonschema/validator/JSONValidatorResults.h"
#include "platform/InputFile.h"

namespace {

// Instances and schemas alike are read up to 500000000 bytes.
constexpr int kDocumentSizeLimitMB = 500000000 >> 20;
constexpr std::uint64_t kDocumentSizeLimitBytes = std::uint64_t{kDocumentSizeLimitMB} << 20;

}  // namespace

LJSONValidatorBuiltIn::LJSONValidatorBuiltIn() = default;
LJSONValidatorBuiltIn::~LJSONValidatorBuiltIn() = default;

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
  LFileDocumentLoader files;
  return files.LoadDocument(location, text, error, false, kDocumentSizeLimitMB);
}

const LJSONCompiledSchema* LJSONValidatorBuiltIn::CompiledSchema(std::u16string_view location,
                                                                 std::u16string& error) {
  return schemaCache_.Get(location, this, error);
}

std::unique_ptr<LValidateResults> LJSONValidatorBuiltIn::Validate(const LValidateRequest& request) {
  auto results = std::make_unique<LJSONValidatorResults>();
  results->path = request.path;
  results->externalSchema = !request.externalSchema.empty();
  currentResults = results.get();

  // A run that does not get as far as validating leaves valid false.
  std::u16string instanceText, error;
  auto notLoaded = [&](std::unique_ptr<LJSONValidatorResults> failed, const std::u16string& why) {
    failed->AddMessage(why);
    // The verdict says why the document was not validated.
    failed->general = why;
    failed->schemaDtdRef = failed->externalSchema;
    currentResults = failed.get();
    return failed;
  };
  // A local file is parsed as it is read, block by block, where it can be:
  // its text is then never held whole. One that road cannot take is loaded
  // whole after all (LoadLater), before any verdict, so that a document that
  // cannot be loaded says so alone, as it does when it is loaded first.
  platform::InputFile file;
  const bool inBlocks = !request.text && !request.path.starts_with(u"file://") &&
                        file.Open(FileNameToBytes(request.path)) &&
                        file.Size() <= kDocumentSizeLimitBytes;
  if (!request.text && !inBlocks &&
      !LoadDocument(request.path, instanceText, error, kAnyDocument, kNoSizeLimit))
    return notLoaded(std::move(results), error);
  // Null once the document is loaded, else its results.
  auto loadLater = [&]() -> std::unique_ptr<LJSONValidatorResults> {
    std::u16string why;
    if (LoadDocument(request.path, instanceText, why, kAnyDocument, kNoSizeLimit)) return nullptr;
    auto failed = std::make_unique<LJSONValidatorResults>();
    failed->path = request.path;
    failed->externalSchema = results->externalSchema;
    return notLoaded(std::move(failed), why);
  };
  const std::u16string& instance = request.text ? *request.text : instanceText;

  std::u16string schemaPath = request.externalSchema;
  if (IsRelativePath(schemaPath) && MetaSchemaFileForURI(schemaPath).empty()) {
    std::u16string folder;
    SplitPathFileAndFolder(request.path, folder);
    if (!folder.empty())
      schemaPath = ResolveRelativePath(folder, schemaPath);
    else
      results->AddMessage(u"Unable to resolve relative schema path. No base path is provided.");
  }
  results->schemaPath = schemaPath;
  LJSONCompiledSchema* compiled = schemaCache_.Get(schemaPath, this, error);
  if (!compiled) {
    if (inBlocks)
      if (auto failed = loadLater()) return failed;
    // A schema that cannot be had, or a text that is no schema, checks
    // nothing: the run is not done.
    results->AddMessage(error);
    // A schema was named: the verdict line says what became of it.
    results->schemaDtdRef = true;
    results->general = error.ends_with(u" is not well-formed JSON")
                           ? std::u16string(u"Error on parsing JSON schema.")
                           : error;
    return results;
  }
  const LJSONValidatorResults* meta = compiled->metaCheck.get();
  if (checkMetaSchema && meta && meta->done && !meta->valid) {
    if (inBlocks)
      if (auto failed = loadLater()) return failed;
    results->schemaDtdRef = true;
    results->general = u"Not validated: the schema " + schemaPath +
                       u" is not valid against its meta-schema " + meta->schemaPath;
    results->AddMessage(results->general);
    const std::u16string schemaName = EscapeHTMLText(schemaPath) + u": ";
    for (const auto& finding : meta->findings) {
      std::unique_ptr<LValidateResult> copy = finding->Clone();
      copy->description = schemaName + copy->description;
      results->AddFinding(std::move(copy));
    }
    return results;
  }
  LJSONValidationSetup setup;
  setup.schema = compiled->schema;
  setup.sets = compiled->sets;
  setup.loader = &compiled->loader;
  setup.documentPath = request.path;
  setup.findingPlaces = forReaders;
  // Schema findings about the part of a broken text that was read would
  // read as findings about the document: only its syntax errors are told.
  setup.syntaxOnlyWhenBroken = forReaders;
  std::unique_ptr<LJSONValidatorResults> validated;
  if (inBlocks) {
    validated = ValidateJSONFileTree(compiled->validator, file, request.path,
                                     kDocumentSizeLimitBytes, setup, findingSink);
    if (!validated)
      if (auto failed = loadLater()) return failed;
  }
  if (!validated) validated = ValidateJSONTree(compiled->validator, instance, setup, findingSink);
  validated->externalSchema = results->externalSchema;
  validated->schemaPath = schemaPath;
  for (auto& finding : results->findings)
    validated->findings.insert(validated->findings.begin(), std::move(finding));
  currentResults = validated.get();
  return validated;
}
