/*
 * Checks how store paths open certificate stores, how a certificate is found by its key
 * identifier, and when its private key can be read. The fixture builds a user folder, a machine
 * folder and a CA bundle under one temporary folder. It redirects the code to them through
 * XDG_CONFIG_HOME, SSL_CERT_FILE and UseSystemCertificatesFolder, so the tests do not depend on
 * the certificates installed on the computer. Tests then add files or change permissions and open
 * the store again to see the effect.
 */
#include "dsig/CertificateStores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dsig/LCertificateID.h"
#include "tests/dsig/TestPKI.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// Drops every character that is not a hex digit and reads the rest in pairs, so "0A:1b" becomes
// the bytes 0x0A and 0x1B. An odd digit at the end is ignored. Letters a to f inside ordinary
// words count as digits too, so a caller has to cut off any heading first.
std::vector<unsigned char> HexBytes(const std::string& text) {
  std::vector<unsigned char> bytes;
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// A user with the stores MY (a signing certificate with its key) and Other,
// a machine with the store Trusted, and a CA bundle holding the test CA.
class CertificateStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    caKey_ = pki_.Key("ca", "rsa:2048");
    ca_ = pki_.SelfSigned("ca", caKey_, "/CN=Test CA/O=Tesloom Tests", "ca");
    signerKey_ = pki_.Key("signer", "rsa:2048");
    signer_ = pki_.Issued("signer", signerKey_, "/CN=Signer", ca_, caKey_);
    user_ = folder_.path() / "config/tesloom/certificates";
    system_ = folder_.path() / "system";
    folder_.Write("config/tesloom/certificates/MY/signer.pem",
                  testsupport::ReadWholeFile(signer_) + testsupport::ReadWholeFile(signerKey_));
    fs::create_directories(user_ / "Other");
    folder_.Write("system/Trusted/ca.crt", testsupport::ReadWholeFile(ca_));
    folder_.Write("bundle.pem", testsupport::ReadWholeFile(ca_));
    // The second argument is the owner the machine folder must have. The folder was just created
    // by the user running the test, so that user's id is passed.
    platform::UseSystemCertificatesFolder(system_.string(), ::getuid());
  }
  // The folder setting outlives the fixture object, so without this reset later tests would still
  // look into this test's folder.
  void TearDown() override { platform::UseSystemCertificatesFolder("/etc/tesloom/certificates"); }

  // The certificate read here is a temporary that lives until the end of the full expression, so
  // the raw pointer stays valid for the whole call.
  std::vector<unsigned char> KeyIdOf(const std::string& certificate) const {
    return platform::CertificateKeyIdentifier(
        dsigtest::TestPKI::ReadCertificate(certificate).get());
  }
  // False means either that the store did not open or that it lacks the certificate. A test that
  // has to tell the two apart opens the store itself.
  bool StoreFinds(const std::u16string& path, const std::string& certificate) const {
    std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(path);
    if (!store) return false;
    const std::vector<unsigned char> id = KeyIdOf(certificate);
    return store->FindByKeyIdentifier(id.data(), id.size(), {}) != nullptr;
  }

  // The members below build their paths from this folder, so it has to be declared before them.
  testsupport::TempFolder folder_{"dsig-stores"};
  dsigtest::TestPKI pki_{folder_};
  testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.path() / "config").string()};
  testsupport::ScopedEnv bundle_{"SSL_CERT_FILE", (folder_.path() / "bundle.pem").string()};
  std::string caKey_, ca_, signerKey_, signer_;
  fs::path user_, system_;
};

TEST_F(CertificateStoreTest, StorePathsOpenTheirStores) {
  struct Case {
    std::u16string path;
    bool opens;
    const std::string* finds;  // a certificate the store holds
    bool readOnly;
  };
  // A path without a prefix means a store of the user, and the name MY matches in lower case too.
  // A user store without a folder opens as an empty one, while a machine store without a folder
  // does not open. Root and CA open although the machine folder holds only Trusted; their
  // certificate comes from the bundle.
  const Case cases[] = {
      {u"[Current user]\\MY", true, &signer_, false},
      {u"MY", true, &signer_, false},
      {u"my", true, &signer_, false},
      {u"[Current user]\\Other", true, nullptr, false},
      {u"[Current user]\\Absent", true, nullptr, false},
      {u"[Local machine]\\Root", true, &ca_, true},
      {u"[Local machine]\\CA", true, &ca_, true},
      {u"[Local machine]\\Trusted", true, &ca_, true},
      // No machine store MY: the user's MY never stands in for it.
      {u"[Local machine]\\MY", false, nullptr, true},
      {u"[Local machine]\\Absent", false, nullptr, true},
      // The prefix counts only at the start; a bare name with '\' is no folder.
      {u"x[Local machine]\\Root", false, nullptr, false},
      {u"[Current user]\\..", false, nullptr, false},
      {u"../tesloom", false, nullptr, false},
      {u"MY/../Other", false, nullptr, false},
      {u"", false, nullptr, false},
  };
  for (const Case& c : cases) {
    // Copying each UTF-16 unit into a char is enough here because the paths are plain ASCII.
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(c.path);
    ASSERT_EQ(store != nullptr, c.opens);
    // For a path that must not open the row ends here, so its readOnly value is not compared.
    if (!store) continue;
    EXPECT_EQ(store->IsReadOnly(), c.readOnly);
    // A row without a certificate demands an empty store, so a path that led to another store's
    // content would fail.
    if (c.finds) {
      EXPECT_TRUE(StoreFinds(c.path, *c.finds));
    } else {
      EXPECT_TRUE(store->Certificates().empty());
    }
  }
  // Opening created nothing, neither in the user's folder nor in the machine's.
  EXPECT_EQ(folder_.Entries("config/tesloom/certificates"),
            (std::vector<std::string>{"MY", "Other"}));
  EXPECT_EQ(folder_.Entries("system"), (std::vector<std::string>{"Trusted"}));
}

TEST_F(CertificateStoreTest, MachineStoreThatOthersCanWriteDoesNotOpen) {
  // Shows that the store opens with its initial permissions, so the refusal below comes from the
  // added write permission.
  ASSERT_TRUE(StoreFinds(u"[Local machine]\\Trusted", ca_));
  fs::permissions(system_ / "Trusted", fs::perms::group_write, fs::perm_options::add);
  EXPECT_FALSE(OpenCertificateStoreByPath(u"[Local machine]\\Trusted"));
  // Taking the permission back makes the folder acceptable again, so the next step tests the file
  // alone. A writable folder closes the whole store, whereas a writable file only drops out of it.
  fs::permissions(system_ / "Trusted", fs::perms::group_write, fs::perm_options::remove);

  // A file someone else may change is left out of the store.
  fs::permissions(system_ / "Trusted/ca.crt", fs::perms::others_write, fs::perm_options::add);
  std::unique_ptr<platform::CertificateStore> store =
      OpenCertificateStoreByPath(u"[Local machine]\\Trusted");
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Certificates().empty());

  // A folder of another owner is no machine store either.
  platform::UseSystemCertificatesFolder(system_.string(), ::getuid() + 1);
  // The expected owner is changed instead of the real one, since giving files to another user
  // normally needs root. The file others can write is still there, but above it only emptied the
  // store, so the refusal here is due to the owner.
  EXPECT_FALSE(OpenCertificateStoreByPath(u"[Local machine]\\Trusted"));
}

TEST_F(CertificateStoreTest, KeyIdentifierIsTheExtensionElseTheKeyDigest) {
  // OpenSSL's "hash" identifier is the SHA-1 digest of the key bits, so a
  // certificate without the extension gets the identifier of one with it.
  const std::string withoutSki = pki_.SelfSigned("plain", signerKey_, "/CN=Plain", "plain");
  // This certificate and the one before it use the signer's key, so only the extension can make
  // their identifiers differ from the signer's.
  const std::string custom = pki_.SelfSigned("custom", signerKey_, "/CN=Custom", "customski");
  const std::string printed =
      pki_.OpenSSL({"x509", "-in", signer_, "-noout", "-ext", "subjectKeyIdentifier"});
  // The first output line is a heading whose letters would be taken for hex digits, so reading
  // starts at the line break after it.
  const std::vector<unsigned char> ski = HexBytes(printed.substr(printed.find('\n')));
  // A SHA-1 digest has 20 bytes; another length would mean that the printed text was not read
  // correctly.
  ASSERT_EQ(ski.size(), 20u);
  EXPECT_EQ(KeyIdOf(signer_), ski);
  EXPECT_EQ(KeyIdOf(withoutSki), ski);
  // An identifier in the extension is taken as it stands, here only 4 bytes long, and the key
  // digest is not used.
  EXPECT_EQ(KeyIdOf(custom), (std::vector<unsigned char>{0x0A, 0x0B, 0x0C, 0x0D}));
  EXPECT_NE(KeyIdOf(ca_), ski);
}

TEST_F(CertificateStoreTest, EntryFindsItsCertificateByKeyIdentifier) {
  LCertificateID entry;
  entry.Store = u"MY";
  ASSERT_TRUE(entry.SetKeyIdentifier(KeyIdOf(signer_)));
  std::unique_ptr<platform::CertificateContext> found = entry.FindCertificate();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->HasPrivateKey());
  // X509_cmp returns 0 for equal certificates, which shows that the entry led to the signer itself
  // and not just to some certificate with a key.
  EXPECT_EQ(X509_cmp(found->Certificate(), dsigtest::TestPKI::ReadCertificate(signer_).get()), 0);

  entry.Store = u"Other";
  EXPECT_FALSE(entry.FindCertificate());
  // The bundle behind Root holds the CA that issued the signer, but not the signer, so the
  // identifier matches nothing there.
  entry.Store = u"[Local machine]\\Root";
  EXPECT_FALSE(entry.FindCertificate());
  // The store is set back to MY, which does hold the certificate, so the missing identifier alone
  // makes this lookup fail.
  entry.IDLen = 0;
  entry.Store = u"MY";
  EXPECT_FALSE(entry.FindCertificate());
}

TEST_F(CertificateStoreTest, ProtectedPKCS12OpensWithItsPassword) {
  const std::string key = pki_.Key("p12", "rsa:2048");
  const std::string certificate = pki_.Issued("p12", key, "/CN=Protected", ca_, caKey_);
  // The two files go into the same store with different passwords, so the test can show that one
  // stays hidden while the other is listed.
  pki_.PKCS12((user_ / "Other/protected.p12").string(), certificate, key, "s3cret");
  const std::string openKey = pki_.Key("open", "rsa:2048");
  pki_.PKCS12((user_ / "Other/open.pfx").string(), pki_.SelfSigned("open", openKey, "/CN=Open"),
              openKey, "");

  LCertificateID entry;
  entry.Store = u"Other";
  ASSERT_TRUE(entry.SetKeyIdentifier(KeyIdOf(certificate)));
  EXPECT_FALSE(entry.FindCertificate()) << "a protected file shows nothing without its password";
  EXPECT_FALSE(entry.FindCertificate(u"wrong"));
  std::unique_ptr<platform::CertificateContext> found = entry.FindCertificate(u"s3cret");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->HasPrivateKey());

  std::string error;
  EXPECT_TRUE(found->ReadPrivateKey("s3cret", error)) << error;
  // The context was found with the right password, yet reading the key still checks the password
  // given to this call.
  EXPECT_FALSE(found->ReadPrivateKey("wrong", error));
  EXPECT_NE(error.find("password"), std::string::npos) << error;

  // The unprotected file's certificate is there at once.
  std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(u"Other");
  ASSERT_TRUE(store);
  // The folder holds two files, but the store was opened without a password, so only the
  // certificate of open.pfx counts.
  ASSERT_EQ(store->Certificates().size(), 1u);
  EXPECT_TRUE(store->Certificates()[0]->HasPrivateKey());
}

TEST_F(CertificateStoreTest, ProtectedPEMKeyNeedsItsPassword) {
  const std::string key = pki_.Key("pem", "ec:P-256");
  const std::string certificate = pki_.SelfSigned("pem", key, "/CN=PEM");
  folder_.Write("config/tesloom/certificates/Other/pem.pem",
                testsupport::ReadWholeFile(certificate) +
                    testsupport::ReadWholeFile(pki_.ProtectedKey(key, "pem-pass")));
  // In a PEM file only the key is encrypted. The certificate is therefore listed without a
  // password and is known to have a key, unlike one in a protected PKCS#12 file, which stays out
  // of the list.
  std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(u"Other");
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Certificates().size(), 1u);
  const platform::CertificateContext& context = *store->Certificates()[0];
  EXPECT_TRUE(context.HasPrivateKey());
  std::string error;
  // An empty password is reported as a missing one, so the caller can tell the user that the key
  // is protected.
  EXPECT_FALSE(context.ReadPrivateKey("", error));
  EXPECT_NE(error.find("protected by a password"), std::string::npos) << error;
  EXPECT_FALSE(context.ReadPrivateKey("nope", error));
  EXPECT_TRUE(context.ReadPrivateKey("pem-pass", error)) << error;

  // A certificate whose file holds no key of it has none.
  std::unique_ptr<platform::CertificateStore> roots =
      OpenCertificateStoreByPath(u"[Local machine]\\Root");
  ASSERT_TRUE(roots);
  ASSERT_FALSE(roots->Certificates().empty());
  EXPECT_FALSE(roots->Certificates()[0]->HasPrivateKey());
  EXPECT_FALSE(roots->Certificates()[0]->ReadPrivateKey("", error));
}

TEST_F(CertificateStoreTest, StoresAreListedUserFirst) {
  // Root and CA are listed although they have no folder of their own, and they come before the
  // machine's other store.
  EXPECT_EQ(ListCertificateStorePaths(),
            (std::vector<std::u16string>{u"[Current user]\\MY", u"[Current user]\\Other",
                                         u"[Local machine]\\Root", u"[Local machine]\\CA",
                                         u"[Local machine]\\Trusted"}));

  std::vector<std::u16string> paths;
  // The callback is called directly with one bare store name. It adds the prefix for the location
  // in the context and appends the result to the vector the context points to, so that vector has
  // to outlive the context's use.
  LEnumCertificateStoresContext context{platform::CertificateStoreLocation::LocalMachine, &paths};
  EXPECT_TRUE(EnumCertificateStores(u"Root", context));
  EXPECT_EQ(paths, std::vector<std::u16string>{u"[Local machine]\\Root"});
}

}  // namespace
