/*
 * Signs small documents, changes some of them, and checks the verdict and the finding texts that
 * LDSIGVerifyTask gives for each. The fixture makes a new CA with openssl in a temporary folder
 * for every test; Signed runs the sign task into that folder, Verify runs a verify task on a file,
 * and Outcome and Findings turn its results into text to compare. HandSigned and SignedOver build
 * documents without the sign task, and xmlsec1 serves as a second implementation that signs or
 * verifies. The openssl, xmlsec1 and xmllint commands must therefore be runnable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoKeyHMAC.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/framework/XSECURIResolver.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "dsig/ReferenceDiagnostics.h"
#include "dsig/ReferenceDigest.h"
#include "dsig/StreamedSignature.h"
#include "foundation/StringConvert.h"
#include "tests/dsig/SignatureRoundTrip.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestHttpServer.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/parsers/DocumentTypeText.h"

namespace {

using dsigtest::TestPKI;
using testsupport::ReadWholeFile;

// Tests look for the texts apples, pears, Id="i1" and the order start tag in this document, or in
// a file signed from it, and replace them, so a change here must keep them. The first item has an
// Id and the second has none: signing by the id i1 covers apples and leaves pears unsigned.
constexpr const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<order><item Id=\"i1\">apples</item><item>pears</item></order>";
// Used both as a password given to the tasks and as raw key bytes for xmlsec1 and the library;
// being plain ASCII, it is the same bytes in UTF-8 on every side.
constexpr const char* kPassword = "verify-me";

std::string Narrow(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// Gives one line per finding with the number of its kind, its location path and its text, in the
// order the task reported them. Two runs can thus be compared as strings, where a finding that
// moved, changed or is missing makes them differ.
std::string Findings(const LValidateResults& results) {
  std::string text;
  for (const auto& finding : results.findings) {
    text += std::to_string(finding->kind) + " " + Narrow(finding->xpath) + ": " +
            Narrow(finding->description) + "\n";
  }
  return text;
}

// GoogleTest builds a new fixture object for each test, so no test sees the keys, certificates or
// files of another, at the price of one RSA key generation per test.
class VerifyTaskTest : public ::testing::Test {
protected:
  // The section "ca" gives the certificate the CA flag and the keyCertSign usage, which a chain
  // check asks of an issuer; the section "plain", the default of SelfSigned, would give neither.
  void SetUp() override {
    caKey_ = pki_.Key("ca", "rsa:2048");
    ca_ = pki_.SelfSigned("ca", caKey_, "/CN=Verify Test CA", "ca");
  }

  // Joins certificate and private key into one PEM file and passes its path to the context along
  // with the parsed certificate. Tests hand tasks the pointer from get(), so the object returned
  // here has to stay alive until the tasks that use it have run.
  std::unique_ptr<platform::CertificateContext> Context(const std::string& name,
                                                        const std::string& certificate,
                                                        const std::string& key) {
    const std::string file =
        folder_.Write("store/" + name + ".pem", ReadWholeFile(certificate) + ReadWholeFile(key));
    return std::make_unique<platform::CertificateContext>(TestPKI::ReadCertificate(certificate),
                                                          file, true);
  }

  // Signs kDocument (or `xml`) into `name`; `setup` adjusts the task.
  std::string Signed(const std::string& name, const std::function<void(LDSIGSignTask&)>& setup,
                     const std::string& xml = kDocument) {
    // Input and output get different names in the same folder, so the unsigned text stays beside
    // the signed one. The setup runs after the paths are set and may change them too. A failed run
    // is reported by EXPECT and the path is still returned, so a later failure to read that file
    // can be a mere consequence. Calling this again with the same name overwrites the earlier
    // file.
    LDSIGSignTask task;
    task.inputPath = Utf8ToUtf16(folder_.Write("unsigned-" + name, xml));
    task.outputPath = Utf8ToUtf16((folder_ / name).string());
    setup(task);
    EXPECT_TRUE(task.Run()) << Narrow(task.GetMessage());
    return Narrow(task.outputPath);
  }

  // The result of Run is left unused because many tests expect a refusal; callers judge by
  // GetResults. The task itself is returned, so its findings can be read after the run.
  std::unique_ptr<LDSIGVerifyTask> Verify(const std::string& file,
                                          const std::function<void(LDSIGVerifyTask&)>& setup = {}) {
    auto task = std::make_unique<LDSIGVerifyTask>();
    task->inputPath = Utf8ToUtf16(file);
    if (setup) setup(*task);
    task->Run();
    return task;
  }

  // The first finding is the one that carries the outcome of the first signature, with diagnostics
  // after it. An empty string stands for no findings at all, so a comparison with an expected text
  // fails cleanly instead of reading the front of an empty list.
  static std::string Outcome(const LDSIGVerifyTask& task) {
    return task.GetResults().findings.empty()
               ? ""
               : Narrow(task.GetResults().findings.front()->description);
  }

  // Requires exit code 0, so a signature that xmlsec1 refuses fails the test here and callers need
  // no check of their own. The failure is not fatal: the calling test goes on.
  std::string Xmlsec(std::vector<std::string> args) {
    args.insert(args.begin(), "xmlsec1");
    platform::ChildProcessOptions options;
    options.timeoutMs = 60000;
    platform::ChildProcessResult run = platform::RunChildProcess(args, options);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
  }

  // Members are built in the order of declaration, and the constructor of pki_ already writes its
  // openssl configuration through folder_. With the two swapped, it would write through a folder
  // not yet constructed.
  testsupport::TempFolder folder_{"dsig-verify"};
  TestPKI pki_{folder_};
  std::string ca_;
  std::string caKey_;
};

// Two ways for the user to name the key are tried, a password and a selected certificate, and in
// both a valid verdict must also say whose key it was.
TEST_F(VerifyTaskTest, PasswordAndSelectedCertificateAreTheUsersChoice) {
  const std::string hmac =
      Signed("hmac.xml", [](LDSIGSignTask& t) { t.password = Utf8ToUtf16(kPassword); });
  auto ok = Verify(hmac, [](LDSIGVerifyTask& t) { t.password = Utf8ToUtf16(kPassword); });
  EXPECT_TRUE(ok->GetResults().done);
  EXPECT_TRUE(ok->GetResults().valid) << Findings(ok->GetResults());
  EXPECT_EQ(Outcome(*ok),
            "The signature is valid.\nSigner: the holder of the supplied password (HMAC)");
  auto wrong = Verify(hmac, [](LDSIGVerifyTask& t) { t.password = u"other"; });
  EXPECT_FALSE(wrong->GetResults().valid);
  // A search with rfind from position 0 can match only at the start, so this tests for a prefix
  // and leaves open which explanation follows the verdict. The same form is used throughout the
  // tests below.
  EXPECT_EQ(Outcome(*wrong).rfind("The signature is not valid.", 0), 0u)
      << Findings(wrong->GetResults());

  const std::string key = pki_.Key("rsa", "rsa:2048");
  const std::string certificate = pki_.Issued("rsa", key, "/CN=RSA Signer", ca_, caKey_);
  std::unique_ptr<platform::CertificateContext> context = Context("rsa", certificate, key);
  // The sign task is not asked for X509Data here, so the verifier gets the certificate from the
  // certificate field of its own task and not from the signed file.
  const std::string rsa =
      Signed("rsa.xml", [&](LDSIGSignTask& t) { t.certificate = context.get(); });
  // The selected certificate is trusted even though no CA bundle knows it.
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", (folder_ / "none.pem").string());
  auto selected = Verify(rsa, [&](LDSIGVerifyTask& t) { t.certificate = context.get(); });
  EXPECT_TRUE(selected->GetResults().valid) << Findings(selected->GetResults());
  EXPECT_EQ(Outcome(*selected),
            "The signature is valid.\nSigner: CN=RSA Signer (the selected certificate)");

  // One changed byte.
  std::string bytes = ReadWholeFile(rsa);
  // Puts 7 characters in the place of 6, so one byte is added and the markup stays intact. Were
  // the word missing, find would return npos and replace would throw out_of_range, so the test
  // could not go on with an unchanged file.
  bytes.replace(bytes.find("apples"), 6, "apples!");
  const std::string changed = folder_.Write("changed.xml", bytes);
  auto broken = Verify(changed, [&](LDSIGVerifyTask& t) { t.certificate = context.get(); });
  EXPECT_FALSE(broken->GetResults().valid);
  EXPECT_EQ(Outcome(*broken).rfind("The signature is not valid.", 0), 0u);
}

// A signed document keeps its document type declaration as the input wrote
// it: entity values with character references stay escaped, so the signed
// file parses, and the signature (over a form without the declaration)
// verifies here and with xmlsec1.
TEST_F(VerifyTaskTest, SignedDocumentsKeepTheirDocumentTypeAsWritten) {
  // The last case names order.dtd by a relative system id. Input, signed file and expanded copy
  // all lie in this folder, so a parser that loads external declarations finds it beside each of
  // them.
  folder_.Write("order.dtd", "<!ELEMENT order ANY>\n");
  struct Case {
    const char* name;
    const char* doctype;
    const char* body;
  };
  // Character references in an entity value are expanded when the declaration is read, and the
  // result is parsed again where the entity is used. So &#38;#38; becomes &#38; in the entity's
  // replacement text and a plain ampersand in the content. Writing the replacement text back as
  // the value would lose one level: the next parse would leave a bare ampersand in the entity, and
  // the reference to it would no longer be well-formed.
  const Case cases[] = {
      {"character references in entity values",
       "<!DOCTYPE order [\n<!ENTITY e '<i>ent</i> &#38;#38; more'>\n"
       "<!ENTITY pct \"100&#37; &#x26;#x3C;sure&#x26;#x3E;\">\n]>",
       "<order>&e; and &pct;</order>"},
      {"parameter entity",
       "<!DOCTYPE order [<!ENTITY % inner '<!ENTITY q \"from &#38;#37; p\">'> %inner;]>",
       "<order>&q;</order>"},
      {"comment and processing instruction",
       "<!DOCTYPE order [\n  <!-- the entity -->\n  <?note keep me?>\n"
       "  <!ENTITY e 'a &#38;lt; b'>\n]>",
       "<order>&e;</order>"},
      {"attribute list with defaults",
       "<!DOCTYPE order [<!ATTLIST item kind CDATA 'fruit' count CDATA #IMPLIED>"
       "<!ENTITY e 'x'>]>",
       "<order><item count='2'>&e;</item></order>"},
      {"external id and internal subset",
       "<!DOCTYPE order PUBLIC \"-//Example//Order//EN\" 'order.dtd' "
       "[<!ENTITY e '&#38;#60;tag&#38;#62;'>]>",
       "<order>&e;</order>"},
  };
  // xmlsec1 takes the bytes of this file as the HMAC key, so the password is written without a
  // line end, which would become part of the key.
  const std::string hmacKey = folder_.Write("hmac.key", kPassword);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + c.doctype + "\n" + c.body;
    const std::string file = Signed(
        "doctype.xml", [](LDSIGSignTask& t) { t.password = Utf8ToUtf16(kPassword); }, input);
    const std::string xml = ReadWholeFile(file);
    std::u16string error;
    EXPECT_TRUE(ParseXMLFileToDOM(Utf8ToUtf16(file), error)) << Narrow(error) << "\n" << xml;
    // Compares the declaration character for character, with its quotes, line breaks and inner
    // comments. One put together again from the parsed DOM would fail here even if it meant the
    // same.
    EXPECT_EQ(Narrow(FindDocumentTypeDeclaration(Utf8ToUtf16(xml))), c.doctype) << xml;
    auto verified = Verify(file, [](LDSIGVerifyTask& t) { t.password = Utf8ToUtf16(kPassword); });
    EXPECT_TRUE(verified->GetResults().valid) << Findings(verified->GetResults());
    // xmlsec1 keeps entity references, which its canonicalization refuses:
    // it verifies a copy with them replaced and the defaults written out.
    const std::string expanded = (folder_ / "expanded.xml").string();
    platform::ChildProcessResult copied = platform::RunChildProcess(
        {"xmllint", "--noent", "--dtdattr", "--output", expanded, file}, {});
    // This has to be fatal: every case writes the same expanded.xml, so after a failed xmllint run
    // xmlsec1 could verify the copy left by the case before and pass.
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    Xmlsec({"--verify", "--hmackey", hmacKey, expanded});
  }
}

// A key taken from the document proves only that its holder signed, not who that is. Trust has to
// come from outside, and the test tries both sources: the CA bundle that SSL_CERT_FILE names, and
// the certificates the user listed.
TEST_F(VerifyTaskTest, KeysFromTheDocumentMustBelongToATrustedSigner) {
  const std::string key = pki_.Key("ec", "ec:prime256v1");
  const std::string certificate = pki_.Issued("ec", key, "/CN=EC Signer", ca_, caKey_);
  std::unique_ptr<platform::CertificateContext> context = Context("ec", certificate, key);
  const std::string signedFile = Signed("ec.xml", [&](LDSIGSignTask& t) {
    t.certificate = context.get();
    t.addX509Data = true;
  });
  {
    // The block ends this setting before the next one for the same variable is made. That one
    // names none.pem, which the test does not create, so the CA that issued the certificate is
    // unknown from there to the end of the test.
    testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca_);
    auto trusted = Verify(signedFile);
    EXPECT_TRUE(trusted->GetResults().valid) << Findings(trusted->GetResults());
    EXPECT_EQ(Outcome(*trusted), "The signature is valid.\nSigner: CN=EC Signer");
  }
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", (folder_ / "none.pem").string());
  auto untrusted = Verify(signedFile);
  EXPECT_FALSE(untrusted->GetResults().valid);
  EXPECT_EQ(Outcome(*untrusted),
            "The signature value is correct, but the signer is not trusted.\nSigner: CN=EC Signer");
  EXPECT_EQ(untrusted->GetResults().findings.front()->kind, kValidateResultError);

  // Changed and signed again by someone with a certificate of their own.
  const std::string forgerKey = pki_.Key("forger", "rsa:2048");
  // Made with the section "signer", whose Key Usage allows signatures, so the refusal below comes
  // from the missing trust and not from a certificate unfit for signing.
  const std::string forgerCertificate =
      pki_.SelfSigned("forger", forgerKey, "/CN=Forger", "signer");
  std::unique_ptr<platform::CertificateContext> forger =
      Context("forger", forgerCertificate, forgerKey);
  std::string changed = kDocument;
  changed.replace(changed.find("apples"), 6, "lemons");
  const std::string forged = Signed(
      "forged.xml",
      [&](LDSIGSignTask& t) {
        t.certificate = forger.get();
        t.addX509Data = true;
      },
      changed);
  // The signature matches the changed text, as it was made after the change. The verdict must
  // still be negative, and the message has to keep the two questions apart: a correct value, and a
  // signer nobody vouches for.
  auto rejected = Verify(forged);
  EXPECT_FALSE(rejected->GetResults().valid);
  EXPECT_EQ(Outcome(*rejected),
            "The signature value is correct, but the signer is not trusted.\nSigner: CN=Forger");
  // Putting the same certificate in the list turns the verdict on the same file, although it is
  // self-signed and no CA bundle is at hand.
  auto listed = Verify(forged, [&](LDSIGVerifyTask& t) {
    t.listedCertificates.push_back(TestPKI::ReadCertificate(forgerCertificate));
  });
  EXPECT_TRUE(listed->GetResults().valid) << Findings(listed->GetResults());

  // A bare KeyValue names no one.
  const std::string keyValue =
      Signed("keyvalue.xml", [&](LDSIGSignTask& t) { t.certificate = forger.get(); });
  EXPECT_NE(ReadWholeFile(keyValue).find("<ds:RSAKeyValue>"), std::string::npos);
  auto bare = Verify(keyValue);
  EXPECT_FALSE(bare->GetResults().valid);
  EXPECT_EQ(Outcome(*bare),
            "The signature value is correct, but the signer is not trusted.\n"
            "Signer: a public key given as KeyValue, without a certificate");
  // The listed certificate holds the same public key as the KeyValue, which gives the bare key an
  // owner; the verdict becomes valid though the document itself contains no certificate.
  auto bareListed = Verify(keyValue, [&](LDSIGVerifyTask& t) {
    t.listedCertificates.push_back(TestPKI::ReadCertificate(forgerCertificate));
  });
  EXPECT_TRUE(bareListed->GetResults().valid) << Findings(bareListed->GetResults());
}

// A signature written by hand around one Reference; its values are wrong,
// which does not matter to what is tested.
std::string HandSigned(const std::string& reference, const std::string& method = "hmac-sha1",
                       const std::string& methodChild = "") {
  // The method is the part after the number sign, so only algorithms of the xmldsig namespace can
  // be named. The reference text is put in as it stands and may hold several Reference elements,
  // which the test of the bounds uses. The methodChild text goes inside SignatureMethod, where
  // parameters of the algorithm belong.
  return "<doc "
         "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><p>x</p><ds:Signature><ds:SignedInfo>"
         "<ds:CanonicalizationMethod "
         "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
         "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#" +
         method + "\">" + methodChild + "</ds:SignatureMethod>" + reference +
         "</ds:SignedInfo><ds:SignatureValue>AAAA</ds:SignatureValue></ds:Signature></doc>";
}

// Both arguments go in unescaped: a URI must not contain a quote or a bare ampersand, and the
// transforms must be a complete Transforms element or empty.
std::string Reference(const std::string& uri, const std::string& transforms = "") {
  return "<ds:Reference URI=\"" + uri + "\">" + transforms +
         "<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
         "<ds:DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</ds:DigestValue></ds:Reference>";
}

TEST_F(VerifyTaskTest, ExternalReferencesAreNeitherFetchedNorRead) {
  testsupport::TestHttpServer server;
  // Without a running server the empty request log checked at the end would prove nothing, so the
  // test stops here.
  ASSERT_TRUE(server.running());
  const std::string local = folder_.Write("local.txt", "local bytes");
  for (const std::string& uri : {server.Url("/signed-data"), local, "file://" + local}) {
    SCOPED_TRACE(uri);
    const std::string file = folder_.Write("external.xml", HandSigned(Reference(uri)));
    auto task = Verify(file, [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsVerbose;
    });
    EXPECT_FALSE(task->GetResults().valid);
    // Valid is false for these files in any case, because their values are made up. What counts is
    // this message, which shows that the URI was refused and not that a digest failed to match.
    EXPECT_NE(Findings(task->GetResults()).find("Reference URI '" + uri + "' was not followed"),
              std::string::npos)
        << Findings(task->GetResults());
  }
  // The message could also be written after a fetch; the empty log shows that no request reached
  // the server.
  EXPECT_TRUE(server.Requests().empty());
}

// Gives every URI zero bytes, as a signer that digested nothing would.
class EmptyDataResolver : public XSECURIResolver {
public:
  xercesc::BinInputStream* resolveURI(const XMLCh*) override {
    // The array has one element because C++ allows none of length zero; the length 0 given below
    // makes the stream end at once. BufOpt_Reference makes the stream point to the array instead
    // of copying it, so the array has to outlive the stream and is static.
    static const XMLByte kNothing[1] = {0};
    return new xercesc::BinMemInputStream(kNothing, 0,
                                          xercesc::BinMemInputStream::BufOpt_Reference);
  }
  void setBaseURI(const XMLCh*) override {}
  // The resolver has no state, and setBaseURI drops what it is given, so a new object is as good
  // as a copy.
  XSECURIResolver* clone() override { return new EmptyDataResolver; }
};

// <doc><p Id="p1">x</p><ds:Signature/></doc>, signed by the library with the
// HMAC key kPassword over References to `uris` (none for an empty list),
// every URI outside the document digested as zero bytes.
std::string SignedOver(const std::vector<std::u16string>& uris) {
  using namespace xercesc;
  // Asks for the "LS" feature because the same implementation object has to create the serializer
  // further down.
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  DOMDocument* document = implementation->createDocument(nullptr, u"doc", nullptr);
  DOMElement* p = document->createElement(u"p");
  p->setAttribute(u"Id", u"p1");
  p->appendChild(document->createTextNode(u"x"));
  document->getDocumentElement()->appendChild(p);
  XSECProvider provider;
  DSIGSignature* signature = provider.newSignature();
  EmptyDataResolver resolver;
  signature->setDSIGNSPrefix(u"ds");
  signature->setURIResolver(&resolver);
  // The document is built by hand without a DTD, so the DOM does not know that Id is an attribute
  // of type ID. Looking it up by name is what lets the URI "#p1" find the paragraph.
  signature->setIdByAttributeName(true);
  std::string text;
  try {
    document->getDocumentElement()->appendChild(signature->createBlankSignature(
        document, DSIGConstants::s_unicodeStrURIC14N_NOC, DSIGConstants::s_unicodeStrURIHMAC_SHA1));
    for (const std::u16string& uri : uris)
      signature->createReference(uri.c_str(), DSIGConstants::s_unicodeStrURISHA1);
    XSECCryptoKeyHMAC* key = XSECPlatformUtils::g_cryptoProvider->keyHMAC();
    // setKey is given a pointer to non-const bytes, and reinterpret_cast cannot take the const off
    // kPassword, so the password is first copied into a string that may be written to.
    std::string secret = kPassword;
    key->setKey(reinterpret_cast<unsigned char*>(secret.data()),
                static_cast<unsigned int>(secret.size()));
    signature->setSigningKey(key);
    signature->sign();
    DOMLSSerializer* serializer = implementation->createLSSerializer();
    // The text returned by writeToString is UTF-16, and a declaration would name that encoding. As
    // the text is then converted to UTF-8 and written to a file, the declaration would contradict
    // the bytes; without one, a parser takes UTF-8.
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMXMLDeclaration, false);
    XMLCh* written = serializer->writeToString(document);
    text = Utf16ToUtf8(written);
    XMLString::release(&written);
    serializer->release();
  } catch (const XSECException& e) {
    // After an exception the text stays empty and is returned so; the caller checks for that
    // before it verifies, and the releases below run on both paths.
    ADD_FAILURE() << dsigtest::MessageOf(e);
  }
  provider.releaseSignature(signature);
  document->release();
  return text;
}

TEST_F(VerifyTaskTest, ReferencesThatCheckNothingAreNotValid) {
  // The file is empty on purpose. SignedOver digests every outside URI as zero bytes, so a
  // verifier that did read this file would find a matching digest and a correct HMAC. The verdict
  // can thus be negative only because the URI is not followed.
  const std::string local = folder_.Write("local.txt", "");
  const std::string signedId = SignedOver({u"#p1"});
  // Inserts the element right after the signed paragraph, 4 being the length of its end tag.
  // Neither the paragraph nor SignedInfo changes, so digest and HMAC still match, and the second
  // bearer of the ID is the one thing that can make the verdict negative.
  auto after = [&](const std::string& element) {
    std::string xml = signedId;
    xml.insert(xml.find("</p>") + 4, element);
    return xml;
  };
  const struct {
    const char* name;
    std::string xml;
    std::string reason;  // empty: valid
  } cases[] = {
      {"one element with the id", signedId, ""},
      {"http", SignedOver({u"http://127.0.0.1:9/signed-data"}),
       "Reference URI 'http://127.0.0.1:9/signed-data' was not followed"},
      {"file URL", SignedOver({Utf8ToUtf16("file://" + local)}),
       "Reference URI 'file://" + local + "' was not followed"},
      {"relative file", SignedOver({u"local.txt"}), "Reference URI 'local.txt' was not followed"},
      {"no Reference", SignedOver({}),
       "SignedInfo holds no Reference: the signature signs nothing."},
      {"second Id", after("<p Id=\"p1\">unsigned</p>"),
       "Reference 1 names the ID 'p1', which 2 elements carry"},
      {"second xml:id", after("<q xml:id=\"p1\"/>"),
       "Reference 1 names the ID 'p1', which 2 elements carry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops at a document that could not be signed, since an empty file would fail below for a
    // reason that has nothing to do with the case.
    ASSERT_FALSE(c.xml.empty());
    auto task = Verify(folder_.Write("refused.xml", c.xml), [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsNormal;
    });
    // A refusal counts as a completed verification with a negative verdict, not as a failure to
    // verify, so done is true for each case, valid or not.
    EXPECT_TRUE(task->GetResults().done) << Findings(task->GetResults());
    EXPECT_EQ(task->GetResults().valid, c.reason.empty()) << Findings(task->GetResults()) << c.xml;
    const std::string outcome = Outcome(*task);
    if (c.reason.empty()) {
      EXPECT_EQ(outcome.rfind("The signature is valid.", 0), 0u) << outcome;
    } else {
      EXPECT_EQ(outcome.rfind("The signature is not valid.\n" + c.reason, 0), 0u) << outcome;
    }
  }
}

TEST_F(VerifyTaskTest, SignerKeyUsageMustAllowSigning) {
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca_);
  // The section "signer" allows digitalSignature and nonRepudiation, "plain" has no Key Usage
  // extension and so sets no limit, and "encipher" allows only key and data encipherment. All
  // three certificates are issued by the CA in the bundle, so the chain cannot be what tells them
  // apart.
  const struct {
    const char* section;
    bool valid;
  } cases[] = {{"signer", true}, {"plain", true}, {"encipher", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string name = std::string("usage-") + c.section;
    const std::string key = pki_.Key(name, "rsa:2048");
    const std::string certificate =
        pki_.Issued(name, key, "/CN=Usage Signer", ca_, caKey_, c.section);
    std::unique_ptr<platform::CertificateContext> context = Context(name, certificate, key);
    const std::string signedFile = Signed(name + ".xml", [&](LDSIGSignTask& t) {
      t.certificate = context.get();
      t.addX509Data = true;
    });
    auto task = Verify(signedFile);
    EXPECT_EQ(task->GetResults().valid, c.valid) << Findings(task->GetResults());
    // The signature value and the chain are both in order here, so the message has to add the
    // reason on a third line; for the other sections the verdict alone is checked.
    if (!c.valid) {
      EXPECT_EQ(Outcome(*task),
                "The signature value is correct, but the signer is not trusted.\n"
                "Signer: CN=Usage Signer\nThe Key Usage of the certificate allows neither "
                "digitalSignature nor nonRepudiation/contentCommitment: its key must not sign.");
    }
    // A certificate in the user's list is the user's choice, but not one
    // that says its key must not sign.
    auto listed = Verify(signedFile, [&](LDSIGVerifyTask& t) {
      t.listedCertificates.push_back(TestPKI::ReadCertificate(certificate));
    });
    EXPECT_EQ(listed->GetResults().valid, c.valid) << Findings(listed->GetResults());
  }
}

TEST_F(VerifyTaskTest, SignaturesAndReferencesPerDocumentAreBounded) {
  // Values do not matter: the bounds are reached before any is checked.
  // Each of the signatures signs one small element.
  std::string manySignatures =
      "<doc xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><p Id=\"p1\">x</p>";
  const std::string one = HandSigned(Reference("#p1"));
  // Cuts the Signature element out of the hand-written document, from its start tag up to the end
  // tag of doc. The piece uses the ds prefix without declaring it, so the new root has to declare
  // it, as manySignatures does.
  const std::string signature =
      one.substr(one.find("<ds:Signature>"), one.find("</doc>") - one.find("<ds:Signature>"));
  // One more than the bound of 64. With one Reference each they hold 65 References, far below 512,
  // so this case meets the bound on signatures and not the one on References.
  for (int i = 0; i < 65; ++i) manySignatures += signature;
  manySignatures += "</doc>";
  std::string references;
  for (int i = 0; i < 513; ++i) references += Reference("");
  const struct {
    const char* name;
    std::string xml;
    // At the normal level a signature gives one finding, so 65 is made up of 64 outcomes and the
    // message on the bound. The single signature with 513 References gives one finding, which
    // holds the reason itself.
    std::size_t outcomes;
    std::string text;  // of some finding
  } cases[] = {
      {"65 signatures", manySignatures, 65,
       "The document holds 65 Signature elements; only the first 64 were verified, so the document "
       "is not taken "
       "as valid."},
      {"513 references", HandSigned(references), 1,
       "The signature is not valid.\nThe signatures of the document hold more than 512 References "
       "together; the "
       "References of this signature were not checked."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = Verify(folder_.Write("bounded.xml", c.xml), [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsNormal;
    });
    EXPECT_FALSE(task->GetResults().valid);
    EXPECT_EQ(task->GetResults().findings.size(), c.outcomes) << Findings(task->GetResults());
    EXPECT_NE(Findings(task->GetResults()).find(c.text), std::string::npos)
        << Findings(task->GetResults());
  }
}

TEST_F(VerifyTaskTest, OneChangedByteOfWhatIsSignedFailsIt) {
  // Whole-document enveloped and by id, each with both canonicalizations.
  auto whole = [](std::u16string_view method) {
    // The lambda keeps a string of its own made from the view, since it is called after whole has
    // returned and must not depend on the text the view pointed to.
    return [method = std::u16string(method)](LDSIGSignTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.canonicalizationMethod = method;
    };
  };
  // Signs the first item alone, found by its attribute Id with the value i1, and leaves the rest
  // of the document open to change.
  auto byId = [](LDSIGSignTask& t) {
    t.password = Utf8ToUtf16(kPassword);
    t.signIdReferences = true;
    t.references = {{u"Id", u"i1", u"", {{kTransformExcC14N, u""}}}};
  };
  const std::string signedFiles[] = {Signed("whole.xml", whole(kURIC14NWithComments)),
                                     Signed("whole-exclusive.xml", whole(kURIExcC14N)),
                                     Signed("id.xml", byId)};
  struct Change {
    const char* name;
    std::string from, to;
    bool valid[3];  // for each signed file
  };
  // The three flags follow the order of signedFiles. The row "none" shows that reading and writing
  // back a file does not itself break it. Changing pears to pear breaks the two files signed as a
  // whole, but not the third, whose Reference covers the item with the id. An A added to the
  // DigestValue alters SignedInfo too, so both the digest and the signature value stop matching.
  const Change changes[] = {
      {"none", "", "", {true, true, true}},
      {"signed text", "apples", "apples!", {false, false, false}},
      {"text outside the id", "pears", "pear", {false, false, true}},
      {"attribute", "Id=\"i1\"", "Id=\"i1\" x=\"y\"", {false, false, false}},
      {"DigestValue", "<ds:DigestValue>", "<ds:DigestValue>A", {false, false, false}},
      {"SignatureValue", "<ds:SignatureValue>", "<ds:SignatureValue>A", {false, false, false}},
  };
  for (std::size_t f = 0; f < 3; ++f) {
    const std::string original = ReadWholeFile(signedFiles[f]);
    for (const Change& change : changes) {
      SCOPED_TRACE(signedFiles[f] + ": " + change.name);
      std::string bytes = original;
      if (!change.from.empty()) {
        const std::size_t at = bytes.find(change.from);
        // A text that is not found would leave the file unchanged and valid, or make replace
        // throw; stopping here with the bytes printed shows the real cause.
        ASSERT_NE(at, std::string::npos) << bytes;
        bytes.replace(at, change.from.size(), change.to);
      }
      auto task = Verify(folder_.Write("changed.xml", bytes), [](LDSIGVerifyTask& t) {
        t.password = Utf8ToUtf16(kPassword);
        t.diagnosticsLevel = kDiagnosticsNormal;
      });
      EXPECT_EQ(task->GetResults().valid, change.valid[f]) << Findings(task->GetResults()) << bytes;
    }
  }
}

// A file whose one signature signs the whole of it is read without a DOM of
// the whole document: its digest is the DOM's octet for octet, its verdict
// and findings are those the DOM gives, and one changed byte of the signed
// content fails it. Every other shape is left to the DOM.
TEST_F(VerifyTaskTest, FilesReadWithoutTheirDOMAgreeWithTheDOM) {
  // The 2200 items take 36 to 39 bytes each, about 85,000 bytes together. The word to change in
  // this document is 2199, the number of the last item, so the altered byte lies near the end of a
  // long input.
  std::string large = "<?xml version=\"1.0\"?>\n<list xmlns=\"urn:list\">";
  for (int i = 0; i < 2200; ++i)
    large += "<item n=\"" + std::to_string(i) + "\">a &lt; b &amp; c</item>\n";
  large += "@SIG@</list>";
  // Each with "@SIG@" where the signature goes and a word of signed content,
  // signed with every configuration or the common ones. xmlsec1 signs them,
  // but for the one it cannot read: this system signs that one by
  // "#xpointer(/)".
  const struct {
    const char* name;
    std::string xml;
    const char* word;
    // With this set, a document is tried with all six configurations, otherwise with the three
    // marked common. Three documents have it, giving 18 pairs; the CDATA and the large one give 3
    // each, and the one signed here gives 1, so 25 files are signed and each is checked both as
    // signed and with one byte changed.
    bool everyConfig = false;
    bool signedHere = false;
  } documents[] = {
      {"namespaces",
       "<r xmlns='urn:d' xmlns:a='urn:a'><a:x a:y='1' z='2'><y xmlns=''>word</y><a:x "
       "xmlns:a='urn:other' a:q='3'/>"
       "</a:x><b:z xmlns:b='urn:b' xmlns:a='urn:a' b:k='v'/>@SIG@</r>",
       "word", true},
      {"xml attributes",
       "<r xml:lang='en'><p xml:space='preserve'>  word  </p><q xml:lang='de'>@SIG@</q></r>",
       "word", true},
      {"comments, PIs and white space outside",
       "<?xml version='1.0'?>\n<!-- a -->\n<?p x?>\n<r><!-- in --><?q?>word<?r "
       "data?>@SIG@</r>\n<!-- after -->\n<?s?>\n",
       "word", true},
      {"CDATA and character references",
       "<r>&#233;&#x10000;&lt;<![CDATA[<word> & ]]>&#13;&#xD;x\r\ny@SIG@</r>", "word"},
      {"entities and default attributes",
       "<!DOCTYPE r [<!ENTITY e '<i>ent</i> more'><!ENTITY v 'v-ent'>"
       "<!ATTLIST i kind CDATA 'fruit' size CDATA #FIXED '1'>]>\n"
       "<r xmlns:a='urn:a'>&e;<i v='&v;'>word</i>@SIG@</r>",
       "word", false, true},
      {"larger than one block", large, "2199"},
  };
  const struct {
    const char* name;
    const char* uri;
    const char* canonicalization;  // of the Reference; empty for none
    const char* signedInfo;
    // Whether the file is expected to be read without a DOM. The one false is "#xpointer(/)" with
    // comments, where the comments belong to the signed data. With an empty URI they are dropped
    // before canonicalization, so the method with comments finds none there and the file can still
    // be streamed.
    bool streamed;
    bool common = false;
  } configs[] = {
      {"enveloped", "", "", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315", true, true},
      {"c14n", "", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
       "http://www.w3.org/2001/10/xml-exc-c14n#", true},
      {"c14n with comments", "", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments",
       "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", true},
      {"exclusive", "", "http://www.w3.org/2001/10/xml-exc-c14n#",
       "http://www.w3.org/TR/2001/REC-xml-c14n-20010315", true, true},
      {"root, exclusive with comments", "#xpointer(/)",
       "http://www.w3.org/2001/10/xml-exc-c14n#WithComments",
       "http://www.w3.org/TR/2001/REC-xml-c14n-20010315", false},
      {"root, exclusive", "#xpointer(/)", "http://www.w3.org/2001/10/xml-exc-c14n#",
       "http://www.w3.org/TR/2001/REC-xml-c14n-20010315", true, true},
  };
  const std::string hmacKey = folder_.Write("hmac.key", kPassword);
  auto verbose = [](LDSIGVerifyTask& t) {
    t.password = Utf8ToUtf16(kPassword);
    t.diagnosticsLevel = kDiagnosticsVerbose;
  };
  // Both roads on one file: the verdicts and every finding agree.
  auto bothRoads = [&](const std::string& file, bool streamed, bool valid) {
    // The return value tells whether this reader took the file, and it is compared with the table.
    // Otherwise a reader that gave up on every file would go unnoticed, as both runs below would
    // then use the DOM and agree.
    LStreamedSignature read;
    EXPECT_EQ(ReadStreamedSignature(Utf8ToUtf16(file), read), streamed);
    std::u16string error;
    LDOMDocumentPtr dom = ParseXMLFileToDOM(Utf8ToUtf16(file), error);
    // An ASSERT in a lambda leaves just the lambda, which has to return void for it; the calling
    // loop goes on with the next file.
    ASSERT_TRUE(dom) << Narrow(error) << ReadWholeFile(file);
    if (streamed) {
      // The digest computed while streaming is compared directly with the one taken from the DOM.
      // Comparing verdicts would not be enough for the changed files, where two different wrong
      // digests both end in a refusal. The call to at(0) throws if SignedInfo has no Reference.
      const auto* signature = static_cast<const xercesc::DOMElement*>(
          dom->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"Signature")
              ->item(0));
      LDirectReference plan;
      ASSERT_TRUE(PlanDirectReference(SignedInfoReferences(signature).at(0), signature, plan));
      EXPECT_EQ(read.digest, DigestDirectReference(plan));
      EXPECT_EQ(Narrow(read.locationPath), Narrow(ElementLocationPath(signature)));
    }
    // Given only a path, the task chooses its own way to read the file; with inputDocument set it
    // works on the DOM handed to it. That DOM belongs to this lambda and is kept until both tasks
    // are done.
    auto fromFile = Verify(file, verbose);
    auto fromDOM = Verify(file, [&](LDSIGVerifyTask& t) {
      verbose(t);
      t.inputDocument = dom.get();
    });
    EXPECT_EQ(fromFile->GetResults().valid, valid) << Findings(fromFile->GetResults());
    EXPECT_EQ(Findings(fromFile->GetResults()), Findings(fromDOM->GetResults()));
  };
  for (const auto& document : documents) {
    for (const auto& config : configs) {
      if (!document.everyConfig && !config.common) continue;
      SCOPED_TRACE(std::string(document.name) + ", " + config.name);
      std::string xml = document.xml;
      const std::string output = (folder_ / "signed.xml").string();
      if (document.signedHere) {
        // With the transforms below the sign task signs by "#xpointer(/)", so a configuration with
        // an empty URI has no counterpart here. Of the three common ones this leaves just "root,
        // exclusive".
        if (*config.uri == 0) continue;
        // The sign task adds the Signature element itself, so the marker is removed instead of
        // replaced; left in, it would become signed text.
        xml.replace(xml.find("@SIG@"), 5, "");
        Signed(
            "signed.xml",
            [&](LDSIGSignTask& t) {
              t.password = Utf8ToUtf16(kPassword);
              t.digestMethod = kURIDigestSHA256;
              t.canonicalizationMethod = Utf8ToUtf16(config.signedInfo);
              t.transforms = {{std::string_view(config.canonicalization).ends_with("#WithComments")
                                   ? kTransformExcC14NWithComments
                                   : kTransformExcC14N,
                               u""}};
            },
            xml);
      }
      const std::string transform =
          *config.canonicalization
              ? std::string("<Transform Algorithm=\"") + config.canonicalization + "\"/>"
              : "";
      // Builds a template with empty DigestValue and SignatureValue elements, which xmlsec1 fills
      // in when it signs. The enveloped-signature transform comes first, so that a
      // canonicalization, where the configuration has one, works on the document without the
      // signature.
      if (!document.signedHere)
        xml.replace(
            xml.find("@SIG@"), 5,
            std::string("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                        "<CanonicalizationMethod Algorithm=\"") +
                config.signedInfo +
                "\"/><SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#hmac-sha1\"/>"
                "<Reference URI=\"" +
                config.uri +
                "\"><Transforms><Transform "
                "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>" +
                transform +
                "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
                "<DigestValue/></Reference></SignedInfo><SignatureValue/></Signature>");
      if (!document.signedHere)
        Xmlsec({"--sign", "--hmackey", hmacKey, "--output", output,
                folder_.Write("template.xml", xml)});
      bothRoads(output, config.streamed, true);
      std::string bytes = ReadWholeFile(output);
      const std::size_t at = bytes.find(document.word);
      ASSERT_NE(at, std::string::npos);
      // Writes x over the first letter, or y if it is an x already, so the byte is sure to differ.
      // For example, word becomes xord: length and markup stay the same and the file still parses.
      bytes[at] = bytes[at] == 'x' ? 'y' : 'x';
      bothRoads(folder_.Write("changed.xml", bytes), config.streamed, false);
    }
  }

  // Shapes the DOM decides.
  const std::string signature = ReadWholeFile((folder_ / "signed.xml").string());
  // The text cut up here is the signed.xml left by the last pair of the loop, the large list with
  // "root, exclusive". Putting another document last would break the search for the list tag
  // below. The 12 is the length of the Signature end tag, so end lies just behind the element and
  // end - 12 just before its end tag, where the KeyInfo variants are inserted.
  const std::size_t start = signature.find("<Signature"), end = signature.find("</Signature>") + 12;
  const std::string element = signature.substr(start, end - start);
  const std::size_t root = signature.find("<list");
  // Puts a document type between the prolog and the root element. The body is cut at the position
  // found in the signed text, so it must agree with that text up to the root; the bodies used here
  // change only what comes after it.
  auto withDoctype = [&](const std::string& subset, const std::string& body) {
    return signature.substr(0, root) + "<!DOCTYPE list [" + subset + "]>\n" + body.substr(root);
  };
  const std::string keyName = signature.substr(0, end - 12) +
                              "<KeyInfo><KeyName>&k;</KeyName></KeyInfo>" +
                              signature.substr(end - 12);
  const struct {
    const char* name;
    std::string xml;
  } others[] = {
      {"two signatures", signature.substr(0, end) + element + signature.substr(end)},
      {"an entity reference in the signature", withDoctype("<!ENTITY k 'key'>", keyName)},
      {"a key retrieved from elsewhere", signature.substr(0, end - 12) +
                                             "<KeyInfo><RetrievalMethod URI=\"#k\"/></KeyInfo>" +
                                             signature.substr(end - 12)},
      {"a defaulted attribute with a prefix",
       withDoctype("<!ATTLIST list xmlns:a CDATA #FIXED 'urn:a' a:n CDATA 'x'>", signature)},
      {"the signature inside an entity",
       withDoctype("<!ENTITY s '" + element + "'>",
                   signature.substr(0, start) + "&s;" + signature.substr(end))},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    const std::string file = folder_.Write("other.xml", other.xml);
    LStreamedSignature read;
    // Only the refusal to stream counts. These documents are not verified, so it does not matter
    // that the inserted parts were not there when the file was signed.
    EXPECT_FALSE(ReadStreamedSignature(Utf8ToUtf16(file), read)) << other.xml;
  }
}

TEST_F(VerifyTaskTest, LibraryRefusalsAndDiscovery) {
  struct Case {
    const char* name;
    std::string xml;
    bool done;
    bool valid;
    std::string first;  // start of the first finding
    // A number other than 0 asks for exactly that many findings and for the message that
    // verification could not start. A 0 means that the count is not checked here: the two cases
    // without a signature still report a finding, whose beginning is given in first.
    std::size_t outcomes;
    const char* general = nullptr;  // where and why the file is not well-formed
  };
  const std::string sameDocument = Reference("");
  const std::vector<Case> cases = {
      {"XPath transform",
       HandSigned(Reference("",
                            "<ds:Transforms><ds:Transform "
                            "Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">"
                            "<ds:XPath>1</ds:XPath></ds:Transform></ds:Transforms>")),
       false, false, "", 1},
      {"no namespace at all", "<doc><p/></doc>", false, false,
       "File doesn't contain a signature (no element found with a DSIG namespace).", 0},
      {"declared but no Signature",
       "<doc xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:Other/></doc>", false, false,
       "File declares an XML Digital Signature namespace, but no Signature element was found", 0},
      {"not well-formed", "<doc xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n<ds:Signature>",
       false, false, "", 0,
       "Line 2, column 15: input ended before all started tags were ended; last tag started is "
       "'ds:Signature'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = Verify(folder_.Write("case.xml", c.xml), [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsNormal;
    });
    EXPECT_EQ(task->GetResults().done, c.done) << Findings(task->GetResults());
    EXPECT_EQ(task->GetResults().valid, c.valid);
    if (c.general) {
      EXPECT_EQ(task->GetResults().findings.size(), 0u) << Findings(task->GetResults());
      EXPECT_EQ(Narrow(task->GetResults().general),
                "Unexpected exception during parsing: " + Narrow(task->inputPath) + "\n" +
                    c.general + "\n");
    }
    if (!c.first.empty()) {
      EXPECT_EQ(Outcome(*task).rfind(c.first, 0), 0u) << Findings(task->GetResults());
    }
    if (c.outcomes) {
      ASSERT_EQ(task->GetResults().findings.size(), c.outcomes) << Findings(task->GetResults());
      EXPECT_EQ(Outcome(*task).rfind("Unable to start verification of signature:\n", 0), 0u)
          << Findings(task->GetResults());
    }
  }
}

TEST_F(VerifyTaskTest, HMACValuesCutBelowEightyBitsAreNotValid) {
  // The library refuses to check a value cut below 80 bits; XML Signature
  // deems such a signature invalid, so the refusal is the verdict.
  const std::string hmac =
      Signed("hmac.xml", [](LDSIGSignTask& t) { t.password = Utf8ToUtf16(kPassword); });
  const std::string bytes = ReadWholeFile(hmac);
  const std::size_t method = bytes.find("xmldsig#hmac-sha1\"");
  ASSERT_NE(method, std::string::npos) << bytes;
  // SignatureMethod is written as an empty element, so the next "/>" closes it. Each case replaces
  // those two characters with a child element and a separate end tag.
  const std::size_t methodEnd = bytes.find("/>", method);
  ASSERT_NE(methodEnd, std::string::npos);
  // Takes the prefix of the SignatureMethod tag, colon included, so that the inserted elements
  // land in the same namespace. With the tag at position p, the name in ds:SignatureMethod starts
  // at p + 4, and 4 - 1 = 3 characters from p + 1 on are "ds:". Without a prefix the result is
  // empty and the tags still fit.
  const std::string prefix = bytes.substr(
      bytes.rfind('<', method) + 1,
      bytes.find("SignatureMethod", bytes.rfind('<', method)) - bytes.rfind('<', method) - 1);
  struct Case {
    const char* length;
    bool done;
    std::string outcome;
  };
  const std::string refused =
      "The signature is not valid.\nDSIGSignature::verify() - HMACOutputLength is unsafe\n"
      "Signer: the holder of the supplied password (HMAC)";
  // The second value shows that white space and leading zeros do not hide a short length: " 0079 "
  // is read as 79, one below the limit of 80.
  const std::vector<Case> cases = {
      {"8", true, refused},
      {" 0079 ", true, refused},
      // The library compares a length in bits with the digest's bytes and
      // checks no HMACOutputLength of 80 or more: that stays a failure to
      // verify, not a verdict on the signature.
      {"160", false,
       "Unable to start verification of signature:\nHMACOutputLength set to unsafe value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string cut = bytes;
    cut.replace(methodEnd, 2,
                "><" + prefix + "HMACOutputLength>" + c.length + "</" + prefix +
                    "HMACOutputLength></" + prefix + "SignatureMethod>");
    auto task = Verify(folder_.Write("cut.xml", cut), [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsNormal;
    });
    ASSERT_EQ(task->GetResults().findings.size(), 1u) << Findings(task->GetResults());
    EXPECT_EQ(task->GetResults().done, c.done);
    EXPECT_FALSE(task->GetResults().valid);
    // The inserted element also changes SignedInfo, so the HMAC would not match in any case.
    // Comparing the whole text, not just its beginning, is what shows that the length was the
    // reason.
    EXPECT_EQ(Outcome(*task), c.outcome) << Findings(task->GetResults());
  }
}

TEST_F(VerifyTaskTest, SignaturesAreFoundByTheirElementsOnce) {
  // Declared on the root only, and declared twice (both namespaces) on the
  // Signature element itself: each Signature is verified once.
  // Exclusive canonicalization leaves unused declarations out of SignedInfo.
  auto exclusive = [](LDSIGSignTask& t) {
    t.password = Utf8ToUtf16(kPassword);
    t.canonicalizationMethod = kURIExcC14N;
  };
  std::string rootXml = kDocument;
  rootXml.replace(rootXml.find("<order>"), 7,
                  "<order xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">");
  std::string onRoot = ReadWholeFile(Signed("root.xml", exclusive, rootXml));
  const std::size_t own =
      onRoot.find("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">");
  if (own != std::string::npos) onRoot.replace(own, 59, "<ds:Signature>");
  std::string both = ReadWholeFile(Signed("both.xml", exclusive));
  // The 14 characters end with the space after the tag name, and the replacement ends with a space
  // too, so the attributes that follow stay separate. The Signature then carries declarations of
  // two signature namespaces.
  both.replace(both.find("<ds:Signature "), 14,
               "<ds:Signature xmlns:dsig11=\"http://www.w3.org/2009/xmldsig11#\" ");
  for (const std::string& xml : {onRoot, both}) {
    auto task = Verify(folder_.Write("found.xml", xml), [](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = kDiagnosticsNormal;
    });
    // Exactly one finding is asked for: a search that reported a signature once for each namespace
    // declaration would give two for the second file.
    ASSERT_EQ(task->GetResults().findings.size(), 1u) << Findings(task->GetResults()) << xml;
    EXPECT_TRUE(task->GetResults().valid) << Findings(task->GetResults());
    // The path is built from local names with positions, so the ds prefix does not show in it.
    EXPECT_EQ(Narrow(task->GetResults().findings[0]->xpath), "/order[1]/Signature[1]");
  }
}

TEST_F(VerifyTaskTest, DiagnosticsLevels) {
  const std::string good =
      Signed("good.xml", [](LDSIGSignTask& t) { t.password = Utf8ToUtf16(kPassword); });
  std::string bytes = ReadWholeFile(good);
  // The file was signed as a whole, so a change to the second item, which has no Id, is enough to
  // break it.
  bytes.replace(bytes.find("pears"), 5, "plums");
  const std::string bad = folder_.Write("bad.xml", bytes);
  const struct {
    int level;
    // Points to one of the two paths above. The check of the outcome compares this address with
    // that of good to choose the expected text, so a copy of the path would be taken for the bad
    // file.
    const std::string* file;
    bool diagnostics;
  } cases[] = {
      {kDiagnosticsNormal, &good, false}, {kDiagnosticsFailure, &good, false},
      {kDiagnosticsVerbose, &good, true}, {kDiagnosticsNormal, &bad, false},
      {kDiagnosticsFailure, &bad, true},  {kDiagnosticsVerbose, &bad, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + *c.file);
    auto task = Verify(*c.file, [&](LDSIGVerifyTask& t) {
      t.password = Utf8ToUtf16(kPassword);
      t.diagnosticsLevel = c.level;
    });
    // The outcome itself is one finding, so more than one means that diagnostics were added. The
    // table asks for none at the normal level, for some at the failure level when the signature is
    // not valid, and for some in both cases at the verbose level.
    EXPECT_EQ(task->GetResults().findings.size() > 1, c.diagnostics)
        << Findings(task->GetResults());
    // The outcome stands first, the discovery message first among the diagnostics.
    EXPECT_EQ(Outcome(*task).rfind(
                  c.file == &good ? "The signature is valid." : "The signature is not valid.", 0),
              0u);
    if (c.diagnostics) {
      EXPECT_EQ(Narrow(task->GetResults().findings[1]->description),
                "Signature discovery: found 1 XML Digital Signature namespace location(s).");
    }
  }
}

TEST_F(VerifyTaskTest, LoadAndSave) {
  // Level names are read without regard to letter case and saved in lower case. A name that is not
  // known, and an empty one, both load as the failure level and are saved under that name.
  const struct {
    const char* attribute;
    int level;
    const char* saved;
  } cases[] = {
      {"VeRbOsE", kDiagnosticsVerbose, "verbose"}, {"normal", kDiagnosticsNormal, "normal"},
      {"failure", kDiagnosticsFailure, "failure"}, {"loud", kDiagnosticsFailure, "failure"},
      {"", kDiagnosticsFailure, "failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    const std::string path = folder_.Write(
        "task.xml", std::string("<task type='dsigverify'><parameters certificate_name='Mine' "
                                "signature_diagnostics='") +
                        c.attribute + "'/></task>");
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(path), error);
    ASSERT_TRUE(document);
    LDSIGVerifyTask task;
    // Set to a value that differs from most of the expected ones, so that Load has to write the
    // field: if it left the level alone on an unknown name, verbose would remain and the
    // comparison would fail.
    task.diagnosticsLevel = kDiagnosticsVerbose;
    EXPECT_TRUE(task.Load(document->getDocumentElement()));
    EXPECT_EQ(task.diagnosticsLevel, c.level);
    EXPECT_EQ(task.certificateName, u"Mine");
    xercesc::DOMElement* saved = task.CreateXML(document.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::u16string(saved->getAttribute(u"type")), u"dsigverify");
    // Relies on the parameters element being the first child of the saved task. The new elements
    // are made with the document parsed above, which has to live until they have been read.
    auto* parameters = static_cast<xercesc::DOMElement*>(saved->getFirstChild());
    ASSERT_TRUE(parameters);
    EXPECT_EQ(Narrow(parameters->getAttribute(u"signature_diagnostics")), c.saved);
    EXPECT_EQ(Narrow(parameters->getAttribute(u"certificate_name")), "Mine");
  }
}

TEST_F(VerifyTaskTest, SignaturesOfXmlsecVerify) {
  const std::string rsaKey = pki_.Key("xrsa", "rsa:2048");
  const std::string rsaCertificate = pki_.Issued("xrsa", rsaKey, "/CN=xmlsec RSA", ca_, caKey_);
  const std::string ecKey = pki_.Key("xec", "ec:prime256v1");
  const std::string ecCertificate = pki_.Issued("xec", ecKey, "/CN=xmlsec EC", ca_, caKey_);
  const std::string hmacKey = folder_.Write("hmac.key", kPassword);
  // Gives the two shapes of a signature. Enveloped, it stands inside the order, refers to the
  // whole document by an empty URI and needs the transform that leaves it out of its own digest.
  // Enveloping, it is the root and holds the order in an Object that "#obj" names, so there is
  // nothing to leave out. The empty X509Data is filled by xmlsec1 with the certificate.
  auto templateOf = [](const std::string& method, bool enveloping, bool x509) {
    const std::string keyInfo = x509 ? "<KeyInfo><X509Data/></KeyInfo>" : "";
    const std::string signedInfo =
        "<SignedInfo><CanonicalizationMethod "
        "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"" +
        method + "\"/><Reference URI=\"" + (enveloping ? "#obj" : "") + "\">" +
        (enveloping ? ""
                    : "<Transforms><Transform "
                      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></"
                      "Transforms>") +
        "<DigestMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/></Reference></"
        "SignedInfo>";
    const std::string signature = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" +
                                  signedInfo + "<SignatureValue/>" + keyInfo;
    if (enveloping)
      return signature + "<Object Id=\"obj\"><order>apples</order></Object></Signature>";
    return "<order>apples" + signature + "</Signature></order>";
  };
  struct Case {
    const char* name;
    std::string method;
    // The option takes the key file and the certificate file as one argument joined by a comma;
    // the certificate is needed to fill X509Data.
    std::vector<std::string> keyArgs;
    bool x509;
  };
  const std::vector<Case> cases = {
      {"rsa",
       "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
       {"--privkey-pem", rsaKey + "," + rsaCertificate},
       true},
      {"ec",
       "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
       {"--privkey-pem", ecKey + "," + ecCertificate},
       true},
      // xmlsec1 1.2.37 offers HMAC with SHA-1 only.
      {"hmac", "http://www.w3.org/2000/09/xmldsig#hmac-sha1", {"--hmackey", hmacKey}, false},
  };
  // The files carry the certificates of their signers but the verifier is told nothing about them,
  // so they can be accepted only through the CA this variable names.
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca_);
  for (const Case& c : cases) {
    for (const bool enveloping : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (enveloping ? " enveloping" : " enveloped"));
      const std::string input =
          folder_.Write("xmlsec-template.xml", templateOf(c.method, enveloping, c.x509));
      const std::string output = (folder_ / "xmlsec-signed.xml").string();
      std::vector<std::string> args{"--sign", "--output", output};
      args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
      args.push_back(input);
      Xmlsec(args);
      auto task = Verify(output, [&](LDSIGVerifyTask& t) {
        // The password is set for HMAC alone. In the RSA and EC cases the task gets no key at all
        // and has to take it from the X509Data in the file.
        if (!c.x509) t.password = Utf8ToUtf16(kPassword);
      });
      EXPECT_TRUE(task->GetResults().valid)
          << Findings(task->GetResults()) << ReadWholeFile(output);
    }
  }
}

}  // namespace
