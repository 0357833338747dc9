#pragma once
// Results of the XML Schema and DTD validator and of the well-formedness
// check, with the two error handlers that turn the parser's warnings, errors
// and fatal errors into findings.

#include <cstdint>
#include <memory>
#include <string>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/sax/ErrorHandler.hpp>

#include "foundation/LValidateResults.h"

class LXercesValidateResult : public LValidateResult {
public:
  LXercesValidateResult() = default;
  std::unique_ptr<LValidateResult> Clone() const override;

  std::int64_t byteOffset = 0;  // in the parsed text; 0 unless a DOM error gives it

protected:
  LXercesValidateResult(const LXercesValidateResult&) = default;
};

class LXercesValidateResults;

// Reports SAX errors into its results: warnings as warnings, errors and fatal
// errors as errors. A finding in another file than the validated document
// (an included schema, an external entity) names that file.
class SAXQuorriErrorHandler : public xercesc::ErrorHandler {
public:
  explicit SAXQuorriErrorHandler(LXercesValidateResults& results) : results_(results) {}

  void warning(const xercesc::SAXParseException& exception) override;
  void error(const xercesc::SAXParseException& exception) override;
  void fatalError(const xercesc::SAXParseException& exception) override;
  void resetErrors() override {}

  // Findings kept at most; 0 or less: no limit. Findings past it are counted
  // in the results, and errors among them still count as errors.
  int maximum = 0;

private:
  void Report(const xercesc::SAXParseException& exception, std::int32_t kind);

  LXercesValidateResults& results_;
  std::u16string normalizedPath_;
};

class DOMQuorriErrorHandler : public xercesc::DOMErrorHandler {
public:
  explicit DOMQuorriErrorHandler(LXercesValidateResults& results) : results_(results) {}
  // Always goes on.
  bool handleError(const xercesc::DOMError& error) override;

private:
  LXercesValidateResults& results_;
};

// The findings the two handlers report, in the order reported.
class LXercesValidateResults : public LValidateResults {
public:
  LXercesValidateResults() = default;
  // The handlers report into the set they were made with.
  LXercesValidateResults(const LXercesValidateResults&) = delete;

  // Findings the SAX handler did not keep because the maximum was reached.
  std::int32_t droppedFindings = 0;
  // Kept findings that name another file than the document (a schema, an
  // entity).
  std::int32_t findingsElsewhere = 0;

  SAXQuorriErrorHandler saxHandler{*this};
  DOMQuorriErrorHandler domHandler{*this};
};
