// The verification key dialog's rules without a window: which controls its
// values enable, and what each key mode gives the verification task.

#include "app/sign/LDSIGAskPwdDlg.h"

#include <gtest/gtest.h>

#include "dsig/LDSIGVerifyTask.h"

namespace {

// VerifyKeyControlStates goes by these two fields: a record is complete when it has both a store
// and an identifier length above zero.
LCertificateID Record(std::u16string store, std::uint32_t idLength) {
  LCertificateID record;
  record.Store = std::move(store);
  record.IDLen = idLength;
  return record;
}

}  // namespace

TEST(VerifyKeyControlStates, FollowTheModeThePasswordAndTheRecord) {
  const struct {
    const char* what;
    int mode;
    std::u16string password;
    LCertificateID record;
    LVerifyKeyControlStates expected;  // password, verify, select
  } cases[] = {
      {"certificate mode, empty record",
       kVerifyKeyFromCertificate,
       u"",
       Record(u"", 0),
       {false, false, true}},
      {"certificate mode, store but no identifier",
       kVerifyKeyFromCertificate,
       u"",
       Record(u"[Current user]\\My", 0),
       {false, false, true}},
      {"certificate mode, identifier but no store",
       kVerifyKeyFromCertificate,
       u"",
       Record(u"", 20),
       {false, false, true}},
      {"certificate mode, complete record",
       kVerifyKeyFromCertificate,
       u"secret",
       Record(u"[Current user]\\My", 20),
       {false, true, true}},
      {"password mode, empty password",
       kVerifyKeyFromPassword,
       u"",
       Record(u"[Current user]\\My", 20),
       {true, false, false}},
      {"password mode, typed password",
       kVerifyKeyFromPassword,
       u"k",
       Record(u"", 0),
       {true, true, false}},
      {"KeyInfo needs neither certificate nor password",
       kVerifyKeyFromKeyInfo,
       u"",
       Record(u"", 0),
       {false, true, false}},
  };
  // Verify needs just what the chosen mode uses: the password typed in certificate mode changes
  // nothing, and a complete record does not help in password mode with an empty password. The
  // password field is enabled in password mode alone, the select button in certificate mode alone.
  for (const auto& c : cases) {
    const LVerifyKeyControlStates states = VerifyKeyControlStates(c.mode, c.password, c.record);
    EXPECT_EQ(states.passwordEnabled, c.expected.passwordEnabled) << c.what;
    EXPECT_EQ(states.verifyEnabled, c.expected.verifyEnabled) << c.what;
    EXPECT_EQ(states.selectEnabled, c.expected.selectEnabled) << c.what;
  }
}

TEST(GiveVerifyKeyToTask, EachModeGivesItsKeyAndNothingElse) {
  LVerifyKeyChoice choice;
  choice.password = u"hmac-key";
  // The store does not exist, so the lookup in certificate mode finds nothing and the task must
  // end up without a certificate.
  choice.certificate = Record(u"[Current user]\\NoSuchStore", 4);
  choice.certificate.Title = u"gone";

  LDSIGVerifyTask task;
  // Values from an earlier run stand in the task, so a call that added its own key and cleared
  // nothing would fail the checks below.
  task.certificateName = u"earlier";
  task.password = u"earlier";

  choice.keyMode = kVerifyKeyFromPassword;
  EXPECT_EQ(GiveVerifyKeyToTask(choice, task), nullptr);
  EXPECT_EQ(task.password, u"hmac-key");
  EXPECT_EQ(task.certificate, nullptr);
  EXPECT_TRUE(task.certificateName.empty());

  // A record whose certificate cannot be found gives no certificate, and
  // the typed password stays out of the task.
  choice.keyMode = kVerifyKeyFromCertificate;
  // The task still holds hmac-key from the call before; were it kept, the verification could go on
  // with a key of another mode.
  EXPECT_EQ(GiveVerifyKeyToTask(choice, task), nullptr);
  EXPECT_EQ(task.certificate, nullptr);
  EXPECT_TRUE(task.password.empty());

  choice.keyMode = kVerifyKeyFromKeyInfo;
  // With the key taken from the signature's KeyInfo, the task gets neither of the two.
  EXPECT_EQ(GiveVerifyKeyToTask(choice, task), nullptr);
  EXPECT_EQ(task.certificate, nullptr);
  EXPECT_TRUE(task.password.empty());
}
