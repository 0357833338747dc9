#pragma once
// LDOMLSSerializerImpl: the library's DOM serializer, except that the XML
// declaration it writes carries only version and encoding (no standalone
// pseudo-attribute) and no space before the closing "?>", and that a
// document's type declaration can be written as its source wrote it.

#include <string>
#include <xercesc/dom/impl/DOMLSSerializerImpl.hpp>

// What the pretty printer carries from one node to the next: a text of white
// space alone that holds a line end leaves that line end standing for the
// next tag's, and the blanks after it are taken off the next indent.
struct LPrettyPrintState {
  bool lineEndWritten = false;
  unsigned int blanksAfterLineEnd = 0;

  bool Clean() const { return !lineEndWritten && blanksAfterLineEnd == 0; }
};

class LDOMLSSerializerImpl : public xercesc::DOMLSSerializerImpl {
public:
  LDOMLSSerializerImpl();

  // Writes the node to the output's byte stream, else to a file named by the
  // output's system id. True when nothing went wrong.
  bool write(const xercesc::DOMNode* nodeToWrite, xercesc::DOMLSOutput* const destination) override;

  // True switches the XML declaration off, false on (it is on by default).
  void SetOmitXMLDeclaration(bool omit);

  bool omitStandalone = true;
  // The depth `write` starts the node at, as if it stood that deep in a document.
  int startLevel = 0;
  // The document type declaration as the document's source wrote it, from
  // "<!DOCTYPE" to its closing ">", written in place of the one the library
  // rebuilds from the parsed declarations: that one writes entity values
  // without escaping them again, so a value with character references comes
  // out as other text or as markup that no longer parses. Empty: the
  // library's.
  std::u16string documentTypeText;

  // The state `write` starts from, as if the text before the node had left it.
  LPrettyPrintState startState;
  // The state the last write left: text written next by another call
  // starting from it reads as if one call had written both.
  LPrettyPrintState EndState() const {
    return {fLineFeedInTextNodePrinted, fLastWhiteSpaceInTextNode};
  }

protected:
  void processNode(const xercesc::DOMNode* const nodeToWrite, int level);
};

// Serializes `node` with the own serializer, pretty-printed as UTF-8 with "\n"
// line ends (an element without XML declaration). False when the serializer
// failed; `out` then holds what was written.
bool SerializeDOMNodeToUTF8(const xercesc::DOMNode* node, std::string& out);

// As above, but `node` is written as it is inside such a document at depth
// `level`, after text that left `state`: with the line feed and indent
// before it. `state` becomes what the node leaves, so pieces serialized in
// turn join into the document's text.
bool SerializeDOMNodeToUTF8AtLevel(const xercesc::DOMNode* node, int level, std::string& out,
                                   LPrettyPrintState& state);

// Appends what the pretty printer writes before a tag that starts a line at
// `level` (an element's start tag, or the end tag of an element whose
// content took lines) after text that left `state`, which is then clean.
void AppendPrettyPrintLineStart(LPrettyPrintState& state, int level, std::string& out);
