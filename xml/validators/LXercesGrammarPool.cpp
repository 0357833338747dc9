#include "xml/validators/LXercesGrammarPool.h"

using namespace xercesc;

LXercesGrammarPool::LXercesGrammarPool(XMLStringPool* uriStringPool)
    : XMLGrammarPoolImpl(XMLPlatformUtils::fgMemoryManager), uriStringPool_(uriStringPool) {}

bool LXercesGrammarPool::cacheGrammar(Grammar* const grammar) {
  return XMLGrammarPoolImpl::cacheGrammar(grammar);
}

Grammar* LXercesGrammarPool::retrieveGrammar(XMLGrammarDescription* const description) {
  if (!description) return nullptr;
  return XMLGrammarPoolImpl::retrieveGrammar(description);
}

XMLStringPool* LXercesGrammarPool::getURIStringPool() {
  return uriStringPool_ ? uriStringPool_ : XMLGrammarPoolImpl::getURIStringPool();
}
