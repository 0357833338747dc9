#pragma once
// LTaggingDOMParser: a DOM parser that records, for every element, where its
// start tag and its end tag end in the source, so that an editor position can
// be mapped to a DOM node and back.

#include <cstdint>
#include <map>
#include <xercesc/parsers/XercesDOMParser.hpp>

// Where an element's tags end. Lines and columns are the scanner's (1-based,
// the position just after the tag's '>'); offsets are source offsets in bytes
// (for in-memory UTF-16 text, twice the character index). A value the scanner
// cannot give stays 0. An empty-element tag ends where it starts: both halves
// hold the position after its "/>".
struct LTaggedNodePosition {
  std::int32_t startLine = 0;
  std::int32_t startColumn = 0;
  std::int64_t startOffset = 0;
  std::int32_t endLine = 0;
  std::int32_t endColumn = 0;
  std::int64_t endOffset = 0;
};

// Element nodes of one parsed document and their positions; valid only with
// that document.
using LTaggedNodePositionMap = std::map<const xercesc::DOMNode*, LTaggedNodePosition>;

class LTaggingDOMParser : public xercesc::XercesDOMParser {
public:
  // The map is lent and may be null (then nothing is recorded). For offsets
  // the caller switches on setCalculateSrcOfs.
  explicit LTaggingDOMParser(LTaggedNodePositionMap* positions);

  void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const XMLCh* const elemPrefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                    const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
  void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const elemPrefix) override;

private:
  LTaggedNodePositionMap* positions_;
};
