#pragma once
// LSaxonValidator: hands a document to Saxon's command-line validator,
// "java com.saxonica.Validate <switches> <path>", run as a child program with
// the Java runtime found on PATH and Saxon on the CLASSPATH the program
// inherits, and turns its output into findings (ParseSaxonOutput). Saxon-HE,
// the edition Debian ships, has no validator class: the validator then says
// that Saxon is not installed.

#include <memory>
#include <string>

#include "foundation/LValidatorBase.h"

class LSaxonValidateResults : public LValidateResults {
public:
  std::u16string output;  // the program's whole output
};

class LSaxonValidator : public LValidatorBase {
public:
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  // The program's argument vector for a document.
  std::vector<std::u16string> CommandLine(const std::u16string& path) const;

  // Each one that is on adds its switch: "-vlax", "-1.1", "-t", "-s".
  bool laxValidation = false;
  bool schema11 = false;
  bool timing = false;
  bool schemaOnly = false;
};

// Fills the results from the program's output (UTF-8): every "Validation
// error on" starts an error finding with the line and column it names and
// the text after its first line break; the text before the first one is the
// validator output. An output that says the validator's classes were not
// found gives an error with the whole text and the message "It seems Saxon is
// not installed.", and the check counts as not done. False only for no output.
bool ParseSaxonOutput(LSaxonValidateResults& results, const std::string* output);
