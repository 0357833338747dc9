/*
 * Exercises an RSA key class made for the xsec library, in one form that signs with a private key
 * and one that verifies with a certificate's public key. The fixture makes a key and a matching
 * certificate for each test, and small helpers hand out fresh key objects, so no test depends on
 * what another did to a key. Signatures made by one form are checked by the other and by the
 * library's own OpenSSL key, then checked again after a change. The remaining tests pin down which
 * calls raise, with which type and message, and the byte order of the exported public numbers.
 */
#include "dsig/WinCNGCryptoKeyRSA.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <algorithm>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyRSA.hpp>

#include "dsig/Base64Text.h"
#include "dsig/SignatureKeys.h"
#include "tests/dsig/SignatureRoundTrip.h"
#include "tests/dsig/TestPKI.h"

namespace {

using dsigtest::TestPKI;

// EVP_Digest is not told how large the buffer is, so the vector starts at the largest digest size
// and is cut to the reported length afterwards, for example 20 bytes for SHA-1 and 64 for SHA-512.
std::vector<unsigned char> Digest(const EVP_MD* md, const std::string& data) {
  std::vector<unsigned char> hash(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), hash.data(), &length, md, nullptr);
  hash.resize(length);
  return hash;
}

// Expects `call` to raise the crypto exception with `text` in its message.
template <class Call>
void ExpectCryptoError(Call call, const std::string& text,
                       XSECCryptoException::XSECCryptoExceptionType type) {
  // ADD_FAILURE records the failure without throwing, so it does not end up in the catch block. An
  // exception of another type passes through here and fails the test in the framework.
  try {
    call();
    ADD_FAILURE() << "no exception; expected " << text;
  } catch (const XSECCryptoException& e) {
    EXPECT_EQ(e.getType(), type);
    EXPECT_NE(std::string(e.getMsg()).find(text), std::string::npos) << e.getMsg();
  }
}

// One RSA key with a self-signed certificate.
class CNGKeyTest : public ::testing::Test {
protected:
  // The certificate is signed with the key, so the key has to be made first. A failed ASSERT here
  // makes the framework skip the test body, which would otherwise use a null certificate.
  void SetUp() override {
    key_ = pki_.Key("rsa", "rsa:2048");
    certificate_ = TestPKI::ReadCertificate(pki_.SelfSigned("rsa", key_, "/CN=RSA"));
    ASSERT_TRUE(certificate_);
  }
  // Each call builds a new object, so a caller may release() it to a new owner and still ask for
  // another one later.
  std::unique_ptr<WinCNGCryptoKeyRSA> SigningKey() const {
    return WinCNGCryptoKeyRSA::ForSigning(TestPKI::ReadKey(key_));
  }
  std::unique_ptr<WinCNGCryptoKeyRSA> PublicKey() const {
    return CreatePublicXSecCryptoKeyFromCertificateCNG(certificate_.get());
  }
  // The digest is taken by value because the library call wants a pointer to mutable bytes, while
  // callers pass temporaries or go on using their own copy. A 2048-bit key gives 256 signature
  // bytes, which is 344 Base64 characters, so the buffer has ample room. A returned length of 0
  // becomes an empty string.
  std::string Sign(const WinCNGCryptoKeyRSA& key, std::vector<unsigned char> hash,
                   XSECCryptoHash::HashType type) const {
    char buffer[2048];
    const unsigned int length = key.signSHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), buffer, sizeof buffer, type);
    return std::string(buffer, length);
  }

  // The order of these members matters: pki_ is built on folder_, so the folder must be
  // constructed first and destroyed last.
  testsupport::TempFolder folder_{"dsig-cng"};
  TestPKI pki_{folder_};
  std::string key_;
  platform::X509Pointer certificate_;
};

TEST_F(CNGKeyTest, KeyTypesFollowWhatTheKeyHolds) {
  // A key from a certificate reports itself as a pair, whereas one loaded from bare numbers
  // further down reports itself as public.
  EXPECT_EQ(SigningKey()->getKeyType(), XSECCryptoKey::KEY_RSA_PRIVATE);
  EXPECT_EQ(PublicKey()->getKeyType(), XSECCryptoKey::KEY_RSA_PAIR);
  EXPECT_EQ(std::u16string(PublicKey()->getProviderName()), u"WinCAPI Provider");

  // "AQAB" is Base64 for the bytes 01 00 01, or 65537. It also serves as the modulus, since this
  // part depends on which numbers are present and not on whether they make a usable key.
  WinCNGCryptoKeyRSA loaded(nullptr, nullptr, 0);
  EXPECT_EQ(loaded.getKeyType(), XSECCryptoKey::KEY_NONE);
  loaded.loadPublicModulusBase64BigNums("AQAB", 4);
  EXPECT_EQ(loaded.getKeyType(), XSECCryptoKey::KEY_NONE) << "the exponent is still missing";
  loaded.loadPublicExponentBase64BigNums("AQAB", 4);
  EXPECT_EQ(loaded.getKeyType(), XSECCryptoKey::KEY_RSA_PUBLIC);
  EXPECT_EQ(loaded.Exponent(), (std::vector<unsigned char>{0x01, 0x00, 0x01}));

  // clone() returns a raw pointer that the caller has to delete, hence the wrapper.
  std::unique_ptr<XSECCryptoKey> copy(PublicKey()->clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getKeyType(), XSECCryptoKey::KEY_RSA_PAIR);

  // A key that is not RSA gives a null pointer rather than an exception.
  EXPECT_FALSE(WinCNGCryptoKeyRSA::ForSigning(TestPKI::ReadKey(pki_.Key("ec", "ec:P-256"))));
}

TEST_F(CNGKeyTest, SignaturesVerifyHereAndWithTheLibrarysOwnKey) {
  const std::pair<XSECCryptoHash::HashType, const EVP_MD*> methods[] = {
      {XSECCryptoHash::HASH_SHA1, EVP_sha1()},     {XSECCryptoHash::HASH_MD5, EVP_md5()},
      {XSECCryptoHash::HASH_SHA256, EVP_sha256()}, {XSECCryptoHash::HASH_SHA384, EVP_sha384()},
      {XSECCryptoHash::HASH_SHA512, EVP_sha512()},
  };
  // X509_get0_pubkey lends the certificate's key without adding a reference, so the test must not
  // free it.
  OpenSSLCryptoKeyRSA libraryKey(X509_get0_pubkey(certificate_.get()));
  for (const auto& [type, md] : methods) {
    SCOPED_TRACE(static_cast<int>(type));
    std::vector<unsigned char> hash = Digest(md, "signed content");
    const std::string signature = Sign(*SigningKey(), hash, type);
    // This has to stop the test, because the code below indexes into the decoded signature and an
    // empty one has no middle byte.
    ASSERT_FALSE(signature.empty());
    EXPECT_TRUE(PublicKey()->verifySHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), signature.data(),
        static_cast<unsigned int>(signature.size()), type));
    EXPECT_TRUE(libraryKey.verifySHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), signature.data(),
        static_cast<unsigned int>(signature.size()), type));

    // One bit changed in the signature, or in the digest: false, no exception.
    std::vector<unsigned char> bytes = DecodeBase64(signature);
    // The bit is flipped in the decoded bytes, at index 128 of 256, and the result is encoded
    // again. The text thus stays valid Base64 of the same length, and the refusal comes from the
    // signature value.
    bytes[bytes.size() / 2] ^= 0x01;
    const std::string altered = EncodeBase64(bytes.data(), bytes.size());
    EXPECT_FALSE(PublicKey()->verifySHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), altered.data(),
        static_cast<unsigned int>(altered.size()), type));
    hash[0] ^= 0x80;
    EXPECT_FALSE(PublicKey()->verifySHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), signature.data(),
        static_cast<unsigned int>(signature.size()), type));
    // A shortened signature does not match either.
    EXPECT_FALSE(PublicKey()->verifySHA1PKCS1Base64Signature(
        hash.data(), static_cast<unsigned int>(hash.size()), signature.data(), 40, type));
  }
}

TEST_F(CNGKeyTest, SignedDocumentVerifiesWithTheLibrary) {
  dsigtest::SignedDocument document;
  std::string error;
  // release() gives up the raw pointer, so from here on the test no longer deletes the key.
  ASSERT_TRUE(
      document.Sign(SigningKey().release(), DSIGConstants::s_unicodeStrURIRSA_SHA256, error))
      << error;
  EXPECT_TRUE(document.Verify(new OpenSSLCryptoKeyRSA(X509_get0_pubkey(certificate_.get())), error))
      << error;
  EXPECT_TRUE(document.Verify(PublicKey().release(), error)) << error;
  // The document is altered last, since both checks above need it as it was signed.
  document.Alter();
  EXPECT_FALSE(document.Verify(PublicKey().release(), error));
}

TEST_F(CNGKeyTest, RefusedOperationsRaise) {
  using E = XSECCryptoException;
  // A genuine 28-byte SHA-224 digest matches the hash type passed with it, so its length cannot be
  // the reason for the refusal.
  std::vector<unsigned char> hash = Digest(EVP_sha224(), "content");
  auto hashLength = static_cast<unsigned int>(hash.size());
  const std::string unsupported = "Unsupported hash algorithm for RSA sign";
  ExpectCryptoError([&] { Sign(*SigningKey(), hash, XSECCryptoHash::HASH_SHA224); }, unsupported,
                    E::RSAError);
  ExpectCryptoError(
      [&] {
        PublicKey()->verifySHA1PKCS1Base64Signature(hash.data(), hashLength, "AAAA", 4,
                                                    XSECCryptoHash::HASH_SHA224);
      },
      unsupported, E::RSAError);

  // SHA-256 is a supported method, so the next two refusals come from what the key holds.
  hash = Digest(EVP_sha256(), "content");
  hashLength = static_cast<unsigned int>(hash.size());
  ExpectCryptoError(
      [&] { Sign(WinCNGCryptoKeyRSA(nullptr, nullptr, 0), hash, XSECCryptoHash::HASH_SHA256); },
      "Attempt to sign data using a public or un-loaded key", E::RSAError);
  ExpectCryptoError(
      [&] {
        // A key made for signing counts as empty when asked to verify, even though it can sign.
        SigningKey()->verifySHA1PKCS1Base64Signature(hash.data(), hashLength, "AAAA", 4,
                                                     XSECCryptoHash::HASH_SHA256);
      },
      "Attempt to validate signature with empty key", E::RSAError);

  // A buffer one character short of the signature gets none of it.
  const std::string signature = Sign(*SigningKey(), hash, XSECCryptoHash::HASH_SHA256);
  // The filler makes any partial write visible in the check after the call.
  std::vector<char> buffer(signature.size() - 1, 'x');
  ExpectCryptoError(
      [&] {
        // The library method is called directly because the Sign helper brings its own large
        // buffer.
        SigningKey()->signSHA1PKCS1Base64Signature(hash.data(), hashLength, buffer.data(),
                                                   static_cast<unsigned int>(buffer.size()),
                                                   XSECCryptoHash::HASH_SHA256);
      },
      "too small", E::RSAError);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 'x'; }));
  // A digest of the wrong length gives no signature.
  EXPECT_EQ(Sign(*SigningKey(), std::vector<unsigned char>(28, 1), XSECCryptoHash::HASH_SHA256),
            "");

  // Encryption and decryption are refused, with or without a key.
  unsigned char in[16] = {1, 2, 3};
  unsigned char out[512] = {};
  ExpectCryptoError(
      [&] {
        PublicKey()->publicEncrypt(in, out, sizeof in, sizeof out, XSECCryptoKeyRSA::PAD_PKCS_1_5,
                                   nullptr, nullptr, nullptr, 0);
      },
      "does not encrypt", E::UnsupportedError);
  ExpectCryptoError(
      [&] {
        PublicKey()->privateDecrypt(in, out, sizeof in, sizeof out, XSECCryptoKeyRSA::PAD_OAEP,
                                    nullptr, nullptr, nullptr, 0);
      },
      "does not decrypt", E::UnsupportedError);
  // The signing key fails with a different type and message from the certificate's key: it is
  // refused as empty, not as unsupported.
  ExpectCryptoError(
      [&] {
        SigningKey()->privateDecrypt(in, out, sizeof in, sizeof out, XSECCryptoKeyRSA::PAD_PKCS_1_5,
                                     nullptr, nullptr, nullptr, 0);
      },
      "Attempt to decrypt data with empty key", E::RSAError);
  ExpectCryptoError(
      [&] {
        SigningKey()->publicEncrypt(in, out, sizeof in, sizeof out, XSECCryptoKeyRSA::PAD_PKCS_1_5,
                                    nullptr, nullptr, nullptr, 0);
      },
      "Attempt to encrypt data with empty key", E::RSAError);
}

TEST_F(CNGKeyTest, ExportPublicKeyGivesModulusAndExponentLowByteFirst) {
  std::unique_ptr<WinCNGCryptoKeyRSA> key = PublicKey();
  key->ExportPublicKey();
  // Starting from null makes OpenSSL allocate the number, which is why it is freed here once its
  // bytes are copied.
  BIGNUM* n = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(X509_get0_pubkey(certificate_.get()), OSSL_PKEY_PARAM_RSA_N, &n),
            1);
  std::vector<unsigned char> bigEndian(static_cast<std::size_t>(BN_num_bytes(n)));
  BN_bn2bin(n, bigEndian.data());
  BN_free(n);
  // 2048 bits are 256 bytes. The size is settled first because std::equal reads as many bytes from
  // the second range as the first one has.
  ASSERT_EQ(key->Modulus().size(), 256u);
  // BN_bn2bin writes the high byte first, so the exported modulus is compared with those bytes
  // read backwards. The exponent 01 00 01 reads the same both ways and cannot show the order.
  EXPECT_TRUE(std::equal(key->Modulus().begin(), key->Modulus().end(), bigEndian.rbegin()));
  EXPECT_EQ(key->Exponent(), (std::vector<unsigned char>{0x01, 0x00, 0x01}));

  // A signing key has no public key to export.
  std::unique_ptr<WinCNGCryptoKeyRSA> signing = SigningKey();
  // Exporting without a public key does not raise; the modulus just stays empty.
  signing->ExportPublicKey();
  EXPECT_TRUE(signing->Modulus().empty());
}

}  // namespace
