#pragma once
// Certificate chains built with OpenSSL: the system's CA bundle is trusted,
// the certificates offered beside the certificate only help to find issuers.
// OpenSSL's verification errors are mapped onto the chain status bits that
// the diagnostics name (the bits of a Windows certificate chain).

#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CertificateStore.h"

inline constexpr std::uint32_t kChainNotTimeValid = 0x00000001;
inline constexpr std::uint32_t kChainNotTimeNested = 0x00000002;
inline constexpr std::uint32_t kChainRevoked = 0x00000004;
inline constexpr std::uint32_t kChainSignatureNotValid = 0x00000008;
inline constexpr std::uint32_t kChainNotValidForUsage = 0x00000010;
inline constexpr std::uint32_t kChainUntrustedRoot = 0x00000020;
inline constexpr std::uint32_t kChainRevocationUnknown = 0x00000040;
inline constexpr std::uint32_t kChainCyclic = 0x00000080;
inline constexpr std::uint32_t kChainInvalidExtension = 0x00000100;
inline constexpr std::uint32_t kChainInvalidPolicy = 0x00000200;
inline constexpr std::uint32_t kChainInvalidBasicConstraints = 0x00000400;
inline constexpr std::uint32_t kChainInvalidNameConstraints = 0x00000800;
inline constexpr std::uint32_t kChainUnsupportedNameConstraint = 0x00001000;
inline constexpr std::uint32_t kChainUndefinedNameConstraint = 0x00002000;
inline constexpr std::uint32_t kChainNotPermittedName = 0x00004000;
inline constexpr std::uint32_t kChainExcludedName = 0x00008000;
// Errors OpenSSL reports that none of the bits above describes.
inline constexpr std::uint32_t kChainOtherError = 0x00010000;
inline constexpr std::uint32_t kChainOfflineRevocation = 0x01000000;
inline constexpr std::uint32_t kChainNoIssuanceChainPolicy = 0x02000000;
inline constexpr std::uint32_t kChainExplicitDistrust = 0x04000000;
inline constexpr std::uint32_t kChainUnsupportedCriticalExtension = 0x08000000;
inline constexpr std::uint32_t kChainWeakSignature = 0x00100000;

struct LCertificateChainElement {
  platform::X509Pointer certificate;
  std::uint32_t status = 0;  // the bits of this certificate's own errors
};

struct LCertificateChain {
  bool built = false;        // false: OpenSSL could not start building it
  std::uint32_t status = 0;  // every element's bits together
  // From the certificate up to the last issuer found.
  std::vector<LCertificateChainElement> elements;
  std::string firstError;  // OpenSSL's text of the first error; empty when trusted
  std::string buildError;  // why it could not be built
};

// Builds and checks the chain of `certificate` at the current time, without
// a usage requirement or revocation checks. The system CA bundle and
// `trusted` are trust anchors; `untrusted` only supply issuers.
LCertificateChain BuildCertificateChain(const X509* certificate,
                                        const std::vector<const X509*>& untrusted,
                                        const std::vector<const X509*>& trusted = {});

// The status bit of one OpenSSL verification error.
std::uint32_t ChainStatusBitOfError(int verifyError);

// The PEM certificates of the store folder that holds `certificateFile`
// (every ".pem", ".crt" and ".cer" file beside it), for finding issuers.
std::vector<platform::X509Pointer> StoreFolderCertificates(const std::string& certificateFile);
