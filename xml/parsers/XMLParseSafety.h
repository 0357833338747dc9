#pragma once
// What every parser of documents is given so that reading a document cannot
// be turned against the reader: a limit on entity expansions (no "billion
// laughs"), and, for passes that only read the document itself, a resolver
// under which no external entity is fetched or opened.

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReaderImpl;
XERCES_CPP_NAMESPACE_END

// Entity references a document may expand in one parse.
inline constexpr XMLSize_t kXMLEntityExpansionLimit = 100000;

// One security manager shared by every parser of the process; it only holds
// the limit, and parsers only read it.
xercesc::SecurityManager* GetXMLSecurityManager();

// Answers every external entity, DTD and schema the parser asks for with an
// empty text: nothing is fetched from the network and no local file is read.
class LNoExternalEntityResolver : public xercesc::XMLEntityResolver {
public:
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resourceIdentifier) override;
};

// A shared resolver (it keeps no state).
LNoExternalEntityResolver* GetNoExternalEntityResolver();

// Sets what a SAX pass that only reads the document itself needs: no
// validation, namespaces with their prefixes reported, no schema or external
// DTD loaded, going on after a fatal error to report the rest, the expansion
// limit, and a resolver that opens no external entity.
void SetReadOnlyFeatures(xercesc::SAX2XMLReaderImpl& reader);

// True for the error the parser reports when a document passes the expansion
// limit. The parser reports it and goes on expanding when it is told to
// continue after fatal errors, so error handlers that collect errors end the
// parse on this one by throwing the exception on.
bool IsEntityExpansionLimitError(const xercesc::SAXParseException& error);

// An error handler that ends the parse at the first fatal error and lets
// warnings and errors pass.
class LStopAtFatalErrorHandler : public xercesc::ErrorHandler {
public:
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException&) override {}
  void fatalError(const xercesc::SAXParseException& exception) override { throw exception; }
  void resetErrors() override {}
};
