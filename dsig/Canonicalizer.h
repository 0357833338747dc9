#pragma once
// Canonical XML 1.0 and Exclusive Canonical XML 1.0 of a DOM document or
// element subtree, written straight to a sink as UTF-8 octets. One element
// subtree may be left out (the signature of an enveloped-signature
// transform): it is skipped as the walk reaches it, so no list of the nodes
// that remain is ever made.

#include <cstddef>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

struct LCanonicalOptions {
  bool comments = false;
  bool exclusive = false;
  // Exclusive only: prefixes rendered as inclusive canonicalization would
  // ("#default" for the default namespace).
  std::vector<std::u16string> inclusivePrefixes;
};

class LOctetSink {
public:
  virtual void Write(const char* bytes, std::size_t size) = 0;

protected:
  ~LOctetSink() = default;
};

// Writes the canonical form of `apex` (a document or an element) without the
// subtree of `excluded` (may be null).
void CanonicalizeSubtree(const xercesc::DOMNode* apex, const xercesc::DOMNode* excluded,
                         const LCanonicalOptions& options, LOctetSink& sink);
