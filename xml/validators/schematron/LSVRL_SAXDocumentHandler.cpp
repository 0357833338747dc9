/*
 * Turns the SAX events of a report into findings in the results it was given. The start tag of a
 * failed-assert or successful-report creates a finding, fills it from the attributes and hands it
 * to the results at once, while the handler keeps a plain pointer to it. Characters inside a text
 * element then go through that pointer into the description, until the end tag trims it and drops
 * the pointer. Characters elsewhere, such as the line breaks between elements, are ignored.
 */
#include "xml/validators/schematron/LSVRL_SAXDocumentHandler.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextCase.h"

using namespace xercesc;

namespace {

// A null pointer becomes an empty view, because building a string_view from null is undefined.
std::u16string_view Text(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// The qualified name after its first ':'.
std::u16string_view LocalPart(std::u16string_view qname) {
  const std::size_t colon = qname.find(u':');
  return colon == std::u16string_view::npos ? qname : qname.substr(colon + 1);
}

// Spaces are not in the trimmed set, so "\n\t a b \n" becomes " a b ", and line breaks inside the
// text stay.
void TrimLineBreaksAndTabs(std::u16string& text) {
  constexpr std::u16string_view kTrimmed = u"\n\r\t";
  const std::size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

}  // namespace

InputSource* LSVRL_SAXDocumentHandler::resolveEntity(const XMLCh* const publicId,
                                                     const XMLCh* const systemId) {
  auto* source = new LStringInputSource(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // The parser takes ownership of the returned source, hence the bare new. Returning null instead
  // would let the parser open the system id itself.
  if (publicId) source->setPublicId(publicId);
  if (systemId) source->setSystemId(systemId);
  return source;
}

void LSVRL_SAXDocumentHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  // Appends, since the parser may deliver one run of text in several calls.
  if (finding_ && inText_ && chars) finding_->description.append(chars, length);
}

void LSVRL_SAXDocumentHandler::startElement(const XMLCh* const /*uri*/,
                                            const XMLCh* const localname,
                                            const XMLCh* const /*qname*/, const Attributes& attrs) {
  const std::u16string_view name = Text(localname);
  const bool failedAssert = EqualsNoCase(name, u"failed-assert");
  if (failedAssert || EqualsNoCase(name, u"successful-report")) {
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = failedAssert ? kValidateResultError : kValidateResultMessage;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      const std::u16string_view attribute = LocalPart(Text(attrs.getQName(i)));
      const std::u16string_view value = Text(attrs.getValue(i));
      // Every attribute is looked at: a report may name the flag after the location.
      if (attribute == u"location") {
        finding->xpath = value;
      } else if (attribute == u"flag") {
        // Any other flag value leaves the kind that the element's name gave.
        if (EqualsNoCase(value, u"error")) finding->kind = kValidateResultError;
        if (EqualsNoCase(value, u"warning")) finding->kind = kValidateResultWarning;
      }
    }
    // The pointer must be taken before the move, which leaves the unique_ptr null.
    finding_ = finding.get();
    results_.AddFinding(std::move(finding));
  } else if (EqualsNoCase(name, u"text")) {
    inText_ = true;
  }
}

void LSVRL_SAXDocumentHandler::endElement(const XMLCh* const /*uri*/, const XMLCh* const localname,
                                          const XMLCh* const /*qname*/) {
  const std::u16string_view name = Text(localname);
  if (EqualsNoCase(name, u"failed-assert") || EqualsNoCase(name, u"successful-report")) {
    if (finding_) TrimLineBreaksAndTabs(finding_->description);
    finding_ = nullptr;
  } else if (EqualsNoCase(name, u"text")) {
    inText_ = false;
  }
}

void LSVRL_SAXDocumentHandler::fatalError(const SAXParseException& exception) {
  // The exception leaves the parse and is caught in ReadSVRLResults, which has told the parser to
  // continue after fatal errors: only this throw stops it.
  throw exception;
}
