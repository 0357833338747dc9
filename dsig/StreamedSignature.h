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

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

#include "dsig/Canonicalizer.h"
#include "platform/InputFile.h"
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

// Signing input for an enveloped signature of the whole document, placed as
// the last child of the document element, without a DOM of the document.
// The document element is copied without its children into a small DOM, with
// its namespace declarations and xml:* attributes (what the canonical
// SignedInfo sees of it), for the Signature to be built in. The document's
// canonical form is digested from its parse events, read as
// ParseXMLFileToDOM reads them, and the signed document is the input's own
// bytes with the serialized Signature inserted before the end tag of the
// document element, where the DOM would hold it. Files this cannot be done
// for exactly are left to the DOM: an encoding other than UTF-8, an empty
// document element, a document that already holds a Signature element,
// defaulted prefixed attributes, any error.
class LStreamedSigningInput {
public:
  // Reads the start tag of the document element of the file at `path`;
  // false for a file this road is not for.
  bool Open(std::u16string_view path);
  // The copy of the document element (after Open).
  xercesc::DOMDocument* Document() const { return document_.get(); }
  // Reads the whole file: the digest named `digest` (an OpenSSL name) of its
  // canonical form, and where the Signature goes. Empty for a file this road
  // is not for after all, or one that changed since Open.
  std::vector<unsigned char> Digest(const LCanonicalOptions& options, const std::string& digest);
  // Hands the file's bytes, with `signature` (UTF-8) inserted at the place
  // Digest found, to `write` in blocks. False with `error` when the file
  // cannot be read or changed since Open, or `write` answered false.
  bool Write(std::string_view signature, const std::function<bool(std::string_view)>& write,
             std::string& error);

private:
  platform::InputFile input_;
  struct stat opened_ {};
  std::string pinned_;
  LDOMDocumentPtr document_;
  std::string rootName_;             // the qualified name of the document element, UTF-8
  std::uint64_t byteOrderMark_ = 0;  // its size in bytes
  std::uint64_t insertAt_ = 0;
};
