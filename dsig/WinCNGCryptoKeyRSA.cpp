/*
 * Signs and verifies RSA signatures with PKCS#1 version 1.5 padding through OpenSSL, taking a
 * finished hash and Base64 signature text from the caller. Both directions build a fresh context
 * with PKCS1Context, so no operation state survives between calls. Errors leave through Raise as
 * an exception, or as false or 0, with OpenSSL's error queue emptied. Modulus and exponent are
 * kept apart from the OpenSSL keys: the load methods and ExportPublicKey fill them, but signing
 * and verifying use only the OpenSSL keys, so a key with nothing but loaded numbers cannot verify.
 */
#include "dsig/WinCNGCryptoKeyRSA.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/XSECCryptoException.hpp>

#include "dsig/Base64Text.h"

namespace {

struct PKeyContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using PKeyContextPointer = std::unique_ptr<EVP_PKEY_CTX, PKeyContextDeleter>;
struct BignumDeleter {
  void operator()(BIGNUM* number) const { BN_free(number); }
};
using BignumPointer = std::unique_ptr<BIGNUM, BignumDeleter>;

// OpenSSL's error queue belongs to the thread, so entries left in it could be mistaken for the
// failure of a later, unrelated call. Being noreturn, this may end a function that returns a
// value, as in the default case below.
[[noreturn]] void Raise(const char* text, XSECCryptoException::XSECCryptoExceptionType type =
                                              XSECCryptoException::RSAError) {
  ERR_clear_error();
  throw XSECCryptoException(type, text);
}

// The digests the key signs with: SHA-1, MD5 and SHA-2 256, 384 and 512.
const EVP_MD* DigestOfHashMethod(XSECCryptoHash::HashType type) {
  switch (type) {
    case XSECCryptoHash::HASH_SHA1:
      return EVP_sha1();
    case XSECCryptoHash::HASH_MD5:
      return EVP_md5();
    case XSECCryptoHash::HASH_SHA256:
      return EVP_sha256();
    case XSECCryptoHash::HASH_SHA384:
      return EVP_sha384();
    case XSECCryptoHash::HASH_SHA512:
      return EVP_sha512();
    default:
      Raise(
          "WinCAPI:RSA Unsupported hash algorithm for RSA sign - only MD5, SHA-1 or SHA-2 (256, "
          "384, 512) supported");
  }
}

// Ownership moves from the unique pointer to a shared one, which lets clone() share the key. A
// null key gives a shared pointer that tests as null, and freeing null does nothing.
std::shared_ptr<EVP_PKEY> Shared(platform::EVPKeyPointer key) {
  return std::shared_ptr<EVP_PKEY>(key.release(), [](EVP_PKEY* k) { EVP_PKEY_free(k); });
}

// A context for PKCS#1 version 1.5 over `digest`; null when OpenSSL refuses.
PKeyContextPointer PKCS1Context(EVP_PKEY* key, const EVP_MD* digest, bool signing) {
  PKeyContextPointer context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context) return nullptr;
  const int started =
      signing ? EVP_PKEY_sign_init(context.get()) : EVP_PKEY_verify_init(context.get());
  // The operation must be started before these settings, because they apply to the started
  // operation. With the digest set, OpenSSL wraps the hash in the structure that names its
  // algorithm and refuses a hash of the wrong length, for example anything but 32 bytes for
  // SHA-256.
  if (started != 1 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), digest) != 1) {
    return nullptr;
  }
  return context;
}

std::vector<unsigned char> LittleEndianParameter(EVP_PKEY* key, const char* name) {
  // Starting from null makes OpenSSL allocate the number, which then belongs to this function and
  // is freed by BignumPointer.
  BIGNUM* raw = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &raw) != 1 || !raw) {
    Raise("CNG:RSA - Error exporting public key");
  }
  BignumPointer number(raw);
  // Zero has a length of 0 bytes in OpenSSL; the minimum of 1 gives it a single zero byte. The
  // value 0x0102 needs two bytes and comes out as 02 01.
  std::vector<unsigned char> bytes(std::max(1, BN_num_bytes(number.get())));
  if (BN_bn2lebinpad(number.get(), bytes.data(), static_cast<int>(bytes.size())) < 0) {
    Raise("CNG:RSA - Error exporting public key");
  }
  return bytes;
}

// The Base64 text holds the number most significant byte first, so the decoded bytes are reversed:
// "AQI=" decodes to 01 02 and is returned as 02 01. Null text is read as empty, whatever `len`
// says.
std::vector<unsigned char> DecodeLittleEndian(const char* b64, unsigned int len) {
  std::vector<unsigned char> bytes = DecodeBase64(std::string_view(b64 ? b64 : "", b64 ? len : 0));
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

}  // namespace

WinCNGCryptoKeyRSA::WinCNGCryptoKeyRSA(platform::EVPKeyPointer privateKey,
                                       platform::EVPKeyPointer publicKey, int keySpecification)
    : privateKey_(Shared(std::move(privateKey))),
      keySpecification_(keySpecification),
      publicKey_(Shared(std::move(publicKey))) {}

std::unique_ptr<WinCNGCryptoKeyRSA> WinCNGCryptoKeyRSA::ForSigning(
    platform::EVPKeyPointer privateKey) {
  // A key restricted to RSA-PSS is not an "RSA" key to OpenSSL and is turned away here too. The
  // rejected key is freed with the parameter.
  if (!privateKey || !EVP_PKEY_is_a(privateKey.get(), "RSA")) return nullptr;
  return std::make_unique<WinCNGCryptoKeyRSA>(std::move(privateKey), nullptr, 2);
}

// Loaded numbers count only without a public key and with specification 0, so a key from
// ForSigning stays private after a modulus and exponent are loaded.
XSECCryptoKey::KeyType WinCNGCryptoKeyRSA::getKeyType() const {
  if (publicKey_) return keySpecification_ != 0 ? KEY_RSA_PAIR : KEY_RSA_PUBLIC;
  if (keySpecification_ != 0) return KEY_RSA_PRIVATE;
  if (!modulus_.empty() && !exponent_.empty()) return KEY_RSA_PUBLIC;
  return KEY_NONE;
}

const XMLCh* WinCNGCryptoKeyRSA::getProviderName() const {
  return DSIGConstants::s_unicodeStrPROVWinCAPI;
}

XSECCryptoKey* WinCNGCryptoKeyRSA::clone() const {
  // The constructor takes sole ownership of its keys, so the copy starts with null ones and gets
  // the shared pointers afterwards. The number vectors are real copies: loading into one object
  // leaves the other unchanged. The caller owns the result.
  auto* copy = new WinCNGCryptoKeyRSA(nullptr, nullptr, keySpecification_);
  copy->privateKey_ = privateKey_;
  copy->publicKey_ = publicKey_;
  copy->modulus_ = modulus_;
  copy->exponent_ = exponent_;
  return copy;
}

bool WinCNGCryptoKeyRSA::verifySHA1PKCS1Base64Signature(const unsigned char* hashBuf,
                                                        unsigned int hashLen,
                                                        const char* base64Signature,
                                                        unsigned int sigLen,
                                                        XSECCryptoHash::HashType type) const {
  if (!publicKey_) Raise("WinCAPI:RSA - Attempt to validate signature with empty key");
  const EVP_MD* digest = DigestOfHashMethod(type);
  const std::vector<unsigned char> signature = DecodeBase64(
      std::string_view(base64Signature ? base64Signature : "", base64Signature ? sigLen : 0));
  // A signature of another length than the modulus cannot match.
  if (signature.size() != static_cast<std::size_t>(EVP_PKEY_get_size(publicKey_.get()))) {
    return false;
  }
  PKeyContextPointer context = PKCS1Context(publicKey_.get(), digest, false);
  if (!context) Raise("WinCAPI:RSA - Error occurred in RSA validation");
  const int verified =
      EVP_PKEY_verify(context.get(), signature.data(), signature.size(), hashBuf, hashLen);
  // A plain mismatch can leave entries in the error queue as well, so it is cleared before the
  // result is looked at. 1 is a match, 0 a mismatch, and a negative value an error that raises.
  ERR_clear_error();
  if (verified == 1) return true;
  if (verified == 0) return false;
  Raise("WinCAPI:RSA - Error occurred in RSA validation");
}

unsigned int WinCNGCryptoKeyRSA::signSHA1PKCS1Base64Signature(unsigned char* hashBuf,
                                                              unsigned int hashLen,
                                                              char* base64SignatureBuf,
                                                              unsigned int base64SignatureBufLen,
                                                              XSECCryptoHash::HashType type) const {
  if (keySpecification_ == 0 || !privateKey_) {
    Raise("WinCAPI:RSA - Attempt to sign data using a public or un-loaded key");
  }
  const EVP_MD* digest = DigestOfHashMethod(type);
  PKeyContextPointer context = PKCS1Context(privateKey_.get(), digest, true);
  std::size_t size = 0;
  // With a null output buffer this call only reports the largest size the signature can have; the
  // second call signs and sets `size` to the octets written. That is why the encoding below uses
  // `size`.
  if (!context || EVP_PKEY_sign(context.get(), nullptr, &size, hashBuf, hashLen) != 1 ||
      size == 0) {
    ERR_clear_error();
    return 0;
  }
  std::vector<unsigned char> signature(size);
  if (EVP_PKEY_sign(context.get(), signature.data(), &size, hashBuf, hashLen) != 1) {
    ERR_clear_error();
    return 0;
  }
  const std::string text = EncodeBase64(signature.data(), size);
  // A cut signature would be written into the document as if it were whole.
  if (!base64SignatureBuf || text.size() > base64SignatureBufLen) {
    Raise("WinCAPI:RSA - The buffer is too small for the Base64 signature");
  }
  // No terminating zero is written: the returned length alone tells the caller where the text
  // ends.
  std::copy(text.begin(), text.end(), base64SignatureBuf);
  return static_cast<unsigned int>(text.size());
}

unsigned int WinCNGCryptoKeyRSA::privateDecrypt(const unsigned char*, unsigned char*, unsigned int,
                                                unsigned int, PaddingType, const XMLCh*,
                                                const XMLCh*, unsigned char*, unsigned int) const {
  // Both paths throw; the public key only decides whether the caller sees an RSA error for an
  // empty key or the unsupported-operation error.
  if (!publicKey_) Raise("WinCAPI:RSA - Attempt to decrypt data with empty key");
  Raise("WinCAPI:RSA - This key does not decrypt", XSECCryptoException::UnsupportedError);
}

unsigned int WinCNGCryptoKeyRSA::publicEncrypt(const unsigned char*, unsigned char*, unsigned int,
                                               unsigned int, PaddingType, const XMLCh*,
                                               const XMLCh*, unsigned char*, unsigned int) const {
  if (!publicKey_) Raise("WinCAPI:RSA - Attempt to encrypt data with empty key");
  Raise("WinCAPI:RSA - This key does not encrypt", XSECCryptoException::UnsupportedError);
}

void WinCNGCryptoKeyRSA::loadPublicModulusBase64BigNums(const char* b64, unsigned int len) {
  modulus_ = DecodeLittleEndian(b64, len);
}

void WinCNGCryptoKeyRSA::loadPublicExponentBase64BigNums(const char* b64, unsigned int len) {
  exponent_ = DecodeLittleEndian(b64, len);
}

void WinCNGCryptoKeyRSA::ExportPublicKey() {
  if (!publicKey_ || keySpecification_ == 0) return;
  // Both numbers are read into locals first, so an exception from either one leaves the stored
  // pair as it was.
  std::vector<unsigned char> modulus =
      LittleEndianParameter(publicKey_.get(), OSSL_PKEY_PARAM_RSA_N);
  std::vector<unsigned char> exponent =
      LittleEndianParameter(publicKey_.get(), OSSL_PKEY_PARAM_RSA_E);
  modulus_ = std::move(modulus);
  exponent_ = std::move(exponent);
}
