#pragma once
// Digests of same-document References computed by this system instead of the
// signature library, whose enveloped-signature transform makes a list of
// every node of the document and looks each one up in it. Handled are the
// References most signatures carry: URI "" or "#xpointer(/)" with an
// optional enveloped-signature transform, or "#id" without it, then an
// optional Canonical XML 1.0 or Exclusive Canonical XML 1.0 and a SHA-1 or
// SHA-2 digest. The octets are those the library digests; every other
// Reference is left to the library.

#include <functional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "dsig/Canonicalizer.h"

// What a Reference element asks for, when this system can compute it.
struct LDirectReference {
  const xercesc::DOMNode* apex = nullptr;      // the document or the element of the id
  const xercesc::DOMNode* excluded = nullptr;  // the enveloping Signature, or null
  LCanonicalOptions options;
  std::string digest;  // OpenSSL digest name
};

// True with `plan` filled when `reference` (a Reference element of the
// SignedInfo of `signature`) is one this system digests itself.
bool PlanDirectReference(const xercesc::DOMElement* reference, const xercesc::DOMElement* signature,
                         LDirectReference& plan);

// The digest named `digest` (an OpenSSL name) of the octets `write` gives
// its sink; empty when the digest is not available or `write` answers false.
std::vector<unsigned char> DigestOctets(const std::string& digest,
                                        const std::function<bool(LOctetSink&)>& write);

// The digest of the planned octets; empty when the digest is not available.
std::vector<unsigned char> DigestDirectReference(const LDirectReference& plan);

// The Reference elements of the SignedInfo of `signature`, in order.
std::vector<const xercesc::DOMElement*> SignedInfoReferences(const xercesc::DOMElement* signature);

// The one element that carries `id` in an ID, Id or id attribute or in one
// the document type declares as an ID; null for none or several.
const xercesc::DOMElement* FindOnlyElementWithId(const xercesc::DOMDocument* document,
                                                 std::u16string_view id);
