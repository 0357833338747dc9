/*
 * Checks the path before the parser opens it, then parses under temporary bounds and turns the
 * library's exceptions into false.
 */
#include "xml/parsers/SafeDOMFileParse.h"

#include <string>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "xml/parsers/XMLInputFiles.h"
#include "xml/parsers/XMLParseBounds.h"
#include "xml/parsers/XMLParseSafety.h"

using namespace xercesc;

bool ParseXMLFileSafely(XercesDOMParser& parser, std::u16string_view path) {
  std::u16string unreadable;
  if (!IsReadableAsXMLFile(path, unreadable)) return false;
  parser.setSecurityManager(GetXMLSecurityManager());
  parser.setXMLEntityResolver(GetNoExternalEntityResolver());
  // The view may lack the terminating null that parse() needs.
  const std::u16string file(path);
  try {
    // With a null handler, a passed bound only throws SAXParseException, caught below as
    // SAXException; leaving the block restores the scanner's handlers.
    LXMLParseBounds bounds(ScannerOf(parser), nullptr);
    parser.parse(file.c_str());
  } catch (const OutOfMemoryException&) {
    return false;
  } catch (const XMLException&) {
    return false;
  } catch (const SAXException&) {
    return false;
  } catch (const DOMException&) {
    return false;
  }
  return true;
}
