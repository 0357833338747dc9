/*
 * Turns certificates, private keys and passwords into the key objects of the XML signature
 * library, and maps signature algorithms to its method URIs. An issuer's object identifier goes
 * through one table to a method and a hash code; SigningMethodForCertificate takes the hash from
 * there and lets the certificate's own key choose the family. The method URI in turn decides in
 * CreateXSecCryptoKeyFromSignMethod which class of key object is made. The library's crypto
 * exceptions are caught here and become null, in the key functions with a text that prefers
 * OpenSSL's error queue. That queue belongs to the thread and outlives a call, so leftovers are
 * cleared at several points.
 */
#include "dsig/SignatureKeys.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <array>
#include <utility>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyDSA.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyEC.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyRSA.hpp>
#include <xsec/enc/XSECCryptoException.hpp>

#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFormat.h"

namespace {

// Passwords become HMAC keys, and object identifier texts are read, in this
// code page, the one signatures made on Windows in Western European settings
// use.
constexpr TextEncoding kPasswordEncoding = kEncodingWindows1250 + 2;  // Windows-1252
// Checked against the encoded bytes. Windows-1252 has one byte for each character, so the limit is
// the same number of characters, as the error text says.
constexpr std::size_t kMaxPasswordBytes = 127;

std::u16string_view Uri(const XMLCh* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Compares the characters and not the pointers, exactly and with regard to case, so a method read
// from a document matches the library's constant.
bool IsOneOf(std::u16string_view method, std::initializer_list<const XMLCh*> uris) {
  for (const XMLCh* uri : uris) {
    if (method == Uri(uri)) return true;
  }
  return false;
}

// What OpenSSL's error queue says, which is emptied.
std::u16string TakeOpenSSLErrors() {
  std::string text;
  // ERR_get_error removes the entry it returns, oldest first, so the loop ends with an empty queue
  // and the texts stand in the order the errors arose.
  while (const unsigned long code = ERR_get_error()) {
    std::array<char, 256> buffer{};
    ERR_error_string_n(code, buffer.data(), buffer.size());
    if (!text.empty()) text += "; ";
    text += buffer.data();
  }
  return Utf8ToUtf16(text);
}

// The error text of a crypto exception: the library's message, a colon, a
// line break and the reason (OpenSSL's errors, else the given reason).
std::u16string CryptoErrorText(const XSECCryptoException& error, std::u16string_view reason) {
  // The queue is read even if the given reason would do, which also keeps its entries out of the
  // next message.
  std::u16string detail = TakeOpenSSLErrors();
  if (detail.empty()) detail = reason;
  return Utf8ToUtf16(error.getMsg() ? error.getMsg() : "") + u":\n" + detail;
}

// A null key is of no kind, so callers can pass on what X509_get0_pubkey gives without a check of
// their own.
bool KeyIs(EVP_PKEY* key, const char* kind) {
  return key && EVP_PKEY_is_a(key, kind) == 1;
}

}  // namespace

std::u16string SignatureMethodFromCertificate(std::string_view objectIdentifier, int& hashCode) {
  struct Row {
    std::string_view oid;
    // The row holds the address of the library's pointer, so the URI is read at each lookup and
    // not fixed when the table is set up.
    const XMLCh* const* method;
    int hash;
  };
  static const Row kTable[] = {
      {"1.2.840.113549.1.1.4", &DSIGConstants::s_unicodeStrURIRSA_MD5, kHashMD5},
      {"1.2.840.113549.1.1.5", &DSIGConstants::s_unicodeStrURIRSA_SHA1, kHashSHA1},
      {"1.3.14.3.2.29", &DSIGConstants::s_unicodeStrURIRSA_SHA1, kHashSHA1},
      {"1.2.840.113549.1.1.11", &DSIGConstants::s_unicodeStrURIRSA_SHA256, kHashSHA256},
      {"1.2.840.113549.1.1.12", &DSIGConstants::s_unicodeStrURIRSA_SHA384, kHashSHA384},
      {"1.2.840.113549.1.1.13", &DSIGConstants::s_unicodeStrURIRSA_SHA512, kHashSHA512},
      {"1.2.840.10040.4.3", &DSIGConstants::s_unicodeStrURIDSA_SHA1, kHashSHA1},
      {"1.2.840.10045.4.1", &DSIGConstants::s_unicodeStrURIECDSA_SHA1, kHashSHA1},
      {"1.2.840.10045.4.3.2", &DSIGConstants::s_unicodeStrURIECDSA_SHA256, kHashSHA256},
      {"1.2.840.10045.4.3.3", &DSIGConstants::s_unicodeStrURIECDSA_SHA384, kHashSHA384},
      {"1.2.840.10045.4.3.4", &DSIGConstants::s_unicodeStrURIECDSA_SHA512, kHashSHA512},
  };
  // Two identifiers lead to rsa-sha1, so the table cannot be turned round to get one identifier
  // from a method.
  for (const Row& row : kTable) {
    if (row.oid == objectIdentifier) {
      hashCode = row.hash;
      return std::u16string(Uri(*row.method));
    }
  }
  return {};
}

std::u16string SignatureMethodFromCertificate(std::u16string_view objectIdentifier, int& hashCode) {
  std::string bytes;
  bool lossless = true;
  EncodeText(objectIdentifier, kPasswordEncoding, bytes, &lossless);
  // A replaced character would make the lookup run on a text other than the one given, so a lossy
  // conversion ends as no match.
  if (!lossless) return {};
  return SignatureMethodFromCertificate(std::string_view(bytes), hashCode);
}

std::string CertificateSignatureAlgorithm(const X509* certificate) {
  if (!certificate) return {};
  // This is the algorithm named inside the signed part of the certificate. The pointers obtained
  // here belong to the certificate and are not freed.
  const X509_ALGOR* algorithm = X509_get0_tbs_sigalg(certificate);
  const ASN1_OBJECT* object = nullptr;
  X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  if (!object) return {};
  std::array<char, 128> buffer{};
  // The last argument asks for the dotted numbers even where OpenSSL knows a name, since the table
  // compares numbers. The result is the length the full text needs, so a value of 128 or more
  // means the text was cut, and a cut identifier is not returned. "1.2.840.113549.1.1.11" gives
  // 21.
  const int length = OBJ_obj2txt(buffer.data(), static_cast<int>(buffer.size()), object, 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::u16string SigningMethodForCertificate(const X509* certificate, int& hashCode) {
  if (!certificate) return {};
  // The hash is kept in a local until the table has matched, so `hashCode` keeps its value for an
  // unknown issuer algorithm. The method found by the lookup is only tested for being empty,
  // because its family is the issuer's and not that of this key.
  int hash = kHashUnknown;
  if (SignatureMethodFromCertificate(std::string_view(CertificateSignatureAlgorithm(certificate)),
                                     hash)
          .empty()) {
    return {};
  }
  hashCode = hash;
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  // Reading the public key can leave errors in the queue. They are cleared here because this
  // function reports failure by an empty text, and they would otherwise show up in a later
  // message.
  ERR_clear_error();
  // Stays null when the key is of another kind or its family has no case for the hash. A DSA key
  // under an issuer using SHA-384 ends with `hashCode` 5 and, through Uri, an empty method.
  const XMLCh* method = nullptr;
  if (KeyIs(key, "RSA")) {
    switch (hash) {
      case kHashMD5:
        method = DSIGConstants::s_unicodeStrURIRSA_MD5;
        break;
      case kHashSHA1:
        method = DSIGConstants::s_unicodeStrURIRSA_SHA1;
        break;
      case kHashSHA256:
        method = DSIGConstants::s_unicodeStrURIRSA_SHA256;
        break;
      case kHashSHA384:
        method = DSIGConstants::s_unicodeStrURIRSA_SHA384;
        break;
      case kHashSHA512:
        method = DSIGConstants::s_unicodeStrURIRSA_SHA512;
        break;
    }
  } else if (KeyIs(key, "EC")) {
    switch (hash) {
      case kHashSHA1:
        method = DSIGConstants::s_unicodeStrURIECDSA_SHA1;
        break;
      case kHashSHA256:
        method = DSIGConstants::s_unicodeStrURIECDSA_SHA256;
        break;
      case kHashSHA384:
        method = DSIGConstants::s_unicodeStrURIECDSA_SHA384;
        break;
      case kHashSHA512:
        method = DSIGConstants::s_unicodeStrURIECDSA_SHA512;
        break;
    }
  } else if (KeyIs(key, "DSA")) {
    switch (hash) {
      case kHashSHA1:
        method = DSIGConstants::s_unicodeStrURIDSA_SHA1;
        break;
      case kHashSHA256:
        method = DSIGConstants::s_unicodeStrURIDSA_SHA256;
        break;
    }
  }
  return std::u16string(Uri(method));
}

bool IsRSASignatureMethod(std::u16string_view method) {
  return IsOneOf(
      method, {DSIGConstants::s_unicodeStrURIRSA_MD5, DSIGConstants::s_unicodeStrURIRSA_SHA1,
               DSIGConstants::s_unicodeStrURIRSA_SHA256, DSIGConstants::s_unicodeStrURIRSA_SHA384,
               DSIGConstants::s_unicodeStrURIRSA_SHA512});
}

bool IsECDSASignatureMethod(std::u16string_view method) {
  return IsOneOf(
      method,
      {DSIGConstants::s_unicodeStrURIECDSA_SHA1, DSIGConstants::s_unicodeStrURIECDSA_SHA256,
       DSIGConstants::s_unicodeStrURIECDSA_SHA384, DSIGConstants::s_unicodeStrURIECDSA_SHA512});
}

// Answers true for the ECDSA methods too, so code that needs to tell the two apart has to ask
// IsECDSASignatureMethod first.
bool IsDSASignatureMethod(std::u16string_view method) {
  return IsOneOf(method, {DSIGConstants::s_unicodeStrURIDSA_SHA1,
                          DSIGConstants::s_unicodeStrURIDSA_SHA256}) ||
         IsECDSASignatureMethod(method);
}

// Wider than what CreateHMACKeyFromPassword takes: hmac-sha224 is an HMAC method here, but is
// refused there.
bool IsHMACSignatureMethod(std::u16string_view method) {
  return IsOneOf(
      method, {DSIGConstants::s_unicodeStrURIHMAC_SHA1, DSIGConstants::s_unicodeStrURIHMAC_SHA224,
               DSIGConstants::s_unicodeStrURIHMAC_SHA256, DSIGConstants::s_unicodeStrURIHMAC_SHA384,
               DSIGConstants::s_unicodeStrURIHMAC_SHA512});
}

xercesc::DOMElement* CreateBlankSignature(DSIGSignature* signature, xercesc::DOMDocument* document,
                                          const XMLCh* canonicalizationURI,
                                          const XMLCh* signatureMethodURI) {
  if (!signature) return nullptr;
  try {
    return signature->createBlankSignature(document, canonicalizationURI, signatureMethodURI);
  } catch (const XSECCryptoException&) {
    // The caller learns of the failure only by the null, so the errors behind it are dropped
    // before they can enter the text of a later one.
    ERR_clear_error();
    return nullptr;
  }
}

std::unique_ptr<XSECCryptoKey> CreateXSecCryptoKeyFromSignMethod(std::u16string_view method,
                                                                 EVP_PKEY* key,
                                                                 std::u16string& errorText) {
  // The checks of the key's kind throw the library's own exception, so a wrong key and a failing
  // key constructor share the one handler below that builds `errorText`.
  try {
    if (IsRSASignatureMethod(method)) {
      if (!KeyIs(key, "RSA")) {
        throw XSECCryptoException(XSECCryptoException::RSAError,
                                  "WinCAPI:RSA Unable to retrieve user key");
      }
      return std::make_unique<OpenSSLCryptoKeyRSA>(key);
    }
    // Has to come before the DSA test, which also accepts ECDSA methods: in the other order an EC
    // key with ecdsa-sha256 would be refused for not being a DSA key.
    if (IsECDSASignatureMethod(method)) {
      if (!KeyIs(key, "EC")) {
        throw XSECCryptoException(XSECCryptoException::ECError,
                                  "OpenSSL:EC Unable to retrieve user key");
      }
      return std::make_unique<OpenSSLCryptoKeyEC>(key);
    }
    if (IsDSASignatureMethod(method)) {
      if (!KeyIs(key, "DSA")) {
        throw XSECCryptoException(XSECCryptoException::DSAError,
                                  "WinCAPI:DSA Unable to retrieve user key");
      }
      return std::make_unique<OpenSSLCryptoKeyDSA>(key);
    }
  } catch (const XSECCryptoException& error) {
    // The reason chosen here is used only when OpenSSL's queue is empty. An EC key with rsa-sha256
    // then gives the RSA message above, a colon, a line break and the sentence about the wrong
    // key.
    errorText =
        CryptoErrorText(error, key ? u"The certificate's key is not a key of the signature method."
                                   : u"There is no key.");
    return nullptr;
  }
  // Reached only when the method is in none of the three families, as each branch above returns or
  // throws.
  if (IsHMACSignatureMethod(method)) {
    errorText = u"An HMAC signing key comes from a password, not from a certificate.";
  } else {
    errorText = FormatText(u"The signature method %s takes no certificate key.", method);
  }
  return nullptr;
}

std::unique_ptr<XSECCryptoKeyHMAC> CreateHMACKeyFromPassword(const XSECCryptoProvider& provider,
                                                             std::u16string_view password,
                                                             std::u16string_view method,
                                                             std::u16string& errorText) {
  std::string bytes;
  bool lossless = true;
  // The bytes are the HMAC key itself, so the encoding decides whether signatures match: "é" is
  // the single byte E9 here but would be C3 A9 in UTF-8, and so another key.
  EncodeText(password, kPasswordEncoding, bytes, &lossless);
  // A character the code page lacks would become '?', and every password
  // differing only in such characters the same key.
  if (!lossless) {
    errorText =
        u"The password holds characters that Windows-1252 cannot represent; use only "
        u"characters of Windows-1252.";
    return nullptr;
  }
  if (bytes.empty() || bytes.size() > kMaxPasswordBytes) {
    errorText = u"The password must be 1 to 127 characters long.";
    return nullptr;
  }
  // An empty method skips this test. The method is only checked here and is not passed to the key,
  // which holds nothing but the password's bytes.
  if (!method.empty() && !IsOneOf(method, {DSIGConstants::s_unicodeStrURIHMAC_SHA1,
                                           DSIGConstants::s_unicodeStrURIHMAC_SHA256,
                                           DSIGConstants::s_unicodeStrURIHMAC_SHA384,
                                           DSIGConstants::s_unicodeStrURIHMAC_SHA512})) {
    errorText =
        FormatText(u"The signature method %s is not an HMAC method a password can key.", method);
    return nullptr;
  }
  try {
    std::unique_ptr<XSECCryptoKeyHMAC> key(provider.keyHMAC());
    if (!key) return nullptr;
    // The length was held to 127 above, so the cast to unsigned int loses nothing.
    key->setKey(reinterpret_cast<unsigned char*>(bytes.data()),
                static_cast<unsigned int>(bytes.size()));
    return key;
  } catch (const XSECCryptoException& error) {
    errorText = CryptoErrorText(error, u"The crypto provider made no HMAC key.");
    return nullptr;
  }
}

std::unique_ptr<XSECCryptoKey> AcquireCertificatePrivateKey(
    const platform::CertificateContext& certificate, std::u16string_view password,
    std::u16string_view method, std::u16string& errorText, std::u16string& trace) {
  // `trace` is added to and not reset. The second line is written only once the file has given a
  // key, so the trace shows whether reading the key or fitting it to the method failed.
  trace += FormatText(u"Reading the private key from %s\n", Utf8ToUtf16(certificate.FilePath()));
  std::string reason;
  platform::EVPKeyPointer key = certificate.ReadPrivateKey(Utf16ToUtf8(password), reason);
  if (key) {
    trace += u"Calling CreateXSecCryptoKeyFromSignMethod for AT_SIGNATURE\n";
    std::unique_ptr<XSECCryptoKey> result =
        CreateXSecCryptoKeyFromSignMethod(method, key.get(), errorText);
    if (result) return result;
    // The text from the key creation becomes the reason, so that both failures leave through the
    // one message below. It has to be saved before `errorText` is overwritten.
    reason = Utf16ToUtf8(errorText);
  }
  errorText =
      FormatText(u"Unable to acquire private key from certificate.\n%s", Utf8ToUtf16(reason));
  return nullptr;
}

std::unique_ptr<XSECCryptoKey> CreatePublicXSecCryptoKeyFromCertificate(const X509* certificate,
                                                                        std::u16string& errorText) {
  if (!certificate) return nullptr;
  // The key class follows the certificate's own key: the algorithm its
  // issuer signed it with may be of another kind (an EC key in a certificate
  // signed with RSA).
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  try {
    // A certificate whose key cannot be decoded gives a null `key`, which fails all three tests
    // and ends at the message after the handler.
    if (KeyIs(key, "RSA")) return std::make_unique<OpenSSLCryptoKeyRSA>(key);
    if (KeyIs(key, "EC")) return std::make_unique<OpenSSLCryptoKeyEC>(key);
    if (KeyIs(key, "DSA")) return std::make_unique<OpenSSLCryptoKeyDSA>(key);
  } catch (const XSECCryptoException& error) {
    errorText = CryptoErrorText(error, u"The certificate's public key cannot be read.");
    return nullptr;
  }
  // The text below is fixed, so errors left by reading the key are dropped here and not carried
  // into the next CryptoErrorText.
  ERR_clear_error();
  errorText = u"The certificate's public key is neither an RSA, a DSA nor an EC key.";
  return nullptr;
}

std::unique_ptr<WinCNGCryptoKeyRSA> CreatePublicXSecCryptoKeyFromCertificateCNG(
    const X509* certificate) {
  if (!certificate) return nullptr;
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (!KeyIs(key, "RSA")) return nullptr;
  // X509_get0_pubkey only lends the certificate's key. The extra reference is the one the
  // EVPKeyPointer takes over; without it the certificate and the key object would both release the
  // same one. It is taken after the RSA test, so a refused key leaves no reference behind.
  EVP_PKEY_up_ref(key);
  return std::make_unique<WinCNGCryptoKeyRSA>(nullptr, platform::EVPKeyPointer(key), 2);
}
