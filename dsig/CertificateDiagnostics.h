#pragma once
// What signing and verification runs say about a certificate: names,
// validity, thumbprint, key usages, the private key and the chain to a
// trusted root.

#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LValidateResults.h"
#include "platform/CertificateStore.h"

// The simple display name of the subject, or of the issuer with `issuer`: its
// common name, else organisation, unit or e-mail address; empty without one.
std::u16string CertificateDisplayName(const X509* certificate, bool issuer);
// "2026-01-31 to 2027-01-31 UTC"; empty when a time cannot be read.
std::u16string CertificateValidityText(const X509* certificate);
// The SHA-1 digest of the certificate, "%02X" bytes separated by blanks.
std::u16string CertificateThumbprintText(const X509* certificate);
std::u16string KeyUsageText(const X509* certificate);
// False when the certificate has a Key Usage extension that names neither
// digitalSignature nor nonRepudiation/contentCommitment: its key must not
// sign documents.
bool KeyUsageAllowsSigning(const X509* certificate);
std::u16string EnhancedKeyUsageText(const X509* certificate);
// Whether the certificate's private key can be read from its file with
// `password` (none: only an unprotected key), without asking anybody.
std::u16string PrivateKeyAvailabilityText(const platform::CertificateContext& certificate,
                                          std::u16string_view password);
// The names of the set chain status bits joined by "; "; empty for 0.
std::u16string ChainStatusText(std::uint32_t bits);

// The certificate findings, each with `xpath`: names, validity and
// thumbprint; key usage (and a warning when it allows no signing); enhanced
// key usage; the private key text when `privateKeyText` is not empty; the
// chain built with `untrusted` as helpers. The title defaults to
// "Certificate". Nothing for no certificate.
void AppendCertificateDiagnostics(const X509* certificate,
                                  const std::vector<const X509*>& untrusted,
                                  LValidateResults* results, std::u16string_view xpath,
                                  std::u16string_view title,
                                  std::u16string_view privateKeyText = {});
