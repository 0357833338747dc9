#pragma once
// The validation services the application object keeps for the whole run:
// the XML library, the document validator (explorer and large files, grammar
// caching on), the schema validator for schema, stylesheet and Schematron
// documents, the XML catalog, the JSON schema pools, the downloaded schema
// catalog and the meta-schema pools of 2019-09 and 2020-12. Documents reach
// them through the schema-resolution services and the XML checks.

#include <memory>
#include <string>
#include <string_view>

#include "editor/document/DocumentSchemaResolution.h"
#include "editor/document/DocumentValidationServices.h"
#include "foundation/DocumentLoader.h"
#include "jsonschema/validator/sources/JSONSchemaCatalog.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"
#include "xml/XMLLibraryScope.h"

class LAppOptions;
class LFileExtensionTable;
class LXMLCatalog;
class LXercesValidator;

// Where the application shows what documents' checks give; the main frame's
// panes in the program.
class LValidationPanes {
public:
  virtual ~LValidationPanes() = default;
  virtual void AddToReportsPane(std::shared_ptr<const LValidateResults> results) = 0;
  virtual void RefreshResultsPane(bool goToFirst) = 0;
  virtual void SetResultsPaneCaption(std::u16string_view caption) = 0;
  virtual void SelectJSONSchema(LQuorriDocument& document) = 0;
  virtual void ShowStatusText(std::u16string_view text) = 0;
  virtual void ShowIdleStatusText() = 0;
  virtual void ApplyProfilerFigures(LQuorriDocument& /*document*/,
                                    const std::vector<LProfilerEntry>& /*entries*/) {}
};

class LAppValidationServices : public LDocumentValidationServices {
public:
  LAppValidationServices();
  ~LAppValidationServices() override;
  LAppValidationServices(const LAppValidationServices&) = delete;
  LAppValidationServices& operator=(const LAppValidationServices&) = delete;

  // Starts the XML library, loads the catalogs and the meta-schema pools, and
  // makes both validators (the schema pools come from the application's
  // worker). `loader` (lent, may be
  // null: files only) reads what the validators need. False when the XML
  // library could not be started; the JSON services work all the same.
  bool Start(const LAppOptions& options, std::u16string_view settingsFolder,
             LDocumentLoader* loader);
  // The options and file-extension table documents resolve their schemas
  // with (lent, kept by the caller), and the panes (null: nothing is shown).
  void SetApplicationStores(const LAppOptions* options, const LFileExtensionTable* extensions) {
    options_ = options;
    extensions_ = extensions;
  }
  void SetPanes(std::unique_ptr<LValidationPanes> panes);
  // Files and URLs, for whoever reads what validations need.
  LDocumentLoader& Loader() { return files_; }
  // Deletes the validators and ends the XML library; nothing before Start.
  void Stop();
  bool IsXMLStarted() const { return xml_.IsStarted(); }

  // Null while the XML library is not started.
  LXercesValidator* DocumentValidator() const { return documentValidator_.get(); }

  // What documents' validation asks for.
  LSchemaResolutionServices SchemaResolution() override;
  LXMLCatalog* XMLCatalog() override { return xml_.Catalog(); }
  // The schema validator; the first call loads the built-in schemas first.
  LXercesValidator* SchemaValidator() override;
  void AddToReportsPane(std::shared_ptr<const LValidateResults> results) override;
  void RefreshResultsPane(bool goToFirst) override;
  void SetResultsPaneCaption(std::u16string_view caption) override;
  void SelectJSONSchema(LQuorriDocument& document) override;
  void ApplyProfilerFigures(LQuorriDocument& document,
                            const std::vector<LProfilerEntry>& entries) override;

  LJSONSchemaPoolsContainer& SchemaPools() { return pools_; }
  LJSONSchemaCatalog& SchemaCatalog() { return catalog_; }
  // The stores in the form schema resolution reads them, with the options and
  // the file-extension table of the application (lent, kept by the caller).
  LSchemaResolutionServices ResolutionServices(const LAppOptions& options,
                                               const LFileExtensionTable& extensions) const;

  // Loads the schemas the options name for XML Schema, XSLT 2.0 and ISO
  // Schematron into the schema validator's grammar pool, saying so in the
  // status bar; their findings are not shown.
  void LoadBuiltInSchemas();

private:
  LFileDocumentLoader files_;
  const LAppOptions* options_ = nullptr;
  const LFileExtensionTable* extensions_ = nullptr;
  std::unique_ptr<LValidationPanes> panes_;
  // Before the validators: they go before the library does.
  LXMLLibraryScope xml_;
  std::unique_ptr<LXercesValidator> documentValidator_;
  std::unique_ptr<LXercesValidator> schemaValidator_;
  bool builtInSchemasLoaded_ = false;
  LJSONSchemaPoolsContainer pools_;
  LJSONSchemaCatalog catalog_;
  LJSONSchemaPool vocabularies201909_;
  LJSONSchemaPool vocabularies202012_;
};
