#include "console/ConsoleStartup.h"

#include <string>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "console/ConsoleOutput.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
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
  // A catalog that does not load is reported like one without entries, and
  // every mode still runs.
  if (catalog.Load()) PrintOut(FormatText(u"XML catalog loaded from: %s", catalog.GetPath()));
  PrintOut(catalog.HasEntries() ? u"XML catalog has entries.\n" : u"XML catalog has no entries.\n");
}

void LConsoleLibraries::Initialize() {
  LXMLLibraryOptions options;
  options.settingsFolder = GetAppDataFolder(u"Quorrimark");
  // Without the library a mode that needs the XML parser reports its own failure.
  xml_.Initialize(options);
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
  xml_.Terminate();
}
