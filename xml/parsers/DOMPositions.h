#pragma once
// From a position in a document's text to its DOM node and back: parsing a
// text into a DOM whose elements know where their tags end, finding the node
// at a character offset or a line and column, writing a node's location path,
// and following a simple location path from a node.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "xml/parsers/LTaggingDOMParser.h"
#include "xml/validators/LXercesValidateResults.h"

struct LDOMDocumentRelease {
  void operator()(xercesc::DOMDocument* document) const {
    if (document) document->release();
  }
};
using LDOMDocumentPtr = std::unique_ptr<xercesc::DOMDocument, LDOMDocumentRelease>;

// Parses `text` into a DOM, recording element positions into `positions`
// (may be null). Parse errors become findings of a new `results`; a document
// comes back even with errors unless `exitOnFirstFatalError` cut it short or
// the library failed (then null, with the reason in the general text). An
// empty text gives null and leaves `results` untouched. External entities and
// DTDs are not read; `keepReferences` leaves entity and character references
// in the text as written.
LDOMDocumentPtr ParseXMLToTaggedDOM(std::u16string_view text,
                                    std::unique_ptr<LXercesValidateResults>& results,
                                    LTaggedNodePositionMap* positions, bool doNamespaces,
                                    bool keepReferences, bool exitOnFirstFatalError);

// Parses a file with namespaces; null with `errorText` when it cannot be
// parsed or is not well-formed.
LDOMDocumentPtr ParseXMLFileToDOM(std::u16string_view path, std::u16string& errorText);

// The node at a position of `text` (the text the DOM was parsed from): a
// character `offset` (-1: none) or a `line` (1-based; 0: none) and `column`.
// The innermost element whose text contains the position wins; a position
// between elements gives the element whose start tag ended last before it;
// before the root, the document node. Null without a start node or a map.
xercesc::DOMNode* FindDOMNodeAtPosition(xercesc::DOMNode* start, std::u16string_view text,
                                        std::int64_t offset, std::int32_t line, std::int32_t column,
                                        const LTaggedNodePositionMap* positions);

// A location path for `node`, meant to be evaluated with the document node as
// context: "html[1]/body[1]/p[2]/text()", "/@class" appended for an attribute
// (or the attribute named by `attributeName`). With `useNameTests`, elements
// in a default namespace get a step that tests local name and namespace.
// False, with `path` untouched, for a null document or node.
bool BuildXPathForDOMNode(const xercesc::DOMDocument* document, const xercesc::DOMNode* node,
                          std::u16string_view attributeName, std::u16string& path,
                          bool useNameTests);

// Follows a path of element steps (name or name[k]) and an optional last
// "@attribute" step from `context`. Null when a step matches nothing or is not
// of that form; the context itself for an empty path.
xercesc::DOMNode* FindDOMNodeByXPath(xercesc::DOMNode* context, const char16_t* path);

// `value` as an XPath string literal, whatever quotes it holds.
std::u16string XPathStringLiteral(std::u16string_view value);
