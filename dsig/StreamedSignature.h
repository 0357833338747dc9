#pragma once
// Verification input for the commonest signature without a DOM of the whole
// document: exactly one Signature element, inside the document element,
// whose SignedInfo holds one Reference to the whole document ("" or
// "#xpointer(/)") with the enveloped-signature transform, an optional
// Canonical XML 1.0 or Exclusive Canonical XML 1.0 and a SHA-1 or SHA-2
// digest. One pass over the file keeps the Signature element in a small
// DOM, under copies of its ancestors that carry their namespace declarations
// and xml:* attributes (what the canonical SignedInfo sees of them); a second
// pass canonicalizes the document's parse events straight into the digest,
// leaving the Signature element out. Both passes read the file as
// ParseXMLFileToDOM does, with its bounds, so the digest is that of the DOM.

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

#include "dsig/Canonicalizer.h"
#include "xml/parsers/DOMPositions.h"

struct LStreamedSignature {
  LDOMDocumentPtr document;                  // the Signature element and copies of its ancestors
  xercesc::DOMElement* signature = nullptr;  // in `document`
  std::u16string locationPath;               // of the Signature element in the file
  // Namespace declarations of the signature namespaces in the file.
  int declarations = 0;
  std::vector<unsigned char> digest;  // of the document, for the one Reference
};

// True with `read` filled when the file at `path` holds a signature of that
// shape. False for every other file, also one that cannot be read or parsed
// or that changed between the passes: the DOM of the whole document decides
// those and says what is wrong in its own words.
bool ReadStreamedSignature(std::u16string_view path, LStreamedSignature& read);

// Writes the canonical form of the document in the file at `path`, read as
// parse events as ParseXMLFileToDOM reads it, without the subtrees of its
// Signature elements (of either signature namespace), and counts those in
// `signatures`. False, with part of the octets written, when the file cannot
// be read so without an error.
bool CanonicalizeXMLFile(std::u16string_view path, const LCanonicalOptions& options,
                         LOctetSink& sink, int& signatures);
