#pragma once
// LDSIGSignTask: signs one XML document with an XML Signature, enveloped or
// enveloping, over the whole document or over elements named by id, keyed by
// a certificate's private key or by a password (HMAC), and writes the signed
// document. Every step of a run leaves a finding in the task's results.
//
// Its `task` element (type "dsigsign") reads
//   <parameters canonicalization="URI" digest="OID" hash="URI" sign="ids"
//       signature_type="enveloping" certificate_name="..." password="..."
//       password_env="NAME" create_at="id" add_keyinfo="true" add_x509data="false"
//       add_keyname="false" keyname="..." format_id="id-%05x"
//       namespace_prefix="ds" output_postfix="-signed">
//     <transformations><transformation uri="URI" value="..."/></transformations>
//     <reference ref_id="id" attribute_name="Id"><transformations>...</transformations></reference>
//   </parameters>
// `password_env` names an environment variable whose value is used in place
// of `password`, so that batch files need not hold the password.

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/XMLFormatter.hpp>

#include "dsig/LDSIGSignTransform.h"
#include "foundation/LValidateResults.h"
#include "platform/CertificateStore.h"
#include "tasks/LTaskElement.h"

// The findings of a signing run (status kValidateStatusSigning).
class LDSIGSignResults : public LValidateResults {
public:
  LDSIGSignResults() { status = kValidateStatusSigning; }
};

// One element signed by id: the Reference URI is "#" + referenceId.
struct LDSIGSignReference {
  std::u16string attributeName;  // the attribute that carries the id (informative)
  std::u16string referenceId;
  std::u16string location;  // location path shown by the signing dialog
  LDSIGSignTransformList transforms;
};

// What an interactive run asks its user; the windowed program lends one.
class LDSIGSignCallbacks {
public:
  // Offers `suggested` (the file name part of the derived path) for the
  // signed file; false when the user cancels, else the chosen path in `path`.
  virtual bool ChooseOutputPath(const std::u16string& derivedPath, std::u16string& path) = 0;
  // Asks whether the existing file `path` may be overwritten.
  virtual bool ConfirmOverwrite(const std::u16string& path) = 0;
  // Shows an error the user should see at once (the KeyInfo failure).
  virtual void ShowError(const std::u16string& text) = 0;

protected:
  ~LDSIGSignCallbacks() = default;
};

// Signature types and output naming.
inline constexpr int kSignatureEnveloped = 0;
inline constexpr int kSignatureEnveloping = 1;
inline constexpr int kOutputNamingAsk = 0;
inline constexpr int kOutputNamingDerive = 1;

class LDSIGSignTask : public LTaskElement {
public:
  LDSIGSignTask();
  ~LDSIGSignTask() override;

  // Reads the first `parameters` descendant of `element`; true in every case
  // (absent attributes keep their values).
  bool Load(const xercesc::DOMElement* element) override;
  // Signs the document; true when the signed document was written.
  bool Run() override;
  // What the run warns about where its password comes from (plain texts):
  // a batch file others can read that holds it, a variable that is not set.
  std::vector<std::u16string> PasswordWarnings() const;

  // Appends the reference of one `reference` element; other elements are
  // ignored.
  void LoadReferences(const xercesc::DOMElement* element);

  const LDSIGSignResults& GetResults() const { return results_; }
  LDSIGSignResults& GetResults() { return results_; }

  // Lent, never freed by the task.
  const platform::CertificateContext* certificate = nullptr;
  std::u16string canonicalizationMethod{kURIC14NWithComments};
  int signatureType = kSignatureEnveloped;
  std::u16string certificateName;
  std::u16string createAtId;
  std::u16string password;
  std::u16string signatureMethod{kURIHMACSHA1};
  std::u16string digestMethod{kURIDigestSHA1};
  bool addKeyInfo = true;
  bool addX509Data = false;
  bool addKeyName = false;
  std::u16string keyName;
  bool signIdReferences = false;
  std::vector<LDSIGSignReference> references;
  std::u16string idFormat;
  std::u16string namespacePrefix{u"ds"};
  LDSIGSignTransformList transforms;
  bool interactive = false;
  int outputNaming = kOutputNamingDerive;
  std::u16string outputPostfix;
  std::u16string inputPath;
  std::u16string outputPath;
  bool cancelled = false;
  bool providerTrace = false;
  // A file signed enveloped over the whole document, at the end of its
  // document element, is read without a DOM and written as its own bytes
  // with the Signature inserted. False: every file is read into a DOM and
  // written out again from it, as every other signature is.
  bool keepInputBytes = true;
  // After a successful run: whether the signed file was written that way.
  bool inputBytesKept = false;
  // The batch file whose `password` attribute gave the password (empty when
  // it came from elsewhere); a run warns when others can read that file.
  std::u16string passwordSourceFile;
  // The variable `password_env` named; a run warns when it was not set.
  std::u16string passwordVariable;
  // Lent: the user's questions (interactive runs only), a parsed document to
  // sign instead of the input path, a target for the signed bytes instead of
  // a file.
  LDSIGSignCallbacks* callbacks = nullptr;
  xercesc::DOMDocument* inputDocument = nullptr;
  xercesc::XMLFormatTarget* outputTarget = nullptr;

private:
  LDSIGSignResults results_;
};

// Reads the `transformation` elements of the first `transformations`
// descendant of `element` into `transforms`; false for no element.
bool LoadSignatureTransforms(const xercesc::DOMElement* element,
                             LDSIGSignTransformList& transforms);

// The path a signed copy of `inputPath` gets: `postfix` before the last "."
// of the file name, else at the end.
std::u16string DeriveSignedOutputPath(std::u16string_view inputPath, std::u16string_view postfix);

// True when `format` is plain text (no '%' but "%%") or holds exactly one
// integer conversion (%d, %u, %x or %X with an optional zero flag and width)
// and otherwise only text and "%%".
bool IsObjectIdFormat(std::u16string_view format);
