#pragma once
// What the console program sets up before it runs a mode and takes down after:
// the banner, the XML parser library with its ISO-8859-15 transcoder, the XML
// signature library, and the report on the XML catalog.

// Prints the banner and the hint line to standard output.
void PrintBanner();

class LXMLCatalog;

// Loads the XML catalog "validation_catalog.xml" of the per-user settings
// folder into `catalog` and prints what was found; a missing catalog file is
// no error.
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

  void Initialize();
  void Terminate();

private:
  bool xmlStarted_ = false;
  bool signaturesStarted_ = false;
};
