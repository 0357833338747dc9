#pragma once
// Signing without the library's node list of the whole document: the
// References that name the whole document are digested by the same walk
// verification uses; the library hashes every other Reference and signs the
// canonical SignedInfo.

#include <xercesc/dom/DOMElement.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>

// What DSIGSignature::sign does for `signature`, whose element is
// `signatureElement` and whose signing key is `key`: the DigestValue of each
// Reference in order, then the SignatureValue. Throws the library's
// exceptions as sign() does.
void SignSignature(DSIGSignature& signature, xercesc::DOMElement* signatureElement,
                   const XSECCryptoKey& key);
