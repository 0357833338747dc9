#pragma once
// The keys the signature library signs and verifies with: from a
// certificate's private key, from a certificate's public key, or from a
// password (HMAC); and the signature method that a certificate's own
// signature algorithm stands for.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>
#include <xsec/enc/XSECCryptoKeyHMAC.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>

#include "dsig/WinCNGCryptoKeyRSA.h"
#include "platform/CertificateStore.h"

// Hash codes, as the signature library numbers its hash algorithms.
inline constexpr int kHashUnknown = 0;
inline constexpr int kHashSHA1 = 1;
inline constexpr int kHashMD5 = 2;
inline constexpr int kHashSHA256 = 4;
inline constexpr int kHashSHA384 = 5;
inline constexpr int kHashSHA512 = 6;

// The signature method of a signature algorithm's object identifier (compared
// as exact text) with its hash code; any other identifier gives the empty
// text and leaves `hashCode` as it was.
std::u16string SignatureMethodFromCertificate(std::string_view objectIdentifier, int& hashCode);
// The same for an identifier read as text (a task's parameter), converted
// through Windows-1252 first; a character it lacks matches nothing.
std::u16string SignatureMethodFromCertificate(std::u16string_view objectIdentifier, int& hashCode);
// The object identifier of the algorithm the certificate was signed with
// ("1.2.840.113549.1.1.11"); empty without a certificate.
std::string CertificateSignatureAlgorithm(const X509* certificate);

// The signature method a certificate signs with: the family (RSA, DSA,
// ECDSA) of the certificate's own key, the hash of the algorithm its issuer
// signed it with (which may belong to another family: an EC key under an RSA
// CA signs with ecdsa-sha256). Empty for a key of another kind, an issuer
// algorithm that is not in the table, or a hash the family has no method for
// (DSA with SHA-384); `hashCode` then says what the issuer's algorithm gave.
std::u16string SigningMethodForCertificate(const X509* certificate, int& hashCode);

// Method families: RSA (rsa-md5, rsa-sha1, -sha256, -sha384, -sha512); DSA
// (dsa-sha1, dsa-sha256 and ecdsa-sha1, -sha256, -sha384, -sha512, the ECDSA
// ones with EC keys); HMAC (hmac-sha1, -sha224, -sha256, -sha384, -sha512).
bool IsRSASignatureMethod(std::u16string_view method);
bool IsDSASignatureMethod(std::u16string_view method);
bool IsECDSASignatureMethod(std::u16string_view method);
bool IsHMACSignatureMethod(std::u16string_view method);

// The new Signature element (DSIGSignature::createBlankSignature); null when
// the library raises its crypto exception. An XSECException (a method or
// canonicalization the library does not know) reaches the caller.
xercesc::DOMElement* CreateBlankSignature(DSIGSignature* signature, xercesc::DOMDocument* document,
                                          const XMLCh* canonicalizationURI,
                                          const XMLCh* signatureMethodURI);

// A key object of the library for the method's family over `key` (which it
// does not take): RSA keys for the RSA methods, DSA keys for DSA, EC keys for
// ECDSA. Null, with the reason in `errorText`, when there is no key, the key
// is of another kind than the method needs, or the method is none of those
// (an HMAC key comes from a password, never from a certificate's key).
std::unique_ptr<XSECCryptoKey> CreateXSecCryptoKeyFromSignMethod(std::u16string_view method,
                                                                 EVP_PKEY* key,
                                                                 std::u16string& errorText);

// An HMAC key from `provider` whose key is the password's Windows-1252
// bytes, so that keys match those of signatures made on Windows. Null, with
// the reason in `errorText`, for a password that is empty, longer than 127
// bytes or holds characters outside Windows-1252, and for a method other
// than hmac-sha1, -sha256, -sha384 or -sha512 (an empty method is hmac-sha1).
std::unique_ptr<XSECCryptoKeyHMAC> CreateHMACKeyFromPassword(const XSECCryptoProvider& provider,
                                                             std::u16string_view password,
                                                             std::u16string_view method,
                                                             std::u16string& errorText);

// The private signing key of a certificate for `method`, read from the
// certificate's file (`password` opens a protected one). The steps go to
// `trace`; null with "Unable to acquire private key from certificate.\n" and
// the reason in `errorText`.
std::unique_ptr<XSECCryptoKey> AcquireCertificatePrivateKey(
    const platform::CertificateContext& certificate, std::u16string_view password,
    std::u16string_view method, std::u16string& errorText, std::u16string& trace);

// A verifying key of the library over the certificate's public key, of the
// class that fits that key (RSA, DSA or EC); null for another kind of key.
std::unique_ptr<XSECCryptoKey> CreatePublicXSecCryptoKeyFromCertificate(const X509* certificate,
                                                                        std::u16string& errorText);

// A WinCNGCryptoKeyRSA over the certificate's public key (type RSA pair);
// null without a certificate or for a key that is not RSA.
std::unique_ptr<WinCNGCryptoKeyRSA> CreatePublicXSecCryptoKeyFromCertificateCNG(
    const X509* certificate);
