/*
 * Turns the parser's reports into findings and adds them to the results object that owns both
 * handlers. The SAX side enforces the maximum and tells findings in the document from those in
 * other files; the DOM side does neither, but records a byte offset.
 */
#include "xml/validators/LXercesValidateResults.h"

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "foundation/PathUtils.h"
#include "xml/parsers/XMLParseBounds.h"

using namespace xercesc;

std::unique_ptr<LValidateResult> LXercesValidateResult::Clone() const {
  // The copy constructor is protected, so make_unique could not call it; a member can.
  return std::unique_ptr<LValidateResult>(new LXercesValidateResult(*this));
}

void SAXQuorriErrorHandler::warning(const SAXParseException& exception) {
  Report(exception, kValidateResultWarning);
}

void SAXQuorriErrorHandler::error(const SAXParseException& exception) {
  Report(exception, kValidateResultError);
}

void SAXQuorriErrorHandler::fatalError(const SAXParseException& exception) {
  // Reported before the throw, so that the finding is recorded or counted even though the parse
  // ends here.
  Report(exception, kValidateResultError);
  // The parser would go on expanding; the parse ends here instead.
  if (IsParseBoundError(exception)) throw exception;
}

void SAXQuorriErrorHandler::Report(const SAXParseException& exception, std::int32_t kind) {
  // Findings handed to a sink count as kept.
  const std::uint32_t kept = results_.GetCount() + results_.streamedFindings;
  // With a maximum of 2, a third error finds kept at 2: it is not listed, droppedFindings becomes
  // 1, and the error count still rises so that the document cannot pass as valid.
  if (maximum > 0 && kept >= static_cast<std::uint32_t>(maximum)) {
    ++results_.droppedFindings;
    if (kind == kValidateResultError) results_.IncrementErrorCount();
    return;
  }
  auto finding = std::make_unique<LXercesValidateResult>();
  finding->kind = kind;
  finding->line = static_cast<std::uint32_t>(exception.getLineNumber());
  finding->column = static_cast<std::uint32_t>(exception.getColumnNumber());
  // Normalised once, at the first finding that is kept, so the results' path must be set before
  // the parse.
  if (!results_.path.empty() && normalizedPath_.empty()) {
    normalizedPath_ = results_.path;
    NormalizeFolderPath(normalizedPath_, true);
  }
  if (const XMLCh* systemId = exception.getSystemId(); systemId && *systemId) {
    std::u16string normalized = systemId;
    NormalizeFolderPath(normalized, true);
    // Both sides are normalised before comparing, so two spellings of one path count as the same
    // file. An empty file field stands for the document itself; otherwise the id is stored as the
    // parser gave it.
    if (normalized != normalizedPath_) {
      finding->file = systemId;
      ++results_.findingsElsewhere;
    }
  }
  finding->SetDescription(exception.getMessage());
  results_.AddFinding(std::move(finding));
}

bool DOMQuorriErrorHandler::handleError(const DOMError& error) {
  auto finding = std::make_unique<LXercesValidateResult>();
  switch (error.getSeverity()) {
    case DOMError::DOM_SEVERITY_WARNING:
      finding->kind = kValidateResultWarning;
      break;
    case DOMError::DOM_SEVERITY_ERROR:
    case DOMError::DOM_SEVERITY_FATAL_ERROR:
      finding->kind = kValidateResultError;
      break;
    default:
      finding->kind = kValidateResultUndefined;
  }
  finding->SetDescription(error.getMessage());
  if (const DOMLocator* location = error.getLocation()) {
    finding->line = static_cast<std::uint32_t>(location->getLineNumber());
    finding->column = static_cast<std::uint32_t>(location->getColumnNumber());
    finding->byteOffset = static_cast<std::int64_t>(location->getByteOffset());
  }
  results_.AddFinding(std::move(finding));
  return true;
}
