#pragma once
// What the certificate chooser and the Options sheet show of certificates:
// the certificates of one store with their names and expiry, and the details
// of a configured entry of the certificate list.

#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsig/LCertificateID.h"

struct LCertificateChoice {
  std::u16string subject;       // the subject's simple display name
  std::u16string issuer;        // the issuer's simple display name
  std::u16string friendlyName;  // the alias a PKCS#12 file gives it; may be empty
  std::int64_t notAfter = 0;    // end of validity, seconds since 1970
  std::vector<unsigned char> keyIdentifier;
};

// The name as a person reads it: its common name, else its organisation,
// else its first entry, else the RFC 4514 text; at most 256 characters.
std::u16string SimpleDisplayName(const X509_NAME* name);

// One choice from a certificate.
LCertificateChoice CertificateChoiceOf(const X509* certificate);

// The certificates of the store at `storePath`, in the store's order; empty
// when the store does not open.
std::vector<LCertificateChoice> ListStoreCertificates(std::u16string_view storePath);

// The details of a configured entry: false (and `details` untouched) when its
// key identifier is empty, its store does not open or it finds nothing.
bool CertificateDetailsOf(const LCertificateID& entry, LCertificateChoice& details);
