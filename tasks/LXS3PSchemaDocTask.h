#pragma once
// LXS3PSchemaDocTask: documents one XML Schema as an HTML page by running the
// schema documentation stylesheet (resources/xs3p/xs3p.xsl, the options'
// XS3PStylesheetPath) over it through the lent XSLT engine. It is read from
// and written to a `task` element of type "xs3p_schemadoc":
//
//   <task type="xs3p_schemadoc"><parameters schema="a.xsd" output="a.html"/></task>
//
// The stylesheet path is never read from an element: the caller sets it.

#include <string>

#include "tasks/LTaskElement.h"

class LXS3PSchemaDocTask : public LTaskElement, public LXSLEngineTaskInterface {
public:
  LXS3PSchemaDocTask() : LTaskElement(kTaskTypeXS3PSchemaDoc) {}

  // Reads `schema` and `output` of the first `parameters` element below
  // `element`; false, with nothing changed, when there is none.
  bool Load(const xercesc::DOMElement* element) override;
  // Sets `type` and appends a `parameters` element; nothing when either
  // argument is missing.
  void Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const override;
  // Transforms the schema into the output, paths as they are. False with the
  // reason in the message text: no stylesheet path, no engine, the output
  // naming the schema itself, or the engine's first error.
  bool Run() override;

  void SetXSLEngine(LXSLEngine* engine) override { xslEngine = engine; }

  std::u16string stylesheetPath;    // set by the caller
  std::u16string schemaPath;        // "schema"
  std::u16string outputPath;        // "output"
  LXSLEngine* xslEngine = nullptr;  // lent
};
