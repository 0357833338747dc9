#pragma once
// LDSIGVerifyTask: verifies every XML Signature of one document and says for
// each whether it is valid and who signed it. A key taken from the document
// itself (an embedded certificate, a bare KeyValue) makes a signature valid
// only when the signer is trusted: the certificate chains to a root of the
// system's CA bundle or equals a certificate of the user's certificate list,
// a KeyValue equals the public key of a listed certificate. A selected
// certificate or a password is the user's own choice and is trusted as it is.
// Only same-document References are followed; nothing the signature names is
// fetched or read.
//
// Its `task` element (type "dsigverify") reads and writes
//   <parameters certificate_name="title" signature_diagnostics="failure"/>

#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "dsig/LCertificateID.h"
#include "foundation/LValidateResults.h"
#include "platform/CertificateStore.h"
#include "tasks/LTaskElement.h"

// The findings of a verification run (status kValidateStatusSignatureVerification).
class LDSIGVerifyResults : public LValidateResults {
public:
  LDSIGVerifyResults() { status = kValidateStatusSignatureVerification; }
};

// Which diagnostics reach the results besides the outcomes.
inline constexpr int kDiagnosticsNormal = 0;   // none
inline constexpr int kDiagnosticsFailure = 1;  // those of signatures that are not valid
inline constexpr int kDiagnosticsVerbose = 2;  // all

class LDSIGVerifyTask : public LTaskElement {
public:
  LDSIGVerifyTask();
  ~LDSIGVerifyTask() override;

  bool Load(const xercesc::DOMElement* element) override;
  void Save(xercesc::DOMDocument* document, xercesc::DOMElement* element) const override;
  // Verifies the document; true when at least one signature was verified.
  bool Run() override;

  // Takes copies of the certificates of the user's list as the ones a
  // signer may equal.
  void UseCertificateList(const LCertificatesCollection& list);

  const LDSIGVerifyResults& GetResults() const { return results_; }
  LDSIGVerifyResults& GetResults() { return results_; }

  // Lent: the certificate whose key verifies every signature.
  const platform::CertificateContext* certificate = nullptr;
  std::u16string certificateName;
  // When not empty and no certificate is selected: the HMAC key.
  std::u16string password;
  std::u16string inputPath;
  int diagnosticsLevel = kDiagnosticsFailure;
  // Lent: a parsed document verified instead of the input path.
  xercesc::DOMDocument* inputDocument = nullptr;
  // Signers of the user's certificate list.
  std::vector<platform::X509Pointer> listedCertificates;

private:
  LDSIGVerifyResults results_;
};
