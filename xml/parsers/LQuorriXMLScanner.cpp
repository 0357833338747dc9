#include "xml/parsers/LQuorriXMLScanner.h"

#include <new>
#include <xercesc/parsers/XercesDOMParser.hpp>

using namespace xercesc;

LQuorriXMLScanner::LQuorriXMLScanner(XMLValidator* validator, GrammarResolver* grammarResolver,
                                     MemoryManager* manager)
    : IGXMLScanner(validator, grammarResolver, manager) {}

XMLScanner::EntityExpRes LQuorriXMLScanner::scanEntityRef(const bool, XMLCh& firstCh,
                                                          XMLCh& secondCh, bool& escaped) {
  firstCh = chAmpersand;
  secondCh = 0;
  escaped = true;
  return EntityExp_Returned;
}

namespace {

// The parser's scanner and grammar resolver are protected members of the
// library's parser base; member pointers taken through a derived class reach
// them on any parser.
struct DOMParserAccess : XercesDOMParser {
  static XMLScanner*& Scanner(XercesDOMParser& parser) {
    return parser.*(&DOMParserAccess::fScanner);
  }
  static GrammarResolver* Resolver(XercesDOMParser& parser) {
    return parser.*(&DOMParserAccess::fGrammarResolver);
  }
};

}  // namespace

void ReplaceDOMParserScanner(XercesDOMParser& parser) {
  LQuorriXMLScanner* scanner = nullptr;
  try {
    scanner = new LQuorriXMLScanner(nullptr, DOMParserAccess::Resolver(parser),
                                    XMLPlatformUtils::fgMemoryManager);
  } catch (const std::bad_alloc&) {
    return;
  } catch (const XMLException&) {
    return;
  }
  XMLScanner*& current = DOMParserAccess::Scanner(parser);
  if (current) {
    scanner->setURIStringPool(current->getURIStringPool());
    delete current;
  }
  current = scanner;
  scanner->setDocHandler(&parser);
  scanner->setDocTypeHandler(&parser);
}
