#pragma once
// Certificate stores: named folders of certificate files that stand in for the
// system certificate stores of the user and of the machine.
//
//   current user, store NAME   the folder NAME below CurrentUserCertificatesFolder()
//                              ($XDG_CONFIG_HOME/tesloom/certificates), written by
//                              the user; a missing folder is an empty store
//   local machine, Root or CA  the system's bundle of trusted CA certificates
//                              (SSL_CERT_FILE, else OpenSSL's default file)
//   local machine, other NAME  the folder NAME below SystemCertificatesFolder()
//                              (/etc/tesloom/certificates); it opens only when
//                              the folder and its files belong to root (or the
//                              owner tests name) and nobody else may write them
//
// A store folder holds PEM files (".pem", ".crt", ".cer", one or more
// certificates and, for signing certificates, the private key) and PKCS#12
// files (".p12", ".pfx"). A PKCS#12 file protected by a password shows its
// certificates only when that password is given. Opening a store reads its
// files and never creates or changes anything. Store names are single folder
// names, found without regard to ASCII case.
//
// A certificate's key identifier is its SubjectKeyIdentifier extension, else
// the SHA-1 digest of its subject public key bits.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class CertificateStoreLocation { CurrentUser, LocalMachine };

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct EVPKeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Pointer = std::unique_ptr<X509, X509Deleter>;
using EVPKeyPointer = std::unique_ptr<EVP_PKEY, EVPKeyDeleter>;

// The key identifier of a certificate (see above); empty only when the
// certificate has no public key.
std::vector<unsigned char> CertificateKeyIdentifier(const X509* certificate);

// One certificate of a store and the file it was read from.
class CertificateContext {
public:
  CertificateContext(X509Pointer certificate, std::string filePath, bool hasPrivateKey);

  X509* Certificate() const { return certificate_.get(); }
  const std::string& FilePath() const { return filePath_; }
  const std::vector<unsigned char>& KeyIdentifier() const { return keyIdentifier_; }
  // True when the file holds a private key (possibly protected by a password).
  bool HasPrivateKey() const { return hasPrivateKey_; }

  // The private key of this certificate from its file; `password` (UTF-8)
  // opens a protected file. Null, with the reason in `error`, when the file
  // holds no key of this certificate or the password does not open it.
  EVPKeyPointer ReadPrivateKey(std::string_view password, std::string& error) const;

private:
  X509Pointer certificate_;
  std::string filePath_;
  std::vector<unsigned char> keyIdentifier_;
  bool hasPrivateKey_;
};

class CertificateStore {
public:
  // The store `name` of the location, or null when there is none (a name that
  // is not a single folder name, a machine store that does not exist or that
  // the user could change).
  static std::unique_ptr<CertificateStore> OpenSystemStore(CertificateStoreLocation location,
                                                           std::u16string_view name);

  // The certificates read when the store was opened, in file name order.
  const std::vector<std::unique_ptr<CertificateContext>>& Certificates() const {
    return certificates_;
  }
  // True for stores the programs never write (the machine's).
  bool IsReadOnly() const { return readOnly_; }

  // The first certificate whose key identifier is `id`, also looking into the
  // protected PKCS#12 files that `password` (UTF-8, when not empty) opens.
  // The result is a copy that stays valid after the store is gone.
  std::unique_ptr<CertificateContext> FindByKeyIdentifier(const unsigned char* id,
                                                          std::size_t length,
                                                          std::string_view password) const;

private:
  CertificateStore() = default;
  void ReadFolder(const std::string& folder);
  void ReadFile(const std::string& path);

  std::vector<std::unique_ptr<CertificateContext>> certificates_;
  std::vector<std::string> lockedFiles_;  // PKCS#12 files that need a password
  bool readOnly_ = false;
};

// Calls `visit` with the name of every store of the location until it answers
// false: for the current user "MY" and every store folder; for the machine
// "Root", "CA" and every store folder of the system.
void EnumSystemCertificateStores(CertificateStoreLocation location,
                                 const std::function<bool(std::u16string_view)>& visit);

// "$XDG_CONFIG_HOME/tesloom/certificates" (~/.config when the variable is
// unset); empty when no home folder is known.
std::string CurrentUserCertificatesFolder();
// The folder of the machine's named stores, "/etc/tesloom/certificates"
// unless UseSystemCertificatesFolder chose another folder and the user id
// that must own it (tests use a temporary folder of their own).
std::string SystemCertificatesFolder();
void UseSystemCertificatesFolder(std::string folder, unsigned owner = 0);
// The file of the system's trusted CA certificates.
std::string SystemCABundlePath();

}  // namespace platform
