/*
 * Checks that the certificates of a store can be listed as choices and that a certificate entry
 * leads back to the details of one of them. The fixture writes a PEM file and a PKCS#12 file under
 * a temporary folder and points XDG_CONFIG_HOME at it, so the user's store MY consists of these
 * two. The first test checks the listing itself; the second takes a key identifier from the
 * listing, puts it into an entry and looks the certificate up again.
 */
#include "dsig/CertificateChoices.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/dsig/TestPKI.h"
#include "tests/support/ScopedEnv.h"

namespace {

// The user's store MY with a PEM signing certificate and a PKCS#12 file
// without password, both issued by a test CA.
class CertificateChoicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string caKey = pki_.Key("ca", "rsa:2048");
    const std::string ca = pki_.SelfSigned("ca", caKey, "/CN=Choices CA/O=Tesloom Tests", "ca");
    const std::string pemKey = pki_.Key("pem", "ec:prime256v1");
    pem_ = pki_.Issued("pem", pemKey, "/CN=PEM Signer/O=Example", ca, caKey);
    const std::string p12Key = pki_.Key("p12", "rsa:2048");
    const std::string p12 =
        pki_.Issued("p12", p12Key, "/O=Only Organisation", ca, caKey, "signer", "3");
    // Both tests expect this certificate at index 0 and the PKCS#12 one at index 1, so take care
    // with the order when renaming either file.
    folder_.Write("config/tesloom/certificates/MY/a-signer.pem",
                  testsupport::ReadWholeFile(pem_) + testsupport::ReadWholeFile(pemKey));
    pki_.PKCS12((folder_ / "config/tesloom/certificates/MY/b-signer.p12").string(), p12, p12Key,
                "");
  }

  // Must stay the first member: pki_ and config_ are initialised from it, and it is destroyed
  // after them.
  testsupport::TempFolder folder_{"dsig-choices"};
  dsigtest::TestPKI pki_{folder_};
  testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.path() / "config").string()};
  std::string pem_;
};

}  // namespace

TEST_F(CertificateChoicesTest, AStoreListsItsPEMAndPKCS12CertificatesWithNamesAndExpiry) {
  const std::vector<LCertificateChoice> choices = ListStoreCertificates(u"[Current user]\\MY");
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].subject, u"PEM Signer");
  EXPECT_EQ(choices[0].issuer, u"Choices CA");
  EXPECT_EQ(choices[1].subject, u"Only Organisation");  // no common name: the organisation
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  for (const LCertificateChoice& choice : choices) {
    // Made for 30 days.
    EXPECT_GT(choice.notAfter, now + 29 * 86400);
    // A day of slack on either side of the 30 days, 2505600 to 2678400 seconds from now, absorbs
    // the time between making and checking.
    EXPECT_LT(choice.notAfter, now + 31 * 86400);
    EXPECT_FALSE(choice.keyIdentifier.empty());
  }
  EXPECT_TRUE(ListStoreCertificates(u"[Local machine]\\Absent").empty());
}

TEST_F(CertificateChoicesTest, AnEntryShowsTheDetailsOfTheCertificateItNames) {
  const std::vector<LCertificateChoice> choices = ListStoreCertificates(u"MY");
  ASSERT_EQ(choices.size(), 2u);
  LCertificateID entry;
  entry.Title = u"kept";
  entry.Store = u"[Current user]\\MY";
  ASSERT_TRUE(entry.SetKeyIdentifier(choices[1].keyIdentifier));
  LCertificateChoice details;
  ASSERT_TRUE(CertificateDetailsOf(entry, details));
  EXPECT_EQ(details.subject, u"Only Organisation");
  EXPECT_EQ(details.notAfter, choices[1].notAfter);

  // No identifier, or one the store does not hold: nothing, details untouched.
  LCertificateID empty;
  empty.Store = entry.Store;
  LCertificateChoice untouched;
  untouched.subject = u"before";
  EXPECT_FALSE(CertificateDetailsOf(empty, untouched));
  // The identifier itself is accepted, so the failure that follows comes from the lookup in the
  // store.
  ASSERT_TRUE(entry.SetKeyIdentifier({9, 9, 9}));
  EXPECT_FALSE(CertificateDetailsOf(entry, untouched));
  EXPECT_EQ(untouched.subject, u"before");
}
