#pragma once
// LXercesValidator: the XML checker. It tells whether a document is
// well-formed (CheckWellFormed); whether it is valid against the XML Schemas
// or the DTD it references, against an external schema named in the request,
// or against schemas found through the XML catalog (Validate); and, for a
// schema or DTD file itself, whether it loads as a grammar (LoadGrammar),
// which can also keep the grammar for later parses.
//
// Request fields read: path, text (used when the validator has no text source
// of its own), maximumFindings (0 or less: no limit), reuseCachedGrammars
// and externalSchema.
//
// Calling order: construct, SetSAXMode if wanted, Initialize, then any number
// of runs, one at a time, on one thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/framework/psvi/XSModel.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include "foundation/LValidatorBase.h"
#include "xml/catalog/LXercesXMLEntityResolver.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesGrammarPool.h"
#include "xml/validators/LXercesValidateResults.h"

class LStringInputSource;
class LValidateFindingSink;
class LXMLInfo;

class LXercesValidator : public LValidatorBase {
public:
  // `presetSource` (lent, may be null): the text every parse reads instead of
  // the file named by the request, for a document's unsaved text.
  explicit LXercesValidator(const LStringInputSource* presetSource = nullptr);
  ~LXercesValidator() override;

  // Makes the parsers (and, with a non-empty catalog or with caching, the
  // grammar pool). True when the DOM implementation and both parsers exist.
  //
  // Runs with the request's reuse-cached-grammars flag keep the schema
  // grammars they read for documents without DOCTYPE, by what names them
  // (the external schema, the root's schema locations and the folder they
  // are relative to), and later such runs use them instead of reading the
  // schemas again, while every file read for them is unchanged (same device,
  // inode, size and modification time) and the catalog is the same. Only
  // grammars whose reading reported nothing are kept, so the findings are
  // those of reading them again.
  bool Initialize(LXMLCatalog* catalog, LDocumentLoader* loader, bool grammarCaching) override;
  // Full schema validation on both parsers; Initialize calls it.
  void EnableGrammarCaching() override;
  // Null when the validator is not ready.
  std::unique_ptr<LValidateResults> Validate(const LValidateRequest& request) override;

  // Null without a DOM implementation. External entities are not read.
  std::unique_ptr<LXercesValidateResults> CheckWellFormed(const LValidateRequest& request);

  // Loads the request's schema (or DTD, by the extension "dtd") with findings
  // into `results`. With `cache` the grammar goes into the pool and is
  // returned (the pool keeps it); otherwise null.
  xercesc::Grammar* LoadGrammar(const LValidateRequest& request, const LXMLInfo* info,
                                LXercesValidateResults* results, bool cache);
  void LoadGrammarNoCache(const LValidateRequest& request, const LXMLInfo* info,
                          LXercesValidateResults* results) {
    LoadGrammar(request, info, results, false);
  }
  void ClearGrammarCache();
  // The schema grammar cached for a target namespace, or null.
  xercesc::Grammar* RetrieveGrammar(const char16_t* namespaceURI);
  xercesc::XSModel* GetXSModel();
  xercesc::XMLStringPool* GetURIStringPool();
  // Deletes the parsers and the grammar pool.
  void ReleaseDOMParser();

  void SetSAXMode(bool sax) { saxMode_ = sax; }
  bool IsSAXMode() const { return saxMode_; }

  // When set (lent), the results of Validate and CheckWellFormed hand every
  // finding to it as it is made (LValidateResults::findingSink) and keep
  // none; their flags, texts and counts are the same as without it.
  LValidateFindingSink* findingSink = nullptr;

  // Namespace of the grammar that seeds every new pool; no real schema uses it.
  static constexpr std::u16string_view kPlaceholderNamespace =
      u"urn:tesloom:grammar-pool-placeholder";

private:
  // What names the schemas of a document, for keeping the grammars read for
  // it: empty text when they are not kept.
  struct GrammarKey {
    std::u16string text;
    // The locations the document and the request name, as the parser sees them.
    std::vector<std::u16string> locations;
  };
  GrammarKey KeyOfGrammars(const LValidateRequest& request, const LXMLInfo& info,
                           bool infoRead) const;
  bool IsCurrent(const LRunGrammarSet& set) const;
  template <class Parser>
  void ForgetGrammarsTaken(Parser& parser);
  template <class Parser>
  void BeginKeptGrammars(Parser& parser, const GrammarKey& key, bool ownGrammars);
  template <class Parser>
  void EndKeptGrammars(Parser& parser, const GrammarKey& key,
                       const LXercesValidateResults& results);

  template <class Parser>
  bool ApplyExternalSchema(Parser& parser, const LValidateRequest& request, const LXMLInfo& info,
                           LXercesValidateResults& results);
  void RunDOMRoad(const LValidateRequest& request, const LXMLInfo& info,
                  const LStringInputSource* text, const xercesc::InputSource* bytes,
                  const GrammarKey& key, LXercesValidateResults& results);
  void RunSAXRoad(const LValidateRequest& request, const LXMLInfo& info,
                  const LStringInputSource* text, const xercesc::InputSource* bytes,
                  const GrammarKey& key, LXercesValidateResults& results);
  bool CatalogHasEntries() const;
  void SeedGrammarPool();

  xercesc::DOMImplementation* domImplementation_ = nullptr;
  // Made for every validator, for the grammars its runs keep; it also
  // serves as the pool of cached grammars only once `ownPool_` is set.
  std::unique_ptr<LXercesGrammarPool> grammarPool_;  // outlives the parsers that use it
  bool ownPool_ = false;
  // The set the current parse fills, the reads it notes, and whether a
  // parse uses kept grammars.
  std::unique_ptr<LRunGrammarSet> fillingSet_;
  LXMLReadRecord readRecord_;
  bool keptGrammarsInParse_ = false;
  // The root facts of the last external schema read, by its identity.
  std::u16string externalSchemaPath_;
  platform::FileIdentity externalSchemaIdentity_;
  bool externalSchemaRead_ = false;
  std::u16string externalSchemaNamespace_;
  // The identity of the external schema read for the current document, for
  // the check of the kept grammars that follows; no path when none was read.
  std::u16string schemaIdentityPath_;
  platform::FileIdentity schemaIdentity_;
  std::unique_ptr<xercesc::XercesDOMParser> domParser_;
  std::unique_ptr<xercesc::SAXParser> saxParser_;
  // Reads the root facts of one document after another; checks the
  // well-formedness of one document after another.
  LXMLInfoReader infoReader_;
  std::unique_ptr<xercesc::SAX2XMLReader> wellFormedReader_;
  bool saxMode_ = false;
  const LStringInputSource* presetSource_;
  LXercesXMLEntityResolver entityResolver_;
};
