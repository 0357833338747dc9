/*
 * Sets up the validators and schema stores, hands them out, and takes them down in a fixed order.
 * Start loads the meta-schema pools first and then the XML side, whose validators borrow the
 * catalog and the loader; Stop deletes the validators before it ends the library. The built-in
 * schemas wait for the first SchemaValidator call after a start. The pane methods pass their
 * arguments on to the panes object and do nothing while there is none.
 */
#include "app/AppValidationServices.h"

#include "foundation/LAppOptions.h"
#include "foundation/PathUtils.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"

LAppValidationServices::LAppValidationServices() = default;

LAppValidationServices::~LAppValidationServices() {
  Stop();
}

bool LAppValidationServices::Start(const LAppOptions& options, std::u16string_view settingsFolder,
                                   LDocumentLoader* loader) {
  // The validators are handed this pointer, so a loader of the caller's has to stay alive until
  // Stop.
  if (!loader) loader = &files_;
  // The pools come before the XML library, so they are filled even when that fails to start.
  vocabularies201909_ = LoadMetaSchemaPool(options.JSONSchemaDraft201909, u"2019-09", loader);
  vocabularies202012_ = LoadMetaSchemaPool(options.JSONSchemaDraft202012, u"2020-12", loader);

  // A second Start without a Stop reloads the pools only; the validators keep the catalog and
  // loader of the first.
  if (xml_.IsStarted()) return true;
  LXMLLibraryOptions xmlOptions;
  xmlOptions.installNetAccessor = options.UseWinInetNetAccessor;
  xmlOptions.settingsFolder = std::u16string(settingsFolder);
  xmlOptions.standardCatalogPath = options.StdXMLCatalog;
  if (!xml_.Initialize(xmlOptions)) return false;
  // Catalog files that do not load leave the catalog without their entries.
  xml_.Catalog()->Load();

  documentValidator_ = std::make_unique<LXercesValidator>();
  documentValidator_->Initialize(xml_.Catalog(), loader, true);
  schemaValidator_ = std::make_unique<LXercesValidator>();
  schemaValidator_->SetSAXMode(true);
  schemaValidator_->Initialize(xml_.Catalog(), loader, true);
  return true;
}

LXercesValidator* LAppValidationServices::SchemaValidator() {
  // The flag is set before loading, so the load is tried once per start. LoadBuiltInSchemas
  // returns at once without options, so SetApplicationStores has to be called before the first
  // call here.
  if (schemaValidator_ && !builtInSchemasLoaded_) {
    builtInSchemasLoaded_ = true;
    LoadBuiltInSchemas();
  }
  return schemaValidator_.get();
}

void LAppValidationServices::LoadBuiltInSchemas() {
  if (!schemaValidator_ || !options_) return;
  const struct {
    const std::u16string& path;
    const char16_t* status;
  } schemas[] = {
      {options_->SchemaForW3CSchema, u"Loading schema for W3C schema..."},
      {options_->SchemaForXSLT20, u"Loading schema for XSLT..."},
      {options_->SchemaForISOSchematron, u"Loading schema for ISO Schematron..."},
  };
  for (const auto& schema : schemas) {
    // An empty path in the options leaves that schema out.
    if (schema.path.empty()) continue;
    if (panes_) panes_->ShowStatusText(schema.status);
    // Each schema gets its own request and results, so findings of one do not mix with those of
    // the next; they are dropped at the end of the round.
    LValidateRequest request;
    request.path = schema.path;
    LXMLInfo info;
    LXercesValidateResults results;
    schemaValidator_->LoadGrammar(request, &info, &results, true);
  }
  if (panes_) panes_->ShowIdleStatusText();
}

void LAppValidationServices::Stop() {
  // This makes a second Stop harmless, such as the destructor's after an explicit one.
  if (!xml_.IsStarted()) return;
  // Everything made with the XML library goes before the library ends.
  documentValidator_.reset();
  schemaValidator_.reset();
  // The grammars went with the validator, so the next start has to load them again.
  builtInSchemasLoaded_ = false;
  xml_.Terminate();
}

LSchemaResolutionServices LAppValidationServices::ResolutionServices(
    const LAppOptions& options, const LFileExtensionTable& extensions) const {
  // The pointers lead into this object and to the caller's two stores, so the result must not
  // outlive any of them.
  LSchemaResolutionServices services;
  services.options = &options;
  services.pools = &pools_;
  services.catalog = &catalog_;
  services.fileExtensions = &extensions;
  services.vocabularyPool201909 = &vocabularies201909_;
  services.vocabularyPool202012 = &vocabularies202012_;
  return services;
}

void LAppValidationServices::SetPanes(std::unique_ptr<LValidationPanes> panes) {
  panes_ = std::move(panes);
}

LSchemaResolutionServices LAppValidationServices::SchemaResolution() {
  // Before SetApplicationStores the caller gets a default-made record.
  if (!options_ || !extensions_) return {};
  return ResolutionServices(*options_, *extensions_);
}

void LAppValidationServices::AddToReportsPane(std::shared_ptr<const LValidateResults> results) {
  if (panes_) panes_->AddToReportsPane(std::move(results));
}

void LAppValidationServices::RefreshResultsPane(bool goToFirst) {
  if (panes_) panes_->RefreshResultsPane(goToFirst);
}

void LAppValidationServices::SetResultsPaneCaption(std::u16string_view caption) {
  if (panes_) panes_->SetResultsPaneCaption(caption);
}

void LAppValidationServices::SelectJSONSchema(LQuorriDocument& document) {
  if (panes_) panes_->SelectJSONSchema(document);
}

void LAppValidationServices::ApplyProfilerFigures(LQuorriDocument& document,
                                                  const std::vector<LProfilerEntry>& entries) {
  if (panes_) panes_->ApplyProfilerFigures(document, entries);
}
