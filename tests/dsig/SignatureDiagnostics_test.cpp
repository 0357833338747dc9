/*
 * Pins the wording, order and kind of the findings that describe certificates, certificate chains,
 * References and configured transforms of an XML signature. Table tests feed plain values to the
 * mapping functions, while the fixture tests create certificates or parse small documents in a
 * temporary folder and inspect what the Append functions add to an LValidateResults. Findings are
 * often picked by position, so a change in the order of appending breaks tests just as a change of
 * text does. Most text is narrowed from UTF-16 to UTF-8 before comparing, which keeps failure
 * output readable. The chain test also depends on the process environment, because SSL_CERT_FILE
 * decides which root is trusted.
 */
#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoKeyHMAC.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include "dsig/CertificateChain.h"
#include "dsig/CertificateDiagnostics.h"
#include "dsig/ReferenceDiagnostics.h"
#include "foundation/StringConvert.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/ScopedEnv.h"
#include "xml/parsers/DOMPositions.h"

namespace {

using dsigtest::TestPKI;

std::string Narrow(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

class DiagnosticsTest : public ::testing::Test {
protected:
  // Goes through a file because the parser takes a path. A failed parse is only recorded here:
  // ASSERT macros cannot be used in a function that returns a value, so callers assert the
  // returned pointer themselves before using it.
  LDOMDocumentPtr Parse(const std::string& xml) {
    const std::string path = folder_.Write("doc.xml", xml);
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(path), error);
    EXPECT_TRUE(document) << Narrow(error);
    return document;
  }

  static std::vector<std::string> Descriptions(const LValidateResults& results) {
    std::vector<std::string> texts;
    for (const auto& finding : results.findings) texts.push_back(Narrow(finding->description));
    return texts;
  }

  // Must stay declared before pki_: members are initialised in declaration order and pki_ is built
  // from this folder.
  testsupport::TempFolder folder_{"dsig-diagnostics"};
  TestPKI pki_{folder_};
};

TEST(ChainStatusTextTest, NamesBitsAndUnknownRest) {
  EXPECT_EQ(Narrow(ChainStatusText(0)), "");
  // 0x21 is 0x01 | 0x20, so two phrases come out, joined by "; ".
  EXPECT_EQ(Narrow(ChainStatusText(0x21)),
            "certificate is not time valid; certificate chain terminates in an untrusted root");
  // A value with no named bit still gives a text, with the flags as eight hex digits.
  EXPECT_EQ(Narrow(ChainStatusText(0x10000)), "unknown chain status flags 0x00010000");
  // 0x10004 splits into the named bit 0x4 and the rest 0x10000. The hex number shows the rest
  // alone, not the whole status, and comes after the named phrase.
  EXPECT_EQ(Narrow(ChainStatusText(0x10004)),
            "certificate is revoked; unknown chain status flags 0x00010000");
}

TEST_F(DiagnosticsTest, KeyUsageTextsOfTestCertificates) {
  // The three certificates differ in their extensions: the CA may sign certificates and CRLs, the
  // signer has document key usages and two enhanced usages, and the plain one has neither
  // extension.
  const std::string caKey = pki_.Key("ca", "rsa:2048");
  const std::string ca = pki_.SelfSigned("ca", caKey, "/CN=Test CA", "ca");
  const std::string signer =
      pki_.Issued("signer", pki_.Key("signer", "ec:prime256v1"), "/CN=Signer", ca, caKey);
  const std::string plain = pki_.SelfSigned("plain", pki_.Key("plain", "rsa:2048"), "/CN=Plain");
  const platform::X509Pointer caCert = TestPKI::ReadCertificate(ca);
  const platform::X509Pointer signerCert = TestPKI::ReadCertificate(signer);
  const platform::X509Pointer plainCert = TestPKI::ReadCertificate(plain);

  EXPECT_EQ(Narrow(KeyUsageText(signerCert.get())),
            "Certificate key usage: digitalSignature, nonRepudiation/contentCommitment");
  EXPECT_EQ(Narrow(KeyUsageText(caCert.get())), "Certificate key usage: keyCertSign, cRLSign");
  EXPECT_EQ(Narrow(KeyUsageText(plainCert.get())),
            "Certificate key usage: no Key Usage extension is present.");
  EXPECT_EQ(Narrow(EnhancedKeyUsageText(signerCert.get())),
            "Certificate enhanced key usage: 2 item(s).\n"
            "  1. E-mail Protection (1.3.6.1.5.5.7.3.4)\n"
            "  2. Code Signing (1.3.6.1.5.5.7.3.3)");
  EXPECT_EQ(Narrow(EnhancedKeyUsageText(plainCert.get())),
            "Certificate enhanced key usage: no EKU extension is present.");

  // A CA certificate cannot sign documents: its key usage gives a warning,
  // a certificate without the extension does not.
  auto warnings = [](const X509* certificate) {
    LValidateResults results;
    AppendCertificateDiagnostics(certificate, {}, &results, u"/x[1]", u"Signing certificate");
    int count = 0;
    for (const auto& finding : results.findings) {
      // The location passed in has to reach each finding, whatever its kind.
      EXPECT_EQ(finding->xpath, u"/x[1]");
      // Other findings are appended too, so the warning is recognised by its kind and the start of
      // its text. rfind with position 0 can match only at the beginning, which makes it a prefix
      // test.
      if (finding->kind == kValidateResultWarning &&
          finding->description.rfind(u"Certificate key usage warning", 0) == 0) {
        ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(warnings(caCert.get()), 1);
  EXPECT_EQ(warnings(plainCert.get()), 0);
  EXPECT_EQ(warnings(signerCert.get()), 0);
}

TEST_F(DiagnosticsTest, ChainTrustedOnlyThroughTheCABundle) {
  const std::string caKey = pki_.Key("ca", "rsa:2048");
  const std::string ca = pki_.SelfSigned("ca", caKey, "/CN=Test CA", "ca");
  const std::string signer =
      pki_.Issued("signer", pki_.Key("signer", "rsa:2048"), "/CN=Signer & Co", ca, caKey);
  const platform::X509Pointer caCert = TestPKI::ReadCertificate(ca);
  const platform::X509Pointer signerCert = TestPKI::ReadCertificate(signer);

  {
    // OpenSSL's default trust file becomes a name that this test never creates, so the test root
    // is not trusted. The enclosing block ends this override before the second one below sets the
    // same variable.
    testsupport::ScopedEnv bundle("SSL_CERT_FILE", (folder_ / "no-bundle.pem").string());
    const LCertificateChain alone = BuildCertificateChain(signerCert.get(), {});
    // A chain without its issuer still counts as built. The gap shows in status, which must equal
    // this one bit.
    EXPECT_TRUE(alone.built);
    EXPECT_EQ(alone.status, kChainUntrustedRoot);
    // Handing over the CA certificate lengthens the chain to two elements but gives it no trust.
    const LCertificateChain withIssuer = BuildCertificateChain(signerCert.get(), {caCert.get()});
    ASSERT_EQ(withIssuer.elements.size(), 2u);
    // Masked, unlike the exact comparison above, so further status bits may be set here.
    EXPECT_EQ(withIssuer.status & kChainUntrustedRoot, kChainUntrustedRoot);

    LValidateResults results;
    AppendCertificateDiagnostics(signerCert.get(), {caCert.get()}, &results, u"", u"");
    // Stops the test on an empty list, where back() and front() would be undefined.
    ASSERT_FALSE(results.findings.empty());
    // The chain finding is appended last and the certificate summary first, hence back() here and
    // front() below.
    const LValidateResult& chain = *results.findings.back();
    EXPECT_EQ(chain.kind, kValidateResultWarning);
    EXPECT_NE(
        chain.description.find(u"Chain status: certificate chain terminates in an untrusted root"),
        std::u16string::npos)
        << Narrow(chain.description);
    // The root's own error is the untrusted root, as the chain's.
    EXPECT_NE(chain.description.find(
                  u"\n  1. Signer &amp; Co\n  2. Test CA - certificate chain terminates in an "
                  u"untrusted root"),
              std::u16string::npos)
        << Narrow(chain.description);
    // The subject's "&" appears as "&amp;" because descriptions carry escaped markup characters.
    // Only the text up to "Valid: " is compared, since the dates change with each run.
    EXPECT_EQ(results.findings.front()->description.rfind(
                  u"Certificate diagnostics.\nSubject: Signer &amp; Co\n"
                  u"Issuer: Test CA\nValid: ",
                  0),
              0u)
        << Narrow(results.findings.front()->description);
  }
  // The CA file itself is now the trust bundle. The issuer is found there although no extra
  // certificates are passed, which gives two elements and status 0.
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca);
  const LCertificateChain trusted = BuildCertificateChain(signerCert.get(), {});
  EXPECT_EQ(trusted.status, 0u) << trusted.firstError;
  ASSERT_EQ(trusted.elements.size(), 2u);
  LValidateResults results;
  AppendCertificateDiagnostics(signerCert.get(), {}, &results, u"", u"Signing certificate");
  // With status 0 the last finding is a plain message, where the untrusted chain gave a warning.
  EXPECT_EQ(results.findings.back()->kind, kValidateResultMessage);
  EXPECT_NE(results.findings.back()->description.find(u"\nBase policy: valid.\nChain elements: 2."),
            std::u16string::npos)
      << Narrow(results.findings.back()->description);
}

TEST(ChainStatusBitTest, OpenSSLErrorsMapOntoStatusBits) {
  // Several errors may share one bit: expired and not yet valid both mean a wrong time. An error
  // about no property of the certificate, such as lack of memory, falls to kChainOtherError.
  const struct {
    int error;
    std::uint32_t bit;
  } cases[] = {
      {X509_V_ERR_CERT_HAS_EXPIRED, kChainNotTimeValid},
      {X509_V_ERR_CERT_NOT_YET_VALID, kChainNotTimeValid},
      {X509_V_ERR_CERT_REVOKED, kChainRevoked},
      {X509_V_ERR_CERT_SIGNATURE_FAILURE, kChainSignatureNotValid},
      {X509_V_ERR_INVALID_PURPOSE, kChainNotValidForUsage},
      {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, kChainUntrustedRoot},
      {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, kChainUntrustedRoot},
      {X509_V_ERR_UNABLE_TO_GET_CRL, kChainRevocationUnknown},
      {X509_V_ERR_INVALID_CA, kChainInvalidBasicConstraints},
      {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, kChainUnsupportedCriticalExtension},
      {X509_V_ERR_OUT_OF_MEM, kChainOtherError},
  };
  for (const auto& c : cases) EXPECT_EQ(ChainStatusBitOfError(c.error), c.bit) << c.error;
}

TEST_F(DiagnosticsTest, LocationPathsAndIdLookups) {
  LDOMDocumentPtr document = Parse(
      "<a><b/><c xml:id='only-xml'/><b><d Id='twice'/></b><d id='twice'/><e ID='upper'/></a>");
  ASSERT_TRUE(document);
  xercesc::DOMElement* root = document->getDocumentElement();
  // The list holds descendants in document order, so item 1 is the b that contains the first d.
  xercesc::DOMElement* secondB =
      static_cast<xercesc::DOMElement*>(root->getElementsByTagName(u"b")->item(1));
  // Positions count siblings of the same name only: this b is the third child of a, yet its step
  // is b[2].
  EXPECT_EQ(Narrow(ElementLocationPath(secondB)), "/a[1]/b[2]");
  EXPECT_EQ(Narrow(ElementLocationPath(root)), "/a[1]");
  // The document node and null both give an empty path, so the result of a failed lookup can be
  // passed straight in.
  EXPECT_EQ(ElementLocationPath(document.get()), u"");
  EXPECT_EQ(ElementLocationPath(nullptr), u"");

  EXPECT_EQ(Narrow(ElementLocationPath(FindElementByIdAttributes(document.get(), u"only-xml"))),
            "/a[1]/c[1]");
  // The first in document order wins.
  EXPECT_EQ(Narrow(ElementLocationPath(FindElementByIdAttributes(document.get(), u"twice"))),
            "/a[1]/b[2]/d[1]");
  EXPECT_EQ(Narrow(ElementLocationPath(FindElementByIdAttributes(document.get(), u"upper"))),
            "/a[1]/e[1]");
  EXPECT_EQ(FindElementByIdAttributes(document.get(), u"none"), nullptr);
  // An empty ID finds nothing, the same as an unknown one.
  EXPECT_EQ(FindElementByIdAttributes(document.get(), u""), nullptr);

  // The fragment is recognised whatever its letter case, and the text shows the lower-case form.
  EXPECT_EQ(Narrow(AppendReferenceTargetDiagnostics(document.get(), u"#XPOINTER(/)")),
            "Target: whole current document (#xpointer(/)).");
  EXPECT_EQ(Narrow(AppendReferenceTargetDiagnostics(document.get(), u"")),
            "Target: whole current document (empty URI).");
  EXPECT_EQ(
      Narrow(AppendReferenceTargetDiagnostics(document.get(), u"#only-xml")),
      "Target: local element with ID 'only-xml'.\nTarget element: c\nTarget location: /a[1]/c[1]");
  EXPECT_EQ(Narrow(AppendReferenceTargetDiagnostics(document.get(), u"#x<y")),
            "Target: local ID 'x&lt;y' was not found using ID, Id, id or xml:id attributes.");
  EXPECT_EQ(Narrow(AppendReferenceTargetDiagnostics(document.get(), u"http://example.org/x")),
            "Target: external or detached reference.");
  EXPECT_EQ(Narrow(AppendReferenceTargetDiagnostics(document.get(), u"#xpointer(//d)")),
            "Target: same-document XPointer expression. Automatic target location diagnostics are "
            "limited to simple ID references.");
}

TEST(ReferenceIdFromURITest, Table) {
  // An ID comes only from a URI that starts with "#", so "doc.xml#a" gives none.
  // "#xpointer(id('abc'))" is unwrapped to abc with either kind of quote, while an unclosed quote
  // gives an empty ID. "#xpoint" lacks the full xpointer form and is an ordinary ID.
  const struct {
    std::u16string_view uri;
    std::u16string_view id;
  } cases[] = {
      {u"", u""},
      {u"#", u""},
      {u"x", u""},
      {u"#a1", u"a1"},
      {u"#xpointer(/)", u""},
      {u"#xpointer(id('abc'))", u"abc"},
      {u"#XPointer(id(\"dq\"))", u"dq"},
      {u"#xpointer(id('open))", u""},
      {u"#xpointer(//a)", u""},
      {u"#xpoint", u"xpoint"},
      {u"doc.xml#a", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReferenceIdFromURI(c.uri), c.id) << Narrow(std::u16string(c.uri));
}

TEST(ConfiguredTransformsTest, Descriptions) {
  EXPECT_EQ(Narrow(DescribeConfiguredTransforms({})), "Configured transforms: none.");
  // The second field follows " - " only when it is not empty, and it is escaped. The undefined
  // number 42 keeps its place in the list, so the count stays 3.
  EXPECT_EQ(Narrow(DescribeConfiguredTransforms(
                {{kTransformExcC14N, u""}, {kTransformXPath, u"a<b"}, {42, u""}})),
            "Configured transforms: 3 item(s).\n  1. Exclusive Canonical XML without comments\n"
            "  2. XPath - a&lt;b\n  3. Unknown transform");
}

// Three References signed by id with an HMAC key; the second element is
// changed afterwards.
TEST_F(DiagnosticsTest, BrokenSecondDigestStillDescribesTheThird) {
  LDOMDocumentPtr document =
      Parse("<doc><p Id='one'>1</p><p Id='two'>2</p><p Id='three'>3</p></doc>");
  ASSERT_TRUE(document);
  unsigned char secret[] = "secret";
  xercesc::DOMElement* signatureElement = nullptr;
  {
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignature();
    signature->setDSIGNSPrefix(u"ds");
    // Lets the Reference URIs resolve through attributes named Id; the document has no DTD to
    // declare them as IDs.
    signature->setIdByAttributeName(true);
    signatureElement =
        signature->createBlankSignature(document.get(), DSIGConstants::s_unicodeStrURIC14N_NOC,
                                        DSIGConstants::s_unicodeStrURIHMAC_SHA256);
    document->getDocumentElement()->appendChild(signatureElement);
    for (const XMLCh* uri : {u"#one", u"#two", u"#three"}) {
      signature->createReference(uri, DSIGConstants::s_unicodeStrURISHA256)
          ->appendCanonicalizationTransform(DSIGConstants::s_unicodeStrURIEXC_C14N_NOC);
    }
    auto* key = new OpenSSLCryptoKeyHMAC();
    // Six bytes, leaving out the terminating zero that the array also holds.
    key->setKey(secret, 6);
    signature->setSigningKey(key);
    signature->sign();
    // Frees the signing object only. The Signature element belongs to the document and is loaded
    // again below.
    provider.releaseSignature(signature);
  }
  // Item 1 is the element with Id "two". Its digest was taken over "2" by sign(), so Reference 2
  // alone no longer matches.
  document->getDocumentElement()->getElementsByTagName(u"p")->item(1)->setTextContent(u"22");

  XSECProvider provider;
  // No key is set on this object: Reference digests are plain hashes, and only the signature value
  // would need the HMAC key.
  DSIGSignature* signature = provider.newSignatureFromDOM(document.get(), signatureElement);
  signature->setIdByAttributeName(true);
  signature->load();
  LValidateResults results;
  // One wrong digest makes the result false, but the remaining References are still examined.
  EXPECT_FALSE(
      AppendReferenceDiagnostics(signature, document.get(), &results, u"/doc[1]/Signature[1]"));
  provider.releaseSignature(signature);

  const std::vector<std::string> texts = Descriptions(results);
  // One summary plus two findings for each of three References makes seven. Reference n has its
  // details at index 2n-1 and its digest verdict at 2n, so the broken one is reported at index 4.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], "Reference diagnostics: found 3 Reference element(s).");
  EXPECT_EQ(
      texts[1],
      "Reference 1 details.\nURI: #one\nTarget: local element with ID 'one'.\nTarget element: p\n"
      "Target location: /doc[1]/p[1]\nDigest algorithm: http://www.w3.org/2001/04/xmlenc#sha256\n"
      "Transforms: 1 item(s).\n  1. Exclusive Canonical XML");
  EXPECT_EQ(texts[2].rfind("Reference 1 digest is valid.\nURI: #one\n", 0), 0u);
  EXPECT_EQ(texts[4].rfind("Reference 2 digest is not valid.\nURI: #two\n", 0), 0u);
  EXPECT_EQ(results.findings[4]->kind, kValidateResultWarning);
  EXPECT_EQ(texts[5].rfind("Reference 3 details.", 0), 0u);
  EXPECT_EQ(texts[6].rfind("Reference 3 digest is valid.", 0), 0u);
  for (const auto& finding : results.findings) EXPECT_EQ(finding->xpath, u"/doc[1]/Signature[1]");
}

}  // namespace
