// End-to-end tests of Quorri -dsigverify: the options, report names and
// outcomes of valid, tampered, untrusted and unsigned files, with the exit
// codes as the shell sees them.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "console/SignatureVerificationMode.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// An exit code of -1 has all its low eight bits set, which the parent reads as 255.
constexpr int kShellInvalid = 255;  // -1

// The empty DigestValue, SignatureValue and X509Data elements are filled in by xmlsec1. The empty
// reference URI covers the whole document, and the enveloped-signature transform leaves the
// Signature element out of the digest, so the order's text is protected while the signature can be
// stored beside it.
const char* const kTemplate =
    "<order>apples<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
    "<Reference URI=\"\"><Transforms><Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/>"
    "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature></order>";

class QuorriSignatures : public ::testing::Test {
protected:
  // Builds the four kinds of file the tests share. The CA certificate is made first because the
  // signer's certificate is issued from it, and valid.xml has to be signed before the tampered
  // copy can be derived from it.
  void SetUp() override {
    const std::string caKey = pki_.Key("ca", "rsa:2048");
    ca_ = pki_.SelfSigned("ca", caKey, "/CN=Console Test CA", "ca");
    const std::string key = pki_.Key("signer", "rsa:2048");
    Sign(key, pki_.Issued("signer", key, "/CN=Trusted Signer", ca_, caKey), "valid.xml");
    const std::string otherKey = pki_.Key("other", "rsa:2048");
    // This certificate is signed with its own key, so it has no chain to the test CA. The file is
    // signed correctly and differs from valid.xml in trust, not in integrity.
    Sign(otherKey, pki_.SelfSigned("other", otherKey, "/CN=Stranger", "signer"), "untrusted.xml");
    std::string tampered = ReadWholeFile(dir_ / "valid.xml");
    // Changes the signed text after signing and leaves the signature as it was, so the stored
    // digest no longer fits. Both words have six characters, which keeps the file's length the
    // same. If the text were not found, replace would throw.
    tampered.replace(tampered.find("apples"), 6, "pears!");
    WriteWholeFile(dir_ / "tampered.xml", tampered);
    WriteWholeFile(dir_ / "unsigned.xml", "<order>apples</order>");
  }

  // Signs a new copy of the template and writes the result to `name` in dir_. The template file is
  // rewritten by each call, so no signature carries over to the next.
  void Sign(const std::string& key, const std::string& certificate, const std::string& name) {
    WriteWholeFile(dir_ / "template.xml", kTemplate);
    platform::ChildProcessOptions options;
    options.timeoutMs = 60000;
    const auto run = platform::RunChildProcess(
        {"xmlsec1", "--sign", "--output", (dir_ / name).string(), "--privkey-pem",
         key + "," + certificate, (dir_ / "template.xml").string()},
        options);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }

  // dir_ has to be declared before pki_, which is constructed from it.
  TempFolder dir_;
  dsigtest::TestPKI pki_{dir_};
  std::string ca_;
};

}  // namespace

TEST_F(QuorriSignatures, OutcomesOfEachKindOfFile) {
  // RunQuorriProgram copies this process's environment to the program, so the variable set here
  // reaches it and makes the test CA a trusted root. It has to stay in scope for all the runs
  // below.
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca_);
  const struct {
    std::string file;
    int status;
    std::string outcome;
    std::string reason;  // in the verbose listing
  } cases[] = {
      {"valid.xml", 0, "valid.xml: signature valid", "Trusted Signer"},
      {"tampered.xml", kShellInvalid, "tampered.xml: signature invalid", ""},
      {"untrusted.xml", kShellInvalid, "untrusted.xml: signature invalid", "not trusted"},
      {"unsigned.xml", kShellInvalid, "unsigned.xml: signature invalid", ""},
      // What cannot be read says why.
      {"missing.xml", kShellInvalid, "missing.xml: signature invalid",
       "\nmissing.xml: No such file or directory\n"},
      {"folder", kShellInvalid, "folder: signature invalid", "\nfolder: Is a directory\n"},
      {"/dev/zero", kShellInvalid, "/dev/zero: signature invalid",
       "\n/dev/zero: Not a regular file.\n"},
  };
  // Made so that the "folder" case names something that exists but is not a file. Nothing creates
  // missing.xml. Reading /dev/zero never reaches an end, so the program has to refuse it by its
  // kind.
  fs::create_directory(dir_ / "folder");
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri({"-dsigverify", "-Verbose", c.file}, dir_.path());
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.out << r.err;
    // The heading and the outcome are searched for as one string, so they must be adjacent lines,
    // and the file must be named as it was given.
    EXPECT_NE(r.out.find("Verifying XML Digital Signature: " + c.file + "\n" + c.outcome + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.file << "\n" << r.out;
  }
}

TEST_F(QuorriSignatures, ReportsAndTheOrderOfFailures) {
  testsupport::ScopedEnv bundle("SSL_CERT_FILE", ca_);
  fs::create_directories(dir_ / "blocked");
  // A folder where the report file would go cannot be written over.
  fs::create_directories(dir_ / "blocked" / "valid.dsig-diagnostics.html");
  // In "blocked" only the report name of valid.xml is taken. With tampered.xml first, the run
  // meets the invalid signature (255) and then the failed report, ending with 5; in the other
  // order the 5 comes first and 255 is the result. The last case also shows that the option and
  // the report's extension are accepted in capitals.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"-dsigverify", "-expert-folder", "reports", "valid.xml", "tampered.xml", "unsigned.xml"},
       kShellInvalid},
      // The last of an invalid signature and a failed report decides.
      {{"-dsigverify", "-expert-folder", "blocked", "tampered.xml", "valid.xml"}, 5},
      {{"-dsigverify", "-expert-folder", "blocked", "valid.xml", "tampered.xml"}, kShellInvalid},
      {{"-dsigverify", "-EXPERT", "one.JSON", "valid.xml"}, 0},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir_.path());
    EXPECT_EQ(r.status, c.status) << c.args[2] << "\n" << r.out << r.err;
  }
  // The test never makes the "reports" folder, so the program must have done so. Invalid and
  // unsigned files get a report as well as the valid one.
  for (const char* name : {"valid", "tampered", "unsigned"}) {
    EXPECT_TRUE(fs::exists(dir_ / "reports" / (std::string(name) + ".dsig-diagnostics.html")))
        << name;
  }
  // An opening brace at position 0 shows that JSON was chosen from the .JSON extension.
  EXPECT_EQ(ReadWholeFile(dir_ / "one.JSON").rfind("{", 0), 0u);
}

// Needs no keys or signed files: a.xml is never created, so status 2 with exactly the argument
// message shows that the arguments are checked before any input is read.
TEST(QuorriSignatureArguments, ErrorsEndWithTwoBeforeAnythingIsVerified) {
  TempFolder dir;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // ("-dsigverify" alone is one argument: a settings file.)
      {{"-dsigverify", "-verbose"}, "No XML file was specified for -dsigverify."},
      {{"-dsigverify", "-diagnostics", "loud", "a.xml"},
       "Invalid -diagnostics value. Use normal, failure, or verbose."},
      {{"-dsigverify", "-diagnostics"},
       "Invalid -diagnostics value. Use normal, failure, or verbose."},
      {{"-dsigverify", "-expert"}, "Missing path after -expert."},
      {{"-dsigverify", "-expert", "r.pdf", "a.xml"},
       "The -expert report path must end with .json, .xml, .html, or .htm."},
      {{"-dsigverify", "-expert-folder"}, "Missing folder after -expert-folder."},
      {{"-dsigverify", "-expert-format", "pdf", "a.xml"},
       "Invalid -expert-format value. Use json, xml, or html."},
      {{"-dsigverify", "-x", "a.xml"}, "Invalid -dsigverify argument: -x"},
      {{"-dsigverify", "-expert", "r.html", "a.xml", "b.xml"},
       "-expert can only be used with a single input file. Use -expert-folder for multiple files."},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(r.out.find("Verifying"), std::string::npos);
  }
}

TEST(SignatureVerificationMode, ReportNamesAndWords) {
  // Only the last extension is dropped: order.signed.xml gives order.signed. Both kinds of slash
  // separate folders in the input, so a/b\.hidden gives .hidden, whose leading dot does not count
  // as an extension. Trailing slashes on the folder are reduced to one. Formats 0, 1 and 2 give
  // json, xml and html, and the out-of-range 7 gives html.
  const struct {
    std::u16string folder, input;
    int format;
    std::u16string path;
  } names[] = {
      {u"/reports/", u"/in/order.signed.xml", 2, u"/reports/order.signed.dsig-diagnostics.html"},
      {u"/reports//", u"C:\\in\\order.xml", 0, u"/reports/order.dsig-diagnostics.json"},
      {u"out", u"a/b\\.hidden", 1, u"out/.hidden.dsig-diagnostics.xml"},
      {u"out", u"noext", 7, u"out/noext.dsig-diagnostics.html"},
      {u"out", u"", 2, u"out/signature.dsig-diagnostics.html"},
  };
  for (const auto& c : names) EXPECT_EQ(MakeExpertReportPath(c.folder, c.input, c.format), c.path);
  // Starts at a number that is no level, so the 2 checked below must have been written by the
  // parser.
  int value = -5;
  EXPECT_TRUE(ParseDiagnosticsLevel(u"VERBOSE", value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(ParseDiagnosticsLevel(u"", value));
  EXPECT_TRUE(ParseReportFormat(u"Htm", value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(ParseReportFormat(u"xml", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(ParseReportFormat(u"pdf", value));
}
