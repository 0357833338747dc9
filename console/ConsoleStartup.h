#pragma once
// What the console program sets up before it runs a mode and takes down after:
// the banner, the XML parser and signature libraries (xml/XMLLibraryScope.h),
// and the report on the XML catalog.

#include "xml/XMLLibraryScope.h"

// Prints the banner and the hint line to standard output.
void PrintBanner();

class LXMLCatalog;

// Loads `catalog` (the XML library scope gave it the path of
// "validation_catalog.xml" in the per-user settings folder) and prints what
// was found; a missing catalog file is no error.
void LoadConsoleCatalog(LXMLCatalog& catalog);

// The libraries of one run. Initialize swallows the libraries' exceptions, as a
// mode that does not need a library must still run; Terminate (or the
// destructor) shuts down what Initialize started, in reverse order.
class LConsoleLibraries {
public:
  LConsoleLibraries() = default;
  LConsoleLibraries(const LConsoleLibraries&) = delete;
  LConsoleLibraries& operator=(const LConsoleLibraries&) = delete;
  ~LConsoleLibraries() { Terminate(); }

  // `signatures` false leaves the signature library unstarted, for runs
  // that sign and verify nothing.
  void Initialize(bool signatures = true);
  void Terminate();
  // The catalog of the per-user settings folder; null when the XML library
  // did not start.
  LXMLCatalog* Catalog() const { return xml_.Catalog(); }

private:
  LXMLLibraryScope xml_;
};
