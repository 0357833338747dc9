#include "console/ConsoleStartup.h"

#include <string>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "console/ConsoleOutput.h"
#include "console/XML885915Transcoder.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "platform/WinInetBinInputStream.h"
#include "xml/catalog/LXMLCatalog.h"

namespace {

// The version text and the maker's name shown in the banner.
constexpr std::u16string_view kVersionText = u"7.4";
constexpr std::u16string_view kMakerName = u"the Tesloom developers";

}  // namespace

void PrintBanner() {
  std::u16string banner = u"XML Quorrimark command-line Tool\n";
  banner += u"Built by ";
  banner += kMakerName;
  banner += u"\nVersion: ";
  banner += kVersionText;
  PrintOut(banner);
  PrintOut(u"Start tool with no arguments to get a list of available options.\n");
}

void LoadConsoleCatalog(LXMLCatalog& catalog) {
  std::u16string path = GetAppDataFolder(u"Quorrimark");
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  path += u"/validation_catalog.xml";
  catalog.SetPath(path);
  // A catalog that does not load is reported like one without entries, and
  // every mode still runs.
  if (catalog.Load()) PrintOut(FormatText(u"XML catalog loaded from: %s", path));
  PrintOut(catalog.HasEntries() ? u"XML catalog has entries.\n" : u"XML catalog has no entries.\n");
}

void LConsoleLibraries::Initialize() {
  try {
    xercesc::XMLPlatformUtils::Initialize("en_US");
    xmlStarted_ = true;
  } catch (const xercesc::XMLException&) {
    // A mode that needs the XML parser reports its own failure.
  }
  if (xmlStarted_) {
    RegisterISO885915Transcoder();
    platform::InstallWinInetNetAccessor();
  }
  try {
    XSECPlatformUtils::Initialise();
    signaturesStarted_ = true;
  } catch (const xercesc::XMLException&) {
  } catch (const XSECException&) {
  }
}

void LConsoleLibraries::Terminate() {
  if (signaturesStarted_) {
    XSECPlatformUtils::Terminate();
    signaturesStarted_ = false;
  }
  if (xmlStarted_) {
    xercesc::XMLPlatformUtils::Terminate();
    xmlStarted_ = false;
  }
}
