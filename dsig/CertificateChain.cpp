/*
 * Builds an OpenSSL certificate chain and reports the errors of each element instead of stopping
 * at the first one. The anchors are the system CA bundle, cached between calls, plus the caller's
 * trusted certificates; untrusted ones only help to link the chain. During verification a callback
 * collects status bits by depth through a thread-local pointer, and these are then spread over the
 * elements and the chain as a whole. A separate function reads the PEM certificates that lie in
 * the same folder as a given file.
 */
#include "dsig/CertificateChain.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

struct StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreContextDeleter {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the stack alone, not the certificates in it, which belong to the caller.
struct StackDeleter {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
};

// The errors of the run in progress, by depth in the chain. Chains are built
// on the caller's thread, one at a time.
struct ChainErrors {
  // Index 0 is the certificate being checked, and each higher index is the next issuer.
  std::vector<std::uint32_t> byDepth;
  int firstError = X509_V_OK;
};
// Set only while X509_verify_cert runs; it leads the plain C callback to the results of its own
// thread.
thread_local ChainErrors* tCollecting = nullptr;

int CollectError(int ok, X509_STORE_CTX* context) {
  if (ok || !tCollecting) return 1;
  const int error = X509_STORE_CTX_get_error(context);
  const int depth = X509_STORE_CTX_get_error_depth(context);
  if (depth >= 0) {
    // Errors can arrive for any depth, so the list grows on demand: a first error at depth 2 makes
    // three entries, the lower two zero.
    if (tCollecting->byDepth.size() <= static_cast<std::size_t>(depth)) {
      tCollecting->byDepth.resize(static_cast<std::size_t>(depth) + 1, 0);
    }
    // Bits are combined because one certificate may fail several checks.
    tCollecting->byDepth[static_cast<std::size_t>(depth)] |= ChainStatusBitOfError(error);
  }
  if (tCollecting->firstError == X509_V_OK) tCollecting->firstError = error;
  // Go on, so that every element's errors are seen.
  return 1;
}

// The certificates of the CA bundle, read once per version of the file: a
// chain is built for every signature, and parsing the bundle costs more than
// building the chain.
std::shared_ptr<const std::vector<platform::X509Pointer>> BundleCertificates() {
  struct Cache {
    std::mutex mutex;
    std::string path;
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    std::shared_ptr<const std::vector<platform::X509Pointer>> certificates;
  };
  static Cache cache;
  const std::string path = platform::SystemCABundlePath();
  std::error_code ec;
  // The error code form does not throw; a missing file leads to an empty list below.
  const auto modified = std::filesystem::last_write_time(path, ec);
  const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Path, modification time and size must all match, so a replaced or updated bundle is read again
  // on the next call.
  if (cache.certificates && cache.path == path && cache.modified == modified &&
      cache.size == size) {
    return cache.certificates;
  }
  auto certificates = std::make_shared<std::vector<platform::X509Pointer>>();
  if (!ec) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "rb"), BIO_free);
    // Reads one certificate after another and stops at the end of the file or at the first entry
    // that cannot be read, keeping those before it.
    while (bio) {
      X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
      if (!certificate) break;
      certificates->emplace_back(certificate);
    }
  }
  // Reaching the end of a PEM file leaves an error in OpenSSL's queue, which a later ERR_get_error
  // would mistake for its own.
  ERR_clear_error();
  cache.path = path;
  cache.modified = modified;
  cache.size = size;
  cache.certificates = certificates;
  // The shared pointer keeps this list alive for its user even if another thread replaces the
  // cached one meanwhile.
  return cache.certificates;
}

// Shares the certificate by raising its reference count, so the result stays valid after the
// context or the caller lets go of it.
platform::X509Pointer Copy(const X509* certificate) {
  X509_up_ref(const_cast<X509*>(certificate));
  return platform::X509Pointer(const_cast<X509*>(certificate));
}

}  // namespace

// Folds OpenSSL's many verify errors into a few status bits. A code without a case, X509_V_OK
// included, gives kChainOtherError, so call it for errors only.
std::uint32_t ChainStatusBitOfError(int verifyError) {
  switch (verifyError) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      return kChainNotTimeValid;
    case X509_V_ERR_CERT_REVOKED:
      return kChainRevoked;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
      return kChainSignatureNotValid;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
    case X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE:
      return kChainNotValidForUsage;
    // A self-signed end and a missing issuer share one bit: in both cases the chain does not reach
    // an anchor.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      return kChainUntrustedRoot;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
      return kChainRevocationUnknown;
    case X509_V_ERR_INVALID_EXTENSION:
      return kChainInvalidExtension;
    case X509_V_ERR_INVALID_POLICY_EXTENSION:
    case X509_V_ERR_NO_EXPLICIT_POLICY:
      return kChainInvalidPolicy;
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
    case X509_V_ERR_INVALID_NON_CA:
      return kChainInvalidBasicConstraints;
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_SYNTAX:
    case X509_V_ERR_SUBTREE_MINMAX:
      return kChainInvalidNameConstraints;
    case X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE:
    case X509_V_ERR_UNSUPPORTED_NAME_SYNTAX:
      return kChainUnsupportedNameConstraint;
    case X509_V_ERR_PERMITTED_VIOLATION:
      return kChainNotPermittedName;
    case X509_V_ERR_EXCLUDED_VIOLATION:
      return kChainExcludedName;
    case X509_V_ERR_CERT_REJECTED:
      return kChainExplicitDistrust;
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
      return kChainUnsupportedCriticalExtension;
    case X509_V_ERR_CA_MD_TOO_WEAK:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
    case X509_V_ERR_EE_KEY_TOO_SMALL:
      return kChainWeakSignature;
    default:
      return kChainOtherError;
  }
}

LCertificateChain BuildCertificateChain(const X509* certificate,
                                        const std::vector<const X509*>& untrusted,
                                        const std::vector<const X509*>& trusted) {
  LCertificateChain chain;
  if (!certificate) {
    chain.buildError = "There is no certificate.";
    return chain;
  }
  std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
  std::unique_ptr<X509_STORE_CTX, StoreContextDeleter> context(X509_STORE_CTX_new());
  std::unique_ptr<STACK_OF(X509), StackDeleter> helpers(sk_X509_new_null());
  if (!store || !context || !helpers) {
    chain.buildError = "Out of memory.";
    return chain;
  }
  // A missing bundle only means that nothing is trusted.
  const auto bundle = BundleCertificates();
  for (const platform::X509Pointer& anchor : *bundle)
    X509_STORE_add_cert(store.get(), anchor.get());
  for (const X509* anchor : trusted) {
    if (anchor) X509_STORE_add_cert(store.get(), const_cast<X509*>(anchor));
  }
  // Drops what adding anchors may have queued, so that a failure of the init call below is
  // reported with its own error.
  ERR_clear_error();
  for (const X509* helper : untrusted) {
    // Helpers go on the stack and not into the store, since a certificate in the store would count
    // as an anchor.
    if (helper) sk_X509_push(helpers.get(), const_cast<X509*>(helper));
  }
  if (X509_STORE_CTX_init(context.get(), store.get(), const_cast<X509*>(certificate),
                          helpers.get()) != 1) {
    std::array<char, 256> text{};
    ERR_error_string_n(ERR_get_error(), text.data(), text.size());
    ERR_clear_error();
    chain.buildError = text.data();
    return chain;
  }
  X509_STORE_CTX_set_verify_cb(context.get(), CollectError);
  ChainErrors errors;
  // The callback returns 1 for every error, so the verify result is no verdict on the chain; what
  // counts is what gathers in errors.
  tCollecting = &errors;
  const int verified = X509_verify_cert(context.get());
  tCollecting = nullptr;
  if (verified < 0) {
    // Not even the certificate could be looked at.
    chain.buildError = X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
    ERR_clear_error();
    return chain;
  }
  ERR_clear_error();
  // A failure that never went through the callback is charged to the certificate itself, so that
  // it does not pass unnoticed.
  if (verified == 0 && errors.firstError == X509_V_OK) {
    errors.firstError = X509_STORE_CTX_get_error(context.get());
    if (errors.byDepth.empty()) errors.byDepth.push_back(0);
    errors.byDepth[0] |= ChainStatusBitOfError(errors.firstError);
  }
  // Means that the check ran, not that the chain is good; that shows in the status bits.
  chain.built = true;
  if (STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(context.get())) {
    for (int i = 0; i < sk_X509_num(built); ++i) {
      LCertificateChainElement element;
      // The context owns the chain it returns, so each element takes its own reference before the
      // context is freed.
      element.certificate = Copy(sk_X509_value(built, i));
      if (static_cast<std::size_t>(i) < errors.byDepth.size())
        element.status = errors.byDepth[static_cast<std::size_t>(i)];
      chain.elements.push_back(std::move(element));
    }
  }
  // Guarantees at least one element, which the back() call below depends on.
  if (chain.elements.empty()) chain.elements.push_back({Copy(certificate), 0});
  // Errors reported above the last element found belong to the chain.
  for (std::size_t depth = 0; depth < errors.byDepth.size(); ++depth) {
    // The chain's status is the union of all depths. With two elements and an error at depth 2,
    // the bit also goes to element 1, the last one found.
    chain.status |= errors.byDepth[depth];
    if (depth >= chain.elements.size()) chain.elements.back().status |= errors.byDepth[depth];
  }
  if (errors.firstError != X509_V_OK)
    chain.firstError = X509_verify_cert_error_string(errors.firstError);
  return chain;
}

std::vector<platform::X509Pointer> StoreFolderCertificates(const std::string& certificateFile) {
  namespace fs = std::filesystem;
  std::vector<platform::X509Pointer> certificates;
  std::error_code ec;
  const fs::path folder = fs::path(certificateFile).parent_path();
  // A bare file name has no folder part, and the result is then empty instead of a listing of the
  // working directory.
  if (folder.empty()) return certificates;
  std::vector<fs::path> files;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string extension = it->path().extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((extension == ".pem" || extension == ".crt" || extension == ".cer") &&
        it->is_regular_file(ec)) {
      files.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting makes the result the same on each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "rb"), BIO_free);
    if (!bio) continue;
    // A file may hold several certificates. One without PEM blocks, such as a binary .cer, adds
    // none.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      certificates.emplace_back(certificate);
    }
  }
  ERR_clear_error();
  return certificates;
}
