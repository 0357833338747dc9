/*
 * Produces an HTML page from an XML Schema by handing a fixed stylesheet and two resolved paths to
 * the lent XSLT engine. The caller must set both the stylesheet path and the engine before Run;
 * Load supplies neither, and Save does not write them. Run checks these two first, then guards the
 * schema against being overwritten, and takes over the engine's error text on failure.
 */
#include "tasks/LXS3PSchemaDocTask.h"

#include "tasks/LTaskElementXSLTransformation.h"
#include "xml/java/LXSLEngine.h"

bool LXS3PSchemaDocTask::Load(const xercesc::DOMElement* element) {
  const xercesc::DOMElement* parameters = FindDescendantElement(element, u"parameters");
  if (!parameters) return false;
  schemaPath = GetAttributeText(parameters, u"schema");
  outputPath = GetAttributeText(parameters, u"output");
  return true;
}

void LXS3PSchemaDocTask::Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const {
  if (!document || !element) return;
  element->setAttribute(u"type", u"xs3p_schemadoc");
  xercesc::DOMElement* parameters = document->createElement(u"parameters");
  parameters->setAttribute(u"schema", schemaPath.c_str());
  parameters->setAttribute(u"output", outputPath.c_str());
  element->appendChild(parameters);
}

bool LXS3PSchemaDocTask::Run() {
  if (stylesheetPath.empty()) {
    SetMessage(u"The path to the XS3P stylesheet is not set.");
    return false;
  }
  if (!xslEngine) {
    SetMessage(u"No XSL engine is available.");
    return false;
  }
  // Only the schema and the output resolve against the base folder; the stylesheet path reaches
  // the engine exactly as the caller set it. An empty schema path skips the comparison below and
  // is left to the engine to judge.
  const std::u16string schema = ResolvePath(schemaPath);
  const std::u16string output = ResolvePath(outputPath);
  // A page written over its own schema would lose the schema.
  if (!schema.empty() && IsSameInputAndOutput(schema, output)) {
    SetMessage(u"Path to input document is equal to output path.");
    return false;
  }
  LXSLMessageList messages;
  if (xslEngine->TransformFileToFile(stylesheetPath.c_str(), schema.c_str(), output.c_str(),
                                     messages))
    return true;
  TakeXSLErrorMessage(*this, messages);
  return false;
}
