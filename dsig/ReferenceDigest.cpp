/*
 * Decides whether a same-document Reference of an XML signature can be digested here, and digests
 * it. PlanDirectReference reads the URI, the transforms and the digest method into an
 * LDirectReference, and answers false for a form it does not handle. DigestDirectReference then
 * streams the canonical octets of that plan through a DigestSink into OpenSSL. The plan holds bare
 * pointers into the DOM, so the document has to stay alive and unchanged between the two calls.
 * Failure shows as a false answer or an empty digest, without an error text.
 */
#include "dsig/ReferenceDigest.h"

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <string_view>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "dsig/SignatureNamespaces.h"

using namespace xercesc;

namespace {

constexpr std::u16string_view kExclusiveNamespace = u"http://www.w3.org/2001/10/xml-exc-c14n#";

// The search begins at `element` itself, so a caller that wants the next match passes the sibling
// after the last one. Null gives null, which lets lookups be chained without checks between them.
const DOMElement* NextSignatureElement(const DOMElement* element, std::u16string_view localName) {
  for (; element; element = element->getNextElementSibling()) {
    if (Text(element->getNamespaceURI()) == kSignatureNamespace &&
        Text(element->getLocalName()) == localName)
      return element;
  }
  return nullptr;
}

const DOMElement* FirstSignatureChild(const DOMElement* parent, std::u16string_view localName) {
  return parent ? NextSignatureElement(parent->getFirstElementChild(), localName) : nullptr;
}

struct DigestRow {
  std::u16string_view uri;
  const char* name;
};
// A method outside this table, such as MD5, leaves the plan without a digest name, and
// PlanDirectReference refuses the Reference.
constexpr DigestRow kDigests[] = {
    {u"http://www.w3.org/2000/09/xmldsig#sha1", "SHA1"},
    {u"http://www.w3.org/2001/04/xmldsig-more#sha224", "SHA224"},
    {u"http://www.w3.org/2001/04/xmlenc#sha256", "SHA256"},
    {u"http://www.w3.org/2001/04/xmldsig-more#sha384", "SHA384"},
    {u"http://www.w3.org/2001/04/xmlenc#sha512", "SHA512"},
};

// An attribute the DOM knows as an ID counts under whatever name; any other counts only without a
// namespace and when spelled ID, Id or id. An xml:id thus counts only if isId says so.
bool CarriesIdAttribute(const DOMElement* element, std::u16string_view id) {
  const DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
    const auto* attribute = static_cast<const DOMAttr*>(attributes->item(i));
    if (Text(attribute->getValue()) != id) continue;
    if (attribute->isId()) return true;
    if (!Text(attribute->getNamespaceURI()).empty()) continue;
    const std::u16string_view name = Text(attribute->getName());
    if (name == u"ID" || name == u"Id" || name == u"id") return true;
  }
  return false;
}

// The prefixes of an InclusiveNamespaces PrefixList, separated by white space.
std::vector<std::u16string> PrefixList(const DOMElement* transform) {
  std::vector<std::u16string> prefixes;
  for (const DOMElement* child = transform->getFirstElementChild(); child;
       child = child->getNextElementSibling()) {
    if (Text(child->getNamespaceURI()) != kExclusiveNamespace ||
        Text(child->getLocalName()) != u"InclusiveNamespaces")
      continue;
    const std::u16string_view list = Text(child->getAttribute(u"PrefixList"));
    std::size_t at = 0;
    // For "a", two spaces and "b", the second round finds an empty word at index 2 and drops it,
    // so runs of white space add no prefix.
    while (at < list.size()) {
      const std::size_t end = list.find_first_of(u" \t\r\n", at);
      const std::u16string_view word =
          list.substr(at, end == std::u16string_view::npos ? end : end - at);
      if (!word.empty()) prefixes.emplace_back(word);
      if (end == std::u16string_view::npos) break;
      at = end + 1;
    }
  }
  return prefixes;
}

class DigestSink : public LOctetSink {
public:
  explicit DigestSink(EVP_MD_CTX* context) : context_(context) {}
  void Write(const char* bytes, std::size_t size) override {
    // Write has no result to return, so a failed update is remembered and DigestOctets checks it
    // before it hands out a digest.
    if (EVP_DigestUpdate(context_, bytes, size) != 1) failed = true;
  }
  bool failed = false;

private:
  EVP_MD_CTX* context_;
};

}  // namespace

// Only direct children of SignedInfo are walked, so a Reference nested deeper is not listed. A
// null signature or a missing SignedInfo gives an empty list.
std::vector<const DOMElement*> SignedInfoReferences(const DOMElement* signature) {
  std::vector<const DOMElement*> references;
  const DOMElement* signedInfo = FirstSignatureChild(signature, u"SignedInfo");
  for (const DOMElement* reference = FirstSignatureChild(signedInfo, u"Reference"); reference;
       reference = NextSignatureElement(reference->getNextElementSibling(), u"Reference")) {
    references.push_back(reference);
  }
  return references;
}

// Walks the tree in document order without recursion, so deep nesting costs no stack. The walk
// goes on after the first match, because an id carried by two elements is ambiguous and must not
// resolve to the first of them.
const DOMElement* FindOnlyElementWithId(const DOMDocument* document, std::u16string_view id) {
  if (!document || id.empty()) return nullptr;
  const DOMElement* found = nullptr;
  const DOMNode* node = document->getDocumentElement();
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        CarriesIdAttribute(static_cast<const DOMElement*>(node), id)) {
      if (found) return nullptr;
      found = static_cast<const DOMElement*>(node);
    }
    // Down to the first child if there is one, otherwise up until a node has a next sibling.
    // Climbing past the document gives null, which ends the outer loop.
    if (const DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->getNextSibling()) node = node->getParentNode();
    if (node) node = node->getNextSibling();
  }
  return found;
}

bool PlanDirectReference(const DOMElement* reference, const DOMElement* signature,
                         LDirectReference& plan) {
  if (!reference || !signature) return false;
  // The attribute node tells a missing URI, which is refused, from an empty one, which means the
  // whole document; getAttribute would give empty text for both.
  const DOMAttr* uriAttribute = reference->getAttributeNodeNS(nullptr, u"URI");
  if (!uriAttribute) return false;
  const std::u16string_view uri = Text(uriAttribute->getValue());
  const DOMDocument* document = reference->getOwnerDocument();
  // A same-document URI without an XPointer gives the node set without
  // comments, whatever the canonicalization after it keeps. The XPointer of
  // the root keeps them, but the library's enveloped-signature transform and
  // its conversion of a node set to octets drop them again; after a
  // canonicalization with comments the library's octets are its own.
  plan.options = LCanonicalOptions();
  plan.excluded = nullptr;
  const bool rootPointer = uri == u"#xpointer(/)";
  // "#abc" looks up the id "abc"; a lone "#" finds nothing because its id is empty. A parenthesis
  // marks an XPointer such as "#xpointer(id('abc'))", which is not looked up here.
  if (uri.empty() || rootPointer) {
    plan.apex = document;
  } else if (uri[0] == u'#' && uri.find(u'(') == std::u16string_view::npos) {
    plan.apex = FindOnlyElementWithId(document, uri.substr(1));
  }
  if (!plan.apex) return false;

  const DOMElement* transforms = FirstSignatureChild(reference, u"Transforms");
  const DOMElement* transform = FirstSignatureChild(transforms, u"Transform");
  if (transform && Text(transform->getAttribute(u"Algorithm")) ==
                       u"http://www.w3.org/2000/09/xmldsig#enveloped-signature") {
    // The library renders the namespaces of an element's node set after
    // this transform in its own way: only the whole document is read here.
    if (plan.apex != document) return false;
    plan.excluded = signature;
    transform = NextSignatureElement(transform->getNextElementSibling(), u"Transform");
  }
  // At most one more transform is accepted, and it has to be a canonicalization: a second
  // enveloped-signature, or a Transform after the canonicalization, is refused.
  if (transform) {
    const std::u16string_view algorithm = Text(transform->getAttribute(u"Algorithm"));
    if (algorithm == u"http://www.w3.org/2001/10/xml-exc-c14n#" ||
        algorithm == u"http://www.w3.org/2001/10/xml-exc-c14n#WithComments") {
      plan.options.exclusive = true;
      plan.options.inclusivePrefixes = PrefixList(transform);
    } else if (algorithm != u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315" &&
               algorithm != u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments") {
      return false;
    }
    if (rootPointer && algorithm.ends_with(u"#WithComments")) return false;
    if (NextSignatureElement(transform->getNextElementSibling(), u"Transform")) return false;
  }

  const DOMElement* method =
      transforms ? NextSignatureElement(transforms->getNextElementSibling(), u"DigestMethod")
                 : FirstSignatureChild(reference, u"DigestMethod");
  if (!method) return false;
  const std::u16string_view digest = Text(method->getAttribute(u"Algorithm"));
  plan.digest.clear();
  for (const DigestRow& row : kDigests) {
    if (row.uri == digest) plan.digest = row.name;
  }
  return !plan.digest.empty();
}

std::vector<unsigned char> DigestOctets(const std::string& digest,
                                        const std::function<bool(LOctetSink&)>& write) {
  const EVP_MD* md = EVP_get_digestbyname(digest.c_str());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!md || !context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return {};
  DigestSink sink(context.get());
  // When `write` answers false the hash state is dropped, so that a digest of only part of the
  // octets is not returned.
  if (!write(sink)) return {};
  // Room for the largest digest OpenSSL has, cut afterwards to the length it reports: 32 bytes for
  // SHA256.
  std::vector<unsigned char> value(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (sink.failed || EVP_DigestFinal_ex(context.get(), value.data(), &size) != 1) return {};
  value.resize(size);
  return value;
}

// Expects a plan that PlanDirectReference accepted. The callback always answers true, so an empty
// result comes from the digest and not from the canonicalization.
std::vector<unsigned char> DigestDirectReference(const LDirectReference& plan) {
  return DigestOctets(plan.digest, [&](LOctetSink& sink) {
    CanonicalizeSubtree(plan.apex, plan.excluded, plan.options, sink);
    return true;
  });
}
