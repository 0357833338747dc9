#pragma once
// The XML parser library for the time a program (or a piece of work that may
// run without one) needs it: initialise, the signature library over it, the
// ISO-8859-15 transcoder, our own net accessor for http and https, the XML
// catalog of the settings folder, and the shut-down in reverse order. Both
// libraries count their initialisations, so a scope inside a program that
// started them already is harmless.

#include <memory>
#include <string>
#include <string_view>

class LXMLCatalog;

struct LXMLLibraryOptions {
  // Starts XML-Security-C (with its OpenSSL provider), which signing and
  // verifying need. A scope nested in a running program, for work that signs
  // nothing, leaves it out.
  bool startSignatureLibrary = true;
  // Registers the transcoder of "ISO-8859-15". A program's scope does; a
  // scope nested in a running program leaves the registration it made.
  bool registerTranscoder = true;
  // Schemas, DTDs and entities named by http or https URLs are fetched
  // through platform::WinInetNetAccessor.
  bool installNetAccessor = true;
  // Sets up the catalog "validation_catalog.xml" of `settingsFolder`.
  bool makeCatalog = true;
  std::u16string settingsFolder;
  // The system's standard catalog consulted after it; empty: none.
  std::u16string standardCatalogPath;
};

// The path of the catalog "validation_catalog.xml" in `settingsFolder`.
std::u16string XMLCatalogPath(std::u16string_view settingsFolder);

class LXMLLibraryScope {
public:
  LXMLLibraryScope();
  LXMLLibraryScope(const LXMLLibraryScope&) = delete;
  LXMLLibraryScope& operator=(const LXMLLibraryScope&) = delete;
  ~LXMLLibraryScope();

  // Starts the library and sets up what `options` name; the catalog gets its
  // paths but is not loaded (the programs report loading differently). False
  // when the library does not start: then nothing else is set up, and the
  // caller decides whether its work can go on without it.
  bool Initialize(const LXMLLibraryOptions& options);
  bool IsStarted() const { return started_; }
  // Null without `makeCatalog` or before the library started.
  LXMLCatalog* Catalog() const { return catalog_.get(); }
  // Frees the catalog, then ends the signature library and the parser
  // library. Everything else made with them must be gone by then. Nothing
  // happens when the parser library did not start.
  void Terminate();

private:
  bool started_ = false;
  bool signatureLibraryStarted_ = false;
  std::unique_ptr<LXMLCatalog> catalog_;
};
