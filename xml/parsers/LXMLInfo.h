#pragma once
// LXMLInfo: what one quick SAX pass learns about an XML document without
// building a DOM: its XML declaration, its DOCTYPE, the namespace
// declarations and where they are, the root's schema-location attributes,
// whether it is itself an XML Schema, a RelaxNG grammar or an XSLT stylesheet,
// the Schematron and XML Signature namespaces, and its processing
// instructions. ReadXMLInfo fills it.
//
// The pass never fetches or opens anything the document refers to: no
// external DTD, no external entity.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include "xml/XMLNamespaces.h"
class LStringInputSource;

class LXMLInfo {
public:
  LXMLInfo() = default;
  LXMLInfo(const LXMLInfo&) = default;
  LXMLInfo& operator=(const LXMLInfo&) = default;
  virtual ~LXMLInfo() = default;

  // Back to the state after construction.
  void Clear() { *this = LXMLInfo(); }
  // A DOCTYPE, or an instance namespace with a schemaLocation or
  // noNamespaceSchemaLocation attribute on the root.
  bool HasSchemaReference() const;
  bool IsRelaxNG() const { return isRelaxNG; }
  // One of the declared namespace URIs is that of ISO Schematron
  // (kSchematronNamespace), of Schematron 1.5 (kSchematron15Namespace), or
  // either (exact comparison).
  bool DeclaresISOSchematron() const;
  bool DeclaresSchematron15() const;
  bool HasSchematronReference() const { return DeclaresISOSchematron() || DeclaresSchematron15(); }

  std::u16string xmlVersion;  // as written in the XML declaration
  std::u16string xmlEncoding;
  std::u16string xmlStandalone;
  bool hasXMLDeclaration = false;  // one of the three above is not empty
  // One entry per namespace declaration met (the prefix empty for a default
  // namespace), the URI, and the path of the element that carries it.
  std::vector<std::u16string> namespacePrefixes;
  std::vector<std::u16string> namespaceURIs;
  std::vector<std::u16string> namespaceXPaths;
  std::vector<std::pair<std::u16string, std::u16string>> processingInstructions;  // target, data
  bool hasSchemaInstanceNamespace = false;  // declared on the root
  int schemaInstanceAttributeIndex = -1;    // of that declaration among the root's attributes
  std::u16string schemaInstancePrefix;      // empty when declared as default namespace
  std::u16string schemaInstanceNamespace;   // as written
  bool declaresSchemaNamespace = false;     // the root declares the XML Schema namespace
  std::vector<std::u16string> schemaLocationNames;  // qualified names, root only
  std::vector<std::u16string> schemaLocationValues;
  std::vector<std::u16string> noNamespaceSchemaLocationNames;
  std::vector<std::u16string> noNamespaceSchemaLocationValues;
  std::u16string targetNamespace;  // the root's "targetNamespace"
  bool hasDoctype = false;
  std::u16string doctypeRootPrefix;
  std::u16string doctypeRootName;
  std::u16string doctypePublicId;
  std::u16string doctypeSystemId;
  bool hasRequestedPI = false;
  std::u16string requestedPIData;     // without leading and trailing '"'
  bool hasSchematronInclude = false;  // an "include" element after the Schematron namespace
  bool declaresSchematronNamespace = false;
  std::u16string schematronPrefix;
  bool declaresSignatureNamespace = false;
  int signatureNamespaceIndex = 2;  // row of kSignatureNamespaces; 2: none
  bool isRelaxNG = false;
  bool isXSLT = false;
};

// True, with the row in `index`, when `text` begins with one of the signature
// namespaces (case-sensitive).
bool MatchLeadingPrefix(std::u16string_view text, int& index);

// One attribute of a start tag as written: qualified name and value.
struct LXMLInfoAttribute {
  std::u16string qname;
  std::u16string value;
};

// Fills the record from SAX events; used by ReadXMLInfoFromSource.
class LXMLInfoSAXDocumentHandler : public xercesc::DefaultHandler {
public:
  // `piTarget` (null or empty: none) names the processing instruction whose
  // data the caller wants.
  LXMLInfoSAXDocumentHandler(LXMLInfo& info, const char16_t* piTarget);

  void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                    const xercesc::Attributes& attrs) override;
  // The same for a start tag read without the library: `name` is the
  // qualified name, the attributes come in document order.
  void StartElement(const std::u16string& name, const std::vector<LXMLInfoAttribute>& attributes);
  void endElement(const XMLCh* const uri, const XMLCh* const localname,
                  const XMLCh* const qname) override;
  void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;

  bool IsRootSeen() const { return !beforeRoot_; }

private:
  struct OpenElement {
    std::u16string name;
    int siblingIndex = 0;
    std::map<std::u16string, int> childCounts;
  };

  void ExamineRootAttributes(const std::vector<LXMLInfoAttribute>& attributes);
  std::u16string ElementPath() const;

  LXMLInfo& info_;
  std::u16string piTarget_;
  bool beforeRoot_ = true;
  int depth_ = 0;
  std::vector<OpenElement> elements_;
  // Namespace URI -> (prefix, depth) of each declaration in scope, oldest first.
  std::map<std::u16string, std::vector<std::pair<std::u16string, int>>> bindings_;
};

// Reads the document at `path` (or the in-memory `source`, with `path` as its
// name) into `info`. Progressive mode stops after the root element's start
// tag; otherwise the whole document is read. False when the document cannot
// be read, is not well-formed before the pass stops, or has no root element;
// the members filled until then stay.
bool ReadXMLInfo(const LStringInputSource* source, std::u16string_view path, LXMLInfo& info,
                 const char16_t* piTarget, bool progressive);

// The same pass over an input source the caller made (null: read by path).
bool ReadXMLInfoFromSource(std::u16string_view path, const xercesc::InputSource* source,
                           LXMLInfo& info, const char16_t* piTarget, bool progressive);

class LSAXParser;

// The passes above, one document after another with one parser: making a
// parser costs more than reading the start of a small document. A pass that
// fails drops its parser, so no state of it reaches the next one. The XML
// library must stay started while the reader lives.
class LXMLInfoReader {
public:
  LXMLInfoReader();
  ~LXMLInfoReader();
  LXMLInfoReader(const LXMLInfoReader&) = delete;
  LXMLInfoReader& operator=(const LXMLInfoReader&) = delete;

  bool Read(const LStringInputSource* source, std::u16string_view path, LXMLInfo& info,
            const char16_t* piTarget, bool progressive);
  bool ReadFromSource(std::u16string_view path, const xercesc::InputSource* source, LXMLInfo& info,
                      const char16_t* piTarget, bool progressive);
  // Drops the parser, as before the library is stopped.
  void Clear();

private:
  std::unique_ptr<LSAXParser> parser_;
};
