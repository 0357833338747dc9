#include "dsig/LDSIGVerifyTask.h"

#include <openssl/err.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/dsig/DSIGKeyInfoList.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/enc/XSECKeyInfoResolverDefault.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/framework/XSECURIResolver.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "dsig/CertificateChain.h"
#include "dsig/CertificateDiagnostics.h"
#include "dsig/CertificateNames.h"
#include "dsig/DiagnosticFindings.h"
#include "dsig/KeyInfoDiagnostics.h"
#include "dsig/LDSIGSignTransform.h"
#include "dsig/ReferenceDiagnostics.h"
#include "dsig/SignatureKeys.h"
#include "dsig/SignatureNamespaces.h"
#include "dsig/StreamedSignature.h"
#include "foundation/MarkupEscape.h"
#include "foundation/TextCase.h"
#include "foundation/TextFormat.h"
#include "xml/parsers/DOMPositions.h"

using namespace xercesc;

namespace {

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Refuses every URI the library would fetch or open: same-document
// references never reach a resolver, so only external ones come here. A
// refused reference gets no bytes at all, not even empty ones: its digest
// check ends in an exception, so that no digest of zero bytes can match.
class LSameDocumentURIResolver : public XSECURIResolver {
public:
  explicit LSameDocumentURIResolver(std::shared_ptr<std::vector<std::u16string>> refused)
      : refused_(std::move(refused)) {}
  BinInputStream* resolveURI(const XMLCh* uri) override {
    refused_->push_back(std::u16string(Text(uri)));
    throw XSECException(XSECException::ErrorOpeningURI,
                        u"Only same-document references are followed; this URI was not opened.");
  }
  void setBaseURI(const XMLCh*) override {}
  XSECURIResolver* clone() override { return new LSameDocumentURIResolver(refused_); }

private:
  std::shared_ptr<std::vector<std::u16string>> refused_;
};

struct SignatureRelease {
  XSECProvider* provider;
  void operator()(DSIGSignature* signature) const {
    if (signature) provider->releaseSignature(signature);
  }
};

// Signature elements of either signature namespace, in document order, and
// the number of namespace declarations of those namespaces.
void DiscoverSignatures(const DOMDocument* document, std::vector<DOMElement*>& signatures,
                        int& declarations) {
  DOMNode* node = document->getDocumentElement();
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
      auto* element = static_cast<DOMElement*>(node);
      const std::u16string_view ns = Text(element->getNamespaceURI());
      if ((ns == kSignatureNamespace || ns == kSignature11Namespace) &&
          Text(element->getLocalName()) == u"Signature") {
        signatures.push_back(element);
      }
      const DOMNamedNodeMap* attributes = element->getAttributes();
      for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (Text(attribute->getNamespaceURI()) != kXMLNSNamespace) continue;
        const std::u16string_view value = Text(attribute->getNodeValue());
        if (StartsWith(value, kSignatureNamespace) || StartsWith(value, kSignature11Namespace))
          ++declarations;
      }
    }
    if (DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->getNextSibling()) node = node->getParentNode();
    if (node) node = node->getNextSibling();
  }
}

// Bounds on one document: every signature and every Reference costs a pass
// over what it signs, so a document made of many of them could keep a run
// busy for as long as its size squared.
constexpr std::size_t kSignaturesPerDocumentLimit = 64;
constexpr std::size_t kReferencesPerDocumentLimit = 512;

bool CarriesId(const DOMElement* element, std::u16string_view id) {
  const DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
    const auto* attribute = static_cast<const DOMAttr*>(attributes->item(i));
    if (Text(attribute->getValue()) != id) continue;
    if (attribute->isId()) return true;
    const std::u16string_view ns = Text(attribute->getNamespaceURI());
    const std::u16string_view name =
        Text(attribute->getLocalName() ? attribute->getLocalName() : attribute->getName());
    if (ns.empty() && (name == u"ID" || name == u"Id" || name == u"id")) return true;
    if (ns == kXMLNamespace && name == u"id") return true;
  }
  return false;
}

// How many elements carry each of `ids` (by an ID, Id, id or xml:id
// attribute, or one the document type declares as an ID), in one walk.
std::unordered_map<std::u16string, int> CountIdCarriers(
    const DOMDocument* document, const std::unordered_set<std::u16string>& ids) {
  std::unordered_map<std::u16string, int> counts;
  if (ids.empty()) return counts;
  DOMNode* node = document->getDocumentElement();
  while (node) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
      const auto* element = static_cast<const DOMElement*>(node);
      const DOMNamedNodeMap* attributes = element->getAttributes();
      std::vector<std::u16string_view> counted;  // an element counts once per id
      for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        const std::u16string_view value = Text(attributes->item(i)->getNodeValue());
        auto wanted = ids.find(std::u16string(value));
        if (wanted == ids.end() ||
            std::find(counted.begin(), counted.end(), value) != counted.end())
          continue;
        if (!CarriesId(element, value)) continue;
        ++counts[*wanted];
        counted.push_back(value);
      }
    }
    if (DOMNode* child = node->getFirstChild()) {
      node = child;
      continue;
    }
    while (node && !node->getNextSibling()) node = node->getParentNode();
    if (node) node = node->getNextSibling();
  }
  return counts;
}

// Why the References of a loaded signature cannot make it valid, whatever
// their digests: none at all, or one that names an id several elements carry
// (a reader of the other element would take unsigned data for signed). The
// texts are those of findings, their values escaped.
std::vector<std::u16string> ReferenceRefusals(const DSIGSignature& signature,
                                              const DOMDocument* document) {
  std::vector<std::u16string> refusals;
  const DSIGReferenceList* references = signature.getReferenceList();
  if (!references || references->getSize() == 0) {
    refusals.push_back(u"SignedInfo holds no Reference: the signature signs nothing.");
    return refusals;
  }
  std::unordered_set<std::u16string> ids;
  for (DSIGReferenceList::size_type i = 0; i < references->getSize(); ++i) {
    const DSIGReference* reference = references->item(i);
    const std::u16string id =
        reference ? ReferenceIdFromURI(Text(reference->getURI())) : std::u16string();
    if (!id.empty()) ids.insert(id);
  }
  const std::unordered_map<std::u16string, int> counts = CountIdCarriers(document, ids);
  for (DSIGReferenceList::size_type i = 0; i < references->getSize(); ++i) {
    const DSIGReference* reference = references->item(i);
    const std::u16string id =
        reference ? ReferenceIdFromURI(Text(reference->getURI())) : std::u16string();
    auto count = counts.find(id);
    if (id.empty() || count == counts.end() || count->second < 2) continue;
    refusals.push_back(
        FormatText(u"Reference %d names the ID '%s', which %d elements carry: which one is "
                   u"signed is ambiguous, so this reference is not valid.",
                   static_cast<int>(i) + 1, EscapeHTMLText(id), count->second));
  }
  return refusals;
}

std::u16string SubjectOf(const X509* certificate) {
  std::u16string subject = CertNameBlobToString(X509_get_subject_name(certificate));
  return subject.empty() ? u"<unnamed certificate>" : subject;
}

bool EqualsListed(const X509* certificate, const std::vector<platform::X509Pointer>& listed) {
  for (const platform::X509Pointer& entry : listed) {
    if (entry && X509_cmp(entry.get(), certificate) == 0) return true;
  }
  return false;
}

// The signer of a key that came from the document, and whether it is trusted.
struct Signer {
  Signer() = default;
  Signer(std::u16string signerName, bool isTrusted)
      : name(std::move(signerName)), trusted(isTrusted) {}
  std::u16string name;
  bool trusted = false;
  std::u16string refusal;  // why a signer is not trusted, when not for want of a chain
};

Signer JudgeCertificate(const X509* certificate, const std::vector<platform::X509Pointer>& embedded,
                        const std::vector<platform::X509Pointer>& listed) {
  Signer signer{SubjectOf(certificate), false};
  if (!KeyUsageAllowsSigning(certificate)) {
    signer.refusal =
        u"The Key Usage of the certificate allows neither digitalSignature nor "
        u"nonRepudiation/contentCommitment: its key must not sign.";
    return signer;
  }
  if (EqualsListed(certificate, listed)) {
    signer.trusted = true;
    return signer;
  }
  std::vector<const X509*> helpers;
  for (const platform::X509Pointer& other : embedded) helpers.push_back(other.get());
  const LCertificateChain chain = BuildCertificateChain(certificate, helpers);
  signer.trusted = chain.built && chain.status == 0;
  return signer;
}

Signer JudgeKeyValue(const XSECCryptoKey* key, const std::vector<platform::X509Pointer>& listed) {
  Signer signer{u"a public key given as KeyValue, without a certificate", false};
  platform::EVPKeyPointer value = PublicKeyOf(key);
  if (!value) return signer;
  for (const platform::X509Pointer& entry : listed) {
    EVP_PKEY* candidate = entry ? X509_get0_pubkey(entry.get()) : nullptr;
    if (candidate && EVP_PKEY_eq(candidate, value.get()) == 1) {
      signer = {u"the key of the listed certificate " + SubjectOf(entry.get()), true};
      break;
    }
  }
  ERR_clear_error();
  return signer;
}

std::u16string SignerLine(const std::u16string& name) {
  return u"\nSigner: " + EscapeHTMLText(name);
}

// The library refuses to check an HMAC value truncated below 80 bits (the
// shortest length XML Signature allows); the refusal is an exception.
constexpr unsigned long kShortestHMACOutputLength = 80;

const DOMElement* ChildElementNamed(const DOMElement* parent, std::u16string_view localName) {
  for (const DOMElement* child = parent ? parent->getFirstElementChild() : nullptr; child;
       child = child->getNextElementSibling()) {
    if (Text(child->getNamespaceURI()) == kSignatureNamespace &&
        Text(child->getLocalName()) == localName)
      return child;
  }
  return nullptr;
}

// Whether the SignatureMethod of `signature` truncates its HMAC value below
// the shortest safe length.
bool HasUnsafeHMACOutputLength(const DOMElement* signature) {
  const DOMElement* length = ChildElementNamed(
      ChildElementNamed(ChildElementNamed(signature, u"SignedInfo"), u"SignatureMethod"),
      u"HMACOutputLength");
  if (!length) return false;
  std::u16string_view digits = Text(length->getTextContent());
  while (!digits.empty() && (digits.front() == u' ' || digits.front() == u'\t' ||
                             digits.front() == u'\n' || digits.front() == u'\r'))
    digits.remove_prefix(1);
  unsigned long bits = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') break;
    bits = bits * 10 + (c - u'0');
    if (bits >= kShortestHMACOutputLength) return false;
  }
  return bits > 0;
}

// One verification run of a task: its steps in order, and what they hand
// on to the steps after them.
class LVerificationRun {
public:
  LVerificationRun(LDSIGVerifyTask& task, LDSIGVerifyResults& results)
      : task_(task), results_(results) {
    // 1. The collector gathers diagnostics that only some outcomes publish.
    if (task.diagnosticsLevel != kDiagnosticsNormal)
      collector_ = std::make_unique<LDSIGVerifyResults>();
    gather_ = collector_ ? static_cast<LValidateResults*>(collector_.get()) : &discarded_;
  }

  // True when at least one signature was verified.
  bool Run();

private:
  void Publish() {
    if (collector_) results_.AppendFrom(*collector_);
  }
  bool ReadDocument();
  bool FindSignatures();
  bool PrepareKeys();
  void VerifySignature(DOMElement* element);
  void Conclude();

  LDSIGVerifyTask& task_;
  LDSIGVerifyResults& results_;
  std::unique_ptr<LDSIGVerifyResults> collector_;
  LDSIGVerifyResults discarded_;
  LValidateResults* gather_ = nullptr;
  LStreamedSignature streamed_;
  LDOMDocumentPtr parsed_;
  DOMDocument* document_ = nullptr;
  std::vector<DOMElement*> signatures_;
  int declarations_ = 0;
  std::unique_ptr<XSECCryptoKey> selectedKey_;
  std::unique_ptr<XSECCryptoKey> hmacKey_;
  XSECProvider provider_;
  bool anyVerified_ = false;
  std::size_t referencesSeen_ = 0;
  std::size_t signatureCount_ = 0;
};

}  // namespace

LDSIGVerifyTask::LDSIGVerifyTask() : LTaskElement(kTaskTypeDSIGVerify) {}

LDSIGVerifyTask::~LDSIGVerifyTask() = default;

bool LDSIGVerifyTask::Load(const DOMElement* element) {
  const DOMElement* parameters = element ? FindDescendantElement(element, u"parameters") : nullptr;
  if (!parameters) return true;
  if (parameters->getAttributeNode(u"certificate_name"))
    certificateName = GetAttributeText(parameters, u"certificate_name");
  if (parameters->getAttributeNode(u"signature_diagnostics")) {
    const std::u16string level = GetAttributeText(parameters, u"signature_diagnostics");
    diagnosticsLevel = EqualsNoCase(level, u"normal")    ? kDiagnosticsNormal
                       : EqualsNoCase(level, u"verbose") ? kDiagnosticsVerbose
                                                         : kDiagnosticsFailure;
  }
  return true;
}

void LDSIGVerifyTask::Save(DOMDocument* document, DOMElement* element) const {
  if (!document || !element) return;
  element->setAttribute(u"type", u"dsigverify");
  DOMElement* parameters = document->createElement(u"parameters");
  if (!certificateName.empty())
    parameters->setAttribute(u"certificate_name", certificateName.c_str());
  parameters->setAttribute(u"signature_diagnostics",
                           diagnosticsLevel == kDiagnosticsNormal    ? u"normal"
                           : diagnosticsLevel == kDiagnosticsVerbose ? u"verbose"
                                                                     : u"failure");
  element->appendChild(parameters);
}

void LDSIGVerifyTask::UseCertificateList(const LCertificatesCollection& list) {
  listedCertificates.clear();
  for (const LCertificateID& entry : list) {
    if (std::unique_ptr<platform::CertificateContext> found = entry.FindCertificate()) {
      X509_up_ref(found->Certificate());
      listedCertificates.emplace_back(found->Certificate());
    }
  }
}

bool LVerificationRun::Run() {
  results_.done = false;
  results_.valid = true;
  results_.path = task_.inputPath;
  if (!ReadDocument() || !FindSignatures() || !PrepareKeys()) return false;
  signatureCount_ = signatures_.size();
  if (signatures_.size() > kSignaturesPerDocumentLimit)
    signatures_.resize(kSignaturesPerDocumentLimit);
  for (DOMElement* element : signatures_) VerifySignature(element);
  Conclude();
  return anyVerified_;
}

bool LVerificationRun::ReadDocument() {
  // 5. The document (parsed first: discovery walks its elements). A file
  // whose one signature signs the whole of it is read without a DOM of the
  // whole: only its Signature element is kept, and its digest is computed
  // as the file is read.
  document_ = task_.inputDocument;
  if (!document_ && ReadStreamedSignature(task_.inputPath, streamed_))
    document_ = streamed_.document.get();
  if (!document_) {
    std::u16string error;
    parsed_ = ParseXMLFileToDOM(task_.inputPath, error);
    document_ = parsed_.get();
    if (!document_) {
      // No finding: the file was not checked, and the logs say why.
      task_.SetMessage(error);
      results_.general = error;
      results_.valid = false;
      return false;
    }
  }
  return true;
}

bool LVerificationRun::FindSignatures() {
  // 3. and 4. Discovery: every Signature element of either namespace, once.
  if (streamed_.signature) {
    signatures_.push_back(streamed_.signature);
    declarations_ = streamed_.declarations;
  } else {
    DiscoverSignatures(document_, signatures_, declarations_);
  }
  if (declarations_ == 0 && signatures_.empty()) {
    task_.SetMessage(u"File doesn't contain a signature (no element found with a DSIG namespace).");
    AppendDiagnosticFinding(&results_, kValidateResultError, task_.GetMessage(), u"");
    results_.valid = false;
    return false;
  }
  AppendDiagnosticFinding(
      gather_, kValidateResultMessage,
      FormatText(u"Signature discovery: found %d XML Digital Signature namespace location(s).",
                 declarations_),
      u"");
  return true;
}

bool LVerificationRun::PrepareKeys() {
  // 6. Key material, once for the run.
  std::u16string keyError;
  if (task_.certificate) {
    AppendCertificateDiagnostics(task_.certificate->Certificate(), {}, gather_, u"",
                                 u"Selected certificate");
    selectedKey_ =
        CreatePublicXSecCryptoKeyFromCertificate(task_.certificate->Certificate(), keyError);
  } else if (!task_.password.empty()) {
    AppendDiagnosticFinding(gather_, kValidateResultMessage,
                            u"Key resolution: using the supplied password as HMAC key.", u"");
    hmacKey_ = CreateHMACKeyFromPassword(*XSECPlatformUtils::g_cryptoProvider, task_.password, u"",
                                         keyError);
  } else {
    AppendDiagnosticFinding(
        gather_, kValidateResultMessage,
        u"Key resolution: no certificate or password was supplied. The verifier will try to "
        u"use KeyInfo from each signature.",
        u"");
  }
  if ((task_.certificate && !selectedKey_) ||
      (!task_.certificate && !task_.password.empty() && !hmacKey_)) {
    task_.SetMessage(keyError);
    Publish();
    AppendDiagnosticFinding(
        &results_, kValidateResultError,
        u"Unable to initialize signature verification key material." +
            (keyError.empty() ? std::u16string() : u"\n" + EscapeHTMLText(keyError)),
        u"");
    results_.valid = false;
    return false;
  }
  return true;
}

void LVerificationRun::VerifySignature(DOMElement* element) {
  const std::u16string xpath =
      streamed_.signature ? streamed_.locationPath : ElementLocationPath(element);
  AppendDiagnosticFinding(gather_, kValidateResultMessage, u"Signature element found.", xpath);

  auto refused = std::make_shared<std::vector<std::u16string>>();
  LSameDocumentURIResolver resolver(refused);
  std::unique_ptr<DSIGSignature, SignatureRelease> signature(nullptr, SignatureRelease{&provider_});
  bool completed = false;
  bool valid = false;
  bool digestsMatched = false;
  bool keyFromDocument = false;
  bool checkingValue = false;
  bool refusedAsUnsafe = false;
  // Why this signature is not valid whatever its values say, as finding
  // texts.
  std::vector<std::u16string> refusals;
  Signer signer;
  std::u16string exceptionText;
  try {
    signature.reset(provider_.newSignatureFromDOM(document_, element));
    if (!signature) return;
    signature->registerIdAttributeName(u"ID");
    // Documents signed by id name their elements by Id, id or ID without a
    // schema that declares them.
    signature->setIdByAttributeName(true);
    signature->setURIResolver(&resolver);
    signature->load();

    const DSIGReferenceList* references = signature->getReferenceList();
    referencesSeen_ += references ? references->getSize() : 0;
    const bool overBound = referencesSeen_ > kReferencesPerDocumentLimit;
    if (overBound) {
      refusals.push_back(
          FormatText(u"The signatures of the document hold more than %d References together; "
                     u"the References of this signature were not checked.",
                     static_cast<int>(kReferencesPerDocumentLimit)));
    } else {
      refusals = ReferenceRefusals(*signature, document_);
    }
    for (const std::u16string& refusal : refusals) {
      AppendDiagnosticFinding(gather_, kValidateResultWarning, refusal, xpath);
    }

    LDSIGVerifyResults thrown;
    bool digestRaised = false;
    if (!overBound) {
      digestsMatched = AppendReferenceDiagnostics(
          signature.get(), document_, collector_ ? gather_ : &thrown, xpath, &digestRaised, element,
          streamed_.signature ? &streamed_.digest : nullptr);
    }
    for (const std::u16string& uri : *refused) {
      const std::u16string refusal = FormatText(
          u"Reference URI '%s' was not followed: only same-document "
          u"references are verified, so this reference is not valid.",
          EscapeHTMLText(uri));
      AppendDiagnosticFinding(gather_, kValidateResultWarning, refusal, xpath);
      refusals.push_back(refusal);
    }

    if (task_.certificate) {
      AppendDiagnosticFinding(gather_, kValidateResultMessage,
                              u"Key resolution: using public key from the selected certificate.",
                              xpath);
      signature->setSigningKey(selectedKey_->clone());
      signer = {SubjectOf(task_.certificate->Certificate()) + u" (the selected certificate)", true};
    } else if (hmacKey_) {
      AppendDiagnosticFinding(gather_, kValidateResultMessage,
                              u"Key resolution: using HMAC key for this signature.", xpath);
      signature->setSigningKey(hmacKey_->clone());
      signer = {u"the holder of the supplied password (HMAC)", true};
    } else {
      keyFromDocument = true;
      platform::X509Pointer embedded;
      if (AppendKeyInfoDiagnostics(signature.get(), gather_, xpath, embedded)) {
        signer = JudgeCertificate(embedded.get(), KeyInfoCertificates(signature.get()),
                                  task_.listedCertificates);
      } else {
        AppendDiagnosticFinding(
            gather_, kValidateResultMessage,
            u"Key resolution: using default KeyInfo resolver for this signature.", xpath);
        XSECKeyInfoResolverDefault resolverDefault;
        XSECCryptoKey* key = resolverDefault.resolveKey(signature->getKeyInfoList());
        if (key) {
          signer = JudgeKeyValue(key, task_.listedCertificates);
          signature->setSigningKey(key);
        } else {
          signer = {u"unknown (the signature gives no key)", false};
        }
      }
    }
    signature->registerIdAttributeNameNS(kXMLNamespace.data(), u"id");

    anyVerified_ = true;
    // The digests were compared above; only a check that raised is run
    // again in full, so that its exception ends the signature's processing.
    // A refused signature is not valid whatever its digests: none is run
    // again. The signature value is checked in any case: the library
    // refuses some SignedInfo (a short HMACOutputLength) only there.
    if (digestRaised && refusals.empty()) {
      valid = signature->verify();
    } else {
      checkingValue = true;
      const bool signatureValueMatched = signature->verifySignatureOnly();
      valid = digestsMatched && signatureValueMatched && refusals.empty();
    }
    completed = true;
    results_.done = true;
  } catch (const XSECException& error) {
    exceptionText = LibraryStringText(error.getMsg());
    refusedAsUnsafe = checkingValue && HasUnsafeHMACOutputLength(element);
  } catch (const XSECCryptoException& error) {
    exceptionText = FormatText(u"%s", error.getMsg() ? error.getMsg() : "");
  } catch (const XMLException& error) {
    exceptionText = LibraryStringText(error.getMessage());
  } catch (const DOMException& error) {
    exceptionText = LibraryStringText(error.getMessage());
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    exceptionText = u"An unexpected exception occured.";
  }
  if (refusedAsUnsafe) {
    // A signature value cut below the safe length is a verdict on the
    // signature, not a failure to verify it: such a signature is invalid.
    completed = true;
    valid = false;
    results_.done = true;
  }
  if (!completed && !refusals.empty() && checkingValue) {
    // The value check failed on a signature that is refused anyway: the
    // refusal is the verdict.
    completed = true;
    valid = false;
    results_.done = true;
  }
  ERR_clear_error();
  const std::u16string libraryErrors =
      signature ? LibraryStringText(signature->getErrMsgs()) : std::u16string();
  const std::u16string errorText =
      exceptionText.empty() ? libraryErrors
                            : exceptionText + (libraryErrors.empty() ? u"" : u" " + libraryErrors);

  if (!completed) {
    task_.SetMessage(u"Unable to start verification of signature:\n" + errorText);
    Publish();
    AppendDiagnosticFinding(&results_, kValidateResultError, EscapeHTMLText(task_.GetMessage()),
                            xpath);
    results_.valid = false;
  } else if (valid && keyFromDocument && !signer.trusted) {
    std::u16string message =
        u"The signature value is correct, but the signer is not trusted.\nSigner: " + signer.name;
    if (!signer.refusal.empty()) message += u"\n" + signer.refusal;
    task_.SetMessage(message);
    Publish();
    InsertVerificationOutcome(
        &results_, false,
        u"The signature value is correct, but the signer is not trusted." +
            SignerLine(signer.name) +
            (signer.refusal.empty() ? u"" : u"\n" + EscapeHTMLText(signer.refusal)),
        xpath);
    results_.valid = false;
  } else if (valid) {
    if (task_.diagnosticsLevel == kDiagnosticsVerbose) Publish();
    InsertVerificationOutcome(&results_, true, u"The signature is valid." + SignerLine(signer.name),
                              xpath);
  } else {
    std::u16string message = u"The signature is not valid.";
    if (refusals.empty() && digestsMatched && !errorText.empty()) message += u"\n" + errorText;
    std::u16string text = EscapeHTMLText(message);
    for (const std::u16string& refusal : refusals) text += u"\n" + refusal;
    task_.SetMessage(message + u"\nSigner: " + signer.name);
    Publish();
    InsertVerificationOutcome(&results_, false, text + SignerLine(signer.name), xpath);
    results_.valid = false;
  }
}

void LVerificationRun::Conclude() {
  if (signatureCount_ > kSignaturesPerDocumentLimit) {
    task_.SetMessage(FormatText(
        u"The document holds %d Signature elements; only the first %d were verified, so the "
        u"document is not taken as valid.",
        static_cast<int>(signatureCount_), static_cast<int>(kSignaturesPerDocumentLimit)));
    AppendDiagnosticFinding(&results_, kValidateResultError, task_.GetMessage(), u"");
    results_.valid = false;
  }

  if (signatures_.empty()) {
    task_.SetMessage(
        u"File declares an XML Digital Signature namespace, but no Signature element was found at "
        u"the "
        u"detected namespace locations.");
    Publish();
    AppendDiagnosticFinding(&results_, kValidateResultError, task_.GetMessage(), u"");
    results_.valid = false;
  }
  // A document none of whose signatures was verified is not valid either.
  if (!results_.done) results_.valid = false;
}

bool LDSIGVerifyTask::Run() {
  return LVerificationRun(*this, results_).Run();
}
