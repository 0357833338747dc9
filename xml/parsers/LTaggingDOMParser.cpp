/*
 * Notes source positions while the DOM is built. Each event goes to the library first, which makes
 * or closes the node, and then the scanner's position is stored in the lent map under that node.
 * startElement adds the entry and endElement fills in its second half, so an end whose node has no
 * entry is passed over.
 */
#include "xml/parsers/LTaggingDOMParser.h"

#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/XMLException.hpp>

using namespace xercesc;

LTaggingDOMParser::LTaggingDOMParser(LTaggedNodePositionMap* positions)
    : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr), positions_(positions) {}

void LTaggingDOMParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                     const XMLCh* const elemPrefix,
                                     const RefVectorOf<XMLAttr>& attrList,
                                     const XMLSize_t attrCount, const bool isEmpty,
                                     const bool isRoot) {
  XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
  DOMNode* node = getCurrentNode();
  if (!positions_ || !node || positions_->count(node)) return;
  LTaggedNodePosition record;
  if (XMLScanner* scanner = getScanner()) {
    if (const Locator* locator = scanner->getLocator()) {
      record.startLine = static_cast<std::int32_t>(locator->getLineNumber());
      record.startColumn = static_cast<std::int32_t>(locator->getColumnNumber());
    }
    // An XMLException here, as when offsets are not being calculated, leaves the offset 0 but
    // keeps line and column.
    try {
      record.startOffset = static_cast<std::int64_t>(getSrcOffset());
    } catch (const XMLException&) {
    }
  }
  positions_->emplace(node, record);
}

void LTaggingDOMParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                   const bool isRoot, const XMLCh* const elemPrefix) {
  XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
  if (!positions_) return;
  // The base call has made the element just closed the current node; before it, this could still
  // be a child.
  DOMNode* node = getCurrentNode();
  auto found = node ? positions_->find(node) : positions_->end();
  XMLScanner* scanner = getScanner();
  if (found == positions_->end() || !scanner) return;
  try {
    const Locator* locator = scanner->getLocator();
    if (!locator) return;
    found->second.endLine = static_cast<std::int32_t>(locator->getLineNumber());
    found->second.endColumn = static_cast<std::int32_t>(locator->getColumnNumber());
    // Comes last because it may throw: line and column are then already stored.
    found->second.endOffset = static_cast<std::int64_t>(getSrcOffset());
  } catch (const XMLException&) {
  }
}
