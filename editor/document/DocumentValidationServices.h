#pragma once
// What a document's validation needs of the application beyond its host:
// the stores schema resolution reads, the XML catalog and the validator with
// the built-in grammars, and the two panes that show results. The
// application implements it; a host without it (null) means no application
// object, and then nothing resolves and nothing is shown.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/validators/common/Grammar.hpp>

#include "editor/document/DocumentSchemaResolution.h"
#include "xml/validators/LXercesValidator.h"

class LQuorriDocument;
class LValidateResults;
class LXMLCatalog;

// One visit of a schema location during a profiled validation: the schema
// document, the location's JSON Pointer in it and the time spent there.
struct LProfilerEntry {
  std::u16string schemaPath;
  std::u16string schemaPointer;
  std::int32_t milliseconds = 0;
};

class LDocumentValidationServices {
public:
  virtual ~LDocumentValidationServices() = default;

  virtual LSchemaResolutionServices SchemaResolution() = 0;
  // Null while the XML library is not started.
  virtual LXMLCatalog* XMLCatalog() = 0;
  virtual LXercesValidator* SchemaValidator() = 0;

  // The Reports pane shares the frozen results of every check.
  virtual void AddToReportsPane(std::shared_ptr<const LValidateResults> results) = 0;
  // The Results pane shows the active document's results again; with
  // `goToFirst` the caret moves to the first finding.
  virtual void RefreshResultsPane(bool goToFirst) = 0;
  virtual void SetResultsPaneCaption(std::u16string_view caption) = 0;
  // Lets the user pick a schema for the document (the Quick Associations).
  virtual void SelectJSONSchema(LQuorriDocument& document) = 0;
  // A validation the user started on a profiled document finished: its
  // visits mark the schema documents that are open.
  virtual void ApplyProfilerFigures(LQuorriDocument& /*document*/,
                                    const std::vector<LProfilerEntry>& /*entries*/) {}
};

// The grammar of a document's XML schema with the validator whose pool keeps it.
struct LDocumentXMLGrammar {
  std::unique_ptr<LXercesValidator> validator;
  xercesc::Grammar* grammar = nullptr;  // owned by the validator's pool; may be null
};
