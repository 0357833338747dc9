#pragma once
// The SAX pretty printer: rewrites an XML document with one element per line,
// indented by level, in one pass and without a DOM. The parser it runs under
// leaves entity and character references unexpanded, so texts and attribute
// values are written back exactly as the source wrote them; character data,
// CDATA sections and comments arrive through LXML2PrettyPrintAdvDocHandler.
//
// Text is never indented or re-wrapped: an element whose content is shorter
// than 40 characters stays on one line, longer text starts on the line after
// the start tag. The output begins with a fixed UTF-8 declaration; the
// source's document type declaration is written only when the caller hands
// it over (the references written back need its declarations), in its
// place among the prolog's comments and processing instructions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "convert/LXML2PrettyPrintSettings.h"
#include "foundation/LMemChunkBuffer.h"

class LXML2PrettyPrint_SAXDocumentHandler;

// Told after every element end; the pretty-print task streams large outputs
// to its file from here.
class LXML2PrettyPrintCallbacks {
public:
  virtual void OnElementEnd(LXML2PrettyPrint_SAXDocumentHandler& handler) = 0;

protected:
  ~LXML2PrettyPrintCallbacks() = default;
};

// One node of the document being rewritten.
struct LXML2PrettyPrintNode {
  static constexpr std::int32_t kDocument = 0;
  static constexpr std::int32_t kElement = 1;
  static constexpr std::int32_t kAttribute = 2;
  static constexpr std::int32_t kText = 3;
  static constexpr std::int32_t kComment = 4;
  static constexpr std::int32_t kCDATA = 5;
  static constexpr std::int32_t kProcessingInstruction = 6;

  // Lists of this many children or more are freed on a worker thread.
  static constexpr std::size_t kChildrenFreedOnWorker = 1001;

  LXML2PrettyPrintNode();

  // Deletes all children and empties the list; a long list is handed to a
  // short worker thread so that the parse goes on at once.
  void DeleteChildren();

  std::int32_t kind = 7;
  std::u16string name;  // element or attribute name, or the target of a processing instruction
  bool hasElements = false;
  bool hasContent = false;
  bool whitespaceOnly = false;  // of a text node: its last piece was blank
  bool startWritten = false;
  bool startLineBroken = false;
  // The node's written XML, or the character data of a text, comment, CDATA
  // or processing-instruction node.
  LMemChunkBuffer ownText;
  std::uint64_t writtenLength = 0;
  // Attributes first, then content in document order. An attribute holds its
  // value as one text child.
  std::vector<std::unique_ptr<LXML2PrettyPrintNode>> children;
};

class LXML2PrettyPrint_SAXDocumentHandler : public xercesc::DefaultHandler {
public:
  // All four are lent for the parse; `parser` is only kept, `callbacks` may be null.
  LXML2PrettyPrint_SAXDocumentHandler(LMemChunkBuffer& output,
                                      const LXML2PrettyPrintSettings& settings,
                                      xercesc::SAX2XMLReader* parser,
                                      LXML2PrettyPrintCallbacks* callbacks);
  ~LXML2PrettyPrint_SAXDocumentHandler() override;

  // Writes `declaration` (the source's document type declaration, as
  // written) on its own line after the first `markupBefore` comments and
  // processing instructions of the prolog, where the source has it. Called
  // before the parse; without it the document type is not written.
  void SetDocumentTypeDeclaration(std::u16string_view declaration, std::size_t markupBefore);

  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                    const xercesc::Attributes& attrs) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localname,
                  const XMLCh* const qname) override;
  void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;
  void endDocument() override;
  // An input source holding only an XML declaration.
  xercesc::InputSource* resolveEntity(const XMLCh* const publicId,
                                      const XMLCh* const systemId) override;

  // From the advanced document handler.
  void OnDocCharacters(const XMLCh* text, XMLSize_t length, bool isCDATA);
  void OnDocComment(const XMLCh* text);

  std::int32_t GetDepth() const { return depth_; }
  xercesc::SAX2XMLReader* GetParser() const { return parser_; }
  // The text written so far and not yet taken over by a parent: the
  // document node's own text while the document is being read.
  LMemChunkBuffer* GetPendingDocumentText();
  // The open nodes, the document node first: what a callback may write out
  // of the text written so far.
  const std::vector<LXML2PrettyPrintNode*>& GetNodeStack() const { return stack_; }

private:
  void AddTextNode(std::u16string_view text, bool doNotJoin, bool whitespaceOnly,
                   LXML2PrettyPrintNode& parent);
  void AddMarkupNode(std::int32_t kind, std::u16string name, std::u16string_view text);
  void WriteNode(LXML2PrettyPrintNode& node, LMemChunkBuffer& target, std::int32_t level,
                 bool partial, bool isLast);
  std::u16string Indent(std::int32_t level) const;
  // Lists the document type declaration under the document node, once.
  void WritePendingDocumentType();

  LMemChunkBuffer& output_;
  const LXML2PrettyPrintSettings& settings_;
  xercesc::SAX2XMLReader* parser_;
  LXML2PrettyPrintCallbacks* callbacks_;
  std::int32_t depth_ = 0;
  std::u16string indentUnit_;
  std::u16string nl_;
  std::unique_ptr<LXML2PrettyPrintNode> document_;
  std::vector<LXML2PrettyPrintNode*> stack_;
  // The document type declaration still to be written, and where.
  std::u16string documentType_;
  std::size_t markupBeforeDocumentType_ = 0;
  std::size_t prologMarkup_ = 0;
};

// Forwards character data (with its CDATA marking) and comments to the
// pretty printer; every other event is left to the content handler.
class LXML2PrettyPrintAdvDocHandler : public xercesc::XMLDocumentHandler {
public:
  explicit LXML2PrettyPrintAdvDocHandler(LXML2PrettyPrint_SAXDocumentHandler* handler)
      : handler_(handler) {}

  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override;
  void docComment(const XMLCh* const comment) override;
  void docPI(const XMLCh* const, const XMLCh* const) override {}
  void endDocument() override {}
  void endElement(const xercesc::XMLElementDecl&, const unsigned int, const bool,
                  const XMLCh* const) override {}
  void endEntityReference(const xercesc::XMLEntityDecl&) override {}
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) override {}
  void resetDocument() override {}
  void startDocument() override {}
  void startElement(const xercesc::XMLElementDecl&, const unsigned int, const XMLCh* const,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>&, const XMLSize_t, const bool,
                    const bool) override {}
  void startEntityReference(const xercesc::XMLEntityDecl&) override {}
  void XMLDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const,
               const XMLCh* const) override {}

private:
  LXML2PrettyPrint_SAXDocumentHandler* handler_;
};
