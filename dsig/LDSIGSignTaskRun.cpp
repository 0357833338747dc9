// The signing run: parse, plan, place, key, sign, write; each step leaves a
// finding in the task's results.
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGObject.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include "dsig/CertificateChain.h"
#include "dsig/CertificateDiagnostics.h"
#include "dsig/DiagnosticFindings.h"
#include "dsig/KeyInfo.h"
#include "dsig/LDSIGSignTask.h"
#include "dsig/ReferenceDiagnostics.h"
#include "dsig/ReferenceDigest.h"
#include "dsig/SignatureKeys.h"
#include "dsig/SignaturePlacement.h"
#include "dsig/SignatureSigning.h"
#include "dsig/StreamedSignature.h"
#include "foundation/MarkupEscape.h"
#include "foundation/PathUtils.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/parsers/DocumentTypeText.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

// Counted in UTF-16 units, after the exception's text has been converted from UTF-8.
constexpr std::size_t kCryptoMessageLimit = 510;

// A signature belongs to the provider that made it and has to be handed back there instead of
// being deleted. The provider must therefore still exist when this runs.
struct SignatureRelease {
  XSECProvider* provider;
  void operator()(DSIGSignature* signature) const {
    if (signature) provider->releaseSignature(signature);
  }
};

// The digest method that goes with a certificate's hash; empty for MD5 and
// unknown hashes, which keep the task's.
std::u16string_view DigestOfHash(int hashCode) {
  switch (hashCode) {
    case kHashSHA1:
      return kURIDigestSHA1;
    case kHashSHA256:
      return kURIDigestSHA256;
    case kHashSHA384:
      return kURIDigestSHA384;
    case kHashSHA512:
      return kURIDigestSHA512;
    default:
      return {};
  }
}

// `format` is used as a printf pattern with one number, so a pattern from the task must have
// passed IsObjectIdFormat. The remainder is at most 99999, or 1869f in hex, so the default pattern
// yields five digits each time: a remainder of 123 gives "qm-0007b". The id changes with the
// clock, so two calls within one second give the same one.
std::u16string ObjectId(std::u16string_view format) {
  const unsigned seconds = static_cast<unsigned>(std::time(nullptr) % 100000);
  return FormatText(format.empty() ? std::u16string_view(u"qm-%05x") : format, seconds);
}

// Moves `target` into `object` and puts the Signature where the target was
// (the document element when the target was).
void EnvelopTarget(DOMElement* target, DSIGObject* object, DOMElement* signatureElement) {
  DOMNode* parent = target->getParentNode();
  if (!parent) return;
  // The target has to leave before the Signature is appended: a document node accepts a single
  // document element, and appending a second one would throw. A target without a parent is left
  // untouched.
  parent->removeChild(target);
  object->appendChild(target);
  parent->appendChild(signatureElement);
}

// Either the group's or the others' read bit is enough. A file that cannot be examined counts as
// not readable, so it brings no warning.
bool IsReadableByOthers(const std::u16string& path) {
  struct stat info {};
  return ::stat(FileNameToBytes(path).c_str(), &info) == 0 &&
         (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool FileExists(const std::u16string& path) {
  struct stat info {};
  return ::stat(FileNameToBytes(path).c_str(), &info) == 0;
}

// The serializer as signed documents are written: no pretty printing, entity
// references kept, "\n" line ends.
void ConfigureSerializer(LDOMLSSerializerImpl& serializer) {
  // White space added while writing would change content that has already been digested and
  // signed, so both forms of pretty printing are turned off. Each parameter is asked about first
  // because setParameter throws for one that the serializer does not support.
  if (serializer.canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false)) {
    serializer.setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
  }
  if (serializer.canSetParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false)) {
    serializer.setParameter(XMLUni::fgDOMWRTXercesPrettyPrint, false);
  }
  if (serializer.canSetParameter(XMLUni::fgDOMEntities, true))
    serializer.setParameter(XMLUni::fgDOMEntities, true);
  serializer.setNewLine(u"\n");
}

class StringTarget : public XMLFormatTarget {
public:
  void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override {
    text.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string text;
};

// The Signature element alone, as the serializer writes it inside its
// document, in UTF-8.
bool SerializeSignature(const DOMElement* signatureElement, std::string& text) {
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
  LDOMLSSerializerImpl serializer;
  ConfigureSerializer(serializer);
  // A DOMLSOutput is given back with release(), not deleted, hence the custom deleter; the same
  // holds for the one in WriteOutput.
  std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                              [](DOMLSOutput* o) { o->release(); });
  output->setEncoding(u"UTF-8");
  StringTarget target;
  output->setByteStream(&target);
  const bool written = serializer.write(signatureElement, output.get());
  // `text` is replaced even when writing failed and may then hold a part of the element, so the
  // caller has to look at the result first.
  text = std::move(target.text);
  return written;
}

// Hands the serializer's bytes to the output file in blocks (it writes a
// few bytes at a time); after the first failed write the rest is dropped and
// the failure is kept.
class ReplacementFileTarget : public XMLFormatTarget {
public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit ReplacementFileTarget(platform::ReplacementFile& file) : file_(file) {
    // The block may grow past kBlockSize by the length of the last piece, since it is flushed only
    // after that piece was added.
    block_.reserve(kBlockSize);
  }
  void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override {
    // writeChars has no way to report an error to the serializer, so the failure is remembered
    // here and has to be asked for through Failed or Finish.
    if (failed_) return;
    block_.append(reinterpret_cast<const char*>(bytes), count);
    if (block_.size() >= kBlockSize) flush();
  }
  void flush() override {
    // The block is emptied after a failure too, so a dropped remainder is not tried again by a
    // later flush.
    if (!failed_ && !block_.empty() && !file_.Write(block_)) failed_ = true;
    block_.clear();
  }
  bool Failed() const { return failed_; }
  // Writes what is left; false when any write failed.
  bool Finish() {
    // Needed before the file is committed: up to 64 KiB can still wait in the block, and without
    // this call the end of the document would be missing from the file.
    flush();
    return !failed_;
  }

private:
  platform::ReplacementFile& file_;
  std::string block_;
  bool failed_ = false;
};

// One signing run of a task: its steps in order, each leaving findings in
// the task's results, and what they hand on to the steps after them.
class LSigningRun {
public:
  // `streamedRoad`: the input is read without a DOM through `streamed`
  // (opened); `warnings` are those of the task's password.
  LSigningRun(LDSIGSignTask& task, LValidateResults& results,
              const std::vector<std::u16string>& warnings, LStreamedSigningInput& streamed,
              bool streamedRoad)
      : streamedRoad(streamedRoad),
        task_(task),
        results_(results),
        warnings_(warnings),
        streamed_(streamed) {}

  // The steps, up to the first that fails; the library's exceptions end the
  // run with a finding. True when the signed document was written.
  bool Run();

  // What the run says beside its findings, and the provider's trace.
  std::u16string message;
  std::u16string trace;
  // Fixed for the life of a run. ReadDocument, DigestDocument, SignDocument and WriteOutput all
  // branch on it and must agree, and the task reads it afterwards to set inputBytesKept.
  const bool streamedRoad;
  // Set when the input did not fit the road without a DOM after all: the
  // run ended before it did anything but add findings.
  bool fallBack = false;

private:
  // The text goes to the results as it is. Paths, names, ids and library messages are therefore
  // passed through EscapeHTMLText by the steps before they get here.
  void Add(int kind, std::u16string_view text, std::u16string_view xpath = {}) {
    AppendDiagnosticFinding(&results_, kind, text, xpath);
  }
  bool ReadDocument();
  bool MakeSignature();
  void DescribeKeySource();
  bool PlaceSignature();
  bool DigestDocument();
  bool SignDocument();
  bool WriteOutput();

  // The task, its results, the warnings and the streamed input are borrowed and must outlive the
  // run. The steps also write to the task: digestMethod, outputPath and cancelled.
  LDSIGSignTask& task_;
  LValidateResults& results_;
  const std::vector<std::u16string>& warnings_;
  LStreamedSigningInput& streamed_;
  // Released in the reverse order: the signature before its provider and
  // both before the document.
  LDOMDocumentPtr parsed_;
  XSECProvider provider_;
  // The deleter holds the address of provider_, so a run has to stay where it was constructed;
  // LDSIGSignTask::Run keeps it on the heap behind a pointer.
  std::unique_ptr<DSIGSignature, SignatureRelease> signature_{nullptr,
                                                              SignatureRelease{&provider_}};
  DOMDocument* document_ = nullptr;
  DOMElement* root_ = nullptr;
  // Stays null when the task has neither a certificate nor a password; PlaceSignature then does
  // nothing and SignDocument ends the run for want of a key.
  DOMElement* signatureElement_ = nullptr;
  bool enveloping_ = false;
  std::u16string method_;
  // Filled by DigestDocument on the streamed road only. An empty vector there means that no digest
  // could be made.
  std::vector<unsigned char> documentDigest_;
};

}  // namespace

// Looks only at the settings and the file system, so it can be called without a run. The texts are
// not escaped; whoever adds them to the results does that.
std::vector<std::u16string> LDSIGSignTask::PasswordWarnings() const {
  std::vector<std::u16string> warnings;
  if (!password.empty() && !passwordSourceFile.empty() && IsReadableByOthers(passwordSourceFile)) {
    warnings.push_back(
        FormatText(u"Password warning: the batch file %s holds the signing password and other "
                   u"users can read it. Make it readable by its owner only, or name an environment "
                   u"variable with password_env instead.",
                   passwordSourceFile));
  }
  // Only the resulting password is looked at, so a variable that is set to the empty text is
  // reported in the same way.
  if (!passwordVariable.empty() && password.empty()) {
    warnings.push_back(FormatText(
        u"Password warning: the environment variable %s named by password_env is not set.",
        passwordVariable));
  }
  return warnings;
}

bool LSigningRun::ReadDocument() {
  // 2. to 5. The document.
  Add(kValidateResultMessage,
      FormatText(u"Signing diagnostics: starting XML Digital Signature creation for %s.",
                 task_.inputPath.empty() ? std::u16string(u"the active document")
                                         : EscapeHTMLText(task_.inputPath)));
  for (const std::u16string& warning : warnings_)
    Add(kValidateResultWarning, EscapeHTMLText(warning));
  // A lent document comes first, then the one of the streamed input, and only then is the file
  // parsed. parsed_ stays null in the first two cases, which is how WriteOutput knows whether the
  // document was parsed from the input file by this run.
  document_ = task_.inputDocument;
  if (!document_ && streamedRoad) document_ = streamed_.Document();
  if (!document_) {
    // The parser's explanation arrives in `message` and is shown both in the finding below and in
    // the task's message.
    parsed_ = ParseXMLFileToDOM(task_.inputPath, message);
    document_ = parsed_.get();
  }
  if (!document_) {
    Add(kValidateResultError,
        u"Input document: unable to load XML document for signing." +
            (message.empty() ? std::u16string() : u"\n" + EscapeHTMLText(message)));
    return false;
  }
  root_ = document_->getDocumentElement();
  if (!root_) {
    Add(kValidateResultError, u"Input document: no document element is available for signing.");
    return false;
  }
  Add(kValidateResultMessage,
      FormatText(u"Input document: root element '%s'.", EscapeHTMLText(DOMNodeName(root_))),
      ElementLocationPath(root_));
  return true;
}

bool LSigningRun::MakeSignature() {
  // 7. The signature.
  signature_.reset(provider_.newSignature());
  if (!signature_) return false;
  // The prefix has to be set before CreateBlankSignature builds the elements that carry it. Pretty
  // printing here concerns the line breaks the library puts into the Signature as it builds it;
  // they are there before signing, unlike those a serializer would add.
  signature_->setDSIGNSPrefix(task_.namespacePrefix.c_str());
  signature_->setPrettyPrint(true);

  // 8. The plan.
  enveloping_ = task_.signatureType == kSignatureEnveloping;
  // A certificate wins over a password wherever both are set. The password then serves to open the
  // private key and is not used as an HMAC key.
  const std::u16string_view keySource = task_.certificate         ? u"certificate"
                                        : !task_.password.empty() ? u"password/HMAC"
                                                                  : u"not configured";
  Add(kValidateResultMessage,
      FormatText(u"Signature plan.\nSignature type: %s\nReference scope: %s\nCanonicalization: %s\n"
                 u"Namespace prefix: %s\nKey source: %s",
                 enveloping_ ? u"enveloping" : u"enveloped",
                 task_.signIdReferences ? u"selected ID references" : u"whole document",
                 EscapeHTMLText(task_.canonicalizationMethod),
                 EscapeHTMLText(task_.namespacePrefix), keySource));

  // 9. Method and the blank Signature element.
  int hashCode = kHashUnknown;
  if (task_.certificate) {
    // The method follows from the certificate and the task's signatureMethod is ignored. hashCode
    // comes back with it and decides the digest method below.
    method_ = SigningMethodForCertificate(task_.certificate->Certificate(), hashCode);
    signatureElement_ = CreateBlankSignature(signature_.get(), document_,
                                             task_.canonicalizationMethod.c_str(), method_.c_str());
  } else if (!task_.password.empty()) {
    // hashCode stays unknown on this path, so the digest method configured in the task is kept.
    method_ = task_.signatureMethod;
    signatureElement_ = CreateBlankSignature(signature_.get(), document_,
                                             task_.canonicalizationMethod.c_str(), method_.c_str());
  } else {
    // Without a key source no Signature element is made, yet the run goes on: the plan and the key
    // source are still reported before SignDocument fails.
    hashCode = kHashSHA256;
  }
  const bool hasKeySource = task_.certificate || !task_.password.empty();
  if (hasKeySource && !signatureElement_) {
    Add(kValidateResultError,
        u"Signature creation failed.\nThe signature library made no Signature element.");
    return false;
  }
  // Overwrites the task's own field, not a copy: with a SHA-256 certificate, a configured SHA-1
  // digest becomes SHA-256 and remains so after the run. References are created from this field
  // later, so it must be settled before PlaceSignature.
  if (const std::u16string_view digest = DigestOfHash(hashCode); !digest.empty())
    task_.digestMethod = digest;
  Add(kValidateResultMessage,
      FormatText(u"Signature algorithms.\nSignature method: %s\nReference digest method: %s",
                 EscapeHTMLText(method_), EscapeHTMLText(task_.digestMethod)));
  return true;
}

// Only reports and cannot stop the run; a missing key is turned into a failure by SignDocument.
void LSigningRun::DescribeKeySource() {
  // 11. The key source.
  if (task_.certificate) {
    // `folder` owns the certificates and `helpers` merely points into it, so it has to live until
    // the diagnostics have been written.
    std::vector<platform::X509Pointer> folder =
        StoreFolderCertificates(task_.certificate->FilePath());
    std::vector<const X509*> helpers;
    for (const platform::X509Pointer& helper : folder) helpers.push_back(helper.get());
    AppendCertificateDiagnostics(task_.certificate->Certificate(), helpers, &results_, u"",
                                 u"Signing certificate",
                                 PrivateKeyAvailabilityText(*task_.certificate, task_.password));
  } else if (!task_.password.empty()) {
    Add(kValidateResultMessage, u"Signing key: using supplied password as HMAC key.");
  } else {
    Add(kValidateResultWarning, u"Signing key: no certificate or password was supplied.");
  }
}

// Creates the References and puts the Signature into the document in one of three ways: enveloped
// over the whole document, enveloping one target, or over elements chosen by id. The digests are
// left to the later steps, so everything they cover has to be in its final place when this
// returns.
bool LSigningRun::PlaceSignature() {
  // 13. to 15. Placement and References (only with a Signature element).
  if (signatureElement_) {
    DOMElement* target = root_;
    if (!task_.createAtId.empty()) {
      // An id that is not found ends the run; the Signature is not moved to the document element
      // instead.
      target = FindElementsById(task_.createAtId, document_);
      if (!target) {
        Add(kValidateResultWarning,
            FormatText(u"Signature placement warning: requested create_at ID '%s' was not found.",
                       EscapeHTMLText(task_.createAtId)));
        Add(kValidateResultError,
            u"Signature placement failed: no target node was available for inserting the "
            u"Signature element.");
        return false;
      }
    }
    const std::u16string targetPath = ElementLocationPath(target);
    Add(kValidateResultMessage,
        u"Signature placement: Signature element will be inserted at " + EscapeHTMLText(targetPath),
        targetPath);

    if (!task_.signIdReferences && !enveloping_) {
      // The Reference names the whole document even when create_at puts the Signature inside some
      // inner element; `target` decides the place of the Signature, not what is signed.
      DSIGReference* reference =
          signature_->createReference(u"#xpointer(/)", task_.digestMethod.c_str());
      Add(kValidateResultMessage,
          u"Reference plan: signing the whole document using URI #xpointer(/).\n" +
              DescribeConfiguredTransforms(task_.transforms));
      target->appendChild(signatureElement_);
      // Transforms are applied in the order they are appended. The enveloped transform works on
      // nodes and has to take the Signature out before a canonicalization turns them into bytes;
      // otherwise the digest would cover the Signature that is to contain it.
      reference->appendEnvelopedSignatureTransform();
      AppendSignatureTransforms(reference, task_.transforms);
    } else if (!task_.signIdReferences) {
      // The Object id is a printf pattern given one number: plain text,
      // or one integer conversion that takes the number.
      if (!task_.idFormat.empty() && !IsObjectIdFormat(task_.idFormat)) {
        Add(kValidateResultError,
            FormatText(
                u"Reference plan failed: the Object id format '%s' must be plain text or hold "
                u"exactly "
                u"one integer conversion (%%d, %%u, %%x or %%X, with an optional zero flag "
                u"and width).",
                EscapeHTMLText(task_.idFormat)));
        return false;
      }
      // The same id goes into the Reference and onto the Object, since that match is the only link
      // between them: "qm-0007b" on the Object is what "#qm-0007b" refers to.
      const std::u16string id = ObjectId(task_.idFormat);
      DSIGReference* reference =
          signature_->createReference((u"#" + id).c_str(), task_.digestMethod.c_str());
      Add(kValidateResultMessage,
          FormatText(u"Reference plan: creating enveloping object reference #%s.",
                     EscapeHTMLText(id)) +
              u"\n" + DescribeConfiguredTransforms(task_.transforms));
      AppendSignatureTransforms(reference, task_.transforms);
      // With the search by attribute name switched off, an id is found only through an attribute
      // marked as an ID in the DOM. The setIdAttributeNS call below does that marking for the
      // Object's Id; without it the Reference would not resolve. The cast is needed because the
      // library hands out its element as const.
      signature_->setIdByAttributeName(false);
      DSIGObject* object = signature_->appendObject();
      object->setId(id.c_str());
      const_cast<DOMElement*>(object->getElement())->setIdAttributeNS(nullptr, u"Id", true);
      // Only `target` moves into the Object. By default that is the document element, and the
      // Signature then becomes the new document element; with create_at it is the named element,
      // and the rest of the document stays outside the signature.
      EnvelopTarget(target, object, signatureElement_);
    } else {
      // The library finds ids by attribute name only when asked (off by
      // default in this version); the registered names add to its Id and id.
      signature_->setIdByAttributeName(true);
      // Covers "ID" and xml:id, so documents that mark their elements in either way can be
      // referenced without a DTD or schema that declares the attribute.
      signature_->registerIdAttributeName(u"ID");
      signature_->registerIdAttributeNameNS(kXMLNamespace.data(), u"id");
      int number = 0;
      int created = 0;
      for (const LDSIGSignReference& record : task_.references) {
        // `number` counts the entries and `created` the References made, so findings keep the
        // position in the list. For the ids "a", "" and "b" the findings speak of References 1, 2
        // and 3, and `created` ends at 2.
        ++number;
        if (record.referenceId.empty()) {
          Add(kValidateResultWarning,
              FormatText(u"Reference %d warning: skipped empty reference ID.", number));
          continue;
        }
        const std::u16string uri = u"#" + record.referenceId;
        DSIGReference* reference =
            signature_->createReference(uri.c_str(), task_.digestMethod.c_str());
        ++created;
        Add(kValidateResultMessage, FormatText(u"Reference %d plan: signing local ID '%s'.", number,
                                               EscapeHTMLText(record.referenceId)) +
                                        u"\n" + AppendReferenceTargetDiagnostics(document_, uri) +
                                        u"\n" + DescribeConfiguredTransforms(record.transforms));
        // An enveloping Signature is not inside the elements it signs, so there is nothing to take
        // out. When the transform is needed it goes ahead of the configured ones, as for a whole
        // document.
        if (!enveloping_) reference->appendEnvelopedSignatureTransform();
        AppendSignatureTransforms(reference, record.transforms);
      }
      // A Signature without a Reference signs nothing.
      if (created == 0) {
        Add(kValidateResultError,
            u"Reference plan failed: no reference ID was given, so the signature would sign "
            u"nothing.");
        return false;
      }
      // Placed after the loop, so the target diagnostics above describe the document without the
      // Signature in it.
      if (!enveloping_) {
        target->appendChild(signatureElement_);
      } else {
        // This Object needs no Id of its own: the References name elements by their own ids, which
        // they keep when they are moved into it.
        EnvelopTarget(target, signature_->appendObject(), signatureElement_);
      }
    }
  }
  return true;
}

// Has work only on the streamed road and succeeds at once on the other. It must come after
// PlaceSignature, because it reads the Reference back from the Signature element, and before
// SignDocument, which is given the digest.
bool LSigningRun::DigestDocument() {
  // 16. The digest of a document read without its DOM.
  if (streamedRoad) {
    const std::vector<const DOMElement*> elements = SignedInfoReferences(signatureElement_);
    LDirectReference plan;
    // The streamed digest stands for one case: a single Reference whose content starts at the
    // document node and leaves out exactly this Signature. Any other plan, such as one with
    // transforms that PlanDirectReference does not accept, leaves the digest empty.
    if (elements.size() == 1 && PlanDirectReference(elements[0], signatureElement_, plan) &&
        plan.apex == document_ && plan.excluded == signatureElement_)
      documentDigest_ = streamed_.Digest(plan.options, plan.digest);
    if (documentDigest_.empty()) {
      // No output has been opened yet, so LDSIGSignTask::Run can start again with a DOM. No error
      // is added, since this is not a failure the user has to see.
      fallBack = true;
      return false;
    }
  }
  return true;
}

// Acquires the key, adds the KeyInfo and signs. Both the missing key and a failed signing end in
// an error finding, and nothing has been written to the output by then.
bool LSigningRun::SignDocument() {
  // 17. and 18. The signing key.
  std::unique_ptr<XSECCryptoKey> key;
  if (task_.certificate) {
    trace += u"Signature method set to: " + method_ + u"\n";
    Add(kValidateResultMessage,
        u"Certificate provider: OpenSSL (private key read from the certificate's file).");
    // Here the password opens the private key; below it is itself the key material.
    key = AcquireCertificatePrivateKey(*task_.certificate, task_.password, method_, message, trace);
  } else if (!task_.password.empty()) {
    key = CreateHMACKeyFromPassword(*XSECPlatformUtils::g_cryptoProvider, task_.password,
                                    task_.signatureMethod, message);
  }
  // Reached with a null key when acquiring it failed and also when the task has no key source at
  // all.
  if (!key) {
    trace += u"(1) Unable to get key\n";
    Add(kValidateResultError, u"Signing key error: unable to acquire a private signing key.");
    return false;
  }

  // 19. to 21. KeyInfo and signing.
  bool documentSigned = false;
  std::u16string cryptoError;
  try {
    Add(kValidateResultMessage, u"Signing key: acquired OpenSSL/HMAC signing key.");
    // The signature owns the key from here on.
    const XSECCryptoKey& signingKey = *key;
    // release() empties `key`, which is why the reference was taken first; it stays valid as long
    // as the signature, which now frees the key even if a later call throws.
    signature_->setSigningKey(key.release());
    if (task_.addKeyInfo) {
      std::u16string text = u"KeyInfo output: enabled.";
      text += task_.addX509Data ? u"\nX509Data: enabled." : u"\nX509Data: disabled.";
      text += task_.addKeyName ? u"\nKeyName: enabled." : u"\nKeyName: disabled.";
      if (task_.addKeyName && !task_.keyName.empty())
        text += u"\nKeyName value: " + EscapeHTMLText(task_.keyName);
      Add(kValidateResultMessage, text);
      if (task_.certificate) {
        trace += u"CreatePublicXSecCryptoKeyFromCertificate\n";
        std::unique_ptr<XSECCryptoKey> publicKey =
            CreatePublicXSecCryptoKeyFromCertificate(task_.certificate->Certificate(), message);
        if (publicKey) {
          // Only the public half goes into the document. The private key was handed to the
          // signature separately and plays no part in the KeyInfo.
          AppendKeyInfoFromKey(publicKey.get(), task_.certificate->Certificate(), signature_.get(),
                               task_.addX509Data, task_.addKeyName, task_.keyName);
          Add(kValidateResultMessage,
              u"KeyInfo output: public key information was added from the signing certificate.");
        } else {
          // Not fatal: the signature can still be made, but the document will not carry the key to
          // check it with, so the user is told through a warning and, in an interactive run, at
          // once.
          trace += u"(2) Unable to get key.\n";
          Add(kValidateResultWarning,
              u"KeyInfo warning: unable to get public key from certificate for the KeyInfo "
              u"element.");
          if (task_.interactive && task_.callbacks) {
            task_.callbacks->ShowError(
                u"Unable to get public key from certificate for KeyInfo element." +
                (message.empty() ? std::u16string() : u"\n" + message));
          }
        }
      } else {
        // There is no certificate to describe and an HMAC key is secret, so both pointers are null
        // and only the configured settings are passed on.
        AppendKeyInfoFromKey(nullptr, nullptr, signature_.get(), task_.addX509Data,
                             task_.addKeyName, task_.keyName);
        Add(kValidateResultMessage,
            u"KeyInfo output: added configured key information without a certificate.");
      }
    } else {
      Add(kValidateResultMessage, u"KeyInfo output: disabled.");
    }
    // On the streamed road the document's content is not in the DOM, so the library could not
    // digest it and gets the digest made from the file. On the other road the null pointer leaves
    // digesting to it.
    SignSignature(*signature_, signatureElement_, signingKey,
                  streamedRoad ? &documentDigest_ : nullptr);
    documentSigned = true;
    Add(kValidateResultMessage, u"Signature creation: signing operation completed.");
  } catch (const XSECCryptoException& error) {
    // The library's two exception classes are not related, so each needs its own handler: this one
    // carries narrow text, the other XMLCh text. A DOMException is not caught here and passes on
    // to Run.
    cryptoError = Utf8ToUtf16(error.getMsg() ? error.getMsg() : "").substr(0, kCryptoMessageLimit);
  } catch (const XSECException& error) {
    message = LibraryStringText(error.getMsg());
  }
  // `message` may already hold the reason why the public key was not available; the crypto error
  // is added to it and does not replace it.
  if (!cryptoError.empty()) {
    if (!message.empty()) message += u" ";
    message += cryptoError + u"\n\nProvider used: OpenSSL\nRequested hash algorithm: " + method_;
  }
  // Both handlers come together here, so that a failure gives one finding whichever exception
  // caused it.
  if (!documentSigned) {
    Add(kValidateResultError,
        u"Signature creation failed." +
            (message.empty() ? std::u16string() : u"\n" + EscapeHTMLText(message)));
    return false;
  }
  return true;
}

// Settles the output path, then writes by one of the two roads and commits the file last. A lent
// target skips the questions, the folder and the file altogether.
bool LSigningRun::WriteOutput() {
  // 22. The output: to the lent target, else streamed into the output
  // file, which replaces the old one only once it is complete.
  if (!task_.outputTarget) {
    // A path set beforehand is used without any question. A derived or chosen one is stored in the
    // task, where LDSIGSignTask::Run takes it for the closing text.
    if (task_.outputPath.empty()) {
      task_.outputPath = DeriveSignedOutputPath(task_.inputPath, task_.outputPostfix);
      // A run without a user cannot ask: it uses the derived path under either naming and replaces
      // an existing file without confirmation.
      const bool asks = task_.interactive && task_.callbacks;
      if (task_.outputNaming == kOutputNamingAsk && asks) {
        std::u16string chosen;
        if (!task_.callbacks->ChooseOutputPath(task_.outputPath, chosen)) {
          // Tells LDSIGSignTask::Run to report a cancelled signing, not a failed one; both return
          // false.
          task_.cancelled = true;
          Add(kValidateResultWarning,
              u"Output file: signing was cancelled before writing the signed XML.");
          return false;
        }
        task_.outputPath = chosen;
      } else if (task_.outputNaming == kOutputNamingDerive && asks &&
                 FileExists(task_.outputPath) &&
                 !task_.callbacks->ConfirmOverwrite(task_.outputPath)) {
        task_.cancelled = true;
        Add(kValidateResultWarning,
            u"Output file: signing was cancelled before writing the signed XML.");
        return false;
      }
    }
    std::u16string folder;
    SplitPathFileAndFolder(task_.outputPath, folder);
    // A bare file name has no folder part and needs no folder made.
    if (!folder.empty() && !PathExists(folder) && !CreateFolderPath(folder)) {
      message = u"Error on creating output folder " + folder;
      Add(kValidateResultError, EscapeHTMLText(message));
      return false;
    }
  }
  platform::ReplacementFile file;
  // `reason` is a copy taken before the call, so the error text survives whatever Discard does to
  // the file's own state.
  auto writeFailed = [&](std::string reason) {
    file.Discard();
    message = FormatText(u"Unable to write the signed XML to the output %s.", task_.outputPath);
    Add(kValidateResultError,
        EscapeHTMLText(message) + u"\n" + EscapeHTMLText(Utf8ToUtf16(reason)));
    return false;
  };
  if (!task_.outputTarget && !file.Open(FileNameToBytes(task_.outputPath)))
    return writeFailed(file.ErrorText());
  // Made for a lent target as well, where it receives nothing: its block stays empty, Failed stays
  // false and the file is never touched.
  ReplacementFileTarget fileTarget(file);

  if (streamedRoad) {
    std::string signatureText;
    // In this branch only the Signature element is serialized; everything else in the output comes
    // from the input's own bytes.
    if (!SerializeSignature(signatureElement_, signatureText)) {
      file.Discard();
      Add(kValidateResultError, u"Output serialization failed.");
      return false;
    }
    XMLFormatTarget& target = task_.outputTarget ? *task_.outputTarget : fileTarget;
    std::string error;
    const bool copied = streamed_.Write(
        signatureText,
        [&](std::string_view bytes) {
          // There is no formatter on this road, so a lent target has to accept a null one.
          target.writeChars(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), nullptr);
          return !fileTarget.Failed();
        },
        error);
    // Asked before `copied`, because a refused write also makes the callback return false; in the
    // other order a full disk could be reported as an unreadable input.
    if (!task_.outputTarget && !fileTarget.Finish()) return writeFailed(file.ErrorText());
    if (!copied) {
      file.Discard();
      message = FormatText(u"Unable to read the input document %s: %s", task_.inputPath,
                           Utf8ToUtf16(error));
      Add(kValidateResultError, EscapeHTMLText(message));
      return false;
    }
    Add(kValidateResultMessage,
        u"Output serialization: the input's bytes were kept and the Signature element was "
        u"inserted before the end tag of the document element.");
  } else {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
    LDOMLSSerializerImpl serializer;
    ConfigureSerializer(serializer);
    // The document type declaration as the input file wrote it: the one the
    // library rebuilds loses the escaping of entity values. A lent document
    // has no source text and keeps the library's.
    if (parsed_ && document_->getDoctype())
      serializer.documentTypeText = ReadDocumentTypeDeclaration(task_.inputPath);
    std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(
        implementation->createLSOutput(), [](DOMLSOutput* o) { o->release(); });
    // The declared encoding, else UTF-8: without a declaration the
    // serializer would name the encoding the parser sensed ("UTF-16 (LE)")
    // in the declaration it writes, and write other bytes.
    const XMLCh* declared = document_->getXmlEncoding();
    output->setEncoding(declared && *declared ? declared : u"UTF-8");
    // The serializer only borrows the target, which may be the caller's, so releasing the output
    // leaves it alive.
    output->setByteStream(task_.outputTarget ? task_.outputTarget : &fileTarget);
    const bool serialized = serializer.write(document_, output.get());
    // Checked even if the serializer reports success, since ReplacementFileTarget keeps write
    // errors to itself.
    if (!task_.outputTarget && !fileTarget.Finish()) return writeFailed(file.ErrorText());
    if (!serialized) {
      file.Discard();
      Add(kValidateResultError, u"Output serialization failed.");
      return false;
    }
    Add(kValidateResultMessage, u"Output serialization: signed XML was serialized successfully.");
  }
  // The bytes are already with the caller, and there is no file to commit.
  if (task_.outputTarget) {
    Add(kValidateResultMessage,
        u"Output target: signed XML was written to the provided in-memory target.");
    return true;
  }
  // The last thing that can fail. Each error return after the file was opened discards it first,
  // so an existing output is replaced only by a complete document.
  if (!file.Commit()) return writeFailed(file.ErrorText());
  Add(kValidateResultMessage,
      FormatText(u"Output file: signed XML was written to %s.", EscapeHTMLText(task_.outputPath)));
  return true;
}

// The order is fixed: the blank Signature needs the document, the References need the Signature
// and the digest method, the digest needs the References, signing needs the digest, and writing
// needs the signed element. The first step that returns false ends the run, having left its own
// findings or set fallBack.
bool LSigningRun::Run() {
  try {
    if (!ReadDocument() || !MakeSignature()) return false;
    DescribeKeySource();
    return PlaceSignature() && DigestDocument() && SignDocument() && WriteOutput();
  } catch (const XSECException& error) {
    // Catches what escapes the steps, such as a failure while References are created; errors of
    // the signing itself are mostly handled in SignDocument.
    message =
        u"An error occured during a signature load\nMessage: " + LibraryStringText(error.getMsg());
    Add(kValidateResultError, EscapeHTMLText(message));
  } catch (const XSECCryptoException& error) {
    message = u"An error occured during a signature load\nMessage: " +
              Utf8ToUtf16(error.getMsg() ? error.getMsg() : "");
    Add(kValidateResultError, EscapeHTMLText(message));
  } catch (const DOMException& error) {
    message = u"An error occured during a signature load\nMessage: " +
              LibraryStringText(error.getMessage());
    Add(kValidateResultError, EscapeHTMLText(message));
  }
  return false;
}

// Decides between the two roads, drives one or two LSigningRun objects and turns their outcome
// into the task's results. The streamed input is declared before the run that borrows it and so is
// destroyed after it.
bool LDSIGSignTask::Run() {
  // 1. A fresh run.
  cancelled = false;
  providerTrace = true;
  results_.Reset();
  results_.done = false;
  results_.valid = false;
  results_.path = inputPath;
  results_.time = static_cast<std::int64_t>(std::time(nullptr));
  SetMessage({});
  // Kept over the reset of a successful run: they concern the settings, not
  // the document.
  const std::vector<std::u16string> passwordWarnings = PasswordWarnings();
  auto add = [this](int kind, std::u16string_view text) {
    AppendDiagnosticFinding(&results_, kind, text, u"");
  };

  // The commonest signature, enveloped over the whole document at the end of
  // its document element, keeps the input's bytes and needs no DOM of them.
  // A file that turns out not to fit is signed again through its DOM, from
  // the start, with nothing of the first run left.
  LStreamedSigningInput streamed;
  // Open stands last, so the file is touched only when the settings allow the streamed road.
  // Transforms are not examined here; DigestDocument finds out whether they fit.
  const bool streamable = keepInputBytes && !inputDocument && (certificate || !password.empty()) &&
                          signatureType == kSignatureEnveloped && !signIdReferences &&
                          createAtId.empty() && streamed.Open(inputPath);
  auto signing =
      std::make_unique<LSigningRun>(*this, results_, passwordWarnings, streamed, streamable);
  bool success = signing->Run();
  if (signing->fallBack) {
    // The first run is destroyed before the second is made, which releases its signature and its
    // provider. The findings go too; otherwise the start of the run and its plan would be listed
    // twice.
    signing.reset();
    results_.Reset();
    results_.path = inputPath;
    results_.time = static_cast<std::int64_t>(std::time(nullptr));
    // Passing false means the input is parsed into a DOM. DigestDocument then has nothing to do
    // and cannot ask for another fallback, so there are two runs at most.
    signing = std::make_unique<LSigningRun>(*this, results_, passwordWarnings, streamed, false);
    success = signing->Run();
  }
  // Copied out, like streamedRoad below, before reset() destroys the run that holds them.
  const std::u16string message = signing->message + u"\n\n" + signing->trace;
  inputBytesKept = success && signing->streamedRoad;
  signing.reset();

  // 24. The outcome.
  if (success) {
    // A success replaces the findings of the steps by one closing text and repeats the password
    // warnings, which the reset removed. After a failure the findings stay, since they show which
    // step stopped the run.
    results_.Reset();
    results_.done = true;
    results_.valid = true;
    results_.general = u"XML Digital Signature signing completed.";
    std::u16string text = u"XML Digital Signature signing completed successfully.";
    // The target is checked as well because outputPath may still be set when the bytes went to a
    // lent target, and no file was written then.
    if (!outputPath.empty() && !outputTarget) {
      text += u"\nSigned file: " + EscapeHTMLText(outputPath);
    } else if (outputTarget) {
      text += u"\nSigned XML was written to the document output target.";
    }
    add(kValidateResultMessage, text);
    for (const std::u16string& warning : passwordWarnings)
      add(kValidateResultWarning, EscapeHTMLText(warning));
  } else {
    results_.done = false;
    results_.valid = false;
    results_.general = cancelled ? u"XML Digital Signature signing was cancelled."
                                 : u"XML Digital Signature signing failed.";
  }
  SetMessage(message);
  return success;
}
