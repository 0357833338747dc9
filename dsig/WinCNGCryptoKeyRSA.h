#pragma once
// An RSA key of the signature library's interface over an OpenSSL key, for
// the certificates whose keys the library's own key classes are not given:
// a signing key over a private key, or a verifying key over the public key of
// a certificate. Signatures are PKCS#1 version 1.5 over a digest computed by
// the library, as big-endian octets in Base64, the order XML Signature
// defines. Modulus and exponent are kept least significant byte first.
//
// The key never encrypts or decrypts: those two operations raise the
// library's crypto exception.

#include <memory>
#include <vector>
#include <xsec/enc/XSECCryptoKeyRSA.hpp>

#include "platform/CertificateStore.h"

class WinCNGCryptoKeyRSA : public XSECCryptoKeyRSA {
public:
  // Takes both keys; either may be null. `keySpecification` is 0 for a key
  // that can only verify, 2 for the keys the creators make.
  WinCNGCryptoKeyRSA(platform::EVPKeyPointer privateKey, platform::EVPKeyPointer publicKey,
                     int keySpecification);
  ~WinCNGCryptoKeyRSA() override = default;

  // A signing key over an RSA private key; null for a key of another kind.
  static std::unique_ptr<WinCNGCryptoKeyRSA> ForSigning(platform::EVPKeyPointer privateKey);

  // RSA pair (6) or public (4) with a public key, by `keySpecification`;
  // without, RSA private (5) when `keySpecification` is not 0, RSA public (4)
  // when modulus and exponent are loaded, else none.
  XSECCryptoKey::KeyType getKeyType() const override;
  const XMLCh* getProviderName() const override;
  // A copy sharing the OpenSSL keys.
  XSECCryptoKey* clone() const override;

  bool verifySHA1PKCS1Base64Signature(const unsigned char* hashBuf, unsigned int hashLen,
                                      const char* base64Signature, unsigned int sigLen,
                                      XSECCryptoHash::HashType type) const override;
  // Writes the Base64 signature into the buffer and gives its length; a buffer
  // too short for it raises the crypto exception. 0 when OpenSSL cannot sign.
  unsigned int signSHA1PKCS1Base64Signature(unsigned char* hashBuf, unsigned int hashLen,
                                            char* base64SignatureBuf,
                                            unsigned int base64SignatureBufLen,
                                            XSECCryptoHash::HashType type) const override;
  unsigned int privateDecrypt(const unsigned char* inBuf, unsigned char* plainBuf,
                              unsigned int inLength, unsigned int maxOutLength, PaddingType padding,
                              const XMLCh* hashURI, const XMLCh* mgfURI, unsigned char* params,
                              unsigned int paramsLen) const override;
  unsigned int publicEncrypt(const unsigned char* inBuf, unsigned char* cipherBuf,
                             unsigned int inLength, unsigned int maxOutLength, PaddingType padding,
                             const XMLCh* hashURI, const XMLCh* mgfURI, unsigned char* params,
                             unsigned int paramsLen) const override;
  unsigned int getLength() const override { return 0; }
  void loadPublicModulusBase64BigNums(const char* b64, unsigned int len) override;
  void loadPublicExponentBase64BigNums(const char* b64, unsigned int len) override;

  // Fills modulus and exponent from the public key (nothing without one, or
  // with key specification 0); raises the crypto exception when OpenSSL
  // cannot give them.
  void ExportPublicKey();

  // Least significant byte first; empty until loaded or exported.
  const std::vector<unsigned char>& Modulus() const { return modulus_; }
  const std::vector<unsigned char>& Exponent() const { return exponent_; }
  bool HasPublicKey() const { return publicKey_ != nullptr; }

private:
  std::shared_ptr<EVP_PKEY> privateKey_;
  int keySpecification_;
  std::shared_ptr<EVP_PKEY> publicKey_;
  std::vector<unsigned char> modulus_;
  std::vector<unsigned char> exponent_;
};
