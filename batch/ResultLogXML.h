#pragma once
// The "file" element of the result log: one result set as XML, shared by the
// batch log writer, the editor's report document and the console's small
// logs, which differ only in the choices below.

#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

class LValidateResults;

struct LResultLogFileStyle {
  bool includeTime = true;
  bool isoTime = false;  // "%Y-%m-%dT%H:%M:%S" instead of "%c"
  bool includeFindings = true;
  int findingsLimit = -1;  // most "result" elements; negative = all
  // A "path" attribute on each "result" that names a file.
  bool resultPathAttribute = true;
  // Names of the elements holding a finding's JSON Pointers.
  const char16_t* instancePointerName = u"jsonpointer_instance";
  const char16_t* schemaPointerName = u"jsonpointer_schema";
};

// The unattached "file" element of `results`; null when `document` is null or
// the element cannot be built. Every text is made safe for XML first (see
// ReplaceNonXMLCharacters); the serializer escapes markup characters.
xercesc::DOMElement* BuildResultLogFileElement(xercesc::DOMDocument* document,
                                               const LValidateResults& results,
                                               const LResultLogFileStyle& style);
