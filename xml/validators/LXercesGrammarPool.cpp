/*
 * Serves the parser's grammar lookups and stores in two modes. Outside a run parse they go to the
 * library's pool; between BeginRunParse and EndRunParse new schema grammars go only into the lent
 * set, and only while that set is being filled. Kept sets are owned by runSets_ and stamped from
 * one use counter, which decides which of them makes room for a new one.
 */
#include "xml/validators/LXercesGrammarPool.h"

#include <algorithm>

using namespace xercesc;

namespace {

// A null key becomes the empty string, so a grammar without a target namespace is stored and found
// under the same key.
std::u16string KeyOf(const XMLCh* key) {
  return key ? std::u16string(key) : std::u16string();
}

}  // namespace

LRunGrammarSet::~LRunGrammarSet() {
  for (auto& [space, grammar] : grammars) delete grammar;
}

LXercesGrammarPool::LXercesGrammarPool(XMLStringPool* uriStringPool)
    : XMLGrammarPoolImpl(XMLPlatformUtils::fgMemoryManager), uriStringPool_(uriStringPool) {}

LXercesGrammarPool::~LXercesGrammarPool() = default;

bool LXercesGrammarPool::cacheGrammar(Grammar* const grammar) {
  if (inRunParse_) {
    // Only schema grammars go into a set: the parse's DTD grammar is the
    // document's own.
    if (!filling_ || !runSet_ || !grammar ||
        grammar->getGrammarType() != Grammar::SchemaGrammarType)
      return false;
    // The first grammar for a namespace stays. For a second one emplace returns false and the set
    // does not take ownership of it.
    return runSet_->grammars
        .emplace(KeyOf(grammar->getGrammarDescription()->getGrammarKey()), grammar)
        .second;
  }
  return XMLGrammarPoolImpl::cacheGrammar(grammar);
}

Grammar* LXercesGrammarPool::retrieveGrammar(XMLGrammarDescription* const description) {
  if (!description) return nullptr;
  if (!inRunParse_) return XMLGrammarPoolImpl::retrieveGrammar(description);
  if (ownGrammars_)
    if (Grammar* grammar = XMLGrammarPoolImpl::retrieveGrammar(description)) return grammar;
  // A DTD description finds nothing in a set, which holds schema grammars only.
  if (!runSet_ || description->getGrammarType() != Grammar::SchemaGrammarType) return nullptr;
  const auto found = runSet_->grammars.find(KeyOf(description->getGrammarKey()));
  return found == runSet_->grammars.end() ? nullptr : found->second;
}

XMLStringPool* LXercesGrammarPool::getURIStringPool() {
  return uriStringPool_ ? uriStringPool_ : XMLGrammarPoolImpl::getURIStringPool();
}

bool LXercesGrammarPool::clear() {
  if (keepOnClear) return true;
  // During a run parse the sets must stay, because runSet_ may point into one of them.
  if (!inRunParse_) runSets_.clear();
  return XMLGrammarPoolImpl::clear();
}

LRunGrammarSet* LXercesGrammarPool::FindRunSet(std::u16string_view key) {
  for (const auto& set : runSets_)
    if (set->key == key) return set.get();
  return nullptr;
}

LRunGrammarSet* LXercesGrammarPool::KeepRunSet(std::unique_ptr<LRunGrammarSet> set) {
  // The old set under this key goes first, so a replacement does not push out an unrelated set
  // when the list is full.
  if (const LRunGrammarSet* old = FindRunSet(set->key)) DropRunSet(old);
  if (runSets_.size() >= kRunSetsKept) {
    const auto oldest =
        std::min_element(runSets_.begin(), runSets_.end(),
                         [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    runSets_.erase(oldest);
  }
  set->lastUse = ++uses_;
  runSets_.push_back(std::move(set));
  return runSets_.back().get();
}

void LXercesGrammarPool::DropRunSet(const LRunGrammarSet* set) {
  const auto found = std::find_if(runSets_.begin(), runSets_.end(),
                                  [&](const auto& kept) { return kept.get() == set; });
  if (found == runSets_.end()) return;
  // The parser may still point into it until its next parse begins.
  dropped_ = std::move(*found);
  runSets_.erase(found);
}

void LXercesGrammarPool::BeginRunParse(LRunGrammarSet* set, bool filling, bool ownGrammars) {
  runSet_ = set;
  // Stamping at the start of a parse keeps a set that is often reused from being the oldest.
  if (set) set->lastUse = ++uses_;
  inRunParse_ = true;
  filling_ = filling;
  ownGrammars_ = ownGrammars;
}

void LXercesGrammarPool::EndRunParse() {
  runSet_ = nullptr;
  inRunParse_ = false;
  filling_ = false;
  ownGrammars_ = true;
}
