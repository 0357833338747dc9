/*
 * Parses XML into Xerces DOM trees without validating, and converts between nodes, text positions
 * and location paths. ParseXMLToTaggedDOM hands a position map to the parser, and
 * FindDOMNodeAtPosition later searches the tree with that map and the same text, so tree, map and
 * text belong together. ParseXMLFileToDOM reads a file under the same parser settings but keeps no
 * positions. BuildXPathForDOMNode writes the path of a node, and FindDOMNodeByXPath follows simple
 * paths made of names and numbers.
 */
#include "xml/parsers/DOMPositions.h"

#include <new>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/LQuorriXMLScanner.h"
#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

namespace {

// Xerces gives null for an absent prefix or namespace; here that becomes an empty string.
std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

std::u16string DOMExceptionText(const DOMException& e, std::u16string_view lead) {
  std::u16string text = FormatText(u"%s\nDOMException code is: %d\n", lead, e.code);
  // 2047 characters are offered to the call, which leaves room for the terminating null.
  XMLCh message[2048] = {};
  if (DOMImplementation::loadDOMExceptionMsg(e.code, message, 2047))
    text += FormatText(u"\nMessage is: %s", message);
  return text;
}

// Keeps the place and reason of the first error of a parse; the parse goes
// on as without a handler (the scanner stops at the first fatal error).
class FirstErrorHandler : public ErrorHandler {
public:
  void warning(const SAXParseException&) override {}
  void error(const SAXParseException& exception) override { Keep(exception); }
  void fatalError(const SAXParseException& exception) override { Keep(exception); }
  // Nothing is reset, so a handler serves a single parse: in a second one, Place would still
  // report the first error.
  void resetErrors() override {}

  // "Line L, column C: reason" and a line break; empty without an error.
  std::u16string Place() const {
    if (!kept_) return {};
    return FormatText(u"Line %d, column %d: %s\n", line_, column_, message_);
  }

private:
  void Keep(const SAXParseException& exception) {
    // Later errors are often consequences of the first, so they must not replace it.
    if (kept_) return;
    kept_ = true;
    line_ = static_cast<std::int64_t>(exception.getLineNumber());
    column_ = static_cast<std::int64_t>(exception.getColumnNumber());
    // Copied, because the exception does not outlive the handler call.
    message_ = exception.getMessage() ? exception.getMessage() : u"";
  }

  bool kept_ = false;
  std::int64_t line_ = 0;
  std::int64_t column_ = 0;
  std::u16string message_;
};

// With schemas and validation off, the errors reported concern well-formedness and, with
// doNamespaces, namespace use. Both parse functions go through here, so a setting changed here
// affects text and file parsing alike.
void SetReadOnlySettings(XercesDOMParser& parser, bool doNamespaces) {
  parser.setDoNamespaces(doNamespaces);
  parser.setDoSchema(false);
  parser.setValidationSchemaFullChecking(false);
  parser.setLoadSchema(false);
  parser.setLoadExternalDTD(false);
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setSecurityManager(GetXMLSecurityManager());
  parser.setXMLEntityResolver(GetNoExternalEntityResolver());
}

// ---------------------------------------------------------------------------
// Position search

struct PositionSearch {
  // The text must be the one the positions were recorded from. A negative offset switches the
  // offset comparisons off, and a line of 0 switches off the comparisons of earlier lines, so a
  // caller can search by either.
  std::u16string_view text;
  std::int64_t offset;
  std::int32_t line;
  std::int32_t column;
  const LTaggedNodePositionMap& positions;
  // The answer of the search; what Visit returns merely tells the levels above that the search is
  // over.
  DOMNode* result = nullptr;
  // The latest node in document order whose recorded start the position has passed.
  DOMNode* lastStarted = nullptr;

  // Null for a node without a record; Visit still descends into such a node if it is an element or
  // the document.
  const LTaggedNodePosition* Record(const DOMNode* node) const {
    auto found = positions.find(node);
    return found == positions.end() ? nullptr : &found->second;
  }
  // Turns a byte offset into an index of UTF-16 units, two bytes each: 10 becomes 5. The low 32
  // bits are taken as unsigned, so the index is never negative.
  static std::int64_t Index(std::int64_t byteOffset) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(byteOffset)) / 2;
  }
  // Offset and line are alternatives joined by "or": one of them placing the position earlier is
  // enough. The end test below includes equality, this one does not.
  bool BeforeStartTagEnd(const LTaggedNodePosition& r) const {
    return (offset >= 0 && offset < Index(r.startOffset)) || (line > 0 && line < r.startLine) ||
           (line == r.startLine && column < r.startColumn);
  }
  bool AtOrBeforeEndTagEnd(const LTaggedNodePosition& r) const {
    return (offset >= 0 && offset <= Index(r.endOffset)) || (line > 0 && line < r.endLine) ||
           (line == r.endLine && column <= r.endColumn);
  }
  // The offset lies inside the start tag of the element whose tag ends at `end`.
  bool InsideStartTag(std::int64_t end) const {
    // This bound also keeps text[i] inside the text in the loop below.
    if (end >= static_cast<std::int64_t>(text.size()) - 1) return false;
    // Searches backwards from the tag's end for the "<" that opens it, passing over those of end
    // tags. In "<r> <b/>" the tag of b opens at 4, so offset 5 is inside, offset 4 just before the
    // bracket counts as inside, and offset 3 is not.
    for (std::int64_t i = end; i >= 0; --i) {
      if (text[i] == u'<' &&
          (i + 1 >= static_cast<std::int64_t>(text.size()) || text[i + 1] != u'/'))
        return i <= offset;
    }
    return -1 <= offset;
  }

  // Walks the tree in document order until a node starts after the position or ends at or after
  // it. In the first case the node is returned without setting result, since the parent's call
  // decides whether it is the answer; in the second the node itself is the result. Null means that
  // the position lies further on and the walk continues.
  DOMNode* Visit(DOMNode* node) {
    const LTaggedNodePosition* record = Record(node);
    if (record) {
      if (BeforeStartTagEnd(*record)) return node;
      lastStarted = node;
    }
    const DOMNode::NodeType type = node->getNodeType();
    if (type == DOMNode::ELEMENT_NODE || type == DOMNode::DOCUMENT_NODE) {
      for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        DOMNode* found = Visit(child);
        if (!found) continue;
        // A deeper level has already decided, so the answer is passed up unchanged.
        if (result) return found;
        if (offset >= 0) {
          if (const LTaggedNodePosition* r = Record(found);
              r && InsideStartTag(Index(r->startOffset)))
            result = found;
        }
        // The position lies before the found node's tag, so it belongs to what was started last,
        // or to this parent when nothing was.
        if (!result) result = lastStarted ? lastStarted : node;
        return found;
      }
    }
    // Reached after the children, so an inner node that contains the position wins over this one.
    if (record && AtOrBeforeEndTagEnd(*record)) {
      result = node;
      return node;
    }
    return nullptr;
  }
};

// ---------------------------------------------------------------------------
// Paths

std::u16string NodeName(const DOMNode* node) {
  // The local name is null for nodes built without namespace support; the node name then stands
  // in, with its prefix if it has one.
  const XMLCh* local = node->getLocalName();
  return local && *local ? Text(local) : Text(node->getNodeName());
}

// A null prefix asks for the default namespace in scope at the node, whether declared there or on
// an ancestor.
std::u16string DefaultNamespace(const DOMNode* node) {
  return Text(node->lookupNamespaceURI(nullptr));
}

// The name NodeName gives, without a copy.
const XMLCh* NodeNameText(const DOMNode* node) {
  const XMLCh* local = node->getLocalName();
  return local && *local ? local : node->getNodeName();
}

bool SameText(const XMLCh* a, const XMLCh* b) {
  return xercesc::XMLString::equals(a ? a : u"", b ? b : u"");
}

// The node must be an element, as the cast is not checked.
bool DeclaresDefaultNamespace(const DOMNode* element) {
  return element->hasAttributes() &&
         static_cast<const xercesc::DOMElement*>(element)->hasAttribute(u"xmlns");
}

// 1 plus the earlier siblings of the same name, prefix and default namespace.
// Siblings that declare no default namespace of their own share their
// parent's, so only those that do are looked up (long lists of siblings stay
// quick).
int SiblingPosition(const DOMNode* element) {
  // 0 tells BuildXPathForDOMNode to write no position.
  if (!element->getParentNode()) return 0;
  const XMLCh* name = NodeNameText(element);
  const XMLCh* prefix = element->getPrefix();
  const bool prefixed = prefix && *prefix;
  const bool ownDefault = !prefixed && DeclaresDefaultNamespace(element);
  const std::u16string space = prefixed ? std::u16string() : DefaultNamespace(element);
  int position = 1;
  for (const DOMNode* s = element->getPreviousSibling(); s; s = s->getPreviousSibling()) {
    if (s->getNodeType() != DOMNode::ELEMENT_NODE || !SameText(NodeNameText(s), name)) continue;
    const XMLCh* otherPrefix = s->getPrefix();
    const bool otherPrefixed = otherPrefix && *otherPrefix;
    // Prefixed elements are compared by the prefix as written, not by the namespace behind it.
    if (prefixed) {
      if (otherPrefixed && SameText(otherPrefix, prefix)) ++position;
    } else if (!otherPrefixed) {
      // In <r><b/><b xmlns="u"/><b/></r> the third b gets position 2: the second is in another
      // namespace and is passed over, the first shares the parent's and counts. Two siblings
      // without a declaration of their own need no lookup.
      if ((!ownDefault && !DeclaresDefaultNamespace(s)) || DefaultNamespace(s) == space) ++position;
    }
  }
  return position;
}

// Without namespace support the prefix is null, but NodeName then returns the full name, so p:a
// comes out the same either way.
std::u16string QualifiedName(const DOMNode* node) {
  const std::u16string prefix = Text(node->getPrefix());
  return prefix.empty() ? NodeName(node) : prefix + u":" + NodeName(node);
}

}  // namespace

// XPath 1.0 literals have no escape character, so the delimiter is the quote that does not occur
// in the value: it's becomes "it's".
std::u16string XPathStringLiteral(std::u16string_view value) {
  if (value.find(u'\'') == std::u16string_view::npos) return u"'" + std::u16string(value) + u"'";
  if (value.find(u'"') == std::u16string_view::npos) return u"\"" + std::u16string(value) + u"\"";
  // Both quotes: join the runs without apostrophes and the apostrophes themselves.
  std::u16string out = u"concat(";
  std::size_t start = 0;
  bool first = true;
  // For a'b"c the runs are a and b"c, which gives concat('a', "'", 'b"c'). Both kinds of quote
  // occur here, so concat gets the two arguments it needs at least. The bound includes the size,
  // since start equals it after a final apostrophe; the last run is then empty and skipped.
  while (start <= value.size()) {
    const std::size_t quote = value.find(u'\'', start);
    const std::u16string_view run = value.substr(
        start, quote == std::u16string_view::npos ? std::u16string_view::npos : quote - start);
    if (!run.empty()) {
      out += first ? u"" : u", ";
      out += u"'" + std::u16string(run) + u"'";
      first = false;
    }
    if (quote == std::u16string_view::npos) break;
    out += first ? u"" : u", ";
    out += u"\"'\"";
    first = false;
    start = quote + 1;
  }
  return out + u")";
}

// Null means an empty text, no memory for the parser, or an exception, whose text is put in
// results->general. Errors reported to the handler do not prevent a document from being returned,
// so callers must look at the error count as well. For an empty text results is left as it was.
LDOMDocumentPtr ParseXMLToTaggedDOM(std::u16string_view text,
                                    std::unique_ptr<LXercesValidateResults>& results,
                                    LTaggedNodePositionMap* positions, bool doNamespaces,
                                    bool keepReferences, bool exitOnFirstFatalError) {
  if (text.empty()) return nullptr;
  std::unique_ptr<LTaggingDOMParser> parser;
  try {
    parser = std::make_unique<LTaggingDOMParser>(positions);
    results = std::make_unique<LXercesValidateResults>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The scanner is exchanged before the settings are made, because the parser passes settings on
  // to the scanner it has at that time.
  if (keepReferences) ReplaceDOMParserScanner(*parser);
  SetReadOnlySettings(*parser, doNamespaces);
  // Makes the scanner count source offsets, which the position search depends on.
  parser->setCalculateSrcOfs(true);
  parser->setErrorHandler(&results->saxHandler);
  parser->setExitOnFirstFatalError(exitOnFirstFatalError);
  try {
    LStringInputSource source(text);
    parser->parse(source);
    results->done = true;
    // The parser would delete the document with itself; adopting moves ownership to the returned
    // pointer.
    return LDOMDocumentPtr(parser->adoptDocument());
  } catch (const OutOfMemoryException&) {
    // Caught separately so that the handler for everything else does not turn exhausted memory
    // into an ordinary parse error.
    throw;
  } catch (const XMLException& e) {
    results->general =
        FormatText(u"Error during parsing.\nXML Exception message is:\n %s\n", e.getMessage());
  } catch (const DOMException& e) {
    results->general = DOMExceptionText(e, u"DOM Error during parsing.");
  } catch (...) {
    results->general = u"Unexpected exception during parsing.\n";
  }
  return nullptr;
}

// The file is parsed under the bounds every document parse has (expansion,
// depth, no external entity read); what is no regular file is refused at
// once with the system's reason, and memory running out is thrown as
// std::bad_alloc for the callers' own answer.
LDOMDocumentPtr ParseXMLFileToDOM(std::u16string_view path, std::u16string& errorText) {
  if (!IsReadableAsXMLFile(path, errorText)) return nullptr;
  XercesDOMParser parser;
  SetReadOnlySettings(parser, true);
  FirstErrorHandler errors;
  parser.setErrorHandler(&errors);
  // The path may be a view without a terminating null, which parse needs.
  const std::u16string file(path);
  try {
    LXMLParseBounds bounds(ScannerOf(parser), nullptr);
    parser.parse(file.c_str());
    // Stricter than the text variant: a single counted error means no document, and the first
    // error's place goes into errorText.
    if (parser.getErrorCount() == 0) return LDOMDocumentPtr(parser.adoptDocument());
    errorText = FormatText(u"Unexpected exception during parsing: %s\n", file) + errors.Place();
  } catch (const OutOfMemoryException&) {
    // The callers' answer to memory running out.
    throw std::bad_alloc();
  } catch (const SAXParseException& e) {
    // Without an error handler the first fatal error, a passed bound among
    // them, ends the parse with its exception.
    errorText = FormatText(u"Error during parsing: %s\nLine %d, column %d: %s\n", file,
                           static_cast<std::int64_t>(e.getLineNumber()),
                           static_cast<std::int64_t>(e.getColumnNumber()), e.getMessage());
  } catch (const XMLException& e) {
    errorText = FormatText(u"Error during parsing: %s\nXML Exception message is:\n %s\n", file,
                           e.getMessage());
  } catch (const DOMException& e) {
    errorText = DOMExceptionText(e, FormatText(u"DOM Error during parsing: %s", file));
  } catch (...) {
    errorText = FormatText(u"Unexpected exception during parsing: %s\n", file);
  }
  return nullptr;
}

// The value Visit returns is ignored, because it can be the node after the position. Null comes
// back for a missing start or map and when the search settled on no node.
DOMNode* FindDOMNodeAtPosition(DOMNode* start, std::u16string_view text, std::int64_t offset,
                               std::int32_t line, std::int32_t column,
                               const LTaggedNodePositionMap* positions) {
  if (!start || !positions) return nullptr;
  PositionSearch search{text, offset, line, column, *positions};
  search.Visit(start);
  return search.result;
}

// Builds the path from the node upward, putting each step in front. It has no leading slash: the
// second b in the root r gives r[1]/b[2], and with attributeName id it gives r[1]/b[2]/@id. The
// document node gives "/". On a null argument the function returns false before path is cleared.
bool BuildXPathForDOMNode(const DOMDocument* document, const DOMNode* node,
                          std::u16string_view attributeName, std::u16string& path,
                          bool useNameTests) {
  if (!document || !node) return false;
  path.clear();
  if (node->getNodeType() == DOMNode::ATTRIBUTE_NODE && attributeName.empty()) {
    path = u"/@" + QualifiedName(node);
    // An attribute has no parent in the DOM, so the climb continues from the element that owns it.
    node = static_cast<const DOMAttr*>(node)->getOwnerElement();
  }
  if (node && node->getNodeType() == DOMNode::DOCUMENT_NODE) {
    path = u"/" + path.substr(path.empty() ? 0 : 1);
    if (!attributeName.empty()) path += u"/@" + std::u16string(attributeName);
    return true;
  }
  while (node) {
    std::u16string step;
    switch (node->getNodeType()) {
      case DOMNode::ELEMENT_NODE: {
        const std::u16string name = NodeName(node);
        const std::u16string prefix = Text(node->getPrefix());
        const std::u16string space = DefaultNamespace(node);
        // A prefix is written as it stands. An unprefixed name means no namespace in XPath 1.0, so
        // with useNameTests an element b in the default namespace urn:x becomes *[local-name() =
        // 'b' and namespace-uri() = 'urn:x'].
        if (!prefix.empty()) {
          step = prefix + u":" + name;
        } else if (useNameTests && !space.empty()) {
          step = u"*[local-name() = " + XPathStringLiteral(name) + u" and namespace-uri() = " +
                 XPathStringLiteral(space) + u"]";
        } else {
          step = name;
        }
        if (const int position = SiblingPosition(node); position > 0)
          step += u"[" + IntToText(position) + u"]";
        break;
      }
      case DOMNode::TEXT_NODE:
        // Text and comment steps carry no position, so such siblings under one parent share the
        // same path.
        step = u"text()";
        break;
      case DOMNode::COMMENT_NODE:
        step = u"comment()";
        break;
      default:
        break;
    }
    path = step + path;
    const DOMNode* parent = node->getParentNode();
    // Leaving before the slash is added keeps the root element's step at the very start.
    if (!parent || parent->getNodeType() == DOMNode::DOCUMENT_NODE) break;
    path = u"/" + path;
    node = parent;
  }
  if (!attributeName.empty()) path += u"/@" + std::u16string(attributeName);
  return true;
}

// Follows child elements and attributes by their names as written, without resolving prefixes. For
// r[1]/b[2] it goes to the first r below the context, then to that element's second b. An empty
// path returns the context, and a step that matches nothing returns null.
DOMNode* FindDOMNodeByXPath(DOMNode* context, const char16_t* pathText) {
  if (!context || !pathText) return nullptr;
  const std::u16string_view path(pathText);
  DOMNode* current = context;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view step = path.substr(start, end - start);
    start = end + 1;
    // Empty steps are skipped, so a leading slash makes no difference and the path still starts at
    // the context.
    if (step.empty()) continue;

    const bool attribute = step.front() == u'@';
    if (attribute) step.remove_prefix(1);
    long wanted = 1;
    if (const std::size_t open = step.find(u'['); open != std::u16string_view::npos) {
      // The bracket must close the step and hold at least one character: b[12] has size 5 and its
      // bracket at 1, so two characters from index 2 are read as 12. Predicates that are not a
      // number of at least 1 are refused.
      if (step.back() != u']' || open + 2 > step.size() - 1) return nullptr;
      std::int64_t k = 0;
      if (!TextToInt64(step.substr(open + 1, step.size() - open - 2), k) || k < 1) return nullptr;
      wanted = static_cast<long>(k);
      step = step.substr(0, open);
    }
    if (step.empty()) return nullptr;

    DOMNode* match = nullptr;
    if (attribute) {
      // Null for nodes that are no elements, such as the document.
      DOMNamedNodeMap* attributes = current->getAttributes();
      if (!attributes) return nullptr;
      for (XMLSize_t i = 0; i < attributes->getLength() && !match; ++i) {
        DOMNode* candidate = attributes->item(i);
        // The counter goes down just for equal names, as the comparison comes first. Attribute
        // names are unique within an element, so a position above 1 finds nothing here.
        if (QualifiedName(candidate) == step && --wanted == 0) match = candidate;
      }
    } else {
      for (DOMNode* child = current->getFirstChild(); child && !match;
           child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        if (QualifiedName(child) == step && --wanted == 0) match = child;
      }
    }
    if (!match) return nullptr;
    current = match;
  }
  return current;
}
