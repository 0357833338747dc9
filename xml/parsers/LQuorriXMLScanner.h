#pragma once
// LQuorriXMLScanner: a scanner that leaves entity and character references in
// the text exactly as written, so that a pretty printer or a grid can write
// them back instead of their replacement text. No entity is ever expanded or
// looked up through it.

#include <xercesc/internal/IGXMLScanner.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

class LQuorriXMLScanner : public xercesc::IGXMLScanner {
public:
  LQuorriXMLScanner(xercesc::XMLValidator* validator, xercesc::GrammarResolver* grammarResolver,
                    xercesc::MemoryManager* manager = xercesc::XMLPlatformUtils::fgMemoryManager);

protected:
  // Consumes nothing: the '&' comes back as an ordinary character, and the
  // reference's name and ';' follow as ordinary text.
  EntityExpRes scanEntityRef(const bool inAttVal, XMLCh& firstCh, XMLCh& secondCh,
                             bool& escaped) override;
};

// Gives a DOM parser an LQuorriXMLScanner in place of its own scanner (which
// hands over its URI string pool and is deleted). Settings made on the parser
// before go with the old scanner, so this is the first call on a new parser.
// Nothing changes when the scanner cannot be made.
void ReplaceDOMParserScanner(xercesc::XercesDOMParser& parser);

// The same for a SAX2 reader: the reader's content, DTD and advanced handlers
// then hear of references exactly as written. Also the first call on a new
// reader, before any handler, feature or property is set.
void ReplaceSAX2ReaderScanner(xercesc::SAX2XMLReaderImpl& reader);
