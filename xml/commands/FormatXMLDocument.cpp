#include "xml/commands/FormatXMLDocument.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/LStringInputSource.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/DocumentTypeText.h"
#include "xml/parsers/LQuorriXMLScanner.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

// The text is written from a second reading of the document whose scanner
// leaves every entity and character reference as written: text and
// attribute values go out as the source wrote them, so a reference to an
// entity that is declared in a DTD that is not read stays, and so does a
// character reference that the document's encoding may not hold. The
// document type declaration is copied from the source (a DOM cannot give
// back declarations as written). Only blank text between the children of
// elements that hold elements and no other text is replaced by line breaks
// and indentation; mixed content and everything under xml:space="preserve"
// are written as they are. The result is read once more and compared with
// the document: where the two differ, nothing is written.

namespace {

constexpr char16_t kIndentUnit[] = u"  ";

std::u16string Text(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

bool IsBlank(const XMLCh* text) {
  for (const XMLCh* c = text; c && *c; ++c) {
    if (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\r') return false;
  }
  return true;
}

void SetUpParser(XercesDOMParser& parser, ErrorHandler* errors) {
  parser.setDoNamespaces(true);
  parser.setDoSchema(false);
  parser.setValidationSchemaFullChecking(false);
  parser.setLoadSchema(false);
  parser.setLoadExternalDTD(false);
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setErrorHandler(errors);
  parser.setExitOnFirstFatalError(false);
  parser.setSecurityManager(GetXMLSecurityManager());
  parser.setXMLEntityResolver(GetNoExternalEntityResolver());
}

// The xml:space setting an element gives its content: `inherited` unless
// the element says "preserve" or "default".
bool PreservesSpace(const DOMElement* element, bool inherited) {
  const XMLCh* space = element->getAttribute(u"xml:space");
  if (XMLString::equals(space, u"preserve")) return true;
  if (XMLString::equals(space, u"default")) return false;
  return inherited;
}

// Writes a document read with references kept as written.
class VerbatimWriter {
public:
  explicit VerbatimWriter(std::u16string doctype) : doctype_(std::move(doctype)) {}

  std::u16string Write(const DOMDocument& document) {
    for (const DOMNode* child = document.getFirstChild(); child; child = child->getNextSibling()) {
      if (child->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE)
        out_ += doctype_;
      else
        WriteNode(*child, 0, true, false);
      out_ += u'\n';
    }
    return std::move(out_);
  }

private:
  void Indent(int level) {
    for (int i = 0; i < level; ++i) out_ += kIndentUnit;
  }

  void WriteNode(const DOMNode& node, int level, bool format, bool preserve) {
    switch (node.getNodeType()) {
      case DOMNode::ELEMENT_NODE:
        WriteElement(static_cast<const DOMElement&>(node), level, format, preserve);
        break;
      case DOMNode::TEXT_NODE:
        out_ += Text(node.getNodeValue());
        break;
      case DOMNode::CDATA_SECTION_NODE:
        out_ += u"<![CDATA[" + Text(node.getNodeValue()) + u"]]>";
        break;
      case DOMNode::COMMENT_NODE:
        out_ += u"<!--" + Text(node.getNodeValue()) + u"-->";
        break;
      case DOMNode::PROCESSING_INSTRUCTION_NODE: {
        const auto& pi = static_cast<const DOMProcessingInstruction&>(node);
        out_ += u"<?" + Text(pi.getTarget());
        if (pi.getData() && *pi.getData()) out_ += u" " + Text(pi.getData());
        out_ += u"?>";
        break;
      }
      default:
        break;
    }
  }

  void WriteElement(const DOMElement& element, int level, bool format, bool inheritedPreserve) {
    const std::u16string name = Text(element.getTagName());
    out_ += u"<" + name;
    if (const DOMNamedNodeMap* attributes = element.getAttributes()) {
      for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const auto* attribute = static_cast<const DOMAttr*>(attributes->item(i));
        // Defaults of the DTD stay implicit.
        if (!attribute->getSpecified()) continue;
        out_ += u" " + Text(attribute->getName()) + u"=\"";
        // The value still holds its references; only a double quote of a
        // value the source delimited with apostrophes needs one.
        for (const XMLCh* c = attribute->getValue(); c && *c; ++c) {
          if (*c == u'"')
            out_ += u"&quot;";
          else
            out_ += *c;
        }
        out_ += u"\"";
      }
    }
    if (!element.getFirstChild()) {
      out_ += u"/>";
      return;
    }
    out_ += u">";
    const bool preserve = PreservesSpace(&element, inheritedPreserve);
    bool hasElements = false, onlyBlankText = true;
    for (const DOMNode* child = element.getFirstChild(); child; child = child->getNextSibling()) {
      const short type = child->getNodeType();
      if (type == DOMNode::ELEMENT_NODE) hasElements = true;
      if (type == DOMNode::CDATA_SECTION_NODE ||
          (type == DOMNode::TEXT_NODE && !IsBlank(child->getNodeValue())))
        onlyBlankText = false;
    }
    const bool indentChildren = format && !preserve && hasElements && onlyBlankText;
    for (const DOMNode* child = element.getFirstChild(); child; child = child->getNextSibling()) {
      if (indentChildren) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) continue;
        out_ += u'\n';
        Indent(level + 1);
      }
      WriteNode(*child, level + 1, indentChildren, preserve);
    }
    if (indentChildren) {
      out_ += u'\n';
      Indent(level);
    }
    out_ += u"</" + name + u">";
  }

  std::u16string doctype_;
  std::u16string out_;
};

// One child as the comparison sees it: entity references are looked
// through, adjacent text is one piece.
struct ContentItem {
  short type = 0;
  std::u16string text;  // text, CDATA, comment; target and data of a PI
  const DOMNode* node = nullptr;
};

void CollectContent(const DOMNode& parent, std::vector<ContentItem>& items) {
  for (const DOMNode* child = parent.getFirstChild(); child; child = child->getNextSibling()) {
    const short type = child->getNodeType();
    if (type == DOMNode::ENTITY_REFERENCE_NODE) {
      CollectContent(*child, items);
    } else if (type == DOMNode::TEXT_NODE && !items.empty() &&
               items.back().type == DOMNode::TEXT_NODE) {
      items.back().text += Text(child->getNodeValue());
    } else if (type == DOMNode::PROCESSING_INSTRUCTION_NODE) {
      const auto* pi = static_cast<const DOMProcessingInstruction*>(child);
      items.push_back({type, Text(pi->getTarget()) + u'\0' + Text(pi->getData()), child});
    } else {
      items.push_back({type, Text(child->getNodeValue()), child});
    }
  }
}

// The content of `parent` with the blank text dropped that a pretty print
// may change: between the children of an element that holds elements and
// no other text.
std::vector<ContentItem> ComparedContent(const DOMNode& parent, bool preserve) {
  std::vector<ContentItem> items;
  CollectContent(parent, items);
  if (preserve) return items;
  bool hasElements = false;
  for (const ContentItem& item : items) {
    if (item.type == DOMNode::ELEMENT_NODE) hasElements = true;
    if (item.type == DOMNode::TEXT_NODE && !IsBlank(item.text.c_str())) return items;
  }
  if (hasElements)
    std::erase_if(items, [](const ContentItem& item) { return item.type == DOMNode::TEXT_NODE; });
  return items;
}

std::vector<std::pair<std::u16string, std::u16string>> AttributeList(const DOMElement& element) {
  std::vector<std::pair<std::u16string, std::u16string>> list;
  if (const DOMNamedNodeMap* attributes = element.getAttributes()) {
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      const DOMNode* attribute = attributes->item(i);
      list.emplace_back(Text(attribute->getNodeName()), Text(attribute->getNodeValue()));
    }
  }
  std::sort(list.begin(), list.end());
  return list;
}

bool SameDocumentType(const DOMDocumentType& a, const DOMDocumentType& b) {
  return XMLString::equals(a.getName(), b.getName()) &&
         XMLString::equals(a.getPublicId(), b.getPublicId()) &&
         XMLString::equals(a.getSystemId(), b.getSystemId()) &&
         XMLString::equals(a.getInternalSubset(), b.getInternalSubset());
}

// True when `a` and `b` hold the same content but for the blank text a
// pretty print may change. Walks the elements with a stack of its own, so
// deep documents do not exhaust the thread's stack.
bool SameContent(const DOMNode& a, const DOMNode& b, bool preserve) {
  struct Pair {
    const DOMNode* a;
    const DOMNode* b;
    bool preserve;
  };
  std::vector<Pair> pending{{&a, &b, preserve}};
  while (!pending.empty()) {
    const Pair pair = pending.back();
    pending.pop_back();
    const std::vector<ContentItem> left = ComparedContent(*pair.a, pair.preserve);
    const std::vector<ContentItem> right = ComparedContent(*pair.b, pair.preserve);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (left[i].type != right[i].type) return false;
      switch (left[i].type) {
        case DOMNode::ELEMENT_NODE: {
          const auto& x = static_cast<const DOMElement&>(*left[i].node);
          const auto& y = static_cast<const DOMElement&>(*right[i].node);
          if (!XMLString::equals(x.getTagName(), y.getTagName()) ||
              !XMLString::equals(x.getNamespaceURI(), y.getNamespaceURI()) ||
              AttributeList(x) != AttributeList(y))
            return false;
          pending.push_back({&x, &y, PreservesSpace(&x, pair.preserve)});
          break;
        }
        case DOMNode::DOCUMENT_TYPE_NODE:
          if (!SameDocumentType(static_cast<const DOMDocumentType&>(*left[i].node),
                                static_cast<const DOMDocumentType&>(*right[i].node)))
            return false;
          break;
        default:
          if (left[i].text != right[i].text) return false;
          break;
      }
    }
  }
  return true;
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

// Reads `text` into `parser`; false when it threw or reported an error.
bool ParseQuietly(XercesDOMParser& parser, std::u16string_view text) {
  LXercesValidateResults findings;
  SetUpParser(parser, &findings.saxHandler);
  LStringInputSource source(text);
  bool parsed = false;
  try {
    parser.parse(source);
    parsed = true;
  } catch (const OutOfMemoryException&) {
    parser.setErrorHandler(nullptr);
    throw;
  } catch (...) {
  }
  // The findings go with this call.
  parser.setErrorHandler(nullptr);
  return parsed && findings.GetErrorCount() == 0 && parser.getDocument();
}

// The pretty-printed text of `document` (read from `text`), or empty when
// it cannot be written without changing what the document holds.
std::u16string FormatParsedDocument(const DOMDocument& document, std::u16string_view text) {
  std::u16string doctype;
  if (document.getDoctype()) {
    doctype = FindDocumentTypeDeclaration(text);
    if (doctype.empty()) return std::u16string();
  }
  std::u16string formatted;
  {
    // Gone before the check reads the result: two trees at a time at most.
    XercesDOMParser verbatim(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    ReplaceDOMParserScanner(verbatim);
    if (!ParseQuietly(verbatim, text)) return std::u16string();
    formatted = VerbatimWriter(std::move(doctype)).Write(*verbatim.getDocument());
  }

  XercesDOMParser check(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
  if (!ParseQuietly(check, formatted) || !SameContent(document, *check.getDocument(), false))
    return std::u16string();
  return formatted;
}

}  // namespace

std::unique_ptr<LXercesValidateResults> FormatXMLDocument(std::u16string_view text,
                                                          std::u16string& formatted,
                                                          std::u16string& errorText) {
  std::unique_ptr<XercesDOMParser> parser;
  std::unique_ptr<LXercesValidateResults> results;
  try {
    parser = std::make_unique<XercesDOMParser>(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    results = std::make_unique<LXercesValidateResults>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const OutOfMemoryException&) {
    return nullptr;
  }
  SetUpParser(*parser, &results->saxHandler);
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

  const DOMDocument* document = parser->getDocument();
  if (document && results->GetErrorCount() == 0) {
    results->wellFormed = true;
    std::u16string written;
    try {
      written = FormatParsedDocument(*document, text);
    } catch (const std::bad_alloc&) {
      written.clear();
    }
    if (written.empty()) {
      // Refused: the caller shows the finding and leaves the text alone.
      auto finding = std::make_unique<LXercesValidateResult>();
      finding->kind = kValidateResultError;
      finding->SetDescription(
          u"The document is not pretty-printed: the formatted text would not hold the same "
          u"content. The text is left as it is.");
      results->AddFinding(std::move(finding));
    } else if (infoRead && (!info.xmlVersion.empty() || !info.xmlEncoding.empty() ||
                            !info.xmlStandalone.empty())) {
      formatted = Declaration(info) + u"\n" + written;
    } else {
      formatted = std::move(written);
    }
  }
  results->done = true;
  return results;
}
