#pragma once
// LJSON2XMLConvertTask: converts one JSON file into an XML file. It is read
// from and written to a `task` element of type "json2xml":
//
//   <task type="json2xml">
//     <parameters json_input="in.json" output_path="out.xml" overwrite="false"/>
//   </task>

#include <string>

#include "convert/ConversionTaskResults.h"
#include "tasks/LTaskElement.h"

class LJSON2XMLConvertTask : public LTaskElement {
public:
  LJSON2XMLConvertTask() : LTaskElement(kTaskTypeJSONToXML) {}

  // Reads the first `parameters` element below `element`; false, with
  // nothing changed, when there is none.
  bool Load(const xercesc::DOMElement* element) override;
  // True when the target was written; the findings say what happened.
  bool Run() override;
  // Sets `type` and appends a `parameters` element; nothing when either
  // argument is missing.
  void Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const override;

  LXML2JSONConvertTaskResults& GetResults() { return results; }

  std::u16string inputPath;   // "json_input"
  std::u16string outputPath;  // "output_path"
  bool overwrite = false;     // "overwrite"
  LXML2JSONConvertTaskResults results;
};
