#pragma once
// A token factory and a token stream for the ANTLR 3 runtime whose memory does
// not grow with the input. The runtime's own factory keeps every token it ever
// made and its common token stream records every token in a vector; these
// reuse a fixed set instead:
//  - the ring factory hands out N token records in turn, so a token stays
//    valid only until N further tokens have been made (whitespace included);
//  - the ring stream keeps the last 2N visible tokens, fetches on demand,
//    drops hidden tokens, and offers no random access or text rendering.
// Consumers must read a token's text and position before asking for N more
// tokens; the JSON parser reads each token right after matching it.

#include <antlr3.h>

#include <cstdint>

// A token factory in the runtime's layout followed by the ring's own fields.
struct RingTokenFactory {
  ANTLR3_TOKEN_FACTORY base;  // must stay first: the runtime sees only this
  pANTLR3_COMMON_TOKEN pool;  // N token records in one block
  int64_t poolSize;           // N
  int64_t handedOut;          // tokens made so far
};

struct RingTokenStream {
  pANTLR3_COMMON_TOKEN_STREAM commonStream;  // owned; its operations are ours
  pANTLR3_COMMON_TOKEN* ring;                // 2N slots: slot i % 2N holds stream index i
  int64_t position;                          // stream index of LT(1)
  int64_t fetched;                           // highest stream index fetched
  int64_t n;
  int64_t ringSize;  // 2N
  bool firstFetchPending;
  bool endSeen;         // the source delivered the end of the input
  int64_t fetchedSlot;  // fetched % ringSize, kept without division
  ANTLR3_MARKER lastMarker;
};

// Null when memory runs out. The lexer closes the factory when it is freed.
RingTokenFactory* CreateRingTokenFactory(pANTLR3_INPUT_STREAM input, int64_t n);
// A stream over the token source (the lexer's); null when memory runs out.
RingTokenStream* CreateRingTokenStream(int64_t n, pANTLR3_TOKEN_SOURCE source);
// Frees the common token stream, the ring and the record; null is ignored.
void DestroyRingTokenStream(RingTokenStream* stream);
