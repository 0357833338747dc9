#pragma once
// Canonical XML 1.0 and Exclusive Canonical XML 1.0 of a DOM document or
// element subtree, written straight to a sink as UTF-8 octets. One element
// subtree may be left out (the signature of an enveloped-signature
// transform): it is skipped as the walk reaches it, so no list of the nodes
// that remain is ever made. The same octets of a whole document also come
// from its parse events, without a DOM.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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

// The octets CanonicalizeSubtree writes for a document node, of a whole
// document read as a stream of parse events, without a DOM. The caller
// leaves out the events of an excluded subtree itself.
class LEventCanonicalizer {
public:
  struct Attribute {
    std::u16string_view qualifiedName;
    std::u16string_view namespaceURI;  // empty for none
    std::u16string_view localName;
    std::u16string_view value;
  };

  LEventCanonicalizer(const LCanonicalOptions& options, LOctetSink& sink);
  ~LEventCanonicalizer();
  LEventCanonicalizer(const LEventCanonicalizer&) = delete;
  LEventCanonicalizer& operator=(const LEventCanonicalizer&) = delete;

  // Namespace declarations come among the attributes, named "xmlns" or
  // "xmlns:prefix".
  void StartElement(std::u16string_view qualifiedName, std::span<const Attribute> attributes);
  void EndElement(std::u16string_view qualifiedName);
  // Text, CDATA sections and white space of element content alike.
  void Characters(std::u16string_view text);
  void Comment(std::u16string_view text);
  void ProcessingInstruction(std::u16string_view target, std::u16string_view data);
  // Hands the octets still buffered to the sink.
  void Finish();

private:
  struct State;
  std::unique_ptr<State> state_;
};
