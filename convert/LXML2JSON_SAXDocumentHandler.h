#pragma once
// LXML2JSON_SAXDocumentHandler: turns an XML document into JSON text in one
// SAX pass, without a DOM.
//
// The document becomes an object with one member named after the root
// element; an element becomes a member whose value is a string, number,
// boolean, null, object or array; attributes become members of their element;
// adjacent siblings of one name become one array; an element holding text
// beside attributes or child elements becomes an array of its attribute and
// child members (each wrapped as a one-member object) and its text values.
// Element text is typed unless the settings force strings.
//
// Every element with attributes or child elements is written into its own
// text at its end event; a parent takes the finished texts of its children
// over when it is written itself, and writes the text of a simple member
// (a name and one value) there directly. The
// output buffer receives the whole JSON text at the root's end event and is
// left untouched when the root never ends.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "convert/LXML2JSONSettings.h"
#include "foundation/LMemChunkBuffer.h"

class LXML2JSON_SAXDocumentHandler;

// Told after every element end; the windowed program shows progress with it.
class LXML2JSONCallbacks {
public:
  virtual void OnXML2JSONProgress(LXML2JSON_SAXDocumentHandler& handler) = 0;

protected:
  ~LXML2JSONCallbacks() = default;
};

// One node of the output tree.
struct LXML2JSONNode {
  static constexpr std::int32_t kMember = 0;
  static constexpr std::int32_t kString = 1;
  static constexpr std::int32_t kBoolean = 2;
  static constexpr std::int32_t kNull = 3;
  static constexpr std::int32_t kNumber = 4;

  LXML2JSONNode();

  bool IsValue() const { return kind != kMember; }

  std::int32_t kind = 5;
  std::u16string name;      // JSON-escaped member name; empty for values
  bool runMember = false;   // written without its name, inside its run's array
  bool startsRun = true;    // the name differs from the preceding listed sibling's
  bool complex = false;     // has attributes or child elements
  bool hasValue = false;    // has a text or attribute value child
  std::u16string value;     // of a value node: its JSON text (a string without quotes)
  LMemChunkBuffer ownText;  // of a member: its JSON text
  LMemChunkBuffer childrenText;
  std::uint64_t writtenLength = 0;  // of a complex node; 0: its head is not written yet
  bool written = false;             // the text went to the parent's children text
  // Listed children: attributes first, then values and child elements in
  // document order. Written children are released as the parent goes on;
  // `releasedChildren` keeps the count of those no longer in the list.
  std::vector<std::unique_ptr<LXML2JSONNode>> children;
  std::size_t releasedChildren = 0;
  LXML2JSONNode* runHead = nullptr;           // on a run member after the first
  std::unique_ptr<LXML2JSONNode> openMember;  // on a run head: the member being parsed
  std::uint32_t memberCount = 0;              // on a run head: members after it
  // Of a complex member's own text: the bytes of its head, and the line
  // breaks that open runs among its children, which a rewrite as a run member
  // leaves out (offset, length).
  std::uint64_t headLength = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runBreaks;

  std::size_t ListedCount() const { return releasedChildren + children.size(); }
  LXML2JSONNode* LastListed() const { return children.empty() ? nullptr : children.back().get(); }
};

class LXML2JSON_SAXDocumentHandler : public xercesc::DefaultHandler {
public:
  // All four are lent for the parse; `parser` is only kept, `callbacks` may be null.
  LXML2JSON_SAXDocumentHandler(LMemChunkBuffer& output, const LXML2JSONSettings& settings,
                               xercesc::SAX2XMLReader* parser, LXML2JSONCallbacks* callbacks);
  ~LXML2JSON_SAXDocumentHandler() override;

  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                    const xercesc::Attributes& attrs) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localname,
                  const XMLCh* const qname) override;
  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  // An input source holding only an XML declaration, so that external
  // entities and DTDs are never fetched when this handler resolves them.
  xercesc::InputSource* resolveEntity(const XMLCh* const publicId,
                                      const XMLCh* const systemId) override;

  std::int32_t GetDepth() const { return depth_; }
  // The deepest element level the document reached.
  std::int32_t GetDeepestLevel() const { return deepest_; }
  xercesc::SAX2XMLReader* GetParser() const { return parser_; }

private:
  // A node of `kind`, reused from the released ones where it can be.
  std::unique_ptr<LXML2JSONNode> NewNode(std::int32_t kind);
  // Releases a node with everything below it, keeping some for reuse.
  void Recycle(std::unique_ptr<LXML2JSONNode> node);
  std::u16string ElementName(const XMLCh* localname, const XMLCh* qname) const;
  std::u16string AttributeName(const XMLCh* localname, const XMLCh* qname) const;
  // ElementName or AttributeName, made once for each name a document uses.
  const std::u16string& MemberName(const XMLCh* localname, const XMLCh* qname, bool attribute);
  void AddTextValue(std::u16string_view text, bool isAttribute, bool forceString,
                    bool preserveWhitespace, LXML2JSONNode& parent);
  // Hands the character data gathered since the last element event to the
  // innermost open element.
  void FlushPendingText();
  void WriteNode(LXML2JSONNode& node, std::int32_t depth, bool partial);
  void WriteChildren(LXML2JSONNode& node, std::int32_t depth, bool partial);
  // Writes a finished node again as a member of a run (without its name).
  void RewriteAsRunMember(LXML2JSONNode& node, std::int32_t depth);
  // The text of a member without attributes and child elements.
  void AppendSimpleText(const LXML2JSONNode& node, std::u16string& text) const;
  // That text as the node's own text, where others are appended to it.
  void WriteSimple(LXML2JSONNode& node);
  // A simple member whose text is not written yet.
  static bool IsPending(const LXML2JSONNode& node) {
    return !node.complex && node.ownText.GetTotalSize() == 0;
  }
  void WriteComplexHead(LXML2JSONNode& node, std::int32_t depth);
  // The blanks of `depth` levels, cut from one prepared run; valid until the
  // next call for a deeper level.
  std::u16string_view Indent(std::int32_t depth) const;

  LMemChunkBuffer& output_;
  const LXML2JSONSettings& settings_;
  xercesc::SAX2XMLReader* parser_;
  LXML2JSONCallbacks* callbacks_;
  std::int32_t depth_ = 0;
  std::int32_t deepest_ = 0;
  std::u16string indentUnit_;
  mutable std::u16string indentRun_;
  std::u16string nl_;
  std::u16string sp_;
  // Texts being put together, kept so that their room is reused.
  std::u16string scratch_;
  std::u16string piece_;
  std::unique_ptr<LXML2JSONNode> root_;
  std::vector<std::unique_ptr<LXML2JSONNode>> spareNodes_;
  std::vector<LXML2JSONNode*> stack_;
  std::u16string pendingText_;
  struct KnownName {
    bool attribute = false;
    std::u16string qname;
    std::u16string name;
    std::size_t next = SIZE_MAX;  // the name asked for after this one, last time
  };
  std::vector<KnownName> knownNames_;
  std::size_t lastKnownName_ = 0;
};
