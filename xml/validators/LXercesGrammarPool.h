#pragma once
// The grammar pool of a validator, and the key under which a cached XML
// Schema grammar is looked up by its target namespace.
//
// Beside the grammars it keeps by namespace, the pool keeps the grammars
// that parses of one run read for their documents, in sets (LRunGrammarSet):
// a set is filled by the parse that first reads its schemas and then served
// to the parses that name the same schemas the same way, so that a run reads
// each schema once. The validator says which set a parse uses.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xercesc/framework/XMLGrammarDescription.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>

#include "platform/FileIdentity.h"

// The schema grammars one parse read for its document, and what decides
// whether a later parse may use them instead of reading the schemas again.
struct LRunGrammarSet {
  LRunGrammarSet() = default;
  LRunGrammarSet(const LRunGrammarSet&) = delete;
  LRunGrammarSet& operator=(const LRunGrammarSet&) = delete;
  ~LRunGrammarSet();

  // What named the schemas: the external schema, the document's schema
  // locations and the folder they are relative to.
  std::u16string key;
  // The files the grammars were read from, with their identities then.
  std::vector<std::pair<std::u16string, platform::FileIdentity>> files;
  // The catalog lists the schemas were resolved through (identity only).
  std::shared_ptr<const void> userCatalog;
  std::shared_ptr<const void> standardCatalog;
  std::u16string standardSchemasFolder;
  // The grammars by target namespace; owned.
  std::map<std::u16string, xercesc::Grammar*> grammars;
  std::uint64_t lastUse = 0;
};

class LXercesGrammarPool : public xercesc::XMLGrammarPoolImpl {
public:
  // `uriStringPool` (lent, may be null) replaces the pool's own URI strings.
  explicit LXercesGrammarPool(xercesc::XMLStringPool* uriStringPool = nullptr);
  ~LXercesGrammarPool() override;

  bool cacheGrammar(xercesc::Grammar* const grammar) override;
  // Null for a null description.
  xercesc::Grammar* retrieveGrammar(xercesc::XMLGrammarDescription* const description) override;
  xercesc::XMLStringPool* getURIStringPool() override;
  // Also drops the run's sets; while `keepOnClear` is set, does nothing.
  bool clear() override;
  bool keepOnClear = false;

  // Sets kept at most; the one used longest ago goes first.
  static constexpr std::size_t kRunSetsKept = 8;

  // The set kept under `key`, or null.
  LRunGrammarSet* FindRunSet(std::u16string_view key);
  // Keeps `set` (replacing one under the same key) and returns it.
  LRunGrammarSet* KeepRunSet(std::unique_ptr<LRunGrammarSet> set);
  void DropRunSet(const LRunGrammarSet* set);
  // Lets go of a set that is not kept (after the parse that filled it).
  void DiscardRunSet(std::unique_ptr<LRunGrammarSet> set) { dropped_ = std::move(set); }

  // From here to EndRunParse the parse uses `set` (lent): lookups are
  // answered from it, and, with `filling`, the schema grammars the parse
  // reads go into it. With `ownGrammars` the pool's grammars by namespace are
  // looked up first, as in a parse without a set.
  void BeginRunParse(LRunGrammarSet* set, bool filling, bool ownGrammars);
  void EndRunParse();

private:
  xercesc::XMLStringPool* uriStringPool_;
  std::vector<std::unique_ptr<LRunGrammarSet>> runSets_;
  // The set last let go of: the parser may still point into its grammars
  // until its next parse begins.
  std::unique_ptr<LRunGrammarSet> dropped_;
  LRunGrammarSet* runSet_ = nullptr;
  bool inRunParse_ = false;
  bool filling_ = false;
  bool ownGrammars_ = true;
  std::uint64_t uses_ = 0;
};

class URIGrammarDescription : public xercesc::XMLGrammarDescription {
public:
  explicit URIGrammarDescription(std::u16string_view uri) : uri_(uri) {}
  xercesc::Grammar::GrammarType getGrammarType() const override {
    return xercesc::Grammar::SchemaGrammarType;
  }
  const XMLCh* getGrammarKey() const override { return uri_.c_str(); }

private:
  std::u16string uri_;
};
