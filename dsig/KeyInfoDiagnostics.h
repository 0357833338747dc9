#pragma once
// The KeyInfo of a loaded signature: what it holds, the verification key it
// gives, and the signer that key stands for.

#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <vector>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>

#include "foundation/LValidateResults.h"
#include "platform/CertificateStore.h"

// The certificates of every X509Data of the signature's KeyInfo, in order;
// items that are not Base64 of a certificate are left out.
std::vector<platform::X509Pointer> KeyInfoCertificates(const DSIGSignature* signature);

// Describes the KeyInfo (findings with `xpath`) and gives the signature the
// public key of the first embedded certificate that has one; that
// certificate goes to `signer`. False when no key was set.
bool AppendKeyInfoDiagnostics(DSIGSignature* signature, LValidateResults* results,
                              std::u16string_view xpath, platform::X509Pointer& signer);

// The OpenSSL key inside one of the library's public key objects (RSA, DSA,
// EC); null for others.
platform::EVPKeyPointer PublicKeyOf(const XSECCryptoKey* key);
