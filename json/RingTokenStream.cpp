/*
 * Puts fixed-size token storage behind the function tables of the ANTLR 3 runtime. The lexer draws
 * records from the factory's pool in rotation, and the stream pulls finished tokens from its
 * source, filters them and stores pointers to them in a ring. Reading is lazy: consuming only
 * advances `position`, and the next lookahead fetches up to the index it needs. The stream
 * callbacks find their state through the `super` pointers, so these must be linked before any
 * callback runs.
 */
#include "json/RingTokenStream.h"

#include <cstdlib>

namespace {

// ---------------------------------------------------------------- factory

void PrepareToken(pANTLR3_COMMON_TOKEN token, pANTLR3_INPUT_STREAM input) {
  // Marks the record as owned by a factory, so the runtime does not free it as a single token.
  antlr3SetTokenAPI(token);
  token->factoryMade = ANTLR3_TRUE;
  token->strFactory = input ? input->strFactory : nullptr;
  token->input = input;
}

// Clearing the pointer matters because the same record comes by again, on its next reuse or in
// RingClose, and would otherwise be freed twice.
void ReleaseCustom(pANTLR3_COMMON_TOKEN token) {
  if (token->custom && token->freeCustom) {
    token->freeCustom(token->custom);
    token->custom = nullptr;
  }
}

pANTLR3_COMMON_TOKEN RingNewToken(pANTLR3_TOKEN_FACTORY base) {
  auto* factory = reinterpret_cast<RingTokenFactory*>(base);
  const int64_t slot = factory->handedOut % factory->poolSize;
  pANTLR3_COMMON_TOKEN token = factory->pool + slot;
  // From the second round on, the slot still carries an earlier token's custom data. With a pool
  // of 4, the fifth token has handedOut 4, takes slot 0 and first releases what the first token
  // left there.
  if (factory->handedOut >= factory->poolSize) ReleaseCustom(token);
  ++factory->handedOut;
  return token;
}

// Does nothing, so handedOut keeps counting and custom data in used records is still released on
// reuse and at closing.
void RingReset(pANTLR3_TOKEN_FACTORY) {}

void RingSetInputStream(pANTLR3_TOKEN_FACTORY base, pANTLR3_INPUT_STREAM input) {
  base->input = input;
  base->unTruc.input = input;
  base->unTruc.strFactory = input ? input->strFactory : nullptr;
}

void RingClose(pANTLR3_TOKEN_FACTORY base) {
  auto* factory = reinterpret_cast<RingTokenFactory*>(base);
  // Records that were never handed out are skipped, and the cap keeps the loop inside the pool: 10
  // tokens from 4 records give 4 releases.
  const int64_t used =
      factory->handedOut < factory->poolSize ? factory->handedOut : factory->poolSize;
  for (int64_t i = 0; i < used; ++i) ReleaseCustom(factory->pool + i);
  std::free(factory->pool);
  std::free(base->pools);
  std::free(factory);
}

// ----------------------------------------------------------------- stream

RingTokenStream* RingOf(pANTLR3_TOKEN_STREAM ts) {
  // The token stream's `super` is the runtime's common stream, whose own `super`
  // CreateRingTokenStream points at the ring.
  return static_cast<RingTokenStream*>(static_cast<pANTLR3_COMMON_TOKEN_STREAM>(ts->super)->super);
}

RingTokenStream* RingOf(pANTLR3_INT_STREAM is) {
  return RingOf(static_cast<pANTLR3_TOKEN_STREAM>(is->super));
}

// The next token the parser can see: hidden tokens and discarded types are
// dropped; the end of the input is returned as it comes.
pANTLR3_COMMON_TOKEN Fetch(RingTokenStream* ring) {
  pANTLR3_COMMON_TOKEN_STREAM cts = ring->commonStream;
  pANTLR3_TOKEN_SOURCE source = cts->tstream->tokenSource;
  for (;;) {
    pANTLR3_COMMON_TOKEN token = source->nextToken(source);
    // This test comes before the filters, so neither the discard set nor the channel can swallow
    // the end and keep the loop running. A null token also counts as the end.
    if (!token || token->type == ANTLR3_TOKEN_EOF) {
      ring->endSeen = true;
      return token;
    }
    if (cts->discardSet &&
        cts->discardSet->get(cts->discardSet, static_cast<ANTLR3_INTKEY>(token->type)))
      continue;
    if (token->channel == cts->channel) return token;
  }
}

pANTLR3_COMMON_TOKEN RingLT(pANTLR3_TOKEN_STREAM ts, ANTLR3_INT32 k) {
  RingTokenStream* ring = RingOf(ts);
  if (k == 0) return nullptr;
  // The first token is read here rather than at creation, so making a stream takes nothing from
  // the source yet.
  if (ring->firstFetchPending) {
    ring->ring[0] = Fetch(ring);
    ring->position = 0;
    ring->fetched = 0;
    ring->fetchedSlot = 0;
    ring->firstFetchPending = false;
  }
  // LT(1) is the current token and LT(-1) the one before it; there is no LT(0). At position 5, k =
  // 2 gives index 6 and k = -1 gives index 4.
  const int64_t target = k > 0 ? ring->position + k - 1 : ring->position + k;
  if (target < 0) return nullptr;
  // The parser looks one token ahead: the target is almost always the newest
  // token or the one after it, reached without a division.
  while (ring->fetched < target) {
    ++ring->fetched;
    if (++ring->fetchedSlot == ring->ringSize) ring->fetchedSlot = 0;
    ring->ring[ring->fetchedSlot] = Fetch(ring);
  }
  if (target == ring->fetched) return ring->ring[ring->fetchedSlot];
  // With 8 slots and fetched at 11, indices 4 to 11 are held. Target 4 is 7 behind and comes from
  // slot 4; target 3 is 8 behind, and its slot now holds index 11.
  if (ring->fetched - target >= ring->ringSize) return nullptr;  // fell out of the ring
  return ring->ring[target % ring->ringSize];
}

pANTLR3_COMMON_TOKEN RingGet(pANTLR3_TOKEN_STREAM, ANTLR3_UINT32) {
  return nullptr;
}

pANTLR3_TOKEN_SOURCE RingGetTokenSource(pANTLR3_TOKEN_STREAM ts) {
  return ts->tokenSource;
}

void RingSetTokenSource(pANTLR3_TOKEN_STREAM ts, pANTLR3_TOKEN_SOURCE source) {
  ts->tokenSource = source;
}

pANTLR3_STRING RingToString(pANTLR3_TOKEN_STREAM) {
  return nullptr;
}
pANTLR3_STRING RingToStringSS(pANTLR3_TOKEN_STREAM, ANTLR3_UINT32, ANTLR3_UINT32) {
  return nullptr;
}
pANTLR3_STRING RingToStringTT(pANTLR3_TOKEN_STREAM, pANTLR3_COMMON_TOKEN, pANTLR3_COMMON_TOKEN) {
  return nullptr;
}

void RingConsume(pANTLR3_INT_STREAM is) {
  // Fetches nothing; the loop in RingLT catches up at the next lookahead.
  ++RingOf(is)->position;
}

ANTLR3_UINT32 RingLA(pANTLR3_INT_STREAM is, ANTLR3_INT32 k) {
  pANTLR3_COMMON_TOKEN token = RingLT(static_cast<pANTLR3_TOKEN_STREAM>(is->super), k);
  // A null from RingLT, for k = 0, an index before the start or one that left the ring, becomes
  // the invalid type instead of being dereferenced.
  return token ? token->type : ANTLR3_TOKEN_INVALID;
}

ANTLR3_MARKER RingMark(pANTLR3_INT_STREAM is) {
  RingTokenStream* ring = RingOf(is);
  // A marker is just the current stream index; no tokens are saved or pinned for it.
  ring->lastMarker = ring->position;
  is->lastMarker = ring->position;
  return ring->position;
}

ANTLR3_MARKER RingIndex(pANTLR3_INT_STREAM is) {
  return RingOf(is)->position;
}

// Seeking only records the index in the runtime's stream: the ring cannot go
// back, and the JSON parser never needs it to.
void RingSeek(pANTLR3_INT_STREAM is, ANTLR3_MARKER index) {
  RingOf(is)->commonStream->p = static_cast<ANTLR3_INT32>(index);
}

void RingRewind(pANTLR3_INT_STREAM is, ANTLR3_MARKER marker) {
  // Goes through RingSeek, so `position` stays put and the next RingLT continues from where the
  // parser already was.
  RingSeek(is, marker);
}
void RingRewindLast(pANTLR3_INT_STREAM) {}
void RingRelease(pANTLR3_INT_STREAM, ANTLR3_MARKER) {}
ANTLR3_UINT32 RingSize(pANTLR3_INT_STREAM) {
  return 0;
}

pANTLR3_STRING RingSourceName(pANTLR3_INT_STREAM is) {
  pANTLR3_TOKEN_SOURCE source = static_cast<pANTLR3_TOKEN_STREAM>(is->super)->tokenSource;
  return source ? source->fileName : nullptr;
}

// Debugging variants: tokens keep flowing, nothing is sent to the listener.
ANTLR3_UINT32 RingDebugLA(pANTLR3_INT_STREAM, ANTLR3_INT32) {
  return 0;
}
ANTLR3_MARKER RingDebugMark(pANTLR3_INT_STREAM) {
  return 0;
}
void RingDebugRewind(pANTLR3_INT_STREAM, ANTLR3_MARKER) {}

// Swaps three operations only; RingLT and RingConsume stay installed and work as before.
void RingSetDebugListener(pANTLR3_TOKEN_STREAM ts, pANTLR3_DEBUG_EVENT_LISTENER debugger) {
  ts->debugger = debugger;
  ts->istream->_LA = RingDebugLA;
  ts->istream->mark = RingDebugMark;
  ts->istream->rewind = RingDebugRewind;
}

}  // namespace

RingTokenFactory* CreateRingTokenFactory(pANTLR3_INPUT_STREAM input, int64_t n) {
  // A pool of zero records would make RingNewToken divide by zero.
  if (n <= 0) return nullptr;
  // Allocated with calloc because RingClose uses free, and because zeroed records start without
  // custom data for ReleaseCustom to find.
  auto* factory = static_cast<RingTokenFactory*>(std::calloc(1, sizeof(RingTokenFactory)));
  if (!factory) return nullptr;
  factory->pool = static_cast<pANTLR3_COMMON_TOKEN>(
      std::calloc(static_cast<size_t>(n), sizeof(ANTLR3_COMMON_TOKEN)));
  factory->base.pools =
      static_cast<pANTLR3_COMMON_TOKEN*>(std::calloc(1, sizeof(pANTLR3_COMMON_TOKEN)));
  // One branch serves either failed allocation, since free accepts null.
  if (!factory->pool || !factory->base.pools) {
    std::free(factory->pool);
    std::free(factory->base.pools);
    std::free(factory);
    return nullptr;
  }
  factory->base.pools[0] = factory->pool;
  factory->base.thisPool = 0;
  factory->base.maxPool = 0;
  factory->base.nextToken = 0;
  factory->poolSize = n;
  factory->handedOut = 0;
  // The records are set up once here; RingNewToken hands them out without preparing them again.
  for (int64_t i = 0; i < n; ++i) PrepareToken(factory->pool + i, input);
  PrepareToken(&factory->base.unTruc, input);
  factory->base.input = input;
  factory->base.newToken = RingNewToken;
  factory->base.reset = RingReset;
  factory->base.setInputStream = RingSetInputStream;
  factory->base.close = RingClose;
  return factory;
}

RingTokenStream* CreateRingTokenStream(int64_t n, pANTLR3_TOKEN_SOURCE source) {
  if (n <= 0) return nullptr;
  auto* ring = static_cast<RingTokenStream*>(std::calloc(1, sizeof(RingTokenStream)));
  if (!ring) return nullptr;
  ring->n = n;
  ring->ringSize = 2 * n;
  ring->ring = static_cast<pANTLR3_COMMON_TOKEN*>(
      std::calloc(static_cast<size_t>(ring->ringSize), sizeof(pANTLR3_COMMON_TOKEN)));
  ring->commonStream = antlr3CommonTokenStreamSourceNew(static_cast<ANTLR3_UINT32>(n), source);
  if (!ring->ring || !ring->commonStream) {
    if (ring->commonStream) ring->commonStream->free(ring->commonStream);
    std::free(ring->ring);
    std::free(ring);
    return nullptr;
  }
  ring->firstFetchPending = true;
  ring->position = 0;
  // Nothing is fetched yet; the first RingLT sets both fields to 0 along with slot 0.
  ring->fetched = -1;
  ring->fetchedSlot = -1;

  pANTLR3_COMMON_TOKEN_STREAM cts = ring->commonStream;
  // RingOf depends on this link. Operations not replaced below, such as `free`, remain the
  // runtime's own.
  cts->super = ring;
  pANTLR3_TOKEN_STREAM ts = cts->tstream;
  ts->_LT = RingLT;
  ts->get = RingGet;
  ts->getTokenSource = RingGetTokenSource;
  ts->setTokenSource = RingSetTokenSource;
  ts->toString = RingToString;
  ts->toStringSS = RingToStringSS;
  ts->toStringTT = RingToStringTT;
  ts->setDebugListener = RingSetDebugListener;
  pANTLR3_INT_STREAM is = ts->istream;
  is->consume = RingConsume;
  is->_LA = RingLA;
  is->mark = RingMark;
  is->index = RingIndex;
  is->rewind = RingRewind;
  is->rewindLast = RingRewindLast;
  is->release = RingRelease;
  is->seek = RingSeek;
  is->size = RingSize;
  is->getSourceName = RingSourceName;
  return ring;
}

void DestroyRingTokenStream(RingTokenStream* stream) {
  if (!stream) return;
  if (stream->commonStream) stream->commonStream->free(stream->commonStream);
  // Releases only the array of pointers; the token records belong to whoever made them.
  std::free(stream->ring);
  std::free(stream);
}
