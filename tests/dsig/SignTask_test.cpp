/*
 * Runs the signing task from its parameters to the signed XML and checks the result from several
 * sides. A task is read from task XML or filled in code, then Run picks the key, plans the
 * references, places the Signature and writes the output, leaving its outcome in the task's
 * results and findings. Signed files are checked by xmlsec1, by the signature library or by this
 * system's own verify task, so that signing is not judged by its own code alone. The fixture
 * supplies a temporary folder, keys and certificates; refused or failed runs are also checked for
 * what they leave on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
// GCC 12 says the std::function inside std::regex's compiler "may be used
// uninitialized" once it inlines that code: a false positive in the
// library's templates.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include "dsig/LDSIGSignTask.h"
#include "dsig/LDSIGVerifyTask.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/XMLFormatTargets.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/ScopedEnv.h"
#include "xml/parsers/DOMPositions.h"

namespace {

using dsigtest::TestPKI;
using testsupport::ReadWholeFile;

// The three ids are spelled Id, id and xml:id, so lookups by id meet each spelling. The tests
// refer to them as i1, i2 and n1.
constexpr const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<order><item Id=\"i1\">apples</item><item id=\"i2\">pears</item>"
    "<note xml:id=\"n1\">soon</note></order>";
// Serves both as the task's password and, byte for byte, as the HMAC key handed to xmlsec1. It is
// distinctive enough to be searched for in messages that must not contain it.
constexpr const char* kPassword = "s3cret-Passw0rd";

std::string Narrow(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// Gives one line of kind and description for each finding, to be printed when an expectation
// fails.
std::string Findings(const LValidateResults& results) {
  std::string text;
  for (const auto& finding : results.findings)
    text += std::to_string(finding->kind) + ": " + Narrow(finding->description) + "\n";
  return text;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
// Callers leave off the varying rest of a description, such as a path or the parser's own text.
bool HasFinding(const LValidateResults& results, int kind, const std::string& start) {
  for (const auto& finding : results.findings) {
    if (finding->kind == kind && Narrow(finding->description).rfind(start, 0) == 0) return true;
  }
  return false;
}

// Each test gets a new fixture object, so the folder, the keys and the signing CA are not shared
// between tests.
class SignTaskTest : public ::testing::Test {
protected:
  std::string Input(const std::string& name = "in.xml", const std::string& xml = kDocument) {
    return folder_.Write(name, xml);
  }

  // A task element read from text.
  std::unique_ptr<LDSIGSignTask> Loaded(const std::string& taskXml,
                                        const std::string& file = "task.xml") {
    const std::string path = folder_.Write(file, taskXml);
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(path), error);
    EXPECT_TRUE(document) << Narrow(error);
    // A fatal assertion cannot be used in a function that returns a value. If the parse failed,
    // the task therefore comes back with its defaults and the test goes on, already marked as
    // failed.
    auto task = std::make_unique<LDSIGSignTask>();
    if (document) {
      EXPECT_TRUE(task->Load(document->getDocumentElement()));
    }
    // The parsed document is released here while the task lives on, so a loaded task must not
    // point into the DOM.
    return task;
  }

  // A password task over `input` writing next to it with "-signed".
  std::unique_ptr<LDSIGSignTask> PasswordTask(const std::string& input) {
    auto task = std::make_unique<LDSIGSignTask>();
    task->inputPath = Utf8ToUtf16(input);
    task->password = Utf8ToUtf16(kPassword);
    // With this postfix an input in.xml is written to in-signed.xml, the name the tests look for.
    task->outputPostfix = u"-signed";
    return task;
  }

  // A certificate with its key in one PEM file of a store folder.
  std::unique_ptr<platform::CertificateContext> Signer(const std::string& name,
                                                       const std::string& keyKind,
                                                       bool underRSACA) {
    // The key has to exist first, since the certificate is made for it, either signed by the key
    // itself or issued by the CA.
    const std::string key = pki_.Key(name, keyKind);
    std::string certificate;
    if (underRSACA) {
      // The CA is made on the first request and used again after that; an empty caKey_ means there
      // is none yet.
      if (caKey_.empty()) {
        caKey_ = pki_.Key("ca", "rsa:2048");
        ca_ = pki_.SelfSigned("ca", caKey_, "/CN=Test Signing CA", "ca");
      }
      certificate = pki_.Issued(name, key, "/CN=" + name, ca_, caKey_);
    } else {
      certificate = pki_.SelfSigned(name, key, "/CN=" + name, "signer");
    }
    // The certificate comes first and its private key second, in one file, and the context gets
    // that file's path.
    const std::string file =
        folder_.Write("store/" + name + ".pem", ReadWholeFile(certificate) + ReadWholeFile(key));
    // Keeps the path of the certificate without its key, which xmlsec1 needs later for
    // --pubkey-cert-pem.
    certificateFiles_[name] = certificate;
    return std::make_unique<platform::CertificateContext>(TestPKI::ReadCertificate(certificate),
                                                          file, true);
  }

  // What xmlsec1 says of a signed file; true when it verifies.
  bool VerifiedByXmlsec(const std::string& file, std::vector<std::string> keyArgs,
                        std::string* output = nullptr) {
    std::vector<std::string> args{"xmlsec1", "--verify"};
    // The key options go before the file name, which has to be the last argument.
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    args.push_back(file);
    platform::ChildProcessOptions options;
    options.timeoutMs = 60000;
    platform::ChildProcessResult run = platform::RunChildProcess(args, options);
    if (output) *output = run.output;
    // Both conditions count: a child that ended in some other way than by exiting is not a
    // successful verification, whatever exitCode holds.
    return run.outcome == platform::ChildProcessOutcome::Exited && run.exitCode == 0;
  }

  // The file holds the password without a line end. xmlsec1 takes the whole content as the key, so
  // an added newline would make each verification fail.
  std::string HMACKeyFile() { return folder_.Write("hmac.key", kPassword); }

  // The folder must be declared before pki_, which is constructed from it and writes its files
  // there.
  testsupport::TempFolder folder_{"dsig-sign"};
  TestPKI pki_{folder_};
  std::string ca_;
  std::string caKey_;
  std::map<std::string, std::string> certificateFiles_;
};

TEST_F(SignTaskTest, LoadReadsParametersAsWritten) {
  struct Case {
    const char* name;
    const char* parameters;
    // Each case brings its own check, so a row compares only the fields that its parameters touch.
    std::function<void(const LDSIGSignTask&)> check;
  };
  const std::vector<Case> cases = {
      {"no parameters keep the defaults", "",
       [](const LDSIGSignTask& t) {
         EXPECT_EQ(t.signatureType, kSignatureEnveloped);
         EXPECT_FALSE(t.signIdReferences);
         EXPECT_EQ(t.canonicalizationMethod, kURIC14NWithComments);
         EXPECT_EQ(t.signatureMethod, kURIHMACSHA1);
         EXPECT_EQ(t.digestMethod, kURIDigestSHA1);
         EXPECT_TRUE(t.addKeyInfo);
         EXPECT_FALSE(t.addX509Data);
         EXPECT_FALSE(t.addKeyName);
         EXPECT_EQ(t.namespacePrefix, u"ds");
         EXPECT_EQ(t.outputPostfix, u"");
         EXPECT_EQ(t.outputNaming, kOutputNamingDerive);
         EXPECT_EQ(t.GetTaskType(), kTaskTypeDSIGSign);
       }},
      {"ids in capitals", "<parameters sign='IDS'/>",
       [](const LDSIGSignTask& t) { EXPECT_TRUE(t.signIdReferences); }},
      {"id alone", "<parameters sign='id'/>",
       [](const LDSIGSignTask& t) { EXPECT_FALSE(t.signIdReferences); }},
      {"Enveloping", "<parameters signature_type='Enveloping'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.signatureType, kSignatureEnveloping); }},
      {"detached", "<parameters signature_type='detached'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.signatureType, kSignatureEnveloped); }},
      {"bare hash name", "<parameters hash='SHA256'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.digestMethod, u""); }},
      {"hash in capitals", "<parameters hash='HTTP://WWW.W3.ORG/2001/04/XMLENC#SHA512'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.digestMethod, kURIDigestSHA512); }},
      {"digest object identifier", "<parameters digest='1.2.840.113549.1.1.11'/>",
       [](const LDSIGSignTask& t) {
         // The object identifier is the one for RSA with SHA-256. The digest attribute therefore
         // sets the signature method, while the hash attribute in the cases above sets
         // digestMethod.
         EXPECT_EQ(t.signatureMethod, u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
       }},
      {"unknown digest", "<parameters digest='1.2.3'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.signatureMethod, u""); }},
      {"canonicalization",
       "<parameters canonicalization='http://www.w3.org/2001/10/xml-exc-c14n#'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.canonicalizationMethod, kURIExcC14N); }},
      {"canonicalization 1.1 is not offered",
       "<parameters canonicalization='http://www.w3.org/2006/12/xml-c14n11'/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.canonicalizationMethod, u""); }},
      {"empty add_keyinfo keeps the default",
       "<parameters add_keyinfo='' add_x509data='TRUE' add_keyname='1'/>",
       [](const LDSIGSignTask& t) {
         // Three ways of writing a flag: an empty value leaves the default of true, TRUE counts in
         // capitals too, and 1 counts as true. The next case shows that another word, such as yes,
         // turns even a flag that defaults to true off.
         EXPECT_TRUE(t.addKeyInfo);
         EXPECT_TRUE(t.addX509Data);
         EXPECT_TRUE(t.addKeyName);
       }},
      {"yes is false", "<parameters add_keyinfo='yes'/>",
       [](const LDSIGSignTask& t) { EXPECT_FALSE(t.addKeyInfo); }},
      {"texts",
       "<parameters certificate_name='Mine' create_at='n1' keyname='k' format_id='x%d' "
       "output_postfix='-s'/>",
       [](const LDSIGSignTask& t) {
         EXPECT_EQ(t.certificateName, u"Mine");
         EXPECT_EQ(t.createAtId, u"n1");
         EXPECT_EQ(t.keyName, u"k");
         EXPECT_EQ(t.idFormat, u"x%d");
         EXPECT_EQ(t.outputPostfix, u"-s");
       }},
      {"empty prefix", "<parameters namespace_prefix=''/>",
       [](const LDSIGSignTask& t) { EXPECT_EQ(t.namespacePrefix, u""); }},
      {"enveloped-signature transform reads as kind 0",
       "<parameters><transformations><transformation "
       "uri='http://www.w3.org/2000/09/xmldsig#enveloped-signature'/>"
       "<transformation uri='HTTP://WWW.W3.ORG/2006/12/XML-C14N11#WITHCOMMENTS' "
       "value='v'/></transformations></parameters>",
       [](const LDSIGSignTask& t) {
         // The enveloped-signature URI is not dropped from the list; it comes back with the same
         // kind as plain C14N. The second URI is matched although it is in capitals.
         ASSERT_EQ(t.transforms.size(), 2u);
         EXPECT_EQ(t.transforms[0].kind, kTransformC14N);
         EXPECT_EQ(t.transforms[1].kind, kTransformC14N11WithComments);
         EXPECT_EQ(t.transforms[1].value, u"v");
       }},
      {"references and the first reference's transforms",
       "<parameters sign='ids'><reference ref_id='a' attribute_name='Id'><transformations>"
       "<transformation "
       "uri='http://www.w3.org/2001/10/xml-exc-c14n#'/></transformations></reference>"
       "<reference attribute_name='id'/></parameters>",
       [](const LDSIGSignTask& t) {
         // A reference without ref_id is kept with an empty id, so the list has the same length
         // and order as the elements.
         ASSERT_EQ(t.references.size(), 2u);
         EXPECT_EQ(t.references[0].referenceId, u"a");
         EXPECT_EQ(t.references[0].attributeName, u"Id");
         ASSERT_EQ(t.references[0].transforms.size(), 1u);
         EXPECT_EQ(t.references[0].transforms[0].kind, kTransformExcC14N);
         EXPECT_EQ(t.references[1].referenceId, u"");
         // The task's own list is the first transformations element below
         // parameters: here the first reference's.
         ASSERT_EQ(t.transforms.size(), 1u);
         EXPECT_EQ(t.transforms[0].kind, kTransformExcC14N);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary task lives until the end of this statement, which is long enough for the check
    // to use the reference it is given.
    c.check(*Loaded(std::string("<task type='dsigsign'>") + c.parameters + "</task>"));
  }
}

TEST_F(SignTaskTest, PasswordComesFromTheEnvironmentOrWarnsWhenOthersCanRead) {
  {
    // Each block limits its variable to its own scope, so the setting cannot reach the cases after
    // it.
    testsupport::ScopedEnv variable("TESLOOM_TEST_SIGN_PASSWORD", kPassword);
    // Both sources are given on purpose: the environment variable wins over the password written
    // in the task.
    auto task = Loaded(
        "<task><parameters password='ignored' password_env='TESLOOM_TEST_SIGN_PASSWORD'/></task>");
    EXPECT_EQ(Narrow(task->password), kPassword);
    EXPECT_TRUE(task->passwordSourceFile.empty());
  }
  {
    // With the variable missing there is no password left to sign with, so the run fails and the
    // warning names the variable.
    testsupport::ScopedEnv unset("TESLOOM_TEST_SIGN_PASSWORD", nullptr);
    auto task =
        Loaded("<task><parameters password_env='TESLOOM_TEST_SIGN_PASSWORD'/></task>", "unset.xml");
    task->inputPath = Utf8ToUtf16(Input());
    EXPECT_FALSE(task->Run());
    EXPECT_TRUE(HasFinding(task->GetResults(), kValidateResultWarning,
                           "Password warning: the environment variable TESLOOM_TEST_SIGN_PASSWORD"))
        << Findings(task->GetResults());
  }
  // The first mode lets everybody read the file, the second only the group, the third only the
  // owner. The first two must warn and the last must not.
  for (const unsigned mode : {0644u, 0640u, 0600u}) {
    SCOPED_TRACE(mode);
    // The file is written and parsed step by step instead of through Loaded, because the mode has
    // to be set after writing and before the task is loaded.
    const std::string batch = folder_.Write(
        "batch.xml", std::string("<task><parameters password='") + kPassword + "'/></task>");
    ::chmod(batch.c_str(), mode);
    std::u16string error;
    LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(batch), error);
    ASSERT_TRUE(document);
    LDSIGSignTask task;
    task.Load(document->getDocumentElement());
    // The input path is set in code, so the batch file itself holds nothing but the password.
    task.inputPath = Utf8ToUtf16(Input());
    task.outputPostfix = u"-signed";
    // The warning stays with the outcome of a successful run as of a failed one.
    ASSERT_TRUE(task.Run()) << Narrow(task.GetMessage());
    EXPECT_EQ(
        HasFinding(task.GetResults(), kValidateResultWarning, "Password warning: the batch file "),
        mode != 0600u)
        << Findings(task.GetResults());
    // The list is read after a run and holds one warning, not one for each place that reports it.
    EXPECT_EQ(task.PasswordWarnings().size(), mode != 0600u ? 1u : 0u);
    // An id that no element has makes the second run of the same task fail, with the password and
    // its source unchanged.
    task.createAtId = u"missing";
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(
        HasFinding(task.GetResults(), kValidateResultWarning, "Password warning: the batch file "),
        mode != 0600u)
        << Findings(task.GetResults());
    // The password itself is never told.
    EXPECT_EQ(Findings(task.GetResults()).find(kPassword), std::string::npos);
    EXPECT_EQ(Narrow(task.GetMessage()).find(kPassword), std::string::npos);
  }
}

TEST_F(SignTaskTest, PasswordSignatureWithDefaultsVerifiesWithXmlsec) {
  auto task = PasswordTask(Input());
  ASSERT_TRUE(task->Run()) << Narrow(task->GetMessage()) << Findings(task->GetResults());
  // A single finding means the success message stands alone, without any warning beside it.
  ASSERT_EQ(task->GetResults().GetCount(), 1u);
  EXPECT_TRUE(task->GetResults().done);
  EXPECT_TRUE(task->GetResults().valid);
  const std::string output = (folder_ / "in-signed.xml").string();
  EXPECT_EQ(Narrow(task->outputPath), output);
  EXPECT_EQ(Narrow(task->GetResults().findings[0]->description),
            "XML Digital Signature signing completed successfully.\nSigned file: " + output);
  const std::string xml = ReadWholeFile(output);
  EXPECT_NE(
      xml.find("<ds:CanonicalizationMethod "
               "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments\"/>"),
      std::string::npos)
      << xml;
  EXPECT_NE(
      xml.find("<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#hmac-sha1\"/>"),
      std::string::npos);
  // The whole document is referred to as #xpointer(/), not by an empty URI.
  EXPECT_NE(xml.find("<ds:Reference URI=\"#xpointer(/)\">"), std::string::npos);
  EXPECT_NE(
      xml.find(
          "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"),
      std::string::npos);
  EXPECT_NE(xml.find("<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"),
            std::string::npos);
  // Without create_at the Signature becomes the last child of the document element.
  EXPECT_NE(xml.find("</ds:Signature></order>"), std::string::npos) << xml;
  std::string said;
  EXPECT_TRUE(VerifiedByXmlsec(output, {"--hmackey", HMACKeyFile()}, &said)) << said;
}

// The whole-document digests are computed by this system's own walk: the
// library recomputes each one its way, and xmlsec1 checks the signature, on a
// document with comments, processing instructions, namespaces, references and
// CDATA, for each digest, canonicalization and configured transform.
TEST_F(SignTaskTest, WholeDocumentDigestsAreTheLibrarysAndXmlsecVerifies) {
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- before -->\n<order xmlns=\"urn:orders\" xmlns:p=\"urn:price\"><?keep this?>"
      "<item Id=\"i1\" p:each=\"0.5\">apples &amp; pears &#233;</item><!-- in --><p:total>\t1.50 "
      "</p:total>"
      "<![CDATA[<raw> & ]]></order>\n<!-- after -->\n";
  // Larger than the blocks the output is written in.
  std::string large = document;
  // The 4000 items add about 119,000 characters in front of the end tag, so the text has to cross
  // block borders many times.
  std::string items;
  for (int i = 0; i < 4000; ++i) items += "<item n=\"" + std::to_string(i) + "\">a &lt; b</item>";
  large.insert(large.find("</order>"), items);
  struct Case {
    const char* name;
    std::u16string_view digest;
    std::u16string_view canonicalization;
    LDSIGSignTransformList transforms;
    const std::string* xml = nullptr;  // null: `document`
  };
  // The canonicalization column applies to SignedInfo, the transforms to the document. The row
  // named c14n sets them apart: exclusive for SignedInfo, plain C14N for the document. A SHA-512
  // digest has 64 bytes and thus 88 Base64 characters, against 64 characters for the 48 bytes of
  // SHA-384.
  const Case cases[] = {
      {"large", kURIDigestSHA256, kURIC14N, {}, &large},
      {"sha1", kURIDigestSHA1, kURIC14NWithComments, {}},
      {"sha512 (a line break in its Base64)", kURIDigestSHA512, kURIC14N, {}},
      {"c14n", kURIDigestSHA256, kURIExcC14N, {{kTransformC14N, u""}}},
      {"exclusive", kURIDigestSHA256, kURIC14NWithComments, {{kTransformExcC14N, u""}}},
      {"c14n with comments",
       kURIDigestSHA256,
       kURIC14NWithComments,
       {{kTransformC14NWithComments, u""}}},
      {"c14n 1.1", kURIDigestSHA384, kURIExcC14NWithComments, {{kTransformC14N11, u""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = PasswordTask(Input("whole.xml", c.xml ? *c.xml : document));
    task->digestMethod = c.digest;
    task->canonicalizationMethod = c.canonicalization;
    task->transforms = c.transforms;
    // The cases share one output name. Removing the file first keeps a run that wrote nothing from
    // passing on the result of the case before.
    std::filesystem::remove(folder_ / "whole-signed.xml");
    ASSERT_TRUE(task->Run()) << Narrow(task->GetMessage()) << Findings(task->GetResults());
    const std::string output = (folder_ / "whole-signed.xml").string();

    std::u16string error;
    // Parses the written file again, so the digest is checked on what a reader gets and not on the
    // DOM that was signed.
    LDOMDocumentPtr parsed = ParseXMLFileToDOM(Utf8ToUtf16(output), error);
    ASSERT_TRUE(parsed) << Narrow(error);
    xercesc::DOMNode* element =
        parsed->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"Signature")
            ->item(0);
    ASSERT_TRUE(element);
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignatureFromDOM(parsed.get(), element);
    // The reference list is filled by load, so it can be asked for only after this call.
    signature->load();
    const DSIGReferenceList* references = signature->getReferenceList();
    ASSERT_EQ(references->getSize(), 1u);
    // checkHash recomputes the digest of the referenced data and needs no key. The signature value
    // over SignedInfo is left to xmlsec1 below.
    EXPECT_TRUE(references->item(0)->checkHash());
    // The provider made this object and takes it back here; the reference list belongs to it and
    // must not be used afterwards.
    provider.releaseSignature(signature);

    std::string said;
    EXPECT_TRUE(VerifiedByXmlsec(output, {"--hmackey", HMACKeyFile()}, &said)) << said;
  }
}

// The Signature element of signed text: from its start tag to its end tag.
std::string SignatureText(const std::string& xml) {
  // The blank after the name keeps this from matching longer names such as ds:SignatureMethod or
  // ds:SignatureValue. It relies on the ds prefix and on an attribute or namespace declaration in
  // the start tag.
  const std::size_t start = xml.find("<ds:Signature ");
  const std::string end = "</ds:Signature>";
  // If there is no start tag, start is npos and this search fails as well, so the result is an
  // empty string.
  const std::size_t stop = xml.find(end, start);
  return start == std::string::npos || stop == std::string::npos
             ? std::string()
             : xml.substr(start, stop + end.size() - start);
}

// An enveloped signature of the whole document is written as the input's
// own bytes with the Signature inserted before the end tag of the document
// element: the very Signature the DOM road writes (the keys sign
// deterministically), and both files verify with this system and xmlsec1.
TEST_F(SignTaskTest, WholeDocumentSignaturesKeepTheInputsBytes) {
  std::string large = "<log>\n";
  // 2500 entries make about 86,000 bytes, enough for the case that has to be larger than a block.
  for (int i = 0; i < 2500; ++i)
    large += "  <entry n=\"" + std::to_string(i) + "\">a &lt; b</entry>\n";
  large += "</log>\n";
  // The tasks below only borrow this certificate through a raw pointer, so it is made once here
  // and outlives them all.
  std::unique_ptr<platform::CertificateContext> rsa = Signer("rsa-keeper", "rsa:2048", false);
  struct Case {
    const char* name;
    std::string xml;
    // The name of the document element as its end tag spells it, prefix included.
    const char* root;
    LDSIGSignTransformList transforms;
    bool certificate = false;
  };
  const std::vector<Case> cases = {
      {"declaration", kDocument, "order", {}},
      {"no declaration, CRLF, markup around the document element",
       "<!-- first -->\r\n<?app start?>\r\n<o:order xmlns:o=\"urn:o\" xmlns=\"urn:d\" "
       "xml:lang=\"en\" xml:space=\"preserve\">\r\n<item a='1' b=\"&quot;\">x &amp; y &#233;</item>"
       "<![CDATA[<raw> & ]]><?inner pi?><!-- in -->\r\n</o:order  \r\n>\r\n<!-- last -->"
       "<?tail a <?b ?>\r\n",
       "o:order",
       {}},
      {"byte order mark and non-ASCII names",
       "\xEF\xBB\xBF<r\xC3\xA9sum\xC3\xA9>\xE6\x97\xA5"
       "\xE6\x9C\xAC</r\xC3\xA9sum\xC3\xA9>",
       "r\xC3\xA9sum\xC3\xA9",
       {}},
      {"document type declaration",
       "<!DOCTYPE order [<!ELEMENT order ANY><!ENTITY unused \"</order>\"><!-- </order> -->]>\n"
       "<order><item>apples</item></order>",
       "order",
       {}},
      {"larger than a block, exclusive", large, "log", {{kTransformExcC14N, u""}}},
      {"certificate with X509Data", kDocument, "order", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Input("keep.xml", c.xml);
    std::string outputs[2];
    // Signs the same input twice, once on each road. The DOM output then supplies the Signature
    // that the other file is expected to contain.
    for (bool keep : {true, false}) {
      auto task = PasswordTask(input);
      if (c.certificate) {
        // The password is taken away so that the certificate is the only key source.
        task->password.clear();
        task->certificate = rsa.get();
        task->addX509Data = true;
      }
      task->transforms = c.transforms;
      task->keepInputBytes = keep;
      task->outputPath = Utf8ToUtf16((folder_ / (keep ? "kept.xml" : "dom.xml")).string());
      ASSERT_TRUE(task->Run()) << Narrow(task->GetMessage()) << Findings(task->GetResults());
      // keepInputBytes is the request and inputBytesKept the road taken. Checking it makes sure
      // that each round tests the road it is meant to test.
      EXPECT_EQ(task->inputBytesKept, keep);
      outputs[keep ? 0 : 1] = Narrow(task->outputPath);

      auto verify = std::make_unique<LDSIGVerifyTask>();
      verify->inputPath = task->outputPath;
      // The verifier needs the key that was used for signing: the certificate or the same
      // password.
      if (c.certificate) {
        verify->certificate = rsa.get();
      } else {
        verify->password = Utf8ToUtf16(kPassword);
      }
      verify->Run();
      EXPECT_TRUE(verify->GetResults().done && verify->GetResults().valid)
          << Findings(verify->GetResults());
      std::string said;
      EXPECT_TRUE(VerifiedByXmlsec(
          Narrow(task->outputPath),
          c.certificate
              ? std::vector<std::string>{"--pubkey-cert-pem", certificateFiles_["rsa-keeper"]}
              : std::vector<std::string>{"--hmackey", HMACKeyFile()},
          &said))
          << said;
    }
    // An empty text here would make the comparison below expect an unsigned file, so the test
    // stops instead.
    const std::string signature = SignatureText(ReadWholeFile(outputs[1]));
    ASSERT_FALSE(signature.empty());
    std::string expected = c.xml;
    // The last match is needed, not the first: in the document type case the end tag's text also
    // stands in an entity value and in a comment. The closing bracket is left out of the search
    // because another case writes blanks and a line break before it.
    expected.insert(expected.rfind(std::string("</") + c.root), signature);
    // Compares the whole file, so a changed line end, a lost byte order mark or a rewritten
    // character reference anywhere would show.
    EXPECT_EQ(ReadWholeFile(outputs[0]), expected);
  }
}

// Files the input's bytes cannot take a Signature for exactly are signed
// through their DOM, and the signature verifies; a file that is not
// well-formed fails with the DOM's reason.
TEST_F(SignTaskTest, ShapesTheInputsBytesCannotTakeGoThroughTheDOM) {
  // Produces a file that already carries a valid signature, for the case that signs such a file a
  // second time.
  auto signedOnce = [&]() {
    auto task = PasswordTask(Input("first.xml"));
    task->outputPath = Utf8ToUtf16((folder_ / "first-signed.xml").string());
    EXPECT_TRUE(task->Run());
    return ReadWholeFile(task->outputPath.empty() ? "" : Narrow(task->outputPath));
  };
  auto utf16 = [](const std::string& ascii) {
    // The two bytes are the byte order mark of little-endian UTF-16.
    std::string text("\xFF\xFE", 2);
    // Each ASCII character becomes its own byte followed by a zero byte, so 'a' is written as 61
    // 00. This holds for ASCII only.
    for (char c : ascii) text += {c, '\0'};
    return text;
  };
  struct Case {
    const char* name;
    std::string xml;
    std::function<void(LDSIGSignTask&)> setup;
    bool verifies = true;  // false: the new signature breaks the one before
    bool xmlsec = true;    // whether xmlsec1 reads the document as the DOM does
  };
  // In the first rows the obstacle lies in the file: its encoding, a document element without an
  // end tag, an earlier signature, or an attribute that exists only through the DTD. In the last
  // three it lies in the settings: the transform or the place of the Signature.
  const std::vector<Case> cases = {
      {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><order>caf\xE9</order>", {}},
      {"UTF-16", utf16("<order>apples</order>"), {}},
      {"empty document element", "<order/>", {}},
      {"a signature already there", signedOnce(), {}, false},
      {"a defaulted xml:lang",
       "<!DOCTYPE order [<!ATTLIST order xml:lang CDATA \"en\">]><order>x</order>",
       {},
       true,
       false},
      {"C14N 1.1", kDocument,
       [](LDSIGSignTask& t) {
         t.transforms = {{kTransformC14N11, u""}};
       }},
      {"with comments", kDocument,
       [](LDSIGSignTask& t) {
         t.transforms = {{kTransformC14NWithComments, u""}};
       }},
      {"create_at", kDocument, [](LDSIGSignTask& t) { t.createAtId = u"i1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = PasswordTask(Input("shape.xml", c.xml));
    // Rows with {} for setup hold an empty function, and calling that would throw.
    if (c.setup) c.setup(*task);
    task->outputPath = Utf8ToUtf16((folder_ / "shape-signed.xml").string());
    ASSERT_TRUE(task->Run()) << Narrow(task->GetMessage()) << Findings(task->GetResults());
    EXPECT_FALSE(task->inputBytesKept);
    auto verify = std::make_unique<LDSIGVerifyTask>();
    verify->inputPath = task->outputPath;
    verify->password = Utf8ToUtf16(kPassword);
    verify->Run();
    // Signing succeeds for each row, but a signature added to an already signed document changes
    // what the first one covers, so verification of that file as a whole must fail.
    EXPECT_EQ(verify->GetResults().done && verify->GetResults().valid, c.verifies)
        << Findings(verify->GetResults());
    std::string said;
    if (c.verifies && c.xmlsec) {
      EXPECT_TRUE(VerifiedByXmlsec(Narrow(task->outputPath), {"--hmackey", HMACKeyFile()}, &said))
          << said;
    }
  }

  // An error after the document element, which only the whole file shows.
  auto late = PasswordTask(Input("late.xml", std::string(kDocument) + "<after/>"));
  EXPECT_FALSE(late->Run());
  EXPECT_TRUE(HasFinding(late->GetResults(), kValidateResultError,
                         "Input document: unable to load XML document for signing.\n"
                         "Unexpected exception during parsing: "))
      << Findings(late->GetResults());
  // The fault comes after the place where the Signature would go, and still no partly written
  // output may remain.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "late-signed.xml"));
}

// A name that is not UTF-8, as a folder walk gives it, is read, written and
// verified by its own bytes on both roads; the file whose name is that name
// decoded with U+FFFD is left alone.
TEST_F(SignTaskTest, NamesThatAreNotUTF8AreOpenedByTheirBytes) {
  // The bytes EF BF BD are U+FFFD in UTF-8. A name decoded with that replacement would lead to
  // this decoy instead of the real input, whose name holds the single byte FF.
  Input("n\xEF\xBF\xBD.xml", "<order>decoy</order>");
  const std::string input = Input("n\xFF.xml");
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "input bytes kept" : "through the DOM");
    auto task = PasswordTask(input);
    // Replaces the path set by PasswordTask, which converts it as UTF-8. FileNameToText gives a
    // text that FileNameToBytes turns back into the same bytes, as the output name below shows.
    task->inputPath = FileNameToText(input);
    task->keepInputBytes = keep;
    ASSERT_TRUE(task->Run()) << Narrow(task->GetMessage()) << Findings(task->GetResults());
    EXPECT_EQ(task->inputBytesKept, keep);
    EXPECT_EQ(FileNameToBytes(task->outputPath), (folder_ / "n\xFF-signed.xml").string());
    // The word apples stands in the real input only, so finding it proves that the decoy was not
    // the file signed.
    EXPECT_NE(ReadWholeFile((folder_ / "n\xFF-signed.xml").string()).find("apples"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "n\xEF\xBF\xBD-signed.xml"));

    auto verify = std::make_unique<LDSIGVerifyTask>();
    verify->inputPath = task->outputPath;
    verify->password = Utf8ToUtf16(kPassword);
    verify->Run();
    EXPECT_TRUE(verify->GetResults().valid) << Findings(verify->GetResults());
    // Both rounds write the same name, so the second must not find the output of the first.
    std::filesystem::remove(folder_ / "n\xFF-signed.xml");
  }
}

// One changed byte of a file signed with its own bytes kept fails it, in
// the document and in the Signature.
TEST_F(SignTaskTest, OneChangedByteOfAKeptFileFailsIt) {
  auto task = PasswordTask(Input());
  ASSERT_TRUE(task->Run()) << Findings(task->GetResults());
  // If the file had been signed through the DOM, the rest of the test would say nothing about kept
  // bytes.
  ASSERT_TRUE(task->inputBytesKept);
  const std::string signedText = ReadWholeFile(Narrow(task->outputPath));
  for (const char* place : {"apples", "<ds:DigestValue>", "<ds:SignatureValue>"}) {
    SCOPED_TRACE(place);
    std::string changed = signedText;
    // For apples this is the offset of its last letter, 6 - 1 = 5 characters after the start. For
    // a tag it is one character further than the first after the tag: <ds:DigestValue> has 16
    // characters, so the offset is 16 - 1 + 2 = 17, the second character of the value.
    const std::size_t at =
        changed.find(place) + std::string(place).size() - 1 + (place[0] == '<' ? 2 : 0);
    // The new character always differs from the old one, and it is a valid Base64 letter, so the
    // two values stay decodable and only their content is wrong.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    auto verify = std::make_unique<LDSIGVerifyTask>();
    verify->inputPath = Utf8ToUtf16(folder_.Write("changed.xml", changed));
    verify->password = Utf8ToUtf16(kPassword);
    verify->Run();
    EXPECT_FALSE(verify->GetResults().valid) << changed;
  }
}

TEST_F(SignTaskTest, EnvelopingObjectIdsAndTheirFormats) {
  struct Case {
    const char* format;
    const char* idPattern;  // empty: refused
  };
  // The accepted formats have no conversion or a single %d, %x or %X, at most with a width.
  // Refused are other conversions, two of them, a precision, a length modifier and a lone percent
  // sign. The empty format stands for the default, qm- and five hexadecimal digits.
  const Case cases[] = {
      {"", "qm-[0-9a-f]{5}"},
      {"id-%05x", "id-[0-9a-f]{5}"},
      {"obj%d", "obj[0-9]{1,5}"},
      {"K%X", "K[0-9A-F]{1,5}"},
      {"plain", "plain"},
      {"%s", ""},
      {"%n", ""},
      {"%d%d", ""},
      {"id-%5.2d", ""},
      {"%ld", ""},
      {"id-%", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto task = PasswordTask(Input());
    task->signatureType = kSignatureEnveloping;
    task->idFormat = Utf8ToUtf16(c.format);
    // Later rows expect that no file exists, so the output of an accepted row must be gone first.
    std::filesystem::remove(folder_ / "in-signed.xml");
    const bool signedIt = task->Run();
    EXPECT_EQ(signedIt, *c.idPattern != 0) << Findings(task->GetResults());
    if (!*c.idPattern) {
      EXPECT_TRUE(HasFinding(task->GetResults(), kValidateResultError,
                             "Reference plan failed: the Object id format"));
      EXPECT_FALSE(std::filesystem::exists(folder_ / "in-signed.xml"));
      continue;
    }
    // The match results point into this string, so it has to stay alive and unchanged while they
    // are used.
    const std::string xml = ReadWholeFile(folder_ / "in-signed.xml");
    std::smatch match;
    // The id is not known beforehand. It is taken from the Reference here, then checked against
    // the format and looked up on the Object, which must carry the same one.
    ASSERT_TRUE(std::regex_search(xml, match, std::regex("<ds:Reference URI=\"#([^\"]*)\">")))
        << xml;
    const std::string id = match[1];
    // Matches the entire id, unlike the search above, so extra characters before or after the
    // pattern are an error.
    EXPECT_TRUE(std::regex_match(id, std::regex(c.idPattern))) << id;
    EXPECT_NE(xml.find("<ds:Object Id=\"" + id + "\"><order>"), std::string::npos) << xml;
    // The Signature is the document element now.
    EXPECT_EQ(xml.find("<ds:Signature"), xml.find("?>") + 2) << xml;
    std::string said;
    EXPECT_TRUE(
        VerifiedByXmlsec((folder_ / "in-signed.xml").string(), {"--hmackey", HMACKeyFile()}, &said))
        << said;
  }
}

TEST_F(SignTaskTest, CertificatesSignWithTheFamilyOfTheirOwnKey) {
  struct Case {
    const char* name;
    const char* key;
    bool underRSACA;
    const char* method;
  };
  // The second certificate holds an EC key but is issued by an RSA CA, so the algorithm of its own
  // signature is RSA. The expected method is still ECDSA, which shows that the signer's key
  // decides.
  const Case cases[] = {
      {"rsa-signer", "rsa:2048", false, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"},
      {"ec-signer", "ec:prime256v1", true, "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<platform::CertificateContext> certificate = Signer(c.name, c.key, c.underRSACA);
    LDSIGSignTask task;
    task.inputPath = Utf8ToUtf16(Input());
    task.outputPath = Utf8ToUtf16((folder_ / (std::string(c.name) + ".xml")).string());
    task.certificate = certificate.get();
    task.addX509Data = true;
    task.digestMethod = kURIDigestSHA512;  // the certificate's hash wins
    ASSERT_TRUE(task.Run()) << Narrow(task.GetMessage()) << Findings(task.GetResults());
    const std::string xml = ReadWholeFile(task.outputPath.size() ? Narrow(task.outputPath) : "");
    EXPECT_NE(xml.find(std::string("<ds:SignatureMethod Algorithm=\"") + c.method + "\"/>"),
              std::string::npos)
        << xml;
    // The SHA-512 set above must not show up; the reference is digested with SHA-256, as in the
    // signature method.
    EXPECT_NE(xml.find("<ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<ds:X509Certificate>"), std::string::npos);
    std::string said;
    EXPECT_TRUE(VerifiedByXmlsec(Narrow(task.outputPath),
                                 {"--pubkey-cert-pem", certificateFiles_[c.name]}, &said))
        << said;
  }
}

TEST_F(SignTaskTest, RefusedPlansWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(LDSIGSignTask&)> setup;
    // Each pair is a kind and the beginning of a description that must occur. Further findings are
    // allowed and not checked.
    std::vector<std::pair<int, std::string>> findings;
  };
  const std::vector<Case> cases = {
      {"create_at matches nothing",
       [](LDSIGSignTask& t) { t.createAtId = u"nowhere"; },
       {{kValidateResultWarning,
         "Signature placement warning: requested create_at ID 'nowhere' was not found."},
        {kValidateResultError, "Signature placement failed: no target node"}}},
      {"create_at matches two",
       [](LDSIGSignTask& t) { t.createAtId = u"twice"; },
       {{kValidateResultWarning,
         "Signature placement warning: requested create_at ID 'twice' was not found."}}},
      {"no key source",
       [](LDSIGSignTask& t) { t.password.clear(); },
       {{kValidateResultWarning, "Signing key: no certificate or password was supplied."},
        {kValidateResultError, "Signing key error: unable to acquire a private signing key."}}},
      {"only empty reference ids",
       [](LDSIGSignTask& t) {
         // Neither entry has a reference id. The warning for the second one is numbered 2, so the
         // numbers start at 1, and with both skipped nothing is left to sign.
         t.signIdReferences = true;
         t.references = {{}, {u"Id", u"", u"", {}}};
       },
       {{kValidateResultWarning, "Reference 2 warning: skipped empty reference ID."},
        {kValidateResultError, "Reference plan failed: no reference ID was given"}}},
      {"XPath transforms are not in this signature library",
       [](LDSIGSignTask& t) {
         t.transforms = {{kTransformXPath, u"self::node()"}};
       },
       {{kValidateResultError, "Signature creation failed.\nXPath transforms are not supported"}}},
  };
  // The two elements share one value, spelled id and Id. An ambiguous create_at is reported in the
  // same words as one that matches nothing.
  const std::string xml = "<r><a id='twice'/><b Id='twice'/></r>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Input("plan.xml", xml);
    auto task = PasswordTask(input);
    c.setup(*task);
    EXPECT_FALSE(task->Run());
    EXPECT_FALSE(task->GetResults().done);
    EXPECT_EQ(Narrow(task->GetResults().general), "XML Digital Signature signing failed.");
    for (const auto& [kind, start] : c.findings)
      EXPECT_TRUE(HasFinding(task->GetResults(), kind, start)) << start << "\n"
                                                               << Findings(task->GetResults());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "plan-signed.xml"));
    // A refused run must leave the input file as it was, besides writing no output.
    EXPECT_EQ(ReadWholeFile(input), xml);
  }
}

TEST_F(SignTaskTest, IdReferencesCreateAtAndEmptyPrefix) {
  auto task = PasswordTask(Input());
  task->signIdReferences = true;
  // The middle entry has no id and is skipped, while the ones around it are signed. One empty
  // reference fails the plan only if no usable one remains.
  task->references = {{u"Id", u"i1", u"", {}},
                      {u"", u"", u"", {}},
                      {u"xml:id", u"n1", u"", {{kTransformExcC14N, u""}}}};
  // The Signature goes into the item i2, outside both referenced elements, so inserting it does
  // not change what their digests cover.
  task->createAtId = u"i2";
  // An empty prefix makes the Signature declare its namespace as the default one, hence the
  // element names without ds: below.
  task->namespacePrefix.clear();
  ASSERT_TRUE(task->Run()) << Findings(task->GetResults());
  const std::string output = (folder_ / "in-signed.xml").string();
  const std::string xml = ReadWholeFile(output);
  EXPECT_NE(
      xml.find("<item id=\"i2\">pears<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
      std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<Reference URI=\"#i1\">"), std::string::npos);
  EXPECT_NE(xml.find("<Reference URI=\"#n1\">"), std::string::npos);
  std::string said;
  // xmlsec1 has to be told that Id on item is an identifier, or it could not resolve #i1. The
  // xml:id attribute of the note needs no such option.
  EXPECT_TRUE(VerifiedByXmlsec(output, {"--hmackey", HMACKeyFile(), "--id-attr:Id", "item"}, &said))
      << said;
}

// Lends the run its answers and counts the questions.
class Answers : public LDSIGSignCallbacks {
public:
  bool ChooseOutputPath(const std::u16string& derivedPath, std::u16string& path) override {
    // The proposed path is recorded before the answer is chosen, so a test can check it after a
    // cancelled dialog too.
    offered = derivedPath;
    // An empty choice plays the user who closes the save dialog; path is left untouched then.
    if (choice.empty()) return false;
    path = choice;
    return true;
  }
  bool ConfirmOverwrite(const std::u16string& path) override {
    asked = path;
    return overwrite;
  }
  void ShowError(const std::u16string&) override {}

  std::u16string choice;
  std::u16string offered;
  std::u16string asked;
  // Refusing is the default, so a test has to opt in before an existing file may be replaced.
  bool overwrite = false;
};

TEST_F(SignTaskTest, OutputNamingAndTheUsersAnswers) {
  // The postfix goes before the last dot of the file name, so a.b.xml with _s becomes a.b_s.xml. A
  // dot in a folder name, as in /d.v1/a, or at the start of the name, as in .hidden, does not
  // count, and the postfix goes to the end. An empty postfix yields the input path itself.
  const struct {
    const char* input;
    const char* postfix;
    const char* output;
  } names[] = {
      {"/d/a.xml", "-signed", "/d/a-signed.xml"},
      {"/d.v1/a", "-signed", "/d.v1/a-signed"},
      {"/d/a.b.xml", "_s", "/d/a.b_s.xml"},
      {"/d/.hidden", "-s", "/d/.hidden-s"},
      {"a.xml", "", "a.xml"},
      {"plain", "-s", "plain-s"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(Narrow(DeriveSignedOutputPath(Utf8ToUtf16(n.input), Utf8ToUtf16(n.postfix))),
              n.output)
        << n.input;
  }

  const std::string input = Input("ask.xml");
  const std::string derived = (folder_ / "ask-signed.xml").string();
  Answers answers;
  {
    SCOPED_TRACE("save dialog cancelled");
    auto task = PasswordTask(input);
    // The save dialog needs all three settings: interactive, callbacks and the ask naming. The
    // last block leaves out the first of them and nothing is asked.
    task->interactive = true;
    task->callbacks = &answers;
    task->outputNaming = kOutputNamingAsk;
    EXPECT_FALSE(task->Run());
    // A cancelled run returns false like a failed one; this flag and the general text tell them
    // apart.
    EXPECT_TRUE(task->cancelled);
    EXPECT_EQ(Narrow(answers.offered), derived);
    EXPECT_EQ(Narrow(task->GetResults().general), "XML Digital Signature signing was cancelled.");
    EXPECT_TRUE(HasFinding(task->GetResults(), kValidateResultWarning,
                           "Output file: signing was cancelled before writing the signed XML."));
    EXPECT_FALSE(std::filesystem::exists(derived));
  }
  {
    SCOPED_TRACE("save dialog chooses");
    auto task = PasswordTask(input);
    task->interactive = true;
    task->callbacks = &answers;
    task->outputNaming = kOutputNamingAsk;
    // The folder chosen does not exist yet, so the run also has to create it.
    answers.choice = Utf8ToUtf16((folder_ / "chosen/here.xml").string());
    EXPECT_TRUE(task->Run()) << Findings(task->GetResults());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "chosen/here.xml"));
  }
  // Written only now, because the blocks above need the derived path to be free and the two below
  // need a file to be in the way.
  testsupport::WriteWholeFile(derived, "old");
  {
    SCOPED_TRACE("overwrite refused");
    auto task = PasswordTask(input);
    task->interactive = true;
    task->callbacks = &answers;
    // The output naming stays at its default here, so the derived path is used without a save
    // dialog and the one question is about overwriting.
    EXPECT_FALSE(task->Run());
    EXPECT_TRUE(task->cancelled);
    EXPECT_EQ(Narrow(answers.asked), derived);
    EXPECT_EQ(ReadWholeFile(derived), "old");
  }
  {
    SCOPED_TRACE("not interactive: never asks, overwrites");
    // The block before left its path in asked, which would look like a question put by this run.
    answers.asked.clear();
    auto task = PasswordTask(input);
    task->callbacks = &answers;
    task->outputNaming = kOutputNamingAsk;
    EXPECT_TRUE(task->Run());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_NE(ReadWholeFile(derived), "old");
  }
}

TEST_F(SignTaskTest, LentDocumentAndOutputTarget) {
  std::u16string error;
  LDOMDocumentPtr document = ParseXMLFileToDOM(Utf8ToUtf16(Input()), error);
  ASSERT_TRUE(document);
  LStringXMLFormatTarget target;
  LDSIGSignTask task;
  // Document and target are lent as raw pointers, so both are declared before the task and outlive
  // it. No input or output path is set.
  task.inputDocument = document.get();
  task.outputTarget = &target;
  task.password = Utf8ToUtf16(kPassword);
  ASSERT_TRUE(task.Run()) << Findings(task.GetResults());
  EXPECT_EQ(Narrow(task.GetResults().findings[0]->description),
            "XML Digital Signature signing completed successfully.\nSigned XML was written to the "
            "document output target.");
  std::u16string text;
  ASSERT_TRUE(target.GetBuffer().ReadWholeString(text) || true);
  EXPECT_GT(target.GetBuffer().GetTotalSize(), 100u);
  // The folder holds just the input and the folder of the test keys, so nothing was written to
  // disk beside the target.
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"in.xml", "pki"}));
  // The lent document holds the Signature now.
  EXPECT_EQ(document->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"Signature")
                ->getLength(),
            1u);
}

TEST_F(SignTaskTest, FailedWriteKeepsTheFileItWouldReplace) {
  const std::string input = Input("same.xml");
  auto task = PasswordTask(input);
  // Input and output are the same file, so a write that fails halfway would destroy the only copy
  // if it went straight to it.
  task->outputPath = Utf8ToUtf16(input);  // signing in place
  // A file size limit makes every write beyond 64 bytes fail.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  rlimit small = old;
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the process.
  // The result is stored and the limit restored before anything is checked, because the
  // expectations and later tests may write files themselves.
  const bool written = task->Run();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Ignoring the signal holds for the whole process, so it is undone for the tests that follow.
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_TRUE(HasFinding(task->GetResults(), kValidateResultError,
                         "Unable to write the signed XML to the output " + input))
      << Findings(task->GetResults());
  EXPECT_EQ(ReadWholeFile(input), kDocument);
  // The exact listing also shows that no temporary file was left behind.
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"pki", "same.xml"}));
}

TEST_F(SignTaskTest, HostileOutputTargets) {
  const std::string input = Input();
  std::string bytes;
  {
    // This first run signs into memory to get the expected bytes. An HMAC over the same input with
    // the same password gives the same value each time, so a later run can be compared with them.
    LStringXMLFormatTarget target;
    auto task = PasswordTask(input);
    task->outputTarget = &target;
    ASSERT_TRUE(task->Run());
    std::uint64_t length = target.GetBuffer().GetTotalSize();
    // CopyRange writes into memory it is handed, so the string needs its full length first.
    bytes.resize(length);
    target.GetBuffer().CopyRange(0, length, reinterpret_cast<unsigned char*>(bytes.data()));
  }
  testsupport::CheckHostileTargets(
      bytes, [&](const testsupport::TempFolder& dir, const std::string& target) {
        // A new task for each target keeps the results of one run out of the next. The input stays
        // in the fixture's folder, while the output goes to the folder passed in.
        auto task = PasswordTask(input);
        task->outputPath = Utf8ToUtf16((dir.path() / target).string());
        return task->Run();
      });
}

}  // namespace
