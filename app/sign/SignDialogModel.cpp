/*
 * Turns the values collected by the signing dialog into a signing task, and works out which
 * controls those values enable. The functions keep no state: each result depends on the arguments
 * and the constant tables alone. Numeric choices from the dialog index tables of algorithm URIs,
 * and a number out of range falls back to a default instead of failing. An unusable Object id is
 * the one input that stops the filling of a task. A separate lookup walks the DOM to tell whether
 * an id names exactly one element, and gives its XPath.
 */
#include "app/sign/SignDialogModel.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "xml/parsers/DOMPositions.h"

using namespace xercesc;

namespace {

// The row is the key type (RSA, DSA, HMAC) and the column the hash, from SHA-1 up to SHA-512. Both
// orders must match the numbers the dialog values hold, since SignatureMethodForKey indexes with
// them directly.
constexpr std::u16string_view kSignatureMethods[3][4] = {
    {u"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
     u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
     u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384",
     u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512"},
    // XML Signature 1.1 names no DSA method beyond SHA-256.
    {u"http://www.w3.org/2000/09/xmldsig#dsa-sha1", u"http://www.w3.org/2009/xmldsig11#dsa-sha256",
     u"http://www.w3.org/2009/xmldsig11#dsa-sha256",
     u"http://www.w3.org/2009/xmldsig11#dsa-sha256"},
    {u"http://www.w3.org/2000/09/xmldsig#hmac-sha1",
     u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha256",
     u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha384",
     u"http://www.w3.org/2001/04/xmldsig-more#hmac-sha512"},
};

// Indexed by the canonicalization value of the dialog, so the order matters: 2, for example, is
// exclusive C14N without comments.
constexpr std::u16string_view kCanonicalizations[] = {kURIC14N, kURIC14NWithComments, kURIExcC14N,
                                                      kURIExcC14NWithComments};

// Goes by attribute name alone, with no need for a DTD or schema to declare the attribute as an
// ID. Values are compared exactly, case included.
bool CarriesId(const DOMElement& element, std::u16string_view id) {
  static const char16_t* const kNames[] = {u"id", u"Id", u"ID"};
  for (const char16_t* name : kNames) {
    const DOMAttr* attribute = element.getAttributeNodeNS(nullptr, name);
    if (attribute && std::u16string_view(attribute->getValue()) == id) return true;
  }
  // xml:id lives in the XML namespace, so the lookups above, made without a namespace, cannot find
  // it.
  const DOMAttr* xmlId = element.getAttributeNodeNS(kXMLNamespace.data(), u"id");
  return xmlId && std::u16string_view(xmlId->getValue()) == id;
}

// Counts the elements below `node` that carry the id, up to two; the first
// one goes to `first`. Iterative: documents may nest deeply.
int CountElementsWithId(const DOMNode* root, std::u16string_view id, const DOMElement*& first) {
  int count = 0;
  const DOMNode* node = root;
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        CarriesId(*static_cast<const DOMElement*>(node), id)) {
      if (count++ == 0) first = static_cast<const DOMElement*>(node);
      // Two matches already prove the id ambiguous, so the rest of the tree is not walked.
      if (count > 1) return count;
    }
    if (const DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && node != root && !node->getNextSibling()) node = node->getParentNode();
    // The climb ended at the root, so the whole subtree has been seen. Stopping here keeps the
    // walk from going on to siblings of the root.
    if (!node || node == root) break;
    node = node->getNextSibling();
  }
  return count;
}

}  // namespace

std::u16string_view SignTransformKindText(int kind) {
  if (kind < 0 || kind >= static_cast<int>(std::size(kSignTransformKindTexts))) return {};
  return kSignTransformKindTexts[kind];
}

// Out-of-range numbers give HMAC-SHA1. DSA with SHA-512 gives dsa-sha256, while
// DigestMethodForHash still answers SHA-512 for the same hash.
std::u16string_view SignatureMethodForKey(int keyType, int hash) {
  if (keyType < 0 || keyType > 2 || hash < 0 || hash > 3) return kURIHMACSHA1;
  return kSignatureMethods[keyType][hash];
}

std::u16string_view DigestMethodForHash(int hash) {
  switch (hash) {
    case kSignHashSHA256:
      return kURIDigestSHA256;
    case kSignHashSHA384:
      return kURIDigestSHA384;
    case kSignHashSHA512:
      return kURIDigestSHA512;
    default:
      return kURIDigestSHA1;
  }
}

bool IsAcceptableObjectId(std::u16string_view id) {
  return IsObjectIdFormat(id);
}

bool FillSignTaskFromDialogValues(const LDSIGSignDlgValues& values, LDSIGSignTask& task,
                                  std::u16string& error) {
  error.clear();
  // The id becomes a pattern that is given one number: anything but plain
  // text or one integer conversion would read what was never passed.
  if (values.useObjectId && !IsAcceptableObjectId(values.objectId)) {
    error =
        u"The Id for the Object element must be plain text or hold exactly one number "
        u"conversion (%d, %u, %x or %X, with an optional zero flag and width).";
    return false;
  }
  const int c14n = values.canonicalization;
  // The index is tested before the table is read; anything outside 0 to 3 becomes plain C14N.
  task.canonicalizationMethod =
      c14n >= 0 && c14n < 4 ? kCanonicalizations[c14n] : kCanonicalizations[0];
  task.signatureType =
      values.signatureType == kSignatureEnveloping ? kSignatureEnveloping : kSignatureEnveloped;
  task.signatureMethod = SignatureMethodForKey(values.keyType, values.hash);
  task.digestMethod = DigestMethodForHash(values.hash);
  task.addKeyInfo = values.addKeyInfo;
  task.addX509Data = values.addX509Data;
  task.addKeyName = values.addKeyName;
  task.keyName = values.keyName;
  task.signIdReferences = values.referenceMode == kSignElementsById;
  // References and document transforms are both copied whatever the mode; signIdReferences carries
  // the choice between them.
  task.references = values.references;
  task.transforms = values.documentTransforms;
  task.interactive = true;
  task.outputNaming = values.outputNaming;
  // The dialog keeps its values between showings, so a password typed earlier may still be there.
  // It goes into the task only while the key source is a file or password; the two ids below
  // likewise depend on their check boxes.
  task.password = values.keySource == kSignKeyFileOrPassword ? values.password : std::u16string();
  task.createAtId = values.createAtElement ? values.createAtId : std::u16string();
  task.idFormat = values.useObjectId ? values.objectId : std::u16string();
  task.namespacePrefix = values.namespacePrefix;
  return true;
}

LDSIGSignDlgStates SignDialogStates(const LDSIGSignDlgValues& values, bool hasCurrentReference) {
  LDSIGSignDlgStates states;
  states.postfix = values.outputNaming == kOutputNamingDerive;
  states.addX509Data = states.addKeyName = values.addKeyInfo;
  // Needs both boxes: a ticked key name does not open its field while KeyInfo is off.
  states.keyName = values.addKeyInfo && values.addKeyName;
  if (values.keySource == kSignKeyFileOrPassword) {
    const bool keyFile = values.keyType == kSignKeyRSA || values.keyType == kSignKeyDSA;
    states.keyTypeList = true;
    states.hashList = values.keyType == kSignKeyHMAC;
    states.pfxPath = states.pfxNoteShown = keyFile;
    states.password = true;
    states.sign = !values.password.empty() || !values.pfxPath.empty();
  } else {
    states.selectCertificate = true;
    states.sign = !values.certificate.Store.empty() && values.certificate.IDLen != 0;
  }
  states.idButtons = values.referenceMode == kSignElementsById;
  // Transforms belong either to the whole document or to one reference, so in the by-id mode the
  // buttons need a current reference.
  states.transformButtons = values.referenceMode == kSignWholeDocument || hasCurrentReference;
  states.createAtId = values.createAtElement;
  states.objectId = values.useObjectId;
  return states;
}

// The returned text is either an XPath or a message for the user, and only `found` tells them
// apart. A document without a root element counts as having no match.
std::u16string LookUpElementById(const DOMDocument& document, std::u16string_view id, bool& found) {
  found = false;
  const DOMElement* first = nullptr;
  const int count = CountElementsWithId(document.getDocumentElement(), id, first);
  if (count > 1) return std::u16string(kSignIdMultipleElements);
  std::u16string path;
  if (count == 0 || !BuildXPathForDOMNode(&document, first, {}, path, false))
    return std::u16string(kSignIdNoElement);
  found = true;
  return path;
}
