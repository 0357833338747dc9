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

// The SAX2 reader keeps its scanner and grammar resolver private. Explicit
// instantiation may name private members, so a template instantiated with
// their member pointers hands them out through a friend function.
struct SAX2ScannerMember {
  using Type = XMLScanner* SAX2XMLReaderImpl::*;
  friend Type MemberPointer(SAX2ScannerMember);
};
struct SAX2ResolverMember {
  using Type = GrammarResolver* SAX2XMLReaderImpl::*;
  friend Type MemberPointer(SAX2ResolverMember);
};

template <typename Tag, typename Tag::Type Member>
struct MemberPointerOf {
  friend typename Tag::Type MemberPointer(Tag) { return Member; }
};

template struct MemberPointerOf<SAX2ScannerMember, &SAX2XMLReaderImpl::fScanner>;
template struct MemberPointerOf<SAX2ResolverMember, &SAX2XMLReaderImpl::fGrammarResolver>;

}  // namespace

void ReplaceSAX2ReaderScanner(SAX2XMLReaderImpl& reader) {
  GrammarResolver* resolver = reader.*MemberPointer(SAX2ResolverMember{});
  LQuorriXMLScanner* scanner = nullptr;
  try {
    scanner = new LQuorriXMLScanner(nullptr, resolver, XMLPlatformUtils::fgMemoryManager);
  } catch (const std::bad_alloc&) {
    return;
  } catch (const XMLException&) {
    return;
  }
  XMLScanner*& current = reader.*MemberPointer(SAX2ScannerMember{});
  if (current) {
    scanner->setURIStringPool(current->getURIStringPool());
    delete current;
  }
  current = scanner;
  scanner->setDocHandler(&reader);
  scanner->setDocTypeHandler(&reader);
}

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
