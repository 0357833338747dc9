#pragma once
// What the signing dialog collects, without a window: its values, the rules
// of its control states, the look-up of an id in the lent document, and how
// the values become a signing task.

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "dsig/LCertificateID.h"
#include "dsig/LDSIGSignTask.h"

// Key sources, key types and hashes as the dialog's radio buttons and lists
// number them.
inline constexpr int kSignKeyCertificate = 0;
inline constexpr int kSignKeyFileOrPassword = 1;
inline constexpr int kSignKeyRSA = 0;
inline constexpr int kSignKeyDSA = 1;
inline constexpr int kSignKeyHMAC = 2;
inline constexpr int kSignHashSHA1 = 0;
inline constexpr int kSignHashSHA256 = 1;
inline constexpr int kSignHashSHA384 = 2;
inline constexpr int kSignHashSHA512 = 3;
inline constexpr int kSignWholeDocument = 0;
inline constexpr int kSignElementsById = 1;

struct LDSIGSignDlgValues {
  LCertificateID certificate;
  int keySource = kSignKeyCertificate;
  int keyType = kSignKeyRSA;  // -1: nothing selected
  int hash = kSignHashSHA1;   // -1: nothing selected
  std::u16string pfxPath;
  std::u16string password;
  int referenceMode = kSignWholeDocument;
  std::vector<LDSIGSignReference> references;
  LDSIGSignTransformList documentTransforms;
  int canonicalization = 0;  // C14N, with comments, exclusive, exclusive with comments
  bool addKeyInfo = true;
  bool addX509Data = false;
  bool addKeyName = false;
  std::u16string keyName;
  int signatureType = kSignatureEnveloped;
  bool createAtElement = false;
  std::u16string createAtId;
  bool useObjectId = false;
  std::u16string objectId;
  std::u16string namespacePrefix{u"ds"};
  int outputNaming = kOutputNamingAsk;
  std::u16string outputPostfix;
  // Set before each showing: the active document is signed (not explorer files).
  bool singleDocument = false;
};

// The texts of the key type and hash lists and of the transform kinds (the
// kind editor offers the first seven; "XPath" is only ever shown).
inline constexpr const char16_t* kSignKeyTypeTexts[] = {u"RSA", u"DSA", u"HMAC"};
inline constexpr const char16_t* kSignHashTexts[] = {u"SHA-1", u"SHA-2 (256)", u"SHA-2 (384)",
                                                     u"SHA-2 (512)"};
inline constexpr const char16_t* kSignTransformKindTexts[] = {
    u"Canonical XML",
    u"Canonical XML with comments",
    u"Canonical XML exclusive",
    u"Canonical XML exclusive with comments",
    u"Canonical XML 1.1",
    u"Canonical XML 1.1 with comments",
    u"Base64",
    u"XPath"};
inline constexpr int kSignChoosableTransformKinds = 7;

// The name of a transform kind; empty for a kind outside the table.
std::u16string_view SignTransformKindText(int kind);

// The signature method of a key type and hash (hmac-sha1 when either is
// not selected) and the digest method of a hash (SHA-1 when none is).
std::u16string_view SignatureMethodForKey(int keyType, int hash);
std::u16string_view DigestMethodForHash(int hash);

// True when the id for the Object element is usable: plain text (no '%'
// but "%%") or exactly one integer conversion such as "obj-%05x".
bool IsAcceptableObjectId(std::u16string_view id);

// Fills the task's fields from the values. False, with the reason in
// `error` and the task unchanged, when the Object id is refused.
bool FillSignTaskFromDialogValues(const LDSIGSignDlgValues& values, LDSIGSignTask& task,
                                  std::u16string& error);

// Which controls are enabled or shown for the values.
struct LDSIGSignDlgStates {
  bool postfix = false;
  bool addX509Data = false;
  bool addKeyName = false;
  bool keyName = false;
  bool keyTypeList = false;
  bool hashList = false;
  bool pfxPath = false;  // the edit and its "..."
  bool pfxNoteShown = false;
  bool password = false;
  bool selectCertificate = false;
  bool sign = false;
  bool idButtons = false;  // ID "Add", "Remove" and the ID list
  bool transformButtons = false;
  bool createAtId = false;
  bool objectId = false;
};
LDSIGSignDlgStates SignDialogStates(const LDSIGSignDlgValues& values, bool hasCurrentReference);

// Location texts of an id look-up.
inline constexpr std::u16string_view kSignIdMultipleElements = u"Warning: multiple elements found";
inline constexpr std::u16string_view kSignIdNoElement = u"No element found";

// Looks over the whole document for elements with an attribute "id", "Id",
// "ID" or "xml:id" whose value is `id`: the one element's location path,
// or one of the two texts above. `found` says whether one element was.
std::u16string LookUpElementById(const xercesc::DOMDocument& document, std::u16string_view id,
                                 bool& found);
