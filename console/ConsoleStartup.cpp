#include "console/ConsoleStartup.h"

#include <string>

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

void LConsoleLibraries::Initialize(bool signatures) {
  LXMLLibraryOptions options;
  options.settingsFolder = GetAppDataFolder(u"Quorrimark");
  options.startSignatureLibrary = signatures;
  // Without the library a mode that needs the XML parser reports its own failure.
  xml_.Initialize(options);
}

void LConsoleLibraries::Terminate() {
  xml_.Terminate();
}
