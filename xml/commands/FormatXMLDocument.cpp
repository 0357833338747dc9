#include "xml/commands/FormatXMLDocument.h"

#include <new>
#include <vector>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

void SetIfPossible(DOMConfiguration* config, const XMLCh* name, bool value) {
  if (config->canSetParameter(name, value)) config->setParameter(name, value);
}

std::u16string Serialize(DOMDocument* document) {
  LDOMLSSerializerImpl serializer;
  DOMConfiguration* config = serializer.getDomConfig();
  SetIfPossible(config, XMLUni::fgDOMWRTFormatPrettyPrint, true);
  // The library's own pretty printing would add blank lines between elements.
  SetIfPossible(config, XMLUni::fgDOMWRTXercesPrettyPrint, false);
  SetIfPossible(config, XMLUni::fgDOMWRTDiscardDefaultContent, false);
  SetIfPossible(config, XMLUni::fgDOMWRTWhitespaceInElementContent, false);
  serializer.SetOmitXMLDeclaration(true);
  XMLCh* written = serializer.writeToString(document);
  std::u16string text = written ? std::u16string(written) : std::u16string();
  XMLString::release(&written);
  return text;
}

bool IsBlankText(const DOMNode* node) {
  if (node->getNodeType() != DOMNode::TEXT_NODE) return false;
  for (const XMLCh* c = node->getNodeValue(); c && *c; ++c) {
    if (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\r') return false;
  }
  return true;
}

// Drops the blank text between the children of elements that hold elements:
// without a DTD the serializer cannot tell such text from content and would
// keep the old indentation beside its own.
void RemoveBlankTextBetweenElements(DOMNode* root) {
  std::vector<DOMNode*> pending{root};
  while (!pending.empty()) {
    DOMNode* node = pending.back();
    pending.pop_back();
    bool hasElements = false;
    for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
      if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
        hasElements = true;
        pending.push_back(child);
      }
    }
    if (!hasElements) continue;
    for (DOMNode* child = node->getFirstChild(); child;) {
      DOMNode* next = child->getNextSibling();
      if (IsBlankText(child)) node->removeChild(child)->release();
      child = next;
    }
  }
}

// `<?xml` with the non-empty ones of version, encoding and standalone as the
// input wrote them, and `?>`.
std::u16string Declaration(const LXMLInfo& info) {
  std::u16string text = u"<?xml";
  const std::pair<const char16_t*, const std::u16string*> parts[] = {
      {u"version", &info.xmlVersion},
      {u"encoding", &info.xmlEncoding},
      {u"standalone", &info.xmlStandalone}};
  for (const auto& [name, value] : parts) {
    if (!value->empty()) text += u" " + std::u16string(name) + u"=\"" + *value + u"\"";
  }
  return text + u"?>";
}

}  // namespace

std::unique_ptr<LXercesValidateResults> FormatXMLDocument(std::u16string_view text,
                                                          std::u16string& formatted,
                                                          std::u16string& errorText) {
  std::unique_ptr<XercesDOMParser> parser;
  std::unique_ptr<LXercesValidateResults> results;
  try {
    parser = std::make_unique<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager,
                                               nullptr);
    results = std::make_unique<LXercesValidateResults>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const OutOfMemoryException&) {
    return nullptr;
  }
  parser->setDoNamespaces(true);
  parser->setDoSchema(false);
  parser->setValidationSchemaFullChecking(false);
  parser->setLoadSchema(false);
  parser->setLoadExternalDTD(false);
  parser->setValidationScheme(XercesDOMParser::Val_Never);
  parser->setErrorHandler(&results->saxHandler);
  parser->setExitOnFirstFatalError(false);
  parser->setSecurityManager(GetXMLSecurityManager());
  parser->setXMLEntityResolver(GetNoExternalEntityResolver());
  results->wellFormedMode = true;

  LStringInputSource source(text);
  LXMLInfo info;
  const bool infoRead = ReadXMLInfo(&source, u"", info, nullptr, true);

  try {
    parser->parse(source);
  } catch (const OutOfMemoryException&) {
    throw;
  } catch (const SAXParseException&) {
    // An expansion bomb: the error handler has reported it and ended the parse.
    return results;
  } catch (const XMLException& exception) {
    errorText = FormatText(u"Error during parsing.\nXML Exception message is:\n %s\n",
                           std::u16string(exception.getMessage() ? exception.getMessage() : u""));
    return nullptr;
  } catch (const DOMException& exception) {
    errorText = FormatText(u"DOM Error during parsing.\nDOMException code is: %d\n",
                           static_cast<int>(exception.code));
    XMLCh message[2048] = {};
    if (DOMImplementation::loadDOMExceptionMsg(exception.code, message, 2047) && *message)
      errorText += FormatText(u"\nMessage is: %s", std::u16string(message));
    return nullptr;
  } catch (...) {
    errorText = u"Unexpected exception during parsing.\n";
    return nullptr;
  }

  DOMDocument* document = parser->getDocument();
  if (document && results->GetErrorCount() == 0) {
    document->normalize();
    RemoveBlankTextBetweenElements(document);
    formatted = Serialize(document);
    if (infoRead && (!info.xmlVersion.empty() || !info.xmlEncoding.empty() ||
                     !info.xmlStandalone.empty())) {
      formatted.insert(0, Declaration(info));
    } else {
      // The line break the serializer leaves after the omitted declaration.
      formatted.erase(0, formatted.find_first_not_of(u"\r\n"));
    }
    results->wellFormed = true;
  }
  results->done = true;
  return results;
}
