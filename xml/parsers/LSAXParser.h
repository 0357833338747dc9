#pragma once
// LSAXParser: a SAX2 reader that also remembers the XML declaration and the
// DOCTYPE of the document it reads, so that one SAX pass can report them
// without a lexical handler.

#include <string>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

// The reader hears of the declaration and the DOCTYPE only while it has a
// content handler and a DTD handler; until the caller installs its own, a
// handler that ignores everything stands in.
class LSAXParser : public xercesc::SAX2XMLReaderImpl {
public:
  LSAXParser();

  // Passes the declaration on to the content handlers, then keeps it.
  void XMLDecl(const XMLCh* const versionStr, const XMLCh* const encodingStr,
               const XMLCh* const standaloneStr, const XMLCh* const actualEncodingStr) override;
  // Keeps the DOCTYPE. A lexical handler on this reader therefore sees no
  // start of the DTD.
  void doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId,
                   const XMLCh* const systemId, const bool hasIntSubset,
                   const bool hasExtSubset) override;

  // Clears what the last document declared, before the next is read.
  void ForgetDeclarations();

  bool doctypeSeen = false;
  std::u16string doctypeRootPrefix;
  std::u16string doctypeRootName;
  std::u16string doctypePublicId;
  std::u16string doctypeSystemId;
  std::u16string declVersion;  // as written; empty when absent
  std::u16string declEncoding;
  std::u16string declStandalone;

private:
  xercesc::DefaultHandler ignoring_;
};
