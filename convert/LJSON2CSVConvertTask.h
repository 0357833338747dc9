#pragma once
// LJSON2CSVConvertTask: converts one JSON file into CSV text, and writes it
// to the output file in the settings' encoding when one is given. Without an
// output path the text stays in the output buffer for the caller. Built only
// by code, never read from or written to an element.

#include <string>

#include "convert/ConversionTaskResults.h"
#include "convert/LCSVOutputFromJSON.h"
#include "convert/LJSON2CSVSettings.h"
#include "foundation/LMemChunkBuffer.h"
#include "tasks/LTaskElement.h"

class LJSON2CSVConvertTask : public LTaskElement {
public:
  LJSON2CSVConvertTask() : LTaskElement(kTaskTypeJSONToCSV) {}

  bool Load(const xercesc::DOMElement*) override { return false; }
  // True when the CSV file was written. False without an output path, with
  // the CSV text left in `output`; false, writing nothing, when the input
  // had errors.
  bool Run() override;

  // An error finding without position.
  void AddError(std::u16string_view text);

  LJSON2CSVConvertTaskResults& GetResults() { return results; }

  std::u16string inputPath;
  std::u16string outputPath;
  LMemChunkBuffer output;  // the CSV text (UTF-16)
  LJSON2CSVSettings settings;
  bool overwrite = false;
  LJSON2CSVConvertTaskResults results;
  LCSVOutputFromJSONCallbackInterface* callbacks = nullptr;  // lent, may be null
};
