/*
 * Saves certificate lists to a registry key, reads them back and pins the stored layout: one
 * subkey for each entry, named Certificate00, Certificate01 and so on. The fixture points the user
 * registry at a file in a temporary folder and opens the key that its tests save to, load from or
 * fill by hand. Beyond the plain round trip, the cases cover shrinking lists, a gap in the
 * numbering, identifiers whose length and bytes disagree, names with three digits and the size
 * limit of an identifier.
 */
#include <gtest/gtest.h>

#include "dsig/LCertificateID.h"
#include "foundation/RegistryValues.h"
#include "tests/support/TempFolder.h"

using platform::RegistryKey;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::UserRegistry;

namespace {

class CertificateListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // This comes before the first use of ForCurrentUser, so that the key created below and the
    // listing in SubKeys both work on the temporary file.
    UserRegistry::UseFileForCurrentUser((folder_ / "registry.txt").string());
    key_ = RegistryKey::Create(UserRegistry::ForCurrentUser(), kCertificatesRegistryKey);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference key_
    // unchecked.
    ASSERT_TRUE(key_);
  }

  static LCertificateID Entry(const std::u16string& title, std::vector<unsigned char> id = {}) {
    LCertificateID entry;
    entry.Title = title;
    entry.Store = u"[Current user]\\MY";
    entry.Path = u"/home/user/" + title + u".p12";
    entry.SetKeyIdentifier(id);
    return entry;
  }

  std::vector<std::u16string> SubKeys() const {
    std::vector<std::u16string> names;
    UserRegistry::ForCurrentUser().ListSubKeys(kCertificatesRegistryKey, names);
    return names;
  }

  // Members are destroyed in reverse order: the key closes before the folder holding the registry
  // file goes.
  testsupport::TempFolder folder_{"dsig-list"};
  std::unique_ptr<RegistryKey> key_;
};

TEST_F(CertificateListTest, SavedListLoadsWithEveryField) {
  LCertificatesCollection saved;
  std::vector<unsigned char> id(20);
  // The sum passes 0xFF at i = 16, so the 20 bytes run from 0xF0 to 0xFF and then from 0x00 to
  // 0x03, with a zero byte in the middle.
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<unsigned char>(0xF0 + i);
  saved.push_back(Entry(u"Signer", id));
  saved.push_back(Entry(u"No identifier"));
  saved.back().ShowOnToolbar = false;
  saved.back().Store = u"[Local machine]\\Root";
  saved.Save(*key_);

  LCertificatesCollection loaded;
  loaded.Load(*key_);
  ASSERT_EQ(loaded.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded[i].Title, saved[i].Title);
    EXPECT_EQ(loaded[i].Store, saved[i].Store);
    EXPECT_EQ(loaded[i].Path, saved[i].Path);
    EXPECT_EQ(loaded[i].IDLen, saved[i].IDLen);
    EXPECT_EQ(loaded[i].ID, saved[i].ID);
    EXPECT_EQ(loaded[i].ShowOnToolbar, saved[i].ShowOnToolbar);
  }
  EXPECT_EQ(loaded[0].IDLen, 20u);

  // An entry without identifier has no "ID" value and finds nothing.
  std::unique_ptr<RegistryKey> second = key_->OpenSubKey(u"Certificate01");
  ASSERT_TRUE(second);
  RegistryValue value;
  EXPECT_EQ(second->Query(u"ID", value), RegistryStatus::NotFound);
  EXPECT_EQ(second->Query(u"IDLen", value), RegistryStatus::Ok);
  EXPECT_EQ(value.number, 0u);
  EXPECT_FALSE(loaded[1].FindCertificate());
}

TEST_F(CertificateListTest, ShorterListRemovesTheSurplusSubKeys) {
  LCertificatesCollection five;
  for (char16_t c = u'a'; c < u'f'; ++c) five.push_back(Entry(std::u16string(1, c)));
  five.Save(*key_);
  ASSERT_EQ(SubKeys().size(), 5u);

  LCertificatesCollection three = five;
  three.resize(3);
  three.Save(*key_);
  // Had Certificate03 and Certificate04 stayed, they would follow 02 without a gap and Load would
  // bring the removed entries back.
  EXPECT_EQ(SubKeys(),
            (std::vector<std::u16string>{u"Certificate00", u"Certificate01", u"Certificate02"}));
  LCertificatesCollection loaded;
  loaded.Load(*key_);
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[2].Title, u"c");

  LCertificatesCollection().Save(*key_);
  EXPECT_TRUE(SubKeys().empty());
}

TEST_F(CertificateListTest, GapEndsTheList) {
  LCertificatesCollection three;
  for (char16_t c = u'a'; c < u'd'; ++c) three.push_back(Entry(std::u16string(1, c)));
  three.Save(*key_);
  // 00 and 02 remain; Load stops at the first missing name, so entry c is not reached.
  ASSERT_EQ(key_->DeleteSubKey(u"Certificate01"), RegistryStatus::Ok);

  LCertificatesCollection loaded;
  // Load must replace what the collection held, not append to it.
  loaded.push_back(Entry(u"replaced"));
  loaded.Load(*key_);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Title, u"a");
}

TEST_F(CertificateListTest, UnusableKeyIdentifierLoadsAsLengthZero) {
  struct Case {
    const char* what;
    std::uint32_t idLen;
    std::size_t storedBytes;
    bool writeIdLen;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"length and bytes agree", 20, 20, true, 20},
      {"largest length", 256, 256, true, 256},
      {"length above 256", 257, 257, true, 0},
      {"fewer bytes than the length", 20, 8, true, 0},
      {"more bytes than the length", 8, 20, true, 0},
      {"no IDLen value", 0, 20, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the last case would find the IDLen of 8 that the case before it wrote.
    DeleteRegistryKeyTree(*key_, u"Certificate00");
    std::unique_ptr<RegistryKey> sub = key_->CreateSubKey(u"Certificate00");
    ASSERT_TRUE(sub);
    sub->SetString(u"Title", u"stored");
    if (c.writeIdLen) sub->SetDWord(u"IDLen", c.idLen);
    sub->SetBinary(u"ID", std::vector<unsigned char>(c.storedBytes, 0x5A));

    LCertificatesCollection loaded;
    loaded.Load(*key_);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].IDLen, c.expected);
    EXPECT_EQ(loaded[0].Title, u"stored");
    EXPECT_TRUE(loaded[0].ShowOnToolbar) << "an absent flag keeps its default";
  }
}

TEST_F(CertificateListTest, IndexesPastNinetyNineTakeThreeDigits) {
  EXPECT_EQ(CertificateRegistryKeyName(0), u"Certificate00");
  EXPECT_EQ(CertificateRegistryKeyName(99), u"Certificate99");
  EXPECT_EQ(CertificateRegistryKeyName(100), u"Certificate100");

  LCertificatesCollection many;
  // Titles repeat every ten entries, hence the distinct one set below. 101 entries are the fewest
  // that reach index 100.
  for (int i = 0; i < 101; ++i) many.push_back(Entry(u"entry" + std::u16string(1, u'0' + i % 10)));
  many.back().Title = u"last";
  many.Save(*key_);
  std::unique_ptr<RegistryKey> last = key_->OpenSubKey(u"Certificate100");
  ASSERT_TRUE(last);
  std::u16string title;
  EXPECT_TRUE(ReadRegistryString(*last, u"Title", title));
  EXPECT_EQ(title, u"last");

  LCertificatesCollection loaded;
  loaded.Load(*key_);
  ASSERT_EQ(loaded.size(), 101u);
  EXPECT_EQ(loaded[100].Title, u"last");
}

TEST(CertificateIDTest, KeyIdentifierOfMoreThan256BytesIsRefused) {
  LCertificateID entry;
  EXPECT_TRUE(entry.SetKeyIdentifier(std::vector<unsigned char>(256, 1)));
  // A refused identifier leaves the earlier one in place: still 256 bytes of 1.
  EXPECT_FALSE(entry.SetKeyIdentifier(std::vector<unsigned char>(257, 2)));
  EXPECT_EQ(entry.IDLen, 256u);
  EXPECT_EQ(entry.ID[0], 1);
}

}  // namespace
