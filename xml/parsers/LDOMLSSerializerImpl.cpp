/*
 * Writes DOM nodes as XML through the Xerces serializer, with its own treatment of the document
 * node and a chosen starting level. write() settles target, encoding, line end and version,
 * creates the formatter and passes the node to processNode(), which handles a document's
 * declaration and children and leaves other nodes to the base class. The starting level and state
 * must be set before write(). The layout state, a line end just written and the blanks after it,
 * goes in before a write and is read back afterwards, so that pieces written one after another fit
 * together.
 */
#include "xml/parsers/LDOMLSSerializerImpl.h"

#include <memory>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/util/Janitor.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/TranscodingException.hpp>
#include <xercesc/util/XMLUniDefs.hpp>

#include "foundation/XMLFormatTargets.h"

using namespace xercesc;

// XMLPlatformUtils::Initialize() must have run before, since it sets the global memory manager
// used here.
LDOMLSSerializerImpl::LDOMLSSerializerImpl()
    : DOMLSSerializerImpl(XMLPlatformUtils::fgMemoryManager) {}

void LDOMLSSerializerImpl::SetOmitXMLDeclaration(bool omit) {
  // The library's parameter asks for the declaration, hence the negation; processNode() reads it
  // for a document node.
  setParameter(XMLUni::fgDOMXMLDeclaration, !omit);
}

bool LDOMLSSerializerImpl::write(const DOMNode* nodeToWrite, DOMLSOutput* const destination) {
  if (!nodeToWrite || !destination) return false;
  XMLFormatTarget* target = destination->getByteStream();
  std::unique_ptr<XMLFormatTarget> fileTarget;
  // A byte stream wins over a system id and stays the caller's; a file target made here is closed
  // when write() returns.
  if (!target) {
    const XMLCh* systemId = destination->getSystemId();
    if (!systemId) return false;
    fileTarget = std::make_unique<LocalFileFormatTarget>(systemId, fMemoryManager);
    target = fileTarget.get();
  }

  // A document node has no owner document, so it has to stand for itself.
  const DOMDocument* document = nodeToWrite->getNodeType() == DOMNode::DOCUMENT_NODE
                                    ? static_cast<const DOMDocument*>(nodeToWrite)
                                    : nodeToWrite->getOwnerDocument();
  auto given = [](const XMLCh* text) { return text && *text; };
  // The first non-empty name wins: the output's encoding, the one the document was read in, the
  // one its declaration names, then UTF-8.
  fEncodingUsed = u"UTF-8";
  if (given(destination->getEncoding())) {
    fEncodingUsed = destination->getEncoding();
  } else if (document && given(document->getInputEncoding())) {
    fEncodingUsed = document->getInputEncoding();
  } else if (document && given(document->getXmlEncoding())) {
    fEncodingUsed = document->getXmlEncoding();
  }
  fNewLineUsed = given(fNewLine) ? fNewLine : u"\n";
  fDocumentVersion =
      document && given(document->getXmlVersion()) ? document->getXmlVersion() : u"1.0";
  fIsXml11 = XMLString::equals(fDocumentVersion, XMLUni::fgVersion1_1);
  // Counters and layout state start afresh here, so an earlier write does not affect this one.
  fErrorCount = 0;
  fCurrentLine = 0;
  fLineFeedInTextNodePrinted = startState.lineEndWritten;
  fLastWhiteSpaceInTextNode = startState.blanksAfterLineEnd;

  try {
    // Characters the encoding cannot hold are written as character references. An encoding without
    // a transcoder throws here and is reported as a fatal error.
    fFormatter = new (fMemoryManager)
        XMLFormatter(fEncodingUsed, fDocumentVersion, target, XMLFormatter::NoEscapes,
                     XMLFormatter::UnRep_CharRef, fMemoryManager);
  } catch (const TranscodingException& e) {
    reportError(nodeToWrite, DOMError::DOM_SEVERITY_FATAL_ERROR, e.getMessage());
    return false;
  }
  try {
    // The janitor deletes the formatter when this block is left, by an exception as well, so
    // fFormatter is usable only inside it.
    Janitor<XMLFormatter> formatter(fFormatter);
    processNode(nodeToWrite, startLevel);
    target->flush();
  } catch (const TranscodingException&) {
    target->flush();
    return false;
  } catch (const XMLDOMMsg::Codes) {
    target->flush();
    return false;
  } catch (const OutOfMemoryException&) {
    throw;
  } catch (...) {
    target->flush();
    throw;
  }
  // Errors counted along the way make the result false even though the node was written to its
  // end.
  return fErrorCount == 0;
}

void LDOMLSSerializerImpl::processNode(const DOMNode* const nodeToWrite, int level) {
  if (nodeToWrite->getNodeType() != DOMNode::DOCUMENT_NODE) {
    DOMLSSerializerImpl::processNode(nodeToWrite, level);
    return;
  }
  // The byte-order mark has to come before any other output, the XML declaration included.
  if (getParameter(XMLUni::fgDOMWRTBOM)) processBOM();
  setURCharRef();
  const auto* document = static_cast<const DOMDocument*>(nodeToWrite);
  if (getParameter(XMLUni::fgDOMXMLDeclaration)) {
    *fFormatter << u"<?xml version=\"" << fDocumentVersion << u"\" encoding=\"" << fEncodingUsed
                << u"\"";
    if (!omitStandalone) {
      *fFormatter << u" standalone=\""
                  << (document->getXmlStandalone() ? XMLUni::fgYesString : XMLUni::fgNoString)
                  << u"\"";
    }
    *fFormatter << u"?>";
  }
  for (const DOMNode* child = nodeToWrite->getFirstChild(); child;
       child = child->getNextSibling()) {
    // The given text replaces the document type node where it stands; a document without such a
    // node never gets it. Escaping is off so that its quotes, "<" and "&" come out as they are.
    if (child->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE && !documentTypeText.empty()) {
      printNewLine();
      printIndent(level);
      fFormatter->setEscapeFlags(XMLFormatter::NoEscapes);
      *fFormatter << documentTypeText.c_str();
      continue;
    }
    processNode(child, level);
  }
  printNewLine();
}

// Starts at level 0 with a fresh layout state and drops the state the write ends with.
bool SerializeDOMNodeToUTF8(const DOMNode* node, std::string& out) {
  LPrettyPrintState state;
  return SerializeDOMNodeToUTF8AtLevel(node, 0, out, state);
}

bool SerializeDOMNodeToUTF8AtLevel(const DOMNode* node, int level, std::string& out,
                                   LPrettyPrintState& state) {
  out.clear();
  // On this return and the next, `out` is empty and `state` stays as it was.
  if (!node) return false;
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (!implementation) return false;
  LDOMLSSerializerImpl serializer;
  DOMConfiguration* config = serializer.getDomConfig();
  if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
    config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
  // Without this the library's pretty printing puts a blank line after each element.
  if (config->canSetParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false))
    config->setParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false);
  serializer.setNewLine(u"\n");
  serializer.startLevel = level;
  serializer.startState = state;
  LStringXMLFormatTarget target;
  std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                              [](DOMLSOutput* o) { o->release(); });
  output->setEncoding(u"UTF-8");
  // The output only points to the target, which is declared first and so outlives it.
  output->setByteStream(&target);
  bool written = false;
  try {
    written = serializer.write(node, output.get());
  } catch (const XMLException&) {
  } catch (const DOMException&) {
  }
  std::uint64_t count = 0;
  const std::unique_ptr<unsigned char[]> bytes = target.GetBuffer().ToBytes(true, count);
  // The bytes are taken over even after a failed write, so with a false result `out` may hold part
  // of the text.
  if (bytes) out.assign(reinterpret_cast<const char*>(bytes.get()), count);
  state = serializer.EndState();
  return written;
}

void AppendPrettyPrintLineStart(LPrettyPrintState& state, int level, std::string& out) {
  // The library's rules: a line end left standing is the tag's, and the
  // blanks after it count as indent, two to a level.
  if (!state.lineEndWritten) out += '\n';
  // Only the missing indent is added: at level 3 with 2 blanks standing, one level is there and
  // two are missing, so 4 blanks follow. An odd blank is not counted.
  const int written = static_cast<int>(state.blanksAfterLineEnd / 2);
  const int indent = written < level ? level - written : 0;
  out.append(static_cast<std::size_t>(indent) * 2, ' ');
  // The line end and blanks are used up by this line, so the next piece must not count them again.
  state = {};
}
