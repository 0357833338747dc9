#pragma once
// LXMLParseBounds: bounds on what one parse of a document may cost, beyond
// the library's own count of general entity references.
//
// For as long as it lives it stands between a parser's scanner and the
// handlers that scanner reports to, passing every event on, and ends the
// parse with a fatal error when
//   - an entity, general or parameter, would expand to more than
//     kXMLEntityTextLimit characters (its text and that of every entity it
//     references, each reference counted too, so that nested empty entities
//     cost as well); this is decided when the entity is declared, before it
//     is ever expanded;
//   - the document's general entity references together could expand to
//     more than kXMLEntityTextLimit characters: the library's limit on the
//     number of references is lowered to that bound divided by the largest
//     entity declared, so that a large entity can be used only a few times,
//     in content as in attribute values;
//   - parameter entities are expanded more than kXMLEntityExpansionLimit
//     times, or their texts together pass kXMLEntityTextLimit characters
//     (each expansion costs the library a reader of its own, even for an
//     empty entity); this is counted as each expansion starts, before its
//     text is read;
//   - elements nest deeper than kXMLElementDepthLimit: the library looks
//     namespace prefixes up through every open element, so each level costs
//     time in proportion to the depth.
// The error goes to the error handler given, and the parse ends with the
// SAXParseException that describes it.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/validators/DTD/DocTypeHandler.hpp>

// Characters an entity, or all general entity references of a document
// together, may expand to.
inline constexpr std::size_t kXMLEntityTextLimit = 10000000;
// Open elements at one time.
inline constexpr std::size_t kXMLElementDepthLimit = 2048;

class LXMLParseBounds : public xercesc::XMLDocumentHandler, public xercesc::DocTypeHandler {
public:
  // Stands in front of the scanner's handlers until destroyed. Make it after
  // the parser's handlers are set and keep it over the whole parse (for a
  // progressive parse, over every step). `errors` (lent, may be null) hears
  // of the bound that was passed.
  LXMLParseBounds(xercesc::XMLScanner& scanner, xercesc::ErrorHandler* errors);
  ~LXMLParseBounds() override;
  LXMLParseBounds(const LXMLParseBounds&) = delete;
  LXMLParseBounds& operator=(const LXMLParseBounds&) = delete;

  // XMLDocumentHandler
  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override;
  void docComment(const XMLCh* const comment) override;
  void docPI(const XMLCh* const target, const XMLCh* const data) override;
  void endDocument() override;
  void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int uriId,
                  const bool isRoot, const XMLCh* const prefixName) override;
  void endEntityReference(const xercesc::XMLEntityDecl& entDecl) override;
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override;
  void resetDocument() override;
  void startDocument() override;
  void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int uriId,
                    const XMLCh* const prefixName,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                    const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
  void startEntityReference(const xercesc::XMLEntityDecl& entDecl) override;
  void XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
               const XMLCh* const standaloneStr, const XMLCh* const autoEncodingStr) override;

  // DocTypeHandler
  void attDef(const xercesc::DTDElementDecl& elemDecl, const xercesc::DTDAttDef& attDef,
              const bool ignoring) override;
  void doctypeComment(const XMLCh* const comment) override;
  void doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId,
                   const XMLCh* const systemId, const bool hasIntSubset,
                   const bool hasExtSubset) override;
  void doctypePI(const XMLCh* const target, const XMLCh* const data) override;
  void doctypeWhitespace(const XMLCh* const chars, const XMLSize_t length) override;
  void elementDecl(const xercesc::DTDElementDecl& decl, const bool isIgnored) override;
  void endAttList(const xercesc::DTDElementDecl& elemDecl) override;
  void endIntSubset() override;
  void endExtSubset() override;
  void entityDecl(const xercesc::DTDEntityDecl& entityDecl, const bool isPEDecl,
                  const bool isIgnored) override;
  void resetDocType() override;
  void notationDecl(const xercesc::XMLNotationDecl& notDecl, const bool isIgnored) override;
  void startAttList(const xercesc::DTDElementDecl& elemDecl) override;
  void startIntSubset() override;
  void startExtSubset() override;
  void TextDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr) override;

  // Told by the scanner's reader manager that it is about to make a reader,
  // `justMade` (may be null) being the block it allocated last; ends the
  // parse when the reader would expand one parameter entity too many.
  void BeforeReader(void* justMade);

private:
  struct Entity {
    std::u16string value;              // replacement text as declared
    std::vector<std::u16string> refs;  // entities of the same kind it references
    std::size_t cost = 0;              // characters and references it expands to
  };
  using EntityTable = std::unordered_map<std::u16string, Entity>;

  std::size_t Cost(EntityTable& table, const std::u16string& name,
                   std::unordered_set<std::u16string>& open);
  void Declare(EntityTable& table, const xercesc::DTDEntityDecl& decl, bool parameter);
  [[noreturn]] void Fail(const std::u16string& message);

  xercesc::XMLScanner& scanner_;
  xercesc::ErrorHandler* errors_;
  xercesc::XMLDocumentHandler* documentHandler_;
  xercesc::DocTypeHandler* docTypeHandler_;
  XMLSize_t savedReferenceLimit_;
  EntityTable general_, parameter_;
  std::size_t largestGeneral_ = 0;
  std::size_t depth_ = 0;
  // Replacement texts of the declared parameter entities, by the address the
  // library reads them from, with their names.
  std::unordered_map<const XMLCh*, std::u16string> parameterTexts_;
  std::size_t parameterExpansions_ = 0;
  std::size_t parameterCharacters_ = 0;
  xercesc::MemoryManager* savedReaderMemory_ = nullptr;
  LXMLParseBounds* outerBounds_ = nullptr;
};

// The scanner of a parser, for LXMLParseBounds.
xercesc::XMLScanner& ScannerOf(xercesc::SAXParser& parser);
xercesc::XMLScanner& ScannerOf(xercesc::SAX2XMLReaderImpl& parser);
xercesc::XMLScanner& ScannerOf(xercesc::AbstractDOMParser& parser);

// True for the fatal error of a passed bound, the library's or ours. Parsers
// told to continue after fatal errors would go on past the library's; error
// handlers that collect errors end the parse on these by throwing them on.
bool IsParseBoundError(const xercesc::SAXParseException& error);
