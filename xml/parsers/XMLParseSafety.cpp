/*
 * Sets up Xerces parsers for passes over the document alone and recognises the error of the entity
 * expansion limit. SetReadOnlyFeatures installs the shared security manager and resolver. As it
 * also lets parsing go on after fatal errors, passing the limit ends such a parse only when the
 * error handler throws.
 */
#include "xml/parsers/XMLParseSafety.h"

#include <memory>
#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLMsgLoader.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

SecurityManager* GetXMLSecurityManager() {
  static SecurityManager* manager = [] {
    static SecurityManager instance;
    instance.setEntityExpansionLimit(kXMLEntityExpansionLimit);
    return &instance;
  }();
  return manager;
}

InputSource* LNoExternalEntityResolver::resolveEntity(XMLResourceIdentifier* resourceIdentifier) {
  static const XMLByte kEmpty[] = {0};
  const XMLCh* systemId = resourceIdentifier ? resourceIdentifier->getSystemId() : nullptr;
  // The static buffer is not adopted (false), so the source never frees it; the source itself is
  // new on each call and passes to the parser.
  return new MemBufInputSource(kEmpty, 0, systemId ? systemId : u"", false);
}

LNoExternalEntityResolver* GetNoExternalEntityResolver() {
  static LNoExternalEntityResolver resolver;
  return &resolver;
}

void SetReadOnlyFeatures(SAX2XMLReaderImpl& reader) {
  reader.setFeature(XMLUni::fgSAX2CoreValidation, false);
  reader.setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  reader.setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  reader.setFeature(XMLUni::fgXercesLoadSchema, false);
  reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  reader.setFeature(XMLUni::fgXercesContinueAfterFatalError, true);
  reader.setProperty(XMLUni::fgXercesSecurityManager, GetXMLSecurityManager());
  reader.setXMLEntityResolver(GetNoExternalEntityResolver());
}

bool IsEntityExpansionLimitError(const SAXParseException& error) {
  // The library's own text for the error, up to where the limit is filled in.
  static const std::u16string lead = [] {
    XMLCh text[512] = {};
    std::unique_ptr<XMLMsgLoader> loader(XMLPlatformUtils::loadMsgSet(XMLUni::fgXMLErrDomain));
    // Loaded once, at the first call, so Xerces must be initialised by then; 511 leaves room for
    // the terminator.
    if (!loader || !loader->loadMsg(XMLErrs::EntityExpansionLimitExceeded, text, 511))
      return std::u16string();
    std::u16string all(text);
    // Without a "{0}", find gives npos and the whole text is kept.
    return all.substr(0, all.find(u"{0}"));
  }();
  const XMLCh* message = error.getMessage();
  // An empty lead would match every message, so a failed load answers false.
  return !lead.empty() && message && std::u16string_view(message).substr(0, lead.size()) == lead;
}
