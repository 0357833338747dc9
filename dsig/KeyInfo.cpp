// The library's OpenSSL key classes hand out the RSA and DSA structures that
// OpenSSL 3 declares deprecated; reading their numbers needs the old getters.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "dsig/KeyInfo.h"

#include <openssl/bn.h>
#include <openssl/dsa.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <string>
#include <vector>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyDSA.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyRSA.hpp>
#include <xsec/enc/XSECCryptoException.hpp>

#include "dsig/Base64Text.h"
#include "dsig/CertificateNames.h"
#include "dsig/WinCNGCryptoKeyRSA.h"
#include "foundation/StringConvert.h"

namespace {

std::u16string Base64OfNumber(const BIGNUM* number) {
  // The exception ends in AppendKeyInfoFromKey, which answers it with false.
  if (!number) throw XSECCryptoException(XSECCryptoException::GeneralError, "missing key value");
  // A zero has no bytes: it is written as one zero byte.
  const int length = BN_num_bytes(number);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max(length, 1)), 0);
  // The bytes come out most significant first and without leading zeros, as KeyValue needs them:
  // 65537 becomes 01 00 01 and then "AQAB". For zero nothing is written, and the prepared zero
  // byte gives "AA==".
  BN_bn2bin(number, bytes.data());
  return Utf8ToUtf16(EncodeBase64(bytes.data(), bytes.size()));
}

std::u16string Base64OfLittleEndian(const std::vector<unsigned char>& bytes) {
  // An empty number is refused just as a null BIGNUM is above, so no empty element gets into the
  // KeyValue.
  if (bytes.empty())
    throw XSECCryptoException(XSECCryptoException::GeneralError, "missing key value");
  return Utf8ToUtf16(EncodeBase64BigNumber(bytes));
}

// Writes the KeyValue of an RSA key; false for a key class whose numbers
// cannot be read.
bool AppendRSAKeyValue(XSECCryptoKey* key, DSIGSignature* signature) {
  std::u16string modulus;
  std::u16string exponent;
  if (auto* ours = dynamic_cast<WinCNGCryptoKeyRSA*>(key)) {
    // The numbers may not have been exported yet. If they are still empty afterwards, the
    // conversion below throws.
    if (ours->Modulus().empty() || ours->Exponent().empty()) ours->ExportPublicKey();
    modulus = Base64OfLittleEndian(ours->Modulus());
    exponent = Base64OfLittleEndian(ours->Exponent());
  } else if (auto* library = dynamic_cast<OpenSSLCryptoKeyRSA*>(key)) {
    const RSA* rsa = library->getOpenSSLRSA();
    if (!rsa) return false;
    const BIGNUM* n = nullptr;
    const BIGNUM* e = nullptr;
    // The numbers still belong to the RSA structure and must not be freed here. The private
    // exponent is not asked for.
    RSA_get0_key(rsa, &n, &e, nullptr);
    modulus = Base64OfNumber(n);
    exponent = Base64OfNumber(e);
  } else {
    return false;
  }
  // Both numbers are converted before this call, so a missing one throws while the signature still
  // has no KeyValue.
  signature->appendRSAKeyValue(modulus.c_str(), exponent.c_str());
  return true;
}

bool AppendDSAKeyValue(XSECCryptoKey* key, DSIGSignature* signature) {
  auto* library = dynamic_cast<OpenSSLCryptoKeyDSA*>(key);
  if (!library || !library->getOpenSSLDSA()) return false;
  const DSA* dsa = library->getOpenSSLDSA();
  const BIGNUM* p = nullptr;
  const BIGNUM* q = nullptr;
  const BIGNUM* g = nullptr;
  const BIGNUM* y = nullptr;
  // Parameters that the key lacks come back as null and make Base64OfNumber throw. As with RSA,
  // all conversions precede the append.
  DSA_get0_pqg(dsa, &p, &q, &g);
  DSA_get0_key(dsa, &y, nullptr);
  const std::u16string P = Base64OfNumber(p);
  const std::u16string Q = Base64OfNumber(q);
  const std::u16string G = Base64OfNumber(g);
  const std::u16string Y = Base64OfNumber(y);
  signature->appendDSAKeyValue(P.c_str(), Q.c_str(), G.c_str(), Y.c_str());
  return true;
}

}  // namespace

bool AppendKeyInfoFromKey(XSECCryptoKey* key, const X509* certificate, DSIGSignature* signature,
                          bool addX509Data, bool addKeyName, std::u16string_view keyName) {
  if (!signature) return false;
  // The library takes a zero-terminated string, which a view need not be; hence the copy.
  if (addKeyName) signature->appendKeyName(std::u16string(keyName).c_str());
  if (addX509Data && certificate) {
    DSIGKeyInfoX509* x509 = signature->appendX509Data();
    const std::u16string subject = CertNameBlobToString(X509_get_subject_name(certificate));
    const std::u16string issuer = CertNameBlobToString(X509_get_issuer_name(certificate));
    const std::u16string serial = CertificateSerialNumberText(certificate);
    x509->setX509SubjectName(subject.c_str());
    x509->setX509IssuerSerial(issuer.c_str(), serial.c_str());
    unsigned char* der = nullptr;
    // With a null target pointer OpenSSL allocates the buffer itself, which is why it is released
    // with OPENSSL_free below. If the encoding fails, the subject name and issuer serial stay in
    // the X509Data without a certificate item.
    const int length = i2d_X509(certificate, &der);
    if (length > 0) {
      const std::u16string text = Utf8ToUtf16(EncodeBase64(der, static_cast<std::size_t>(length)));
      x509->appendX509Certificate(text.c_str());
    }
    OPENSSL_free(der);
    // A failed encoding leaves entries in the error queue of the thread, which a later OpenSSL
    // check could take for its own.
    ERR_clear_error();
  }
  // The key name and X509Data are already appended here. False therefore means only that no
  // KeyValue was written, not that the signature is unchanged.
  if (!key) return false;
  try {
    // Only types that include the public part are served; a key holding just the private part ends
    // in the default branch.
    switch (key->getKeyType()) {
      case XSECCryptoKey::KEY_RSA_PUBLIC:
      case XSECCryptoKey::KEY_RSA_PAIR:
        return AppendRSAKeyValue(key, signature);
      case XSECCryptoKey::KEY_DSA_PUBLIC:
      case XSECCryptoKey::KEY_DSA_PAIR:
        return AppendDSAKeyValue(key, signature);
      default:
        return false;
    }
  } catch (const XSECCryptoException&) {
    ERR_clear_error();
    return false;
  }
}
