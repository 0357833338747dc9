/*
 * Stores the XML declaration and the DOCTYPE as strings when the scanner reports them, for reading
 * once the parse is over. A document that lacks one of them brings no such event, and nothing here
 * clears the old values by itself. With one reader for several documents, ForgetDeclarations
 * therefore has to run before each parse.
 */
#include "xml/parsers/LSAXParser.h"

#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/util/QName.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>

namespace {

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

LSAXParser::LSAXParser() : SAX2XMLReaderImpl(xercesc::XMLPlatformUtils::fgMemoryManager, nullptr) {
  setContentHandler(&ignoring_);
  setDTDHandler(&ignoring_);
}

void LSAXParser::ForgetDeclarations() {
  doctypeSeen = false;
  doctypeRootPrefix.clear();
  doctypeRootName.clear();
  doctypePublicId.clear();
  doctypeSystemId.clear();
  declVersion.clear();
  declEncoding.clear();
  declStandalone.clear();
}

void LSAXParser::XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
                         const XMLCh* const standaloneStr, const XMLCh* const actualEncodingStr) {
  SAX2XMLReaderImpl::XMLDecl(versionStr, encodingStr, standaloneStr, actualEncodingStr);
  declVersion = Text(versionStr);
  declEncoding = Text(encodingStr);
  declStandalone = Text(standaloneStr);
}

void LSAXParser::doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId,
                             const XMLCh* const systemId, const bool, const bool) {
  doctypeSeen = true;
  doctypePublicId = Text(publicId);
  doctypeSystemId = Text(systemId);
  // Without a name the two root fields keep what they held, which is empty after
  // ForgetDeclarations.
  if (const xercesc::QName* name = elemDecl.getElementName()) {
    doctypeRootPrefix = Text(name->getPrefix());
    doctypeRootName = Text(name->getLocalPart());
  }
}
