// The library's OpenSSL key classes hand out the RSA, DSA and EC structures
// that OpenSSL 3 declares deprecated; wrapping them needs the old calls.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "dsig/KeyInfoDiagnostics.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <xsec/dsig/DSIGKeyInfoList.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyDSA.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyEC.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyRSA.hpp>
#include <xsec/enc/XSECCryptoException.hpp>

#include "dsig/Base64Text.h"
#include "dsig/CertificateDiagnostics.h"
#include "dsig/DiagnosticFindings.h"
#include "dsig/SignatureKeys.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace {

// The certificate of one Base64 item; null when it is empty or not a certificate.
platform::X509Pointer DecodeCertificate(const XMLCh* base64, bool& decodable) {
  // Tells two failures apart for the caller: it stays false when the Base64 yields no bytes, and
  // is true with a null result when the bytes are not a certificate.
  decodable = false;
  if (!base64 || !*base64) return nullptr;
  std::vector<unsigned char> der;
  try {
    der = DecodeBase64(Utf16ToUtf8(base64));
  } catch (const XSECCryptoException&) {
    return nullptr;
  }
  if (der.empty()) return nullptr;
  decodable = true;
  // d2i_X509 moves the pointer it is given past the bytes it has read, so it gets a copy of the
  // address.
  const unsigned char* cursor = der.data();
  platform::X509Pointer certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // Bytes that do not parse leave entries in the error queue; they are dropped, because the null
  // result already tells the caller.
  ERR_clear_error();
  return certificate;
}

}  // namespace

std::vector<platform::X509Pointer> KeyInfoCertificates(const DSIGSignature* signature) {
  std::vector<platform::X509Pointer> certificates;
  const DSIGKeyInfoList* list = signature ? signature->getKeyInfoList() : nullptr;
  if (!list) return certificates;
  for (DSIGKeyInfoList::size_type i = 0; i < list->getSize(); ++i) {
    const DSIGKeyInfo* item = list->item(i);
    // The type test is what makes the static_cast below valid.
    if (!item || item->getKeyInfoType() != DSIGKeyInfo::KEYINFO_X509) continue;
    const auto* x509 = static_cast<const DSIGKeyInfoX509*>(item);
    for (int c = 0; c < x509->getCertificateListSize(); ++c) {
      bool decodable = false;
      // The reason for a failure is of no interest here, so undecodable items are passed over
      // without a finding; AppendKeyInfoDiagnostics decodes them again and reports them.
      if (platform::X509Pointer certificate =
              DecodeCertificate(x509->getCertificateItem(c), decodable)) {
        certificates.push_back(std::move(certificate));
      }
    }
  }
  return certificates;
}

bool AppendKeyInfoDiagnostics(DSIGSignature* signature, LValidateResults* results,
                              std::u16string_view xpath, platform::X509Pointer& signer) {
  if (!signature) return false;
  const DSIGKeyInfoList* list = signature->getKeyInfoList();
  // A signature without a KeyInfo list counts as size 0: the finding then says 0 items, the loop
  // does not run and the result is false.
  const std::size_t size = list ? list->getSize() : 0;
  AppendDiagnosticFinding(results, kValidateResultMessage,
                          FormatText(u"KeyInfo diagnostics: found %d KeyInfo item(s).", size),
                          xpath);
  // Every embedded certificate helps to find the issuers of the others.
  const std::vector<platform::X509Pointer> embedded = KeyInfoCertificates(signature);
  // These pointers are borrowed from embedded, which must stay alive and unchanged until the loop
  // has ended.
  std::vector<const X509*> helpers;
  for (const platform::X509Pointer& certificate : embedded) helpers.push_back(certificate.get());

  for (std::size_t i = 0; i < size; ++i) {
    const DSIGKeyInfo* item = list->item(i);
    if (!item) continue;
    // An RSA KeyValue is only reported. No key is taken from it, so a KeyInfo holding nothing else
    // ends in false.
    if (item->getKeyInfoType() == DSIGKeyInfo::KEYINFO_VALUE_RSA) {
      AppendDiagnosticFinding(results, kValidateResultMessage,
                              u"KeyInfo diagnostics: RSA KeyValue is present.", xpath);
      continue;
    }
    if (item->getKeyInfoType() != DSIGKeyInfo::KEYINFO_X509) continue;
    const auto* x509 = static_cast<const DSIGKeyInfoX509*>(item);
    AppendDiagnosticFinding(
        results, kValidateResultMessage,
        FormatText(u"KeyInfo diagnostics: X509Data contains %d certificate item(s).",
                   x509->getCertificateListSize()),
        xpath);
    for (int c = 0; c < x509->getCertificateListSize(); ++c) {
      const XMLCh* text = x509->getCertificateItem(c);
      // An empty item was included in the number reported above but gets no finding of its own.
      if (!text || !*text) continue;
      bool decodable = false;
      // The item is parsed a second time, apart from embedded, so that this object can be handed
      // over to signer while the helpers keep pointing to theirs.
      platform::X509Pointer certificate = DecodeCertificate(text, decodable);
      if (!decodable) {
        AppendDiagnosticFinding(results, kValidateResultWarning,
                                u"Unable to decode X509Certificate from KeyInfo.", xpath);
        continue;
      }
      if (!certificate) {
        AppendDiagnosticFinding(
            results, kValidateResultWarning,
            u"Unable to create certificate context from KeyInfo X509Certificate.", xpath);
        continue;
      }
      // The certificate is described before its key is tried, so one without a usable key still
      // appears in the findings.
      AppendCertificateDiagnostics(certificate.get(), helpers, results, xpath,
                                   u"Embedded KeyInfo X509Certificate");
      std::u16string error;
      std::unique_ptr<XSECCryptoKey> key =
          CreatePublicXSecCryptoKeyFromCertificate(certificate.get(), error);
      // Without a usable key the search goes on with the next item. If a KeyInfo holds two
      // certificates and only the second gives a key, the second becomes the signer.
      if (!key) continue;
      AppendDiagnosticFinding(
          results, kValidateResultMessage,
          u"Key resolution: using public key from embedded KeyInfo X509Certificate.", xpath);
      // The signature takes over the key and deletes it, so the unique_ptr has to let go of it.
      signature->setSigningKey(key.release());
      signer = std::move(certificate);
      // The first usable certificate ends both loops; the items after it are neither described nor
      // tried.
      return true;
    }
  }
  // On this path signer and the signing key of the signature have not been touched.
  return false;
}

platform::EVPKeyPointer PublicKeyOf(const XSECCryptoKey* key) {
  platform::EVPKeyPointer result(EVP_PKEY_new());
  if (!key || !result) return nullptr;
  bool set = false;
  // The class of the key object decides which branch runs, and each branch also needs the OpenSSL
  // structure inside to be present. A key of another class matches none and gives null.
  if (const auto* rsa = dynamic_cast<const OpenSSLCryptoKeyRSA*>(key);
      rsa && rsa->getOpenSSLRSA()) {
    // The set1 calls raise the reference count of the structure instead of copying it, so the
    // result stays valid after the library's key object is gone. They take a non-const pointer,
    // hence the cast.
    set = EVP_PKEY_set1_RSA(result.get(), const_cast<RSA*>(rsa->getOpenSSLRSA())) == 1;
  } else if (const auto* dsa = dynamic_cast<const OpenSSLCryptoKeyDSA*>(key);
             dsa && dsa->getOpenSSLDSA()) {
    set = EVP_PKEY_set1_DSA(result.get(), const_cast<DSA*>(dsa->getOpenSSLDSA())) == 1;
  } else if (const auto* ec = dynamic_cast<const OpenSSLCryptoKeyEC*>(key);
             ec && ec->getOpenSSLEC()) {
    set = EVP_PKEY_set1_EC_KEY(result.get(), const_cast<EC_KEY*>(ec->getOpenSSLEC())) == 1;
  }
  ERR_clear_error();
  // If nothing was set, the empty EVP_PKEY is freed with result and the caller gets null.
  return set ? std::move(result) : nullptr;
}
