/*
 * Checks how the choices of a signing dialog turn into a signing task, which controls those
 * choices enable, and how an element is looked up by its id. An LDSIGSignDlgValues is filled by
 * hand and goes either to FillSignTaskFromDialogValues, which writes an LDSIGSignTask or an error
 * text, or to SignDialogStates, which returns the switches of the controls. No window is opened
 * for this. The look-up test works on a parsed DOM instead, so its fixture starts Xerces before
 * the first parse.
 */
#include "app/sign/SignDialogModel.h"

#include <gtest/gtest.h>

#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/validators/LXercesValidateResults.h"

namespace {

// The methods and locations are compared as UTF-8, so a failed comparison prints readable text.
std::string Narrow(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// The algorithm names are spread over several namespaces, so no single prefix serves a whole
// family: the SHA-1 digest lies under kDSig and SHA-384 under kMore, while the rows for SHA-256
// and SHA-512 spell out their xmlenc address.
constexpr char kDSig[] = "http://www.w3.org/2000/09/xmldsig#";
constexpr char kMore[] = "http://www.w3.org/2001/04/xmldsig-more#";
constexpr char kDSig11[] = "http://www.w3.org/2009/xmldsig11#";

// The signature method depends on key type and hash together, the digest on the hash alone. A
// missing choice in either list is enough to fall back to hmac-sha1: RSA with hash -1 does not
// become rsa-sha1.
TEST(FillSignTaskFromDialog, KeyTypeAndHashChooseTheMethodsAndTheHashAlwaysTheDigest) {
  struct Case {
    int keyType;
    int hash;
    std::string method;
    std::string digest;
  };
  const Case cases[] = {
      {kSignKeyRSA, kSignHashSHA1, std::string(kDSig) + "rsa-sha1", std::string(kDSig) + "sha1"},
      {kSignKeyRSA, kSignHashSHA512, std::string(kMore) + "rsa-sha512",
       "http://www.w3.org/2001/04/xmlenc#sha512"},
      {kSignKeyDSA, kSignHashSHA1, std::string(kDSig) + "dsa-sha1", std::string(kDSig) + "sha1"},
      // DSA has no method beyond SHA-256, yet the digest follows the hash.
      {kSignKeyDSA, kSignHashSHA384, std::string(kDSig11) + "dsa-sha256",
       std::string(kMore) + "sha384"},
      {kSignKeyDSA, kSignHashSHA512, std::string(kDSig11) + "dsa-sha256",
       "http://www.w3.org/2001/04/xmlenc#sha512"},
      {kSignKeyHMAC, kSignHashSHA256, std::string(kMore) + "hmac-sha256",
       "http://www.w3.org/2001/04/xmlenc#sha256"},
      {kSignKeyHMAC, kSignHashSHA384, std::string(kMore) + "hmac-sha384",
       std::string(kMore) + "sha384"},
      // Nothing selected in a list: hmac-sha1 (and SHA-1 without a hash).
      {-1, kSignHashSHA256, std::string(kDSig) + "hmac-sha1",
       "http://www.w3.org/2001/04/xmlenc#sha256"},
      {kSignKeyRSA, -1, std::string(kDSig) + "hmac-sha1", std::string(kDSig) + "sha1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.keyType << " hash " << c.hash);
    LDSIGSignDlgValues values;
    values.keyType = c.keyType;
    values.hash = c.hash;
    LDSIGSignTask task;
    std::u16string error;
    // A refused fill ends the whole test here, since comparing the methods of a task that was not
    // filled would tell nothing.
    ASSERT_TRUE(FillSignTaskFromDialogValues(values, task, error));
    EXPECT_EQ(Narrow(task.signatureMethod), c.method);
    EXPECT_EQ(Narrow(task.digestMethod), c.digest);
  }
}

// The same values are filled twice into one task: first with the switches off, where the gated
// texts must stay out, then with them on, where the same texts must arrive.
TEST(FillSignTaskFromDialog, CopiesTheChoicesAndTakesGatedTextsOnlyWhenTheirSwitchIsOn) {
  LDSIGSignDlgValues values;
  values.keySource = kSignKeyCertificate;
  values.password = u"secret";
  // The canonicalization is a position in a list; position 3 must come out as exclusive C14N with
  // comments.
  values.canonicalization = 3;
  values.signatureType = kSignatureEnveloping;
  values.referenceMode = kSignElementsById;
  values.references.push_back({u"Id", u"n1", u"order[1]", {{kTransformBase64, {}}}});
  values.documentTransforms = {{kTransformExcC14N, {}}};
  values.createAtId = u"target";
  values.objectId = u"obj-%05x";
  values.addKeyInfo = false;
  values.addKeyName = true;
  values.keyName = u"k";
  values.namespacePrefix = u"dsig";
  values.outputNaming = kOutputNamingDerive;
  LDSIGSignTask task;
  // A text left in the task beforehand shows that the fill clears idFormat when the Object id is
  // switched off, and does not just skip it.
  task.idFormat = u"left over";
  std::u16string error;
  ASSERT_TRUE(FillSignTaskFromDialogValues(values, task, error));
  EXPECT_EQ(task.canonicalizationMethod, kURIExcC14NWithComments);
  EXPECT_EQ(task.signatureType, kSignatureEnveloping);
  EXPECT_TRUE(task.signIdReferences);
  ASSERT_EQ(task.references.size(), 1u);
  EXPECT_EQ(task.references[0].referenceId, u"n1");
  ASSERT_EQ(task.references[0].transforms.size(), 1u);
  EXPECT_EQ(task.references[0].transforms[0].kind, kTransformBase64);
  ASSERT_EQ(task.transforms.size(), 1u);
  EXPECT_EQ(task.transforms[0].kind, kTransformExcC14N);
  // The key name reaches the task although key info is off. The fill copies both switches as they
  // are; only SignDialogStates ties the name field to both of them.
  EXPECT_FALSE(task.addKeyInfo);
  EXPECT_TRUE(task.addKeyName);
  EXPECT_EQ(task.keyName, u"k");
  EXPECT_EQ(task.namespacePrefix, u"dsig");
  EXPECT_EQ(task.outputNaming, kOutputNamingDerive);
  EXPECT_TRUE(task.interactive);
  // The password only with a key from file or password, the element and
  // Object ids only with their boxes ticked.
  EXPECT_TRUE(task.password.empty());
  EXPECT_TRUE(task.createAtId.empty());
  EXPECT_TRUE(task.idFormat.empty());

  values.keySource = kSignKeyFileOrPassword;
  values.createAtElement = true;
  values.useObjectId = true;
  ASSERT_TRUE(FillSignTaskFromDialogValues(values, task, error));
  EXPECT_EQ(task.password, u"secret");
  EXPECT_EQ(task.createAtId, u"target");
  EXPECT_EQ(task.idFormat, u"obj-%05x");
}

// In printf terms an id may hold one integer conversion with flags and width, and "%%" counts as
// plain text. "obj-%05x" would turn 31 into "obj-0001f". Refused are a string conversion, a second
// conversion, "%n", a lone percent sign at the end and a precision as in "%08.3d".
TEST(FillSignTaskFromDialog, AnObjectIdIsPlainTextOrOneIntegerConversion) {
  const struct {
    const char* id;
    bool accepted;
  } cases[] = {
      {"object-1", true},  {"obj-%05x", true}, {"n%d", true}, {"100%%", true}, {"%s", false},
      {"id-%s-%d", false}, {"%d%d", false},    {"%n", false}, {"%x%", false},  {"%08.3d", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    LDSIGSignDlgValues values;
    values.useObjectId = true;
    values.objectId = Utf8ToUtf16(c.id);
    // The changed prefix serves as a probe: a task that still has its default "ds" afterwards was
    // not written to.
    values.namespacePrefix = u"changed";
    LDSIGSignTask task;
    std::u16string error;
    EXPECT_EQ(FillSignTaskFromDialogValues(values, task, error), c.accepted);
    EXPECT_EQ(error.empty(), c.accepted);
    // A refused id leaves the task as it was.
    EXPECT_EQ(task.namespacePrefix, c.accepted ? u"changed" : u"ds");
    EXPECT_EQ(task.idFormat, c.accepted ? values.objectId : u"");
  }
}

TEST(SignDialogStates, FollowTheKeySourceKeyTypeAndReferenceMode) {
  // Fresh values take the key from a certificate, so the controls for a key from file or password
  // are off.
  LDSIGSignDlgValues certificate;
  LDSIGSignDlgStates states = SignDialogStates(certificate, false);
  EXPECT_TRUE(states.selectCertificate);
  EXPECT_FALSE(states.keyTypeList || states.hashList || states.pfxPath || states.password);
  EXPECT_FALSE(states.sign) << "no certificate chosen yet";
  certificate.certificate.Store = u"[Current user]\\My";
  certificate.certificate.IDLen = 20;
  EXPECT_TRUE(SignDialogStates(certificate, false).sign);

  struct Case {
    int keyType;
    const char* password;
    const char* pfx;
    bool hashList;
    bool pfxPath;
    bool sign;
  };
  // HMAC signs with the password, so it needs one and offers the hash list. RSA and DSA need the
  // path of a key file instead; the RSA row may sign although its password is empty.
  const Case cases[] = {
      {kSignKeyHMAC, "", "", true, false, false},
      {kSignKeyHMAC, "pw", "", true, false, true},
      {kSignKeyRSA, "", "/k/key.pfx", false, true, true},
      {kSignKeyDSA, "", "", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyType);
    LDSIGSignDlgValues values;
    values.keySource = kSignKeyFileOrPassword;
    values.keyType = c.keyType;
    values.password = Utf8ToUtf16(c.password);
    values.pfxPath = Utf8ToUtf16(c.pfx);
    states = SignDialogStates(values, false);
    EXPECT_TRUE(states.keyTypeList && states.password);
    EXPECT_FALSE(states.selectCertificate);
    EXPECT_EQ(states.hashList, c.hashList);
    EXPECT_EQ(states.pfxPath, c.pfxPath);
    EXPECT_EQ(states.pfxNoteShown, c.pfxPath);
    EXPECT_EQ(states.sign, c.sign);
  }

  LDSIGSignDlgValues byId;
  byId.referenceMode = kSignElementsById;
  byId.addKeyInfo = true;
  byId.addKeyName = false;
  byId.outputNaming = kOutputNamingAsk;
  states = SignDialogStates(byId, false);
  EXPECT_TRUE(states.idButtons);
  // The second argument tells whether a reference is current. Transforms belong to one reference,
  // so the same values give a different answer with true.
  EXPECT_FALSE(states.transformButtons) << "no current reference";
  EXPECT_TRUE(SignDialogStates(byId, true).transformButtons);
  EXPECT_TRUE(states.addX509Data && states.addKeyName);
  EXPECT_FALSE(states.keyName);
  EXPECT_FALSE(states.postfix);
  byId.addKeyInfo = false;
  byId.addKeyName = true;
  // The name field needs both switches: above, key info was on without the key name, here it is
  // the other way round, and the field is off both times.
  EXPECT_FALSE(SignDialogStates(byId, false).keyName);
}

class LookUpElementById : public ::testing::Test {
protected:
  static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }
  LDOMDocumentPtr Parse(const std::string& xml) {
    std::unique_ptr<LXercesValidateResults> results;
    return ParseXMLToTaggedDOM(Utf8ToUtf16(xml), results, nullptr, true, false, false);
  }
};

// The attributes id, ID, Id and xml:id all count, while name does not. The value itself is
// compared with regard to case, so "A" misses id='a'. Positions in a location count siblings of
// the same name: the part with ID 'b' sits in the second item, hence order[1]/item[2]/part[1].
// Without a single match the returned text is a message instead of a location.
TEST_F(LookUpElementById, FindsOneElementByAnyOfItsIdAttributesOrTellsWhatItFound) {
  const LDOMDocumentPtr document = Parse(
      "<order xmlns:x='urn:x'><item id='a'/><item><part ID='b'/></item>"
      "<x:note xml:id='c'/><item Id='twice'/><part id='twice'/><item name='d'/></order>");
  ASSERT_TRUE(document);
  const struct {
    const char* id;
    const char* location;
    bool found;
  } cases[] = {
      {"a", "order[1]/item[1]", true},   {"b", "order[1]/item[2]/part[1]", true},
      {"c", "order[1]/x:note[1]", true}, {"twice", "Warning: multiple elements found", false},
      {"d", "No element found", false},  {"A", "No element found", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Starts as true, so a false afterwards must have been written by the function.
    bool found = true;
    // The leading "::" is needed: inside the test the plain name means the fixture class, which is
    // called the same as the function.
    EXPECT_EQ(Narrow(::LookUpElementById(*document, Utf8ToUtf16(c.id), found)), c.location);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
