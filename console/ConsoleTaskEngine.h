#pragma once
// The task context the batch mode lends to the tasks of a batch run: the
// XSLT engine (or none) and the user's list of signing certificates, which
// the signing tasks search by title.

#include <memory>
#include <string_view>

#include "batch/LTaskEngine.h"
#include "dsig/LCertificateID.h"

class LConsoleTaskEngine : public LTaskEngine {
public:
  // `xslEngine` is lent and may be null.
  explicit LConsoleTaskEngine(LXSLEngine* xslEngine = nullptr) : LTaskEngine(xslEngine) {}

  // The certificate of the first entry whose title equals `title` without
  // regard to case; null when no entry has it or its certificate is gone.
  std::unique_ptr<platform::CertificateContext> FindSigningCertificate(
      std::u16string_view title) override;

  // Replaces the list by the one both programs keep in the registry store;
  // an empty list when there is none.
  void LoadCertificates();
  LCertificatesCollection& GetCertificates() { return certificates_; }

private:
  LCertificatesCollection certificates_;
};
