/*
 * Brings the Xerces and XML-Security-C libraries up and down around the lifetime of one object and
 * attaches the program's own hooks and the catalog to them. Two flags remember which libraries
 * were really started, and shut-down ends just those. Initialize has to come before the parser or
 * the catalog is used; the destructor shuts down if nobody called Terminate.
 */
#include "xml/XMLLibraryScope.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "platform/WinInetBinInputStream.h"
#include "xml/XML885915Transcoder.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/parsers/XMLFileNames.h"
#include "xml/validators/IntegerValueCheck.h"
#include "xml/validators/PatternStepBound.h"

std::u16string XMLCatalogPath(std::u16string_view settingsFolder) {
  // Trailing separators go first, so "/data/set//" gives "/data/set/validation_catalog.xml".
  std::u16string path(settingsFolder);
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path + u"/validation_catalog.xml";
}

LXMLLibraryScope::LXMLLibraryScope() = default;

LXMLLibraryScope::~LXMLLibraryScope() {
  Terminate();
}

bool LXMLLibraryScope::Initialize(const LXMLLibraryOptions& options) {
  // A second call changes nothing, whatever its options say.
  if (started_) return true;
  try {
    xercesc::XMLPlatformUtils::Initialize("en_US");
  } catch (const xercesc::XMLException&) {
    return false;
  }
  // Set before the remaining steps, so that Terminate still ends the parser library if one of them
  // throws.
  started_ = true;
  InstallXMLFileNames();
  if (options.startSignatureLibrary) {
    // It fails only when memory runs out; the parser then still serves the
    // work that signs nothing.
    try {
      XSECPlatformUtils::Initialise();
      // Reached only when Initialise returned, so Terminate does not end a library that failed to
      // start.
      signatureLibraryStarted_ = true;
    } catch (const xercesc::XMLException&) {
    } catch (const XSECException&) {
    }
  }
  InstallXMLPatternStepBound();
  InstallXMLIntegerValueCheck();
  if (options.registerTranscoder) RegisterISO885915Transcoder();
  if (options.installNetAccessor) platform::InstallWinInetNetAccessor();
  if (options.makeCatalog) {
    catalog_ = std::make_unique<LXMLCatalog>();
    catalog_->SetPath(XMLCatalogPath(options.settingsFolder));
    if (!options.standardCatalogPath.empty())
      catalog_->SetStandardPath(options.standardCatalogPath);
  }
  return true;
}

void LXMLLibraryScope::Terminate() {
  if (!started_) return;
  // The catalog holds strings of the library: it goes first.
  catalog_.reset();
  if (signatureLibraryStarted_) {
    XSECPlatformUtils::Terminate();
    signatureLibraryStarted_ = false;
  }
  xercesc::XMLPlatformUtils::Terminate();
  started_ = false;
}
