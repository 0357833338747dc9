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
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/framework/psvi/XSModel.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include "foundation/LValidatorBase.h"
#include "xml/catalog/LXercesXMLEntityResolver.h"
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
  template <class Parser>
  bool ApplyExternalSchema(Parser& parser, const LValidateRequest& request, const LXMLInfo& info,
                           LXercesValidateResults& results);
  void RunDOMRoad(const LValidateRequest& request, const LXMLInfo& info,
                  const LStringInputSource* text, LXercesValidateResults& results);
  void RunSAXRoad(const LValidateRequest& request, const LXMLInfo& info,
                  const LStringInputSource* text, LXercesValidateResults& results);
  bool CatalogHasEntries() const;
  void SeedGrammarPool();

  xercesc::DOMImplementation* domImplementation_ = nullptr;
  std::unique_ptr<LXercesGrammarPool> grammarPool_;  // outlives the parsers that use it
  std::unique_ptr<xercesc::XercesDOMParser> domParser_;
  std::unique_ptr<xercesc::SAXParser> saxParser_;
  bool saxMode_ = false;
  const LStringInputSource* presetSource_;
  LXercesXMLEntityResolver entityResolver_;
};
