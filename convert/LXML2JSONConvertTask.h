#pragma once
// LXML2JSONConvertTask: converts one XML file into a JSON file, optionally
// running a stylesheet over it first and checking the JSON it produced. Its
// creator sets paths, flags, settings and callbacks directly; it is never
// read from or written to an element (its Load answers false).

#include <string>

#include "convert/ConversionTaskResults.h"
#include "convert/LXML2JSONSettings.h"
#include "convert/LXML2JSON_SAXDocumentHandler.h"
#include "tasks/LTaskElement.h"

class LXSLEngine;

class LXML2JSONConvertTask : public LTaskElement, public LXSLEngineTaskInterface {
public:
  LXML2JSONConvertTask() : LTaskElement(kTaskTypeXMLToJSON) {}

  bool Load(const xercesc::DOMElement*) override { return false; }
  // True when the target was written; the findings say what happened.
  bool Run() override;

  // The engine of the optional stylesheet step (lent; null: no step).
  void SetXSLEngine(LXSLEngine* engine) override { xslEngine_ = engine; }
  LXSLEngine* GetXSLEngine() const { return xslEngine_; }

  LXML2JSONConvertTaskResults& GetResults() { return results; }

  std::u16string inputPath;
  std::u16string outputPath;
  bool overwrite = false;
  LXML2JSONSettings settings;
  LXML2JSONCallbacks* callbacks = nullptr;  // lent, may be null
  LXML2JSONConvertTaskResults results;

private:
  // Adds the well-formed check of the produced JSON to the results.
  void CheckOutputWellFormed(const std::u16string& json);

  LXSLEngine* xslEngine_ = nullptr;
};
