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
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/ReplacementFile.h"
#include "xml/parsers/DOMPositions.h"
#include "xml/parsers/DocumentTypeText.h"
#include "xml/parsers/LDOMLSSerializerImpl.h"

using namespace xercesc;

namespace {

constexpr std::size_t kCryptoMessageLimit = 510;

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

std::u16string ObjectId(std::u16string_view format) {
  const unsigned seconds = static_cast<unsigned>(std::time(nullptr) % 100000);
  return FormatText(format.empty() ? std::u16string_view(u"qm-%05x") : format, seconds);
}

// Moves `target` into `object` and puts the Signature where the target was
// (the document element when the target was).
void EnvelopTarget(DOMElement* target, DSIGObject* object, DOMElement* signatureElement) {
  DOMNode* parent = target->getParentNode();
  if (!parent) return;
  parent->removeChild(target);
  object->appendChild(target);
  parent->appendChild(signatureElement);
}

bool IsReadableByOthers(const std::u16string& path) {
  struct stat info {};
  return ::stat(Utf16ToUtf8(path).c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool FileExists(const std::u16string& path) {
  struct stat info {};
  return ::stat(Utf16ToUtf8(path).c_str(), &info) == 0;
}

// The serializer as signed documents are written: no pretty printing, entity
// references kept, "\n" line ends.
void ConfigureSerializer(LDOMLSSerializerImpl& serializer) {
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
  std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                              [](DOMLSOutput* o) { o->release(); });
  output->setEncoding(u"UTF-8");
  StringTarget target;
  output->setByteStream(&target);
  const bool written = serializer.write(signatureElement, output.get());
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
    block_.reserve(kBlockSize);
  }
  void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override {
    if (failed_) return;
    block_.append(reinterpret_cast<const char*>(bytes), count);
    if (block_.size() >= kBlockSize) flush();
  }
  void flush() override {
    if (!failed_ && !block_.empty() && !file_.Write(block_)) failed_ = true;
    block_.clear();
  }
  bool Failed() const { return failed_; }
  // Writes what is left; false when any write failed.
  bool Finish() {
    flush();
    return !failed_;
  }

private:
  platform::ReplacementFile& file_;
  std::string block_;
  bool failed_ = false;
};

}  // namespace

std::vector<std::u16string> LDSIGSignTask::PasswordWarnings() const {
  std::vector<std::u16string> warnings;
  if (!password.empty() && !passwordSourceFile.empty() && IsReadableByOthers(passwordSourceFile)) {
    warnings.push_back(
        FormatText(u"Password warning: the batch file %s holds the signing password and other "
                   u"users can read it. Make it readable by its owner only, or name an environment "
                   u"variable with password_env instead.",
                   passwordSourceFile));
  }
  if (!passwordVariable.empty() && password.empty()) {
    warnings.push_back(FormatText(
        u"Password warning: the environment variable %s named by password_env is not set.",
        passwordVariable));
  }
  return warnings;
}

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
  std::u16string message;
  std::u16string trace;
  // Kept over the reset of a successful run: they concern the settings, not
  // the document.
  const std::vector<std::u16string> passwordWarnings = PasswordWarnings();
  LValidateResults* results = &results_;
  auto add = [results](int kind, std::u16string_view text, std::u16string_view xpath = {}) {
    AppendDiagnosticFinding(results, kind, text, xpath);
  };

  bool success = false;
  bool documentSigned = false;
  LDOMDocumentPtr parsed;
  XSECProvider provider;
  std::unique_ptr<DSIGSignature, SignatureRelease> signature(nullptr, SignatureRelease{&provider});
  // The commonest signature, enveloped over the whole document at the end of
  // its document element, keeps the input's bytes and needs no DOM of them.
  // A file that turns out not to fit is signed again through its DOM.
  LStreamedSigningInput streamed;
  bool streamedRoad = keepInputBytes && !inputDocument && (certificate || !password.empty()) &&
                      signatureType == kSignatureEnveloped && !signIdReferences &&
                      createAtId.empty() && streamed.Open(inputPath);
  bool fallBack = false;

  auto run = [&]() -> bool {
    // 2. to 5. The document.
    add(kValidateResultMessage,
        FormatText(u"Signing diagnostics: starting XML Digital Signature creation for %s.",
                   inputPath.empty() ? std::u16string(u"the active document")
                                     : EscapeHTMLText(inputPath)));
    for (const std::u16string& warning : passwordWarnings)
      add(kValidateResultWarning, EscapeHTMLText(warning));
    DOMDocument* document = inputDocument;
    if (!document && streamedRoad) document = streamed.Document();
    if (!document) {
      parsed = ParseXMLFileToDOM(inputPath, message);
      document = parsed.get();
    }
    if (!document) {
      add(kValidateResultError,
          u"Input document: unable to load XML document for signing." +
              (message.empty() ? std::u16string() : u"\n" + EscapeHTMLText(message)));
      return false;
    }
    DOMElement* root = document->getDocumentElement();
    if (!root) {
      add(kValidateResultError, u"Input document: no document element is available for signing.");
      return false;
    }
    add(kValidateResultMessage,
        FormatText(u"Input document: root element '%s'.", EscapeHTMLText(DOMNodeName(root))),
        ElementLocationPath(root));

    // 7. The signature.
    signature.reset(provider.newSignature());
    if (!signature) return false;
    signature->setDSIGNSPrefix(namespacePrefix.c_str());
    signature->setPrettyPrint(true);

    // 8. The plan.
    const bool enveloping = signatureType == kSignatureEnveloping;
    const std::u16string_view keySource = certificate         ? u"certificate"
                                          : !password.empty() ? u"password/HMAC"
                                                              : u"not configured";
    add(kValidateResultMessage,
        FormatText(
            u"Signature plan.\nSignature type: %s\nReference scope: %s\nCanonicalization: %s\n"
            u"Namespace prefix: %s\nKey source: %s",
            enveloping ? u"enveloping" : u"enveloped",
            signIdReferences ? u"selected ID references" : u"whole document",
            EscapeHTMLText(canonicalizationMethod), EscapeHTMLText(namespacePrefix), keySource));

    // 9. Method and the blank Signature element.
    std::u16string method;
    int hashCode = kHashUnknown;
    DOMElement* signatureElement = nullptr;
    if (certificate) {
      method = SigningMethodForCertificate(certificate->Certificate(), hashCode);
      signatureElement = CreateBlankSignature(signature.get(), document,
                                              canonicalizationMethod.c_str(), method.c_str());
    } else if (!password.empty()) {
      method = signatureMethod;
      signatureElement = CreateBlankSignature(signature.get(), document,
                                              canonicalizationMethod.c_str(), method.c_str());
    } else {
      hashCode = kHashSHA256;
    }
    const bool hasKeySource = certificate || !password.empty();
    if (hasKeySource && !signatureElement) {
      add(kValidateResultError,
          u"Signature creation failed.\nThe signature library made no Signature element.");
      return false;
    }
    if (const std::u16string_view digest = DigestOfHash(hashCode); !digest.empty())
      digestMethod = digest;
    add(kValidateResultMessage,
        FormatText(u"Signature algorithms.\nSignature method: %s\nReference digest method: %s",
                   EscapeHTMLText(method), EscapeHTMLText(digestMethod)));

    // 11. The key source.
    if (certificate) {
      std::vector<platform::X509Pointer> folder = StoreFolderCertificates(certificate->FilePath());
      std::vector<const X509*> helpers;
      for (const platform::X509Pointer& helper : folder) helpers.push_back(helper.get());
      AppendCertificateDiagnostics(certificate->Certificate(), helpers, results, u"",
                                   u"Signing certificate",
                                   PrivateKeyAvailabilityText(*certificate, password));
    } else if (!password.empty()) {
      add(kValidateResultMessage, u"Signing key: using supplied password as HMAC key.");
    } else {
      add(kValidateResultWarning, u"Signing key: no certificate or password was supplied.");
    }

    // 13. to 15. Placement and References (only with a Signature element).
    if (signatureElement) {
      DOMElement* target = root;
      if (!createAtId.empty()) {
        target = FindElementsById(createAtId, document);
        if (!target) {
          add(kValidateResultWarning,
              FormatText(u"Signature placement warning: requested create_at ID '%s' was not found.",
                         EscapeHTMLText(createAtId)));
          add(kValidateResultError,
              u"Signature placement failed: no target node was available for inserting the "
              u"Signature element.");
          return false;
        }
      }
      const std::u16string targetPath = ElementLocationPath(target);
      add(kValidateResultMessage,
          u"Signature placement: Signature element will be inserted at " +
              EscapeHTMLText(targetPath),
          targetPath);

      if (!signIdReferences && !enveloping) {
        DSIGReference* reference =
            signature->createReference(u"#xpointer(/)", digestMethod.c_str());
        add(kValidateResultMessage,
            u"Reference plan: signing the whole document using URI #xpointer(/).\n" +
                DescribeConfiguredTransforms(transforms));
        target->appendChild(signatureElement);
        reference->appendEnvelopedSignatureTransform();
        AppendSignatureTransforms(reference, transforms);
      } else if (!signIdReferences) {
        // The Object id is a printf pattern given one number: plain text,
        // or one integer conversion that takes the number.
        if (!idFormat.empty() && !IsObjectIdFormat(idFormat)) {
          add(kValidateResultError,
              FormatText(
                  u"Reference plan failed: the Object id format '%s' must be plain text or hold "
                  u"exactly "
                  u"one integer conversion (%%d, %%u, %%x or %%X, with an optional zero flag "
                  u"and width).",
                  EscapeHTMLText(idFormat)));
          return false;
        }
        const std::u16string id = ObjectId(idFormat);
        DSIGReference* reference =
            signature->createReference((u"#" + id).c_str(), digestMethod.c_str());
        add(kValidateResultMessage,
            FormatText(u"Reference plan: creating enveloping object reference #%s.",
                       EscapeHTMLText(id)) +
                u"\n" + DescribeConfiguredTransforms(transforms));
        AppendSignatureTransforms(reference, transforms);
        signature->setIdByAttributeName(false);
        DSIGObject* object = signature->appendObject();
        object->setId(id.c_str());
        const_cast<DOMElement*>(object->getElement())->setIdAttributeNS(nullptr, u"Id", true);
        EnvelopTarget(target, object, signatureElement);
      } else {
        // The library finds ids by attribute name only when asked (off by
        // default in this version); the registered names add to its Id and id.
        signature->setIdByAttributeName(true);
        signature->registerIdAttributeName(u"ID");
        signature->registerIdAttributeNameNS(kXMLNamespace.data(), u"id");
        int number = 0;
        int created = 0;
        for (const LDSIGSignReference& record : references) {
          ++number;
          if (record.referenceId.empty()) {
            add(kValidateResultWarning,
                FormatText(u"Reference %d warning: skipped empty reference ID.", number));
            continue;
          }
          const std::u16string uri = u"#" + record.referenceId;
          DSIGReference* reference = signature->createReference(uri.c_str(), digestMethod.c_str());
          ++created;
          add(kValidateResultMessage, FormatText(u"Reference %d plan: signing local ID '%s'.",
                                                 number, EscapeHTMLText(record.referenceId)) +
                                          u"\n" + AppendReferenceTargetDiagnostics(document, uri) +
                                          u"\n" + DescribeConfiguredTransforms(record.transforms));
          if (!enveloping) reference->appendEnvelopedSignatureTransform();
          AppendSignatureTransforms(reference, record.transforms);
        }
        // A Signature without a Reference signs nothing.
        if (created == 0) {
          add(kValidateResultError,
              u"Reference plan failed: no reference ID was given, so the signature would sign "
              u"nothing.");
          return false;
        }
        if (!enveloping) {
          target->appendChild(signatureElement);
        } else {
          EnvelopTarget(target, signature->appendObject(), signatureElement);
        }
      }
    }

    // 16. The digest of a document read without its DOM.
    std::vector<unsigned char> documentDigest;
    if (streamedRoad) {
      const std::vector<const DOMElement*> elements = SignedInfoReferences(signatureElement);
      LDirectReference plan;
      if (elements.size() == 1 && PlanDirectReference(elements[0], signatureElement, plan) &&
          plan.apex == document && plan.excluded == signatureElement)
        documentDigest = streamed.Digest(plan.options, plan.digest);
      if (documentDigest.empty()) {
        fallBack = true;
        return false;
      }
    }

    // 17. and 18. The signing key.
    std::unique_ptr<XSECCryptoKey> key;
    if (certificate) {
      trace += u"Signature method set to: " + method + u"\n";
      add(kValidateResultMessage,
          u"Certificate provider: OpenSSL (private key read from the certificate's file).");
      key = AcquireCertificatePrivateKey(*certificate, password, method, message, trace);
    } else if (!password.empty()) {
      key = CreateHMACKeyFromPassword(*XSECPlatformUtils::g_cryptoProvider, password,
                                      signatureMethod, message);
    }
    if (!key) {
      trace += u"(1) Unable to get key\n";
      add(kValidateResultError, u"Signing key error: unable to acquire a private signing key.");
      return false;
    }

    // 19. to 21. KeyInfo and signing.
    std::u16string cryptoError;
    try {
      add(kValidateResultMessage, u"Signing key: acquired OpenSSL/HMAC signing key.");
      // The signature owns the key from here on.
      const XSECCryptoKey& signingKey = *key;
      signature->setSigningKey(key.release());
      if (addKeyInfo) {
        std::u16string text = u"KeyInfo output: enabled.";
        text += addX509Data ? u"\nX509Data: enabled." : u"\nX509Data: disabled.";
        text += addKeyName ? u"\nKeyName: enabled." : u"\nKeyName: disabled.";
        if (addKeyName && !keyName.empty()) text += u"\nKeyName value: " + EscapeHTMLText(keyName);
        add(kValidateResultMessage, text);
        if (certificate) {
          trace += u"CreatePublicXSecCryptoKeyFromCertificate\n";
          std::unique_ptr<XSECCryptoKey> publicKey =
              CreatePublicXSecCryptoKeyFromCertificate(certificate->Certificate(), message);
          if (publicKey) {
            AppendKeyInfoFromKey(publicKey.get(), certificate->Certificate(), signature.get(),
                                 addX509Data, addKeyName, keyName);
            add(kValidateResultMessage,
                u"KeyInfo output: public key information was added from the signing certificate.");
          } else {
            trace += u"(2) Unable to get key.\n";
            add(kValidateResultWarning,
                u"KeyInfo warning: unable to get public key from certificate for the KeyInfo "
                u"element.");
            if (interactive && callbacks) {
              callbacks->ShowError(
                  u"Unable to get public key from certificate for KeyInfo element." +
                  (message.empty() ? std::u16string() : u"\n" + message));
            }
          }
        } else {
          AppendKeyInfoFromKey(nullptr, nullptr, signature.get(), addX509Data, addKeyName, keyName);
          add(kValidateResultMessage,
              u"KeyInfo output: added configured key information without a certificate.");
        }
      } else {
        add(kValidateResultMessage, u"KeyInfo output: disabled.");
      }
      SignSignature(*signature, signatureElement, signingKey,
                    streamedRoad ? &documentDigest : nullptr);
      documentSigned = true;
      add(kValidateResultMessage, u"Signature creation: signing operation completed.");
    } catch (const XSECCryptoException& error) {
      cryptoError =
          Utf8ToUtf16(error.getMsg() ? error.getMsg() : "").substr(0, kCryptoMessageLimit);
    } catch (const XSECException& error) {
      message = LibraryStringText(error.getMsg());
    }
    if (!cryptoError.empty()) {
      if (!message.empty()) message += u" ";
      message += cryptoError + u"\n\nProvider used: OpenSSL\nRequested hash algorithm: " + method;
    }
    if (!documentSigned) {
      add(kValidateResultError,
          u"Signature creation failed." +
              (message.empty() ? std::u16string() : u"\n" + EscapeHTMLText(message)));
      return false;
    }

    // 22. The output: to the lent target, else streamed into the output
    // file, which replaces the old one only once it is complete.
    if (!outputTarget) {
      if (outputPath.empty()) {
        outputPath = DeriveSignedOutputPath(inputPath, outputPostfix);
        const bool asks = interactive && callbacks;
        if (outputNaming == kOutputNamingAsk && asks) {
          std::u16string chosen;
          if (!callbacks->ChooseOutputPath(outputPath, chosen)) {
            cancelled = true;
            add(kValidateResultWarning,
                u"Output file: signing was cancelled before writing the signed XML.");
            return false;
          }
          outputPath = chosen;
        } else if (outputNaming == kOutputNamingDerive && asks && FileExists(outputPath) &&
                   !callbacks->ConfirmOverwrite(outputPath)) {
          cancelled = true;
          add(kValidateResultWarning,
              u"Output file: signing was cancelled before writing the signed XML.");
          return false;
        }
      }
      std::u16string folder;
      SplitPathFileAndFolder(outputPath, folder);
      if (!folder.empty() && !PathExists(folder) && !CreateFolderPath(folder)) {
        message = u"Error on creating output folder " + folder;
        add(kValidateResultError, EscapeHTMLText(message));
        return false;
      }
    }
    platform::ReplacementFile file;
    auto writeFailed = [&](std::string reason) {
      file.Discard();
      message = FormatText(u"Unable to write the signed XML to the output %s.", outputPath);
      add(kValidateResultError,
          EscapeHTMLText(message) + u"\n" + EscapeHTMLText(Utf8ToUtf16(reason)));
      return false;
    };
    if (!outputTarget && !file.Open(Utf16ToUtf8(outputPath))) return writeFailed(file.ErrorText());
    ReplacementFileTarget fileTarget(file);

    if (streamedRoad) {
      std::string signatureText;
      if (!SerializeSignature(signatureElement, signatureText)) {
        file.Discard();
        add(kValidateResultError, u"Output serialization failed.");
        return false;
      }
      XMLFormatTarget& target = outputTarget ? *outputTarget : fileTarget;
      std::string error;
      const bool copied = streamed.Write(
          signatureText,
          [&](std::string_view bytes) {
            target.writeChars(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                              nullptr);
            return !fileTarget.Failed();
          },
          error);
      if (!outputTarget && !fileTarget.Finish()) return writeFailed(file.ErrorText());
      if (!copied) {
        file.Discard();
        message =
            FormatText(u"Unable to read the input document %s: %s", inputPath, Utf8ToUtf16(error));
        add(kValidateResultError, EscapeHTMLText(message));
        return false;
      }
      add(kValidateResultMessage,
          u"Output serialization: the input's bytes were kept and the Signature element was "
          u"inserted before the end tag of the document element.");
    } else {
      DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"LS");
      LDOMLSSerializerImpl serializer;
      ConfigureSerializer(serializer);
      // The document type declaration as the input file wrote it: the one the
      // library rebuilds loses the escaping of entity values. A lent document
      // has no source text and keeps the library's.
      if (parsed && document->getDoctype())
        serializer.documentTypeText = ReadDocumentTypeDeclaration(inputPath);
      std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(
          implementation->createLSOutput(), [](DOMLSOutput* o) { o->release(); });
      // The declared encoding, else UTF-8: without a declaration the
      // serializer would name the encoding the parser sensed ("UTF-16 (LE)")
      // in the declaration it writes, and write other bytes.
      const XMLCh* declared = document->getXmlEncoding();
      output->setEncoding(declared && *declared ? declared : u"UTF-8");
      output->setByteStream(outputTarget ? outputTarget : &fileTarget);
      const bool serialized = serializer.write(document, output.get());
      if (!outputTarget && !fileTarget.Finish()) return writeFailed(file.ErrorText());
      if (!serialized) {
        file.Discard();
        add(kValidateResultError, u"Output serialization failed.");
        return false;
      }
      add(kValidateResultMessage, u"Output serialization: signed XML was serialized successfully.");
    }
    if (outputTarget) {
      add(kValidateResultMessage,
          u"Output target: signed XML was written to the provided in-memory target.");
      return true;
    }
    if (!file.Commit()) return writeFailed(file.ErrorText());
    add(kValidateResultMessage,
        FormatText(u"Output file: signed XML was written to %s.", EscapeHTMLText(outputPath)));
    return true;
  };

  auto attempt = [&]() {
    try {
      return run();
    } catch (const XSECException& error) {
      message = u"An error occured during a signature load\nMessage: " +
                LibraryStringText(error.getMsg());
      add(kValidateResultError, EscapeHTMLText(message));
    } catch (const XSECCryptoException& error) {
      message = u"An error occured during a signature load\nMessage: " +
                Utf8ToUtf16(error.getMsg() ? error.getMsg() : "");
      add(kValidateResultError, EscapeHTMLText(message));
    } catch (const DOMException& error) {
      message = u"An error occured during a signature load\nMessage: " +
                LibraryStringText(error.getMessage());
      add(kValidateResultError, EscapeHTMLText(message));
    }
    return false;
  };
  success = attempt();
  if (fallBack) {
    // The file did not fit the road without a DOM after all: from the start,
    // through its DOM, with nothing of the first attempt left.
    fallBack = false;
    streamedRoad = false;
    signature.reset();
    results_.Reset();
    results_.path = inputPath;
    results_.time = static_cast<std::int64_t>(std::time(nullptr));
    message.clear();
    trace.clear();
    success = attempt();
  }
  signature.reset();
  parsed.reset();

  // 24. The outcome.
  inputBytesKept = success && streamedRoad;
  if (success) {
    results_.Reset();
    results_.done = true;
    results_.valid = true;
    results_.general = u"XML Digital Signature signing completed.";
    std::u16string text = u"XML Digital Signature signing completed successfully.";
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
  SetMessage(message + u"\n\n" + trace);
  return success;
}
