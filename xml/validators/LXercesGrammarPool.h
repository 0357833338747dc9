#pragma once
// The grammar pool of a validator, and the key under which a cached XML
// Schema grammar is looked up by its target namespace.

#include <string>
#include <string_view>
#include <xercesc/framework/XMLGrammarDescription.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>

class LXercesGrammarPool : public xercesc::XMLGrammarPoolImpl {
public:
  // `uriStringPool` (lent, may be null) replaces the pool's own URI strings.
  explicit LXercesGrammarPool(xercesc::XMLStringPool* uriStringPool = nullptr);

  bool cacheGrammar(xercesc::Grammar* const grammar) override;
  // Null for a null description.
  xercesc::Grammar* retrieveGrammar(xercesc::XMLGrammarDescription* const description) override;
  xercesc::XMLStringPool* getURIStringPool() override;

private:
  xercesc::XMLStringPool* uriStringPool_;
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
