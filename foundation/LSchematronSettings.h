#pragma once
// Settings of the Schematron engine: the stylesheets that pre-process and
// compile a Schematron schema, and how its results are read. The options
// record embeds one (saved in the options file under "Schematron"); a batch
// unit may hold its own, which also names the schema it uses.

#include <cstdint>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

struct LSchematronSettings {
  // A new "schematron_settings" element of `document` with the attributes
  // "schema", "pi_name" and, for the engines 0 and 1, "engine" ("altovaxml",
  // "saxon"); the batch unit appends it to its own element.
  xercesc::DOMElement* WriteXML(xercesc::DOMDocument* document) const;
  // Reads the first child element "schematron_settings" of a batch unit's
  // element: a missing attribute gives an empty text, an engine other than
  // "altovaxml" or "saxon" (in any case) gives 2. True.
  bool ReadXML(const xercesc::DOMElement* unitElement);

  std::u16string SchematronXSLImplText;     // implementation stylesheet for ISO schemas
  std::u16string Schematron1_5XSLImplText;  // implementation stylesheet for Schematron 1.5
  bool SchematronDoPreProcess = true;       // run the includes pre-process stylesheet
  std::u16string SchematronPreProcessXSL;   // the includes pre-process stylesheet
  bool SchematronDoAbstract = true;         // run the abstract-patterns stylesheet
  std::u16string SchematronAbstractXSL;     // the abstract-patterns stylesheet
  bool SchematronInclPreProcessAlways = false;
  // 1: plain-text findings are separated by an empty line; otherwise by a line end.
  std::uint32_t SchematronErrorSeparator = 0;
  // Target of the processing instruction by which an instance names its schema.
  std::u16string SchematronPIName;
  // The schema a batch unit uses; not kept in the settings files.
  std::u16string SchemaPath;
  bool SchematronTransformFromDisk = true;  // apply the compiled stylesheet from disk
  bool SchematronUseSVRL = true;            // compile to and read SVRL output
  std::uint32_t SchematronEngine = 2;       // 0 "altovaxml", 1 "saxon", 2 none chosen
};
