#pragma once
// LDOMLSSerializerImpl: the library's DOM serializer, except that the XML
// declaration it writes carries only version and encoding (no standalone
// pseudo-attribute) and no space before the closing "?>".

#include <string>
#include <xercesc/dom/impl/DOMLSSerializerImpl.hpp>

class LDOMLSSerializerImpl : public xercesc::DOMLSSerializerImpl {
public:
  LDOMLSSerializerImpl();

  // Writes the node to the output's byte stream, else to a file named by the
  // output's system id. True when nothing went wrong.
  bool write(const xercesc::DOMNode* nodeToWrite, xercesc::DOMLSOutput* const destination) override;

  // True switches the XML declaration off, false on (it is on by default).
  void SetOmitXMLDeclaration(bool omit);

  bool omitStandalone = true;

protected:
  void processNode(const xercesc::DOMNode* const nodeToWrite, int level);
};

// Serializes `node` with the own serializer, pretty-printed as UTF-8 with "\n"
// line ends (an element without XML declaration). False when the serializer
// failed; `out` then holds what was written.
bool SerializeDOMNodeToUTF8(const xercesc::DOMNode* node, std::string& out);
