/*
 * Keeps one DOM document in memory for the life of a SignedDocument, so Sign attaches a Signature
 * element to it and Verify reads the same nodes back without any serializing or parsing in
 * between. Sign has to run first, because Verify starts from the element that Sign stored. Xerces
 * and the signature library must be initialized before an object is made and stay so until it is
 * gone. Both calls turn library exceptions into text.
 */
#pragma once
// Signs a small document through the signature library with a given key and
// verifies it with another, as signing and verification runs do.

#include <memory>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

namespace dsigtest {

// The transcoded buffer belongs to the caller, so its text is copied before release frees it; a
// null buffer gives an empty message.
inline std::string MessageOf(const XSECException& e) {
  char* text = xercesc::XMLString::transcode(e.getMsg());
  std::string message = text ? text : "";
  xercesc::XMLString::release(&text);
  return message;
}

class SignedDocument {
public:
  SignedDocument() {
    xercesc::DOMImplementation* implementation =
        xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
    document_ = implementation->createDocument(nullptr, u"order", nullptr);
    text_ = document_->createTextNode(u"twelve apples");
    document_->getDocumentElement()->appendChild(text_);
  }
  // Releasing the document frees its nodes too, so text_ and signatureElement_ need no release of
  // their own; a copied object would release the same document twice.
  ~SignedDocument() { document_->release(); }
  SignedDocument(const SignedDocument&) = delete;
  SignedDocument& operator=(const SignedDocument&) = delete;

  // Signs with `key` (which the signature takes) and `method`; the library's
  // exception texts go to `error`.
  bool Sign(XSECCryptoKey* key, const XMLCh* method, std::string& error) {
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignature();
    signature->setDSIGNSPrefix(u"ds");
    try {
      signatureElement_ = signature->createBlankSignature(
          document_, DSIGConstants::s_unicodeStrURIC14N_NOC, method);
      document_->getDocumentElement()->appendChild(signatureElement_);
      DSIGReference* reference =
          signature->createReference(u"", DSIGConstants::s_unicodeStrURISHA256);
      // The empty URI covers the whole document, which by now holds the Signature; without this
      // transform, filling in the digest and signature values would change what was digested.
      reference->appendEnvelopedSignatureTransform();
      signature->setSigningKey(key);
      signature->sign();
    } catch (const XSECCryptoException& e) {
      error = e.getMsg();
    } catch (const XSECException& e) {
      error = MessageOf(e);
    }
    provider.releaseSignature(signature);
    // Success is read from the text, so error must be empty on entry: text left from an earlier
    // call would count as a failure.
    return error.empty();
  }

  // Verifies the signature with `key` (which the signature takes).
  bool Verify(XSECCryptoKey* key, std::string& error) {
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignatureFromDOM(document_, signatureElement_);
    bool valid = false;
    try {
      signature->load();
      signature->setSigningKey(key);
      valid = signature->verify();
    } catch (const XSECCryptoException& e) {
      error = e.getMsg();
    } catch (const XSECException& e) {
      error = MessageOf(e);
    }
    provider.releaseSignature(signature);
    return valid;
  }

  // Changes the signed content.
  void Alter() { text_->setData(u"twelve pears"); }

  // The SignatureValue text.
  std::u16string SignatureValue() const {
    xercesc::DOMNodeList* values =
        document_->getElementsByTagNameNS(u"http://www.w3.org/2000/09/xmldsig#", u"SignatureValue");
    return values->getLength() ? std::u16string(values->item(0)->getTextContent()) : u"";
  }

  xercesc::DOMDocument* Document() const { return document_; }

private:
  xercesc::DOMDocument* document_ = nullptr;
  xercesc::DOMText* text_ = nullptr;
  xercesc::DOMElement* signatureElement_ = nullptr;
};

}  // namespace dsigtest
