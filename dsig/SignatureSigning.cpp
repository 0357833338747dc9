/*
 * Fills in the DigestValues and then the SignatureValue of a signature that already stands in a
 * document. SignSignature first asks NeedsLibrarySigning whether sign() has to do the whole job.
 * Otherwise it goes through the References: one that names the whole document is digested here and
 * stored by WriteDigestValue, another is left to the library's setHash. SignSignedInfo comes last.
 * Results go straight into the DOM, so an exception part way leaves the earlier values written.
 */
#include "dsig/SignatureSigning.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/enc/XSECCryptoBase64.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/framework/XSECAlgorithmHandler.hpp>
#include <xsec/framework/XSECAlgorithmMapper.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/transformers/TXFMC14n.hpp>
#include <xsec/transformers/TXFMChain.hpp>
#include <xsec/transformers/TXFMDocObject.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>
#include <xsec/utils/XSECSafeBuffer.hpp>

#include "dsig/ReferenceDigest.h"
#include "dsig/SignatureNamespaces.h"

using namespace xercesc;

namespace {

// Looks at direct children only and gives the first match. A null parent gives null, so lookups
// can be nested without a check between them, as NeedsLibrarySigning does.
DOMElement* SignatureChild(const DOMElement* parent, std::u16string_view localName) {
  for (DOMElement* child = parent ? parent->getFirstElementChild() : nullptr; child;
       child = child->getNextElementSibling()) {
    if (Text(child->getNamespaceURI()) == kSignatureNamespace &&
        Text(child->getLocalName()) == localName)
      return child;
  }
  return nullptr;
}

// Puts `value` into the first text child of `element`, as the library does.
void SetTextValue(DOMElement* element, const std::u16string& value) {
  for (DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
    if (child->getNodeType() == DOMNode::TEXT_NODE) {
      child->setNodeValue(value.c_str());
      return;
    }
  }
  element->appendChild(element->getOwnerDocument()->createTextNode(value.c_str()));
}

// The DigestValue written with the library's Base64 encoder, without its
// last line break, so that the octets of SignedInfo are those the library
// would sign.
void WriteDigestValue(const DOMElement* reference, const std::vector<unsigned char>& digest) {
  DOMElement* holder = SignatureChild(reference, u"DigestValue");
  if (!holder) {
    throw XSECException(XSECException::ExpectedDSIGChildNotFound,
                        "Expected <DigestValue> within <Reference>");
  }
  std::unique_ptr<XSECCryptoBase64> base64(XSECPlatformUtils::g_cryptoProvider->base64());
  if (!base64) {
    throw XSECException(XSECException::CryptoProviderError,
                        "Error requesting Base64 object from Crypto Provider");
  }
  // Base64 makes 4 characters of 3 octets, and twice the size plus 8 also leaves room for padding
  // and line breaks: a 32-octet digest needs 44 characters and gets 72.
  std::vector<unsigned char> encoded(digest.size() * 2 + 8);
  base64->encodeInit();
  unsigned int size = base64->encode(digest.data(), static_cast<unsigned int>(digest.size()),
                                     encoded.data(), static_cast<unsigned int>(encoded.size()));
  // The encoder can hold back octets until encodeFinish, which therefore writes behind what encode
  // has already put out; size counts both parts.
  size +=
      base64->encodeFinish(encoded.data() + size, static_cast<unsigned int>(encoded.size()) - size);
  if (size > 0 && encoded[size - 1] == '\n') --size;
  SetTextValue(holder, std::u16string(encoded.begin(), encoded.begin() + size));
}

// One canonicalization identifier and the switches it stands for; with neither exclusive nor
// version11 set, the canonicalizer stays with inclusive 1.0.
struct CanonicalizationRow {
  const XMLCh* uri;
  bool exclusive;
  bool comments;
  bool version11;
};

// The SignatureValue over SignedInfo canonicalised by its
// CanonicalizationMethod, by the algorithm handler of the SignatureMethod.
void SignSignedInfo(DSIGSignature& signature, const DOMElement* signatureElement,
                    const XSECCryptoKey& key) {
  DOMElement* signedInfo = SignatureChild(signatureElement, u"SignedInfo");
  DOMElement* value = SignatureChild(signatureElement, u"SignatureValue");
  if (!signedInfo || !value) {
    throw XSECException(XSECException::ExpectedDSIGChildNotFound,
                        "Expected <SignedInfo> and <SignatureValue>");
  }
  const CanonicalizationRow rows[] = {
      {DSIGConstants::s_unicodeStrURIC14N_NOC, false, false, false},
      {DSIGConstants::s_unicodeStrURIC14N_COM, false, true, false},
      {DSIGConstants::s_unicodeStrURIEXC_C14N_NOC, true, false, false},
      {DSIGConstants::s_unicodeStrURIEXC_C14N_COM, true, true, false},
      {DSIGConstants::s_unicodeStrURIC14N11_NOC, false, false, true},
      {DSIGConstants::s_unicodeStrURIC14N11_COM, false, true, true},
  };
  const CanonicalizationRow* method = nullptr;
  for (const CanonicalizationRow& row : rows) {
    if (Text(row.uri) == Text(signature.getCanonicalizationMethod())) method = &row;
  }
  if (!method)
    throw XSECException(XSECException::SigVfyError, "Unknown CanonicalizationMethod of SignedInfo");

  DOMDocument* document = signatureElement->getOwnerDocument();
  // The chain takes over both transforms, so neither is deleted here; canonicalizer is a plain
  // pointer kept to set the switches after release().
  auto* source = new TXFMDocObject(document);
  TXFMChain chain(source);
  // The input is the SignedInfo subtree, not the whole document, and it is set before the
  // canonicalizer is attached to this source.
  source->setInput(document, signedInfo);
  auto c14n = std::make_unique<TXFMC14n>(document);
  TXFMC14n* canonicalizer = c14n.get();
  chain.appendTxfm(c14n.release());
  // The switches must be set before signToSafeBuffer, which is what pulls the canonical octets
  // through the chain.
  if (method->comments) {
    canonicalizer->activateComments();
  } else {
    canonicalizer->stripComments();
  }
  if (method->exclusive) canonicalizer->setExclusive();
  if (method->version11) canonicalizer->setInclusive11();

  const XSECAlgorithmHandler* handler =
      XSECPlatformUtils::g_algorithmMapper->mapURIToHandler(signature.getAlgorithmURI());
  if (!handler)
    throw XSECException(XSECException::SigVfyError, "Unknown SignatureMethod of SignedInfo");
  safeBuffer signatureValue;
  // The 0 is the output length. No shortened HMAC is asked for here, since NeedsLibrarySigning has
  // sent a signature with an HMACOutputLength to sign().
  if (!handler->signToSafeBuffer(&chain, signature.getAlgorithmURI(), &key, 0, signatureValue)) {
    throw XSECException(XSECException::SigVfyError,
                        "The signature algorithm gave no signature value");
  }
  SetTextValue(value, std::u16string(Text(signatureValue.sbStrToXMLCh())));
}

// True when the library's own sign() must do all: interlocking References,
// a Manifest, or an HMACOutputLength (which only the library reads).
bool NeedsLibrarySigning(DSIGSignature& signature, const DOMElement* signatureElement,
                         const std::vector<const DOMElement*>& elements) {
  // SignSignature pairs elements[i] with item(i) of this list, so the list must exist and both
  // must have the same length; otherwise the library signs.
  const DSIGReferenceList* references = signature.getReferenceList();
  if (!references || references->getSize() != elements.size() ||
      signature.getInterlockingReferences())
    return true;
  for (DSIGReferenceList::size_type i = 0; i < references->getSize(); ++i) {
    if (!references->item(i) || references->item(i)->isManifest()) return true;
  }
  const DOMElement* method =
      SignatureChild(SignatureChild(signatureElement, u"SignedInfo"), u"SignatureMethod");
  return !method || SignatureChild(method, u"HMACOutputLength");
}

}  // namespace

void SignSignature(DSIGSignature& signature, DOMElement* signatureElement, const XSECCryptoKey& key,
                   const std::vector<unsigned char>* documentDigest) {
  const std::vector<const DOMElement*> elements = SignedInfoReferences(signatureElement);
  const bool byLibrary = NeedsLibrarySigning(signature, signatureElement, elements);
  // With documentDigest the DOM holds just a copy of the document element, and sign() would work
  // on that instead of the document, so the call is refused before anything is written.
  if (byLibrary && documentDigest) {
    throw XSECException(XSECException::SigVfyError,
                        "A signature the library signs needs the document's DOM");
  }
  if (byLibrary) {
    signature.sign();
    return;
  }
  // In order, as the library does: a Reference may cover the DigestValue of
  // an earlier one.
  DSIGReferenceList* references = signature.getReferenceList();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    LDirectReference plan;
    // Stays empty when the Reference is not planned as the whole document or the direct digest
    // gives nothing; the steps below then use setHash or refuse. With planned References to the
    // whole document, an element and the whole document again, the first and third are digested
    // here, the second by the library.
    std::vector<unsigned char> digest;
    // Only the whole document: an id is found by this system and by the
    // library each its own way.
    if (PlanDirectReference(elements[i], signatureElement, plan) &&
        plan.apex == signatureElement->getOwnerDocument()) {
      digest = documentDigest ? *documentDigest : DigestDirectReference(plan);
    }
    if (digest.empty() && documentDigest) {
      throw XSECException(XSECException::SigVfyError,
                          "A Reference other than the whole document needs the document's DOM");
    }
    if (digest.empty()) {
      references->item(i)->setHash();
    } else {
      WriteDigestValue(elements[i], digest);
    }
  }
  // Must follow the loop: the canonical SignedInfo includes the DigestValues, so one changed later
  // would break the signature.
  SignSignedInfo(signature, signatureElement, key);
}
