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

// How the last run of a JSON to CSV task ended.
enum class LJSON2CSVOutcome {
  NotRun,
  Written,       // the output file holds the CSV
  KeptInBuffer,  // no output path: the CSV is in the output buffer
  TargetExists,  // the output file exists and overwrite is off
  NotConverted,  // the input could not be read or converted completely
  Empty,         // the conversion produced nothing; nothing was written
  NotWritten,    // the output file could not be written; it stays as it was
};

class LJSON2CSVConvertTask : public LTaskElement {
public:
  LJSON2CSVConvertTask() : LTaskElement(kTaskTypeJSONToCSV) {}

  bool Load(const xercesc::DOMElement*) override { return false; }
  // True when the CSV file was written. False without an output path, with
  // the CSV text left in `output`; false, writing nothing, when the input
  // had errors. `outcome` tells the cases apart.
  bool Run() override;

  // An error finding without position.
  void AddError(std::u16string_view text);

  LJSON2CSVConvertTaskResults& GetResults() { return results; }

  std::u16string inputPath;
  std::u16string outputPath;
  LMemChunkBuffer output;  // the CSV text (UTF-16)
  LJSON2CSVSettings settings;
  bool overwrite = false;
  // With an output path: the CSV goes into the output file while it is
  // produced, so that memory stays bounded whatever the size; the file is
  // replaced only once the whole input converted, and `output` stays empty.
  bool streamOutput = false;
  // Missing folders of the output path are made before it is written; off,
  // an output path in a missing folder cannot be written.
  bool createFolders = true;
  LJSON2CSVConvertTaskResults results;
  LCSVOutputFromJSONCallbackInterface* callbacks = nullptr;  // lent, may be null
  LJSON2CSVOutcome outcome = LJSON2CSVOutcome::NotRun;

private:
  bool RunIntoOutputFile();
  bool Fail(LJSON2CSVOutcome failure, std::u16string_view text);
};
