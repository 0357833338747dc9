#pragma once
// The KeyInfo of a signature: the key name, the certificate's X509Data and
// the public key's KeyValue.

#include <openssl/x509.h>

#include <string_view>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>

// Appends to the signature's KeyInfo, in this order: KeyName (the key name,
// also an empty one) when `addKeyName`; X509Data with the subject name, the
// issuer and serial number and the certificate when `addX509Data` and a
// certificate is given; KeyValue for an RSA or DSA key with public values
// (numbers of any length). True when a KeyValue was written; false for other
// keys and when the key's values cannot be read.
bool AppendKeyInfoFromKey(XSECCryptoKey* key, const X509* certificate, DSIGSignature* signature,
                          bool addX509Data, bool addKeyName, std::u16string_view keyName);
