/*
 * Checks how keys for XML signatures are obtained from certificates, private key files and
 * passwords, and what such keys write into KeyInfo. A CertificateContext joins a certificate with
 * the PEM or PKCS#12 file holding its key. The round trips derive the signature method from the
 * certificate, acquire the private key, sign a small document and verify it with the public key.
 * Sign and Verify receive released pointers, so each call is given a key object of its own.
 * Expected values come from fixed tables, from the openssl command or from decoding the written
 * Base64 again, and failures are checked by their error text as well as by the null result.
 */
#include "dsig/SignatureKeys.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoProvider.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECSafeBuffer.hpp>

#include "dsig/Base64Text.h"
#include "dsig/CertificateNames.h"
#include "dsig/CryptoProviders.h"
#include "dsig/KeyInfo.h"
#include "foundation/StringConvert.h"
#include "tests/dsig/SignatureRoundTrip.h"
#include "tests/dsig/TestPKI.h"

namespace {

using dsigtest::TestPKI;

// Turns null into an empty string, so tables can write nullptr for "no method"; building a string
// from a null pointer would be undefined.
std::u16string U(const XMLCh* text) {
  return text ? std::u16string(text) : std::u16string();
}

class SignatureKeysTest : public ::testing::Test {
protected:
  // A certificate context over a PEM file holding the certificate and its key.
  platform::CertificateContext WithKey(const std::string& name, const std::string& certificate,
                                       const std::string& key) {
    // PEM blocks may follow one another in a file, so joining the certificate and key texts is
    // enough. The name keeps the files of different certificates apart.
    const std::string file =
        folder_.Write("store/" + name + ".pem",
                      testsupport::ReadWholeFile(certificate) + testsupport::ReadWholeFile(key));
    return platform::CertificateContext(TestPKI::ReadCertificate(certificate), file, true);
  }

  // Declared before pki_, which is constructed from it.
  testsupport::TempFolder folder_{"dsig-keys"};
  TestPKI pki_{folder_};
};

TEST(SignatureMethodTest, ObjectIdentifiersGiveMethodAndHash) {
  struct Row {
    const char* oid;
    const XMLCh* method;
    int hash;
  };
  // The hash number depends on the digest alone, not on the key family: SHA-1 gives 1 for RSA, DSA
  // and ECDSA alike, and SHA-256 gives 4 for both RSA and ECDSA. The match is exact, so one
  // trailing space turns a known identifier into an unknown one.
  const Row rows[] = {
      {"1.2.840.113549.1.1.4", DSIGConstants::s_unicodeStrURIRSA_MD5, 2},
      {"1.2.840.113549.1.1.5", DSIGConstants::s_unicodeStrURIRSA_SHA1, 1},
      {"1.3.14.3.2.29", DSIGConstants::s_unicodeStrURIRSA_SHA1, 1},
      {"1.2.840.113549.1.1.11", DSIGConstants::s_unicodeStrURIRSA_SHA256, 4},
      {"1.2.840.113549.1.1.12", DSIGConstants::s_unicodeStrURIRSA_SHA384, 5},
      {"1.2.840.113549.1.1.13", DSIGConstants::s_unicodeStrURIRSA_SHA512, 6},
      {"1.2.840.10040.4.3", DSIGConstants::s_unicodeStrURIDSA_SHA1, 1},
      {"1.2.840.10045.4.1", DSIGConstants::s_unicodeStrURIECDSA_SHA1, 1},
      {"1.2.840.10045.4.3.2", DSIGConstants::s_unicodeStrURIECDSA_SHA256, 4},
      {"1.2.840.10045.4.3.3", DSIGConstants::s_unicodeStrURIECDSA_SHA384, 5},
      {"1.2.840.10045.4.3.4", DSIGConstants::s_unicodeStrURIECDSA_SHA512, 6},
      // Not signature algorithms of the table: nothing, the code unchanged.
      {"1.2.840.113549.1.1.1", nullptr, -7},
      {"1.2.840.113549.1.1.11 ", nullptr, -7},
      {"1.2.840.10045.4.3.1", nullptr, -7},
      {"", nullptr, -7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.oid);
    // -7 is not the number of a supported hash, so it shows whether the function left its output
    // argument alone.
    int hash = -7;
    EXPECT_EQ(SignatureMethodFromCertificate(std::string_view(row.oid), hash), U(row.method));
    EXPECT_EQ(hash, row.hash);
    // Set back before the UTF-16 overload runs; otherwise the number left by the first call could
    // pass for its result.
    hash = -7;
    EXPECT_EQ(SignatureMethodFromCertificate(Utf8ToUtf16(row.oid), hash), U(row.method));
    EXPECT_EQ(hash, row.hash);
  }
  int hash = -7;
  // The escape takes exactly four hex digits, so the text is "...1.1.1", an omega and "1".
  // Dropping the omega while narrowing would leave "...1.1.11", the identifier of RSA with
  // SHA-256, and wrongly find a method.
  EXPECT_EQ(SignatureMethodFromCertificate(u"1.2.840.113549.1.1.1\u03A91", hash), u"");
  EXPECT_EQ(hash, -7);
}

TEST_F(SignatureKeysTest, CertificateMethodIsTheIssuersAlgorithm) {
  const std::string caKey = pki_.Key("ca", "rsa:2048");
  const std::string ca = pki_.SelfSigned("ca", caKey, "/CN=CA", "ca");
  const std::string ecKey = pki_.Key("ec", "ec:P-256");
  // An EC key certified by an RSA issuer with SHA-384: the algorithm read from the certificate is
  // the issuer's RSA one.
  const auto ec = TestPKI::ReadCertificate(
      pki_.Issued("ec", ecKey, "/CN=EC", ca, caKey, "signer", "3", "sha384"));
  EXPECT_EQ(CertificateSignatureAlgorithm(ec.get()), "1.2.840.113549.1.1.12");
  // The same EC key signs its own certificate here, so the algorithm becomes ECDSA with SHA-256.
  const auto self = TestPKI::ReadCertificate(pki_.SelfSigned("self", ecKey, "/CN=Self"));
  EXPECT_EQ(CertificateSignatureAlgorithm(self.get()), "1.2.840.10045.4.3.2");
  EXPECT_EQ(CertificateSignatureAlgorithm(nullptr), "");

  // The verifying key follows the certificate's own key, not the issuer's
  // algorithm: an EC key in a certificate signed with RSA.
  std::u16string error;
  std::unique_ptr<XSECCryptoKey> key = CreatePublicXSecCryptoKeyFromCertificate(ec.get(), error);
  ASSERT_TRUE(key) << Utf16ToUtf8(error);
  EXPECT_EQ(key->getKeyType(), XSECCryptoKey::KEY_EC_PUBLIC);
}

TEST(HMACPasswordTest, PasswordsBecomeWindows1252Keys) {
  OpenSSLCryptoProvider provider;
  struct Case {
    const char* what;
    std::u16string password;
    const XMLCh* method;
    bool gives;
    std::string keyBytes;
  };
  const Case cases[] = {
      {"empty", u"", nullptr, false, ""},
      {"127 bytes", std::u16string(127, u'p'), nullptr, true, std::string(127, 'p')},
      {"128 bytes", std::u16string(128, u'p'), nullptr, false, ""},
      {"127 code page characters", std::u16string(127, u'\u00E9'), nullptr, true,
       std::string(127, '\xE9')},
      {"euro sign and umlaut", u"\u20AC\u00FC", nullptr, true, "\x80\xFC"},
      {"outside the code page", u"\u03A9mega", nullptr, false, ""},
      {"one character outside among many", u"secret\u65E5", nullptr, false, ""},
      {"HMAC-SHA1", u"secret", DSIGConstants::s_unicodeStrURIHMAC_SHA1, true, "secret"},
      {"HMAC-SHA224", u"secret", DSIGConstants::s_unicodeStrURIHMAC_SHA224, false, ""},
      {"HMAC-SHA256", u"secret", DSIGConstants::s_unicodeStrURIHMAC_SHA256, true, "secret"},
      {"HMAC-SHA384", u"secret", DSIGConstants::s_unicodeStrURIHMAC_SHA384, true, "secret"},
      {"HMAC-SHA512", u"secret", DSIGConstants::s_unicodeStrURIHMAC_SHA512, true, "secret"},
      {"RSA method", u"secret", DSIGConstants::s_unicodeStrURIRSA_SHA256, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string error;
    std::unique_ptr<XSECCryptoKeyHMAC> key =
        CreateHMACKeyFromPassword(provider, c.password, U(c.method), error);
    // Compares both directions: a key where none is expected fails as well. It stops the test
    // because the code below depends on the outcome.
    ASSERT_EQ(key != nullptr, c.gives) << Utf16ToUtf8(error);
    if (!key) {
      // A refusal must come with a reason.
      EXPECT_FALSE(error.empty());
      continue;
    }
    safeBuffer bytes;
    const unsigned int length = key->getKey(bytes);
    // Cut to the length getKey returned, because the buffer can be larger than the key.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.rawBuffer()), length), c.keyBytes);
  }
  std::u16string error;
  // The returned null is ignored; what counts is that the message names the code page the
  // character is missing from.
  CreateHMACKeyFromPassword(provider, u"\u03A9", u"", error);
  EXPECT_NE(error.find(u"Windows-1252"), std::u16string::npos);
}

TEST(HMACPasswordTest, DocumentSignedWithAPasswordVerifiesWithItOnly) {
  OpenSSLCryptoProvider provider;
  std::u16string error;
  dsigtest::SignedDocument document;
  std::string message;
  ASSERT_TRUE(
      document.Sign(CreateHMACKeyFromPassword(provider, u"s\u00E9same", u"", error).release(),
                    DSIGConstants::s_unicodeStrURIHMAC_SHA1, message))
      << message;
  EXPECT_TRUE(document.Verify(
      CreateHMACKeyFromPassword(provider, u"s\u00E9same", u"", error).release(), message));
  EXPECT_FALSE(document.Verify(CreateHMACKeyFromPassword(provider, u"sesame", u"", error).release(),
                               message));
}

TEST_F(SignatureKeysTest, EachKeyClassSignsAndVerifies) {
  struct Case {
    const char* kind;
    const char* digest;
    const XMLCh* method;
  };
  // The digest is used for the certificate's own signature, and the expected method follows from
  // it: "ec:P-384" with "sha384" has to give ECDSA-SHA384.
  const Case cases[] = {
      {"rsa:2048", "sha256", DSIGConstants::s_unicodeStrURIRSA_SHA256},
      {"rsa:2048", "sha1", DSIGConstants::s_unicodeStrURIRSA_SHA1},
      {"dsa", "sha1", DSIGConstants::s_unicodeStrURIDSA_SHA1},
      {"ec:P-256", "sha256", DSIGConstants::s_unicodeStrURIECDSA_SHA256},
      {"ec:P-384", "sha384", DSIGConstants::s_unicodeStrURIECDSA_SHA384},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A running number gives the two rsa:2048 cases separate key and certificate files.
    const std::string name = "k" + std::to_string(n++);
    const std::string key = pki_.Key(name, c.kind);
    const std::string certificatePath =
        pki_.SelfSigned(name, key, "/CN=" + name, "plain", "5", c.digest);
    const platform::CertificateContext certificate = WithKey(name, certificatePath, key);

    int hash = 0;
    // Taking the method from the certificate suits the key only because the certificate is
    // self-signed. In an issued certificate this algorithm would belong to the issuer's key.
    const std::u16string method = SignatureMethodFromCertificate(
        CertificateSignatureAlgorithm(certificate.Certificate()), hash);
    EXPECT_EQ(method, U(c.method));

    std::u16string error;
    std::u16string trace;
    // The method has to fit the key's family, and the empty password is enough because the PEM key
    // is not protected.
    std::unique_ptr<XSECCryptoKey> signing =
        AcquireCertificatePrivateKey(certificate, u"", method, error, trace);
    ASSERT_TRUE(signing) << Utf16ToUtf8(error);
    EXPECT_NE(trace.find(u"Calling CreateXSecCryptoKeyFromSignMethod for AT_SIGNATURE\n"),
              std::u16string::npos);

    dsigtest::SignedDocument document;
    std::string message;
    ASSERT_TRUE(document.Sign(signing.release(), c.method, message)) << message;
    EXPECT_TRUE(document.Verify(
        CreatePublicXSecCryptoKeyFromCertificate(certificate.Certificate(), error).release(),
        message))
        << message;
    document.Alter();
    // Emptied so that the check below sees only what the failing verification writes. A wrong
    // digest or signature is reported by the result alone, while the message is kept for real
    // errors.
    message.clear();
    EXPECT_FALSE(document.Verify(
        CreatePublicXSecCryptoKeyFromCertificate(certificate.Certificate(), error).release(),
        message));
    EXPECT_EQ(message, "") << "a changed document is invalid, not an error";
  }
}

TEST_F(SignatureKeysTest, PrivateKeyFailuresExplainThemselves) {
  const std::string key = pki_.Key("rsa", "rsa:2048");
  const std::string certificatePath = pki_.SelfSigned("rsa", key, "/CN=RSA");
  std::u16string error;
  std::u16string trace;

  // A certificate file without key.
  platform::CertificateContext bare(TestPKI::ReadCertificate(certificatePath), certificatePath,
                                    false);
  EXPECT_FALSE(AcquireCertificatePrivateKey(bare, u"", U(DSIGConstants::s_unicodeStrURIRSA_SHA256),
                                            error, trace));
  // Only the first line is fixed; the detail after it depends on the cause.
  EXPECT_EQ(error.rfind(u"Unable to acquire private key from certificate.\n", 0), 0u);

  // An RSA key for an ECDSA method, an HMAC method, a method of no family.
  const platform::CertificateContext withKey = WithKey("rsa", certificatePath, key);
  for (const XMLCh* method : {DSIGConstants::s_unicodeStrURIECDSA_SHA256,
                              DSIGConstants::s_unicodeStrURIHMAC_SHA1, u"urn:unknown"}) {
    // Cleared in each round, or the text of the previous failure would satisfy the check.
    error.clear();
    EXPECT_FALSE(AcquireCertificatePrivateKey(withKey, u"", U(method), error, trace));
    EXPECT_EQ(error.rfind(u"Unable to acquire private key from certificate.\n", 0), 0u);
  }
  error.clear();
  // A null key is reported as a missing user key, under a prefix that carries the RSA family of
  // the method.
  EXPECT_FALSE(
      CreateXSecCryptoKeyFromSignMethod(U(DSIGConstants::s_unicodeStrURIRSA_SHA1), nullptr, error));
  EXPECT_EQ(error.rfind(u"WinCAPI:RSA Unable to retrieve user key:\n", 0), 0u)
      << Utf16ToUtf8(error);

  // A protected PKCS#12 file opens with its password.
  const std::string p12 = pki_.PKCS12(pki_.Path("signer.p12"), certificatePath, key, "pa55");
  platform::CertificateContext locked(TestPKI::ReadCertificate(certificatePath), p12, true);
  // The wrong attempt comes first on purpose of the sequence: the same context must still open the
  // file afterwards, once the right password is given.
  EXPECT_FALSE(AcquireCertificatePrivateKey(
      locked, u"", U(DSIGConstants::s_unicodeStrURIRSA_SHA256), error, trace));
  EXPECT_TRUE(AcquireCertificatePrivateKey(
      locked, u"pa55", U(DSIGConstants::s_unicodeStrURIRSA_SHA256), error, trace))
      << Utf16ToUtf8(error);
}

TEST_F(SignatureKeysTest, NamesAndSerialsMatchTheOpenSSLCommand) {
  const std::string key = pki_.Key("names", "ec:P-256");
  // Twenty bytes. The leading 0x7F has its top bit clear, so the number is positive without an
  // extra zero byte in front.
  const std::string serial20 = "0x7F0102030405060708090A0B0C0D0E0F10111213";
  for (const std::string& serial : {std::string("513"), serial20}) {
    SCOPED_TRACE(serial);
    const std::string path = pki_.SelfSigned("serial", key, "/CN=Serial", "plain", serial);
    const auto certificate = TestPKI::ReadCertificate(path);
    std::string printed = pki_.OpenSSL({"x509", "-in", path, "-noout", "-serial"});
    // The command prints "serial=" and hex digits, so 513 appears as 0201. The part after "=" is
    // kept, and the loop below strips the line end.
    printed = printed.substr(printed.find('=') + 1);
    // The cast matters because isspace is undefined for negative char values.
    while (!printed.empty() && std::isspace(static_cast<unsigned char>(printed.back())))
      printed.pop_back();
    BIGNUM* number = nullptr;
    // BN_hex2bn allocates the number, since the pointer is null, and returns how many digits it
    // read; 0 means failure.
    ASSERT_GT(BN_hex2bn(&number, printed.c_str()), 0);
    char* decimal = BN_bn2dec(number);
    EXPECT_EQ(Utf16ToUtf8(CertificateSerialNumberText(certificate.get())), decimal);
    // The decimal string and the number are separate OpenSSL allocations, each with its own
    // release function.
    OPENSSL_free(decimal);
    BN_free(number);
  }
  const auto small =
      TestPKI::ReadCertificate(pki_.SelfSigned("small", key, "/CN=Small", "plain", "513"));
  EXPECT_EQ(CertificateSerialNumberText(small.get()), u"513");
  const auto large =
      TestPKI::ReadCertificate(pki_.SelfSigned("large", key, "/CN=Large", "plain", serial20));
  // A number just below 2^159 has 48 decimal digits, while a 64-bit value has at most 20, so the
  // length reveals a truncated serial.
  EXPECT_EQ(CertificateSerialNumberText(large.get()).size(), 48u)
      << "all 20 bytes, not 64 bits of them";

  // The plus sign is escaped for the openssl command, where a bare "+" would join two attributes
  // into one name part.
  const auto named = TestPKI::ReadCertificate(pki_.SelfSigned(
      "named", key, "/C=DE/O=Tesloom\\+Tests/OU=Q, A/CN=J\u00FCrgen \"Signer\"", "plain"));
  // The parts come out in reverse order, last one first. Quotes, comma and plus are escaped with a
  // backslash, and the umlaut stays a plain character.
  EXPECT_EQ(CertNameBlobToString(X509_get_subject_name(named.get())),
            u"CN=J\u00FCrgen \\\"Signer\\\",OU=Q\\, A,O=Tesloom\\+Tests,C=DE");
}

// The children of the Signature's KeyInfo as "name=text" lines.
std::vector<std::string> KeyInfoChildren(xercesc::DOMElement* signature) {
  std::vector<std::string> children;
  xercesc::DOMNodeList* infos =
      signature->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"KeyInfo");
  // A signature without KeyInfo gives an empty list, the same as an empty KeyInfo.
  if (!infos->getLength()) return children;
  for (xercesc::DOMNode* child = infos->item(0)->getFirstChild(); child;
       child = child->getNextSibling()) {
    // Text nodes between the elements are skipped, and only local names are collected, in document
    // order and without the "ds" prefix.
    if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
      children.push_back(Utf16ToUtf8(child->getLocalName()));
    }
  }
  return children;
}

std::u16string TextOf(xercesc::DOMElement* signature, const char16_t* localName) {
  xercesc::DOMNodeList* nodes =
      signature->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", localName);
  return nodes->getLength() ? std::u16string(nodes->item(0)->getTextContent()) : u"<none>";
}

// Holds a document with an unsigned Signature element attached, ready to receive KeyInfo. The
// members are constructed before the constructor body uses them and destroyed in reverse order, so
// the document outlives the provider.
struct BlankSignature {
  BlankSignature() {
    signature = provider.newSignature();
    signature->setDSIGNSPrefix(u"ds");
    // The RSA method has no influence on these tests: nothing is signed, and DSA and EC keys use
    // the same blank signature.
    element =
        signature->createBlankSignature(document.Document(), DSIGConstants::s_unicodeStrURIC14N_NOC,
                                        DSIGConstants::s_unicodeStrURIRSA_SHA256);
    document.Document()->getDocumentElement()->appendChild(element);
  }
  // Runs before the members are destroyed, so the provider that created the signature still exists
  // to release it.
  ~BlankSignature() { provider.releaseSignature(signature); }
  dsigtest::SignedDocument document;
  XSECProvider provider;
  DSIGSignature* signature = nullptr;
  xercesc::DOMElement* element = nullptr;
};

TEST_F(SignatureKeysTest, KeyInfoOfALargeRSAKeyKeepsItsNumbers) {
  const std::string caKey = pki_.Key("ca", "rsa:2048");
  const std::string ca = pki_.SelfSigned("ca", caKey, "/CN=Big CA", "ca");
  // 8192 bits make a modulus of 1024 bytes, long enough to expose short fixed buffers.
  const std::string key = pki_.Key("big", "rsa:8192");
  const std::string path = pki_.Issued("big", key, "/CN=Big", ca, caKey, "signer", "513");
  const auto certificate = TestPKI::ReadCertificate(path);
  std::u16string error;

  // Both public key implementations have to write the same KeyInfo.
  for (bool ours : {false, true}) {
    SCOPED_TRACE(ours ? "WinCNGCryptoKeyRSA" : "OpenSSLCryptoKeyRSA");
    // Made anew in each round, so the second key does not add to the KeyInfo of the first.
    BlankSignature blank;
    std::unique_ptr<XSECCryptoKey> publicKey;
    if (ours) {
      publicKey = CreatePublicXSecCryptoKeyFromCertificateCNG(certificate.get());
    } else {
      publicKey = CreatePublicXSecCryptoKeyFromCertificate(certificate.get(), error);
    }
    ASSERT_TRUE(publicKey);
    EXPECT_TRUE(
        AppendKeyInfoFromKey(publicKey.get(), certificate.get(), blank.signature, true, true, u""));
    EXPECT_EQ(KeyInfoChildren(blank.element),
              (std::vector<std::string>{"KeyName", "X509Data", "KeyValue"}));
    EXPECT_EQ(TextOf(blank.element, u"KeyName"), u"");
    EXPECT_EQ(TextOf(blank.element, u"X509SubjectName"), u"CN=Big");
    EXPECT_EQ(TextOf(blank.element, u"X509IssuerName"), u"CN=Big CA");
    EXPECT_EQ(TextOf(blank.element, u"X509SerialNumber"), u"513");

    const std::vector<unsigned char> der =
        DecodeBase64(Utf16ToUtf8(TextOf(blank.element, u"X509Certificate")));
    // d2i_X509 moves the pointer it is given, so it gets a copy and the vector stays untouched.
    const unsigned char* p = der.data();
    platform::X509Pointer decoded(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(X509_cmp(decoded.get(), certificate.get()), 0);

    const std::string modulusText = Utf16ToUtf8(TextOf(blank.element, u"Modulus"));
    // 1024 bytes need 342 groups of four characters, 1368 in total. Text cut at 1023 characters
    // would fail here.
    EXPECT_GT(modulusText.size(), 1023u);
    const std::vector<unsigned char> modulus = DecodeBase64(modulusText);
    // Exactly 1024 bytes also means that no zero sign byte is put in front, as a DER integer would
    // have.
    ASSERT_EQ(modulus.size(), 1024u);
    // A modulus of full length has its top bit set, so its most significant byte is at least 0x80.
    EXPECT_GE(modulus[0], 0x80) << "most significant byte first";
    // 65537 without leading zeros. These bytes read the same in both directions, so the byte order
    // is checked by the modulus alone.
    EXPECT_EQ(DecodeBase64(Utf16ToUtf8(TextOf(blank.element, u"Exponent"))),
              (std::vector<unsigned char>{0x01, 0x00, 0x01}));
  }
}

TEST_F(SignatureKeysTest, KeyInfoWritesWhatItIsAskedFor) {
  const std::string dsaKey = pki_.Key("dsa", "dsa");
  const auto dsa =
      TestPKI::ReadCertificate(pki_.SelfSigned("dsa", dsaKey, "/CN=DSA", "plain", "1", "sha1"));
  const auto ec =
      TestPKI::ReadCertificate(pki_.SelfSigned("ec", pki_.Key("ec", "ec:P-256"), "/CN=EC"));
  std::u16string error;
  {
    BlankSignature blank;
    std::unique_ptr<XSECCryptoKey> key = CreatePublicXSecCryptoKeyFromCertificate(dsa.get(), error);
    // With both flags false the name "x" is ignored and KeyValue is the only child written.
    EXPECT_TRUE(AppendKeyInfoFromKey(key.get(), dsa.get(), blank.signature, false, false, u"x"));
    EXPECT_EQ(KeyInfoChildren(blank.element), std::vector<std::string>{"KeyValue"});
    for (const char16_t* number : {u"P", u"Q", u"G", u"Y"}) {
      EXPECT_FALSE(DecodeBase64(Utf16ToUtf8(TextOf(blank.element, number))).empty());
    }
    // Q has 160 bits, which makes 20 bytes.
    EXPECT_EQ(DecodeBase64(Utf16ToUtf8(TextOf(blank.element, u"Q"))).size(), 20u);
  }
  {
    // EC keys have no KeyValue here; the name and certificate are written.
    BlankSignature blank;
    std::unique_ptr<XSECCryptoKey> key = CreatePublicXSecCryptoKeyFromCertificate(ec.get(), error);
    // False here does not mean that nothing was written: the result reports the missing KeyValue,
    // while the other two children are still in place.
    EXPECT_FALSE(AppendKeyInfoFromKey(key.get(), ec.get(), blank.signature, true, true, u"signer"));
    EXPECT_EQ(KeyInfoChildren(blank.element), (std::vector<std::string>{"KeyName", "X509Data"}));
    EXPECT_EQ(TextOf(blank.element, u"KeyName"), u"signer");
  }
  {
    BlankSignature blank;
    // Without a key the KeyInfo gets no children, even though a name is passed and one flag is
    // set.
    EXPECT_FALSE(AppendKeyInfoFromKey(nullptr, nullptr, blank.signature, true, false, u"unused"));
    EXPECT_TRUE(KeyInfoChildren(blank.element).empty());
  }
}

TEST(CryptoProvidersTest, ListingNamesProvidersAndAlgorithms) {
  std::u16string output;
  std::u16string error;
  ListCryptoProviders(output, error);
  EXPECT_EQ(error, u"");
  // The listing is searched for single pieces instead of being compared whole, because the
  // remaining entries depend on what the OpenSSL library offers.
  for (const char16_t* text :
       {u"Listing of available Provider Types.\n     Type        Name\n",
        u"\n\nListing of available Providers.\n", u"        default\n",
        u"\nThe default provider name is \"default\"\n",
        u"\nEnumerating the supported algorithms\n", u"    Hash            SHA2-256\n",
        u"    Signature       RSA\n", u"        RSA\n"}) {
    EXPECT_NE(output.find(text), std::u16string::npos) << Utf16ToUtf8(text);
  }
  EXPECT_NE(output.find(std::u16string(65, u'*') + u"\n"), std::u16string::npos);
}

}  // namespace
