#pragma once
// LXSVValidator: hands a document to the XSV validator ("xsv.exe" in the XSV
// folder), run as a child program that writes its verdict into a log file
// "<document's base name>_xsvlog.xml" in the log folder, and reads the log
// (ReadXSVLog). XSV is not packaged for Linux: a program that cannot be
// started is reported as such and the check counts as not done.

#include <memory>
#include <string>
#include <vector>
#include <xercesc/sax2/DefaultHandler.hpp>

#include "foundation/LValidatorBase.h"

class LXSVValidateResults : public LValidateResults {};

class LXSVValidator : public LValidatorBase {
public:
  LXSVValidator() = default;
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  // The log file of a document, and the program's argument vector.
  std::u16string LogPath(const std::u16string& documentPath) const;
  std::vector<std::u16string> CommandLine(const std::u16string& documentPath) const;

  std::u16string logFolder;  // where the log files are written
  std::u16string xsvFolder;  // the folder that holds "xsv.exe"
};

// Reads XSV's log: the root "xsv" tells whether the schema had errors and
// whether the instance was assessed and valid; each "invalid" element is an
// error finding with its line and character. A log that cannot be read or
// parsed leaves the results as far as they were filled.
void ReadXSVLog(LValidateResults& results, const std::u16string& logPath);

class LXSVSAXDocumentHandler : public xercesc::DefaultHandler {
public:
  explicit LXSVSAXDocumentHandler(LValidateResults& results) : results_(results) {}

  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                    const xercesc::Attributes& attrs) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localname,
                  const XMLCh* const qname) override;

private:
  LValidateResults& results_;
  bool inError_ = false;
  std::unique_ptr<LValidateResult> finding_;
  std::u16string text_;
};
