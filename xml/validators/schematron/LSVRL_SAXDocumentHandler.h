#pragma once
// LSVRL_SAXDocumentHandler: reads an SVRL report into findings. Each
// failed-assert becomes an error and each successful-report a message, unless
// its flag says "error" or "warning"; its location becomes the finding's
// XPath and the characters of its text elements its description. Every error
// is counted in the results.

#include <xercesc/sax2/DefaultHandler.hpp>

#include "foundation/LValidateResults.h"

class LSVRL_SAXDocumentHandler : public xercesc::DefaultHandler {
public:
  explicit LSVRL_SAXDocumentHandler(LValidateResults& results) : results_(results) {}

  // Every entity is answered with an empty document: nothing the report
  // names is opened or fetched.
  xercesc::InputSource* resolveEntity(const XMLCh* const publicId,
                                      const XMLCh* const systemId) override;
  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                    const xercesc::Attributes& attrs) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localname,
                  const XMLCh* const qname) override;
  // Ends the parse: the findings read so far stay.
  void fatalError(const xercesc::SAXParseException& exception) override;

private:
  LValidateResults& results_;
  LValidateResult* finding_ = nullptr;  // the finding being read; owned by the results
  bool inText_ = false;
};
