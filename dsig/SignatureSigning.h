#pragma once
// Signing without the library's node list of the whole document: the
// References that name the whole document are digested by the same walk
// verification uses; the library hashes every other Reference and signs the
// canonical SignedInfo.

#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>

// What DSIGSignature::sign does for `signature`, whose element is
// `signatureElement` and whose signing key is `key`: the DigestValue of each
// Reference in order, then the SignatureValue. Throws the library's
// exceptions as sign() does. With `documentDigest`, the document was read
// without a DOM and `signatureElement` stands in a copy of its document
// element: the References to the whole document take that digest, and every
// other Reference is refused, as is a signature only the library can sign.
void SignSignature(DSIGSignature& signature, xercesc::DOMElement* signatureElement,
                   const XSECCryptoKey& key,
                   const std::vector<unsigned char>* documentDigest = nullptr);
