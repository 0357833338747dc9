/*
 * Reads certificate files from named folders into memory and finds a certificate, and on request
 * its private key, by key identifier. Opening a store checks the name, picks the folder or the CA
 * bundle, and passes one file after another to ReadFile, which tells PEM, PKCS#12 and DER apart.
 * PKCS#12 files that do not open without a password are only remembered by path, and
 * FindByKeyIdentifier tries them again once it has one. Keys are not kept: a context holds a flag
 * and the path, and ReadPrivateKey reads the file anew. The machine folder and its owner are
 * process-wide state behind one mutex.
 */
#include "platform/CertificateStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/UserFolders.h"

namespace platform {

namespace {

// Larger files are no certificate files (the system bundle is a few hundred KB).
constexpr std::uintmax_t kMaxCertificateFileBytes = 16u * 1024 * 1024;
constexpr const char* kDefaultSystemFolder = "/etc/tesloom/certificates";

struct BIODeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PKCS12Deleter {
  void operator()(PKCS12* p12) const { PKCS12_free(p12); }
};
using BIOPointer = std::unique_ptr<BIO, BIODeleter>;
using PKCS12Pointer = std::unique_ptr<PKCS12, PKCS12Deleter>;

// The folder and the user id that must own it belong together, so the mutex guards both as a pair.
// Owner 0 is root.
struct SystemFolderSetting {
  std::mutex mutex;
  std::string folder = kDefaultSystemFolder;
  unsigned owner = 0;
};

// A function-local static is built on first use, and C++ makes that initialization happen once
// even when several threads arrive together.
SystemFolderSetting& SystemFolder() {
  static SystemFolderSetting setting;
  return setting;
}

// Store names are folder names: UTF-16 in, UTF-8 on disk. Ill-formed text
// (a lone surrogate, bytes that are no UTF-8) gives no name.
bool Utf16ToFolderName(std::u16string_view text, std::string& name) {
  // The conversion through std::filesystem::path throws on ill-formed text. Catching it here turns
  // a bad name into a plain false, which OpenSystemStore answers with a null store.
  try {
    name = std::filesystem::path(std::u16string(text)).string();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool FolderNameToUtf16(const std::filesystem::path& folder, std::u16string& name) {
  try {
    name = folder.filename().u16string();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Folds A to Z only, independent of the locale: 'M' (77) becomes 'm' (109), while bytes of
// multi-byte UTF-8 characters must match exactly. The size test comes first because std::equal
// reads as many characters from `b` as `a` has.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// A store name must name one folder: no separators, no "." or "..".
bool IsPlainStoreName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the set of refused characters; built from the bare
  // literal, the view would end before it. A NUL inside a name would cut the path short when it
  // reaches the system calls.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The folder `name` below `base`: the exact name, else the first (in name
// order) whose name differs only in ASCII case; empty when there is none.
std::string FindStoreFolder(const std::string& base, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exact = fs::path(base) / name;
  // An exact match wins without a directory walk, so folders "MY" and "my" can both be reached by
  // their own spelling.
  if (fs::is_directory(exact, ec)) return exact.string();
  std::vector<std::string> candidates;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string entryName = entry.path().filename().string();
    if (EqualIgnoringAsciiCase(entryName, name) && entry.is_directory(ec)) {
      candidates.push_back(entry.path().string());
    }
  }
  if (candidates.empty()) return {};
  // Directory order is unspecified, so sorting makes the choice repeatable. With "my" and "My" on
  // disk, a request for "MY" gets "My", because upper case sorts first in byte order.
  std::sort(candidates.begin(), candidates.end());
  return candidates.front();
}

// True when nobody but `owner` may change the file or folder at `path`.
bool BelongsOnlyTo(const std::string& path, unsigned owner) {
  // A path that cannot be examined counts as not belonging to the owner. With the right owner,
  // mode 0644 passes, while 0664 fails because its group write bit (0020) is set.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return info.st_uid == owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Gives the last extension with its dot, so "Leaf.PEM" yields ".pem". A file named just ".pem" has
// no extension by the rules of std::filesystem and yields an empty string.
std::string LowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return extension;
}

bool IsPKCS12Extension(const std::string& extension) {
  return extension == ".p12" || extension == ".pfx";
}

bool IsCertificateFileExtension(const std::string& extension) {
  return extension == ".pem" || extension == ".crt" || extension == ".cer" ||
         IsPKCS12Extension(extension);
}

// Checks the size before reading, so an oversized file is refused without being loaded. The limit
// also keeps the later casts of the size to int and long in range: 16 MiB is 16,777,216.
bool ReadFileBytes(const std::string& path, std::string& bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxCertificateFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The BIO reads straight from `bytes` without copying them, so the string must outlive the BIO and
// stay unchanged meanwhile.
BIOPointer MemoryBIO(const std::string& bytes) {
  return BIOPointer(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The content decides, not the extension: PEM text in a ".pfx" file is still read as PEM.
bool IsPEM(const std::string& bytes) {
  return bytes.find("-----BEGIN ") != std::string::npos;
}

// The password callback of OpenSSL's PEM readers: hands over the password
// given, or refuses (0) when none was given, so a protected key never prompts.
int PasswordCallback(char* buffer, int size, int, void* data) {
  // `data` is the address of the string_view that ReadPEMPrivateKeys passes along. The length
  // travels in the return value, so no terminating NUL is written.
  const auto* password = static_cast<const std::string_view*>(data);
  if (!password || password->empty() || password->size() > static_cast<std::size_t>(size)) return 0;
  std::copy(password->begin(), password->end(), buffer);
  return static_cast<int>(password->size());
}

// The private keys of a PEM text, one per key block, each decrypted with
// `password` when it is protected. Blocks are taken one by one, so a block
// that does not decode never stops the walk. `protectedKeys` counts the key
// blocks that did not open.
std::vector<EVPKeyPointer> ReadPEMPrivateKeys(const std::string& bytes, std::string_view password,
                                              int& protectedKeys) {
  std::vector<EVPKeyPointer> keys;
  protectedKeys = 0;
  BIOPointer bio = MemoryBIO(bytes);
  while (bio) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    // The end of the text also ends up here, as a failed read that leaves an entry in OpenSSL's
    // error queue; the clearing after the loop removes it.
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) break;
    const std::string blockName = name ? name : "";
    // Matches by suffix, since the block name varies with the key format: "RSA PRIVATE KEY" has 15
    // characters and is compared from position 4. "PRIVATE KEY" itself is exactly 11 long, and
    // certificate blocks fall through.
    if (blockName.size() >= 11 &&
        blockName.compare(blockName.size() - 11, 11, "PRIVATE KEY") == 0) {
      // The block alone, written back as PEM, for OpenSSL's key reader.
      BIOPointer block(BIO_new(BIO_s_mem()));
      if (block && PEM_write_bio(block.get(), name, header, data, length) > 0) {
        EVPKeyPointer key(PEM_read_bio_PrivateKey(block.get(), nullptr, PasswordCallback,
                                                  const_cast<std::string_view*>(&password)));
        if (key) {
          keys.push_back(std::move(key));
        } else {
          ++protectedKeys;
        }
      }
    }
    // PEM_read_bio allocates these three for the caller, so they are released on each pass,
    // whether or not the block was a key.
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
  ERR_clear_error();
  return keys;
}

PKCS12Pointer ReadPKCS12(const std::string& bytes) {
  BIOPointer bio = MemoryBIO(bytes);
  return PKCS12Pointer(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
}

// The password that opens `p12`: "" or none for an unprotected file, else
// `password`; false when neither does.
bool PKCS12Password(PKCS12* p12, std::string_view password, std::string& opened) {
  // Without a MAC there is nothing to test a password against, so the file is reported as opening
  // with the empty one and ParsePKCS12 finds out whether that holds.
  if (!PKCS12_mac_present(p12)) {
    opened.clear();
    return true;
  }
  // An unprotected file is made with the empty password or with none.
  if (PKCS12_verify_mac(p12, "", 0) == 1 || PKCS12_verify_mac(p12, nullptr, 0) == 1) {
    opened.clear();
    return true;
  }
  if (!password.empty()) {
    // A string_view need not end in a NUL, so the password is copied into a string before its
    // pointer goes to OpenSSL.
    const std::string candidate(password);
    if (PKCS12_verify_mac(p12, candidate.c_str(), static_cast<int>(candidate.size())) == 1) {
      opened = candidate;
      return true;
    }
  }
  ERR_clear_error();
  return false;
}

// What one PKCS#12 file holds. Key and certificate may each be null after a successful parse, so
// callers test them before use.
struct PKCS12Content {
  EVPKeyPointer key;
  X509Pointer certificate;
  std::vector<X509Pointer> others;
};

// Expects the password that PKCS12Password settled on. An empty one covers both kinds of
// unprotected file, because PKCS12_parse then tries the empty password and none at all.
bool ParsePKCS12(PKCS12* p12, const std::string& password, PKCS12Content& content) {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  if (PKCS12_parse(p12, password.c_str(), &key, &certificate, &others) != 1) {
    ERR_clear_error();
    return false;
  }
  content.key.reset(key);
  content.certificate.reset(certificate);
  // Without further certificates `others` may be null; sk_X509_num then gives -1 and the loop does
  // not run.
  for (int i = 0; i < sk_X509_num(others); ++i)
    content.others.emplace_back(sk_X509_value(others, i));
  // Frees the stack alone. Its certificates now belong to `content.others`, so freeing them along
  // with the stack would release them twice.
  sk_X509_free(others);
  return true;
}

}  // namespace

std::vector<unsigned char> CertificateKeyIdentifier(const X509* certificate) {
  // A null certificate gives an empty identifier, the same answer as a failed digest.
  // FindByKeyIdentifier refuses empty identifiers, so such certificates are not matched by
  // accident.
  if (!certificate) return {};
  int critical = 0;
  auto* extension = static_cast<ASN1_OCTET_STRING*>(
      X509_get_ext_d2i(certificate, NID_subject_key_identifier, &critical, nullptr));
  if (extension) {
    // The bytes are copied out before the decoded extension is freed, because the data pointer
    // refers into it.
    std::vector<unsigned char> id(ASN1_STRING_get0_data(extension),
                                  ASN1_STRING_get0_data(extension) + ASN1_STRING_length(extension));
    ASN1_OCTET_STRING_free(extension);
    return id;
  }
  ERR_clear_error();
  // Reached when the extension is absent or does not decode. The SHA-1 digest fills the 20 bytes
  // reserved here.
  std::vector<unsigned char> digest(SHA_DIGEST_LENGTH);
  unsigned int length = 0;
  if (X509_pubkey_digest(certificate, EVP_sha1(), digest.data(), &length) != 1) {
    ERR_clear_error();
    return {};
  }
  digest.resize(length);
  return digest;
}

// The identifier is computed from the member `certificate_`, as the parameter has been moved from
// by then. This relies on `certificate_` being declared before `keyIdentifier_`, since members are
// initialized in declaration order.
CertificateContext::CertificateContext(X509Pointer certificate, std::string filePath,
                                       bool hasPrivateKey)
    : certificate_(std::move(certificate)),
      filePath_(std::move(filePath)),
      keyIdentifier_(CertificateKeyIdentifier(certificate_.get())),
      hasPrivateKey_(hasPrivateKey) {}

// Reads the file again on each call and returns a key only if it matches this certificate, so a
// file holding several keys gives the right one. A file changed or removed since the store was
// opened shows up here as an error.
EVPKeyPointer CertificateContext::ReadPrivateKey(std::string_view password,
                                                 std::string& error) const {
  std::string bytes;
  if (!ReadFileBytes(filePath_, bytes)) {
    error = "The certificate file " + filePath_ + " cannot be read.";
    return nullptr;
  }
  ERR_clear_error();
  if (IsPEM(bytes)) {
    int protectedKeys = 0;
    // The call fills `protectedKeys` before the first pass, so the count is complete when the
    // messages below are chosen. A file with one foreign open key and one locked key counts 1 and
    // is reported as a password matter, not as a missing key.
    for (EVPKeyPointer& key : ReadPEMPrivateKeys(bytes, password, protectedKeys)) {
      if (X509_check_private_key(certificate_.get(), key.get()) == 1) return std::move(key);
    }
    ERR_clear_error();
    if (protectedKeys == 0) {
      error = "The file " + filePath_ + " holds no private key of this certificate.";
    } else if (password.empty()) {
      error = "The private key in " + filePath_ + " is protected by a password.";
    } else {
      error = "The password does not open the private key in " + filePath_ + ".";
    }
    return nullptr;
  }
  PKCS12Pointer p12 = ReadPKCS12(bytes);
  std::string opened;
  PKCS12Content content;
  if (!p12) {
    ERR_clear_error();
    error = "The file " + filePath_ + " holds no private key of this certificate.";
    return nullptr;
  }
  // The order matters: `opened` is set by the first call and used by the second. Both kinds of
  // failure give the same message, chosen only by whether the caller supplied a password.
  if (!PKCS12Password(p12.get(), password, opened) || !ParsePKCS12(p12.get(), opened, content)) {
    error = password.empty() ? "The file " + filePath_ + " is protected by a password."
                             : "The password does not open " + filePath_ + ".";
    return nullptr;
  }
  if (content.key && X509_check_private_key(certificate_.get(), content.key.get()) == 1) {
    return std::move(content.key);
  }
  ERR_clear_error();
  error = "The file " + filePath_ + " holds no private key of this certificate.";
  return nullptr;
}

std::unique_ptr<CertificateStore> CertificateStore::OpenSystemStore(
    CertificateStoreLocation location, std::u16string_view name) {
  std::string narrow;
  if (!Utf16ToFolderName(name, narrow) || !IsPlainStoreName(narrow)) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<CertificateStore> store(new CertificateStore);
  if (location == CertificateStoreLocation::LocalMachine) {
    store->readOnly_ = true;
    // Both names read the same bundle and bypass the machine folder, so folders called "Root" or
    // "CA" there are not consulted. An unreadable bundle gives an empty store rather than null.
    if (EqualIgnoringAsciiCase(narrow, "Root") || EqualIgnoringAsciiCase(narrow, "CA")) {
      store->ReadFile(SystemCABundlePath());
      return store;
    }
    std::string base;
    unsigned owner = 0;
    {
      // Folder and owner are copied under one lock, so they come from the same setting; the lock
      // is gone before the disk is touched.
      SystemFolderSetting& setting = SystemFolder();
      std::lock_guard<std::mutex> lock(setting.mutex);
      base = setting.folder;
      owner = setting.owner;
    }
    const std::string folder = FindStoreFolder(base, narrow);
    // Machine stores hold what the administrator trusts: a folder that some
    // other user could change is no machine store.
    if (folder.empty() || !BelongsOnlyTo(base, owner) || !BelongsOnlyTo(folder, owner)) {
      return nullptr;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      files.push_back(entry.path().string());
    // Sorting fixes the order of the certificates, and with it which one FindByKeyIdentifier
    // returns when two files hold the same identifier.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      // A file that fails the ownership test is left out, and the others are still read.
      if (BelongsOnlyTo(file, owner)) store->ReadFile(file);
    }
    return store;
  }
  const std::string base = CurrentUserCertificatesFolder();
  if (base.empty()) return nullptr;
  const std::string folder = FindStoreFolder(base, narrow);
  // Unlike a machine store, a missing folder is no failure here: the store is returned empty.
  if (!folder.empty()) store->ReadFolder(folder);
  return store;
}

void CertificateStore::ReadFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) ReadFile(file);
}

void CertificateStore::ReadFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string extension = LowerExtension(path);
  // The bundle is read whatever its name; store folders only by extension.
  if (path != SystemCABundlePath() && !IsCertificateFileExtension(extension)) return;
  // Subfolders are dropped here, so a store folder is read one level deep even though its whole
  // listing is passed in.
  if (!fs::is_regular_file(path, ec)) return;
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return;
  ERR_clear_error();
  if (IsPKCS12Extension(extension) && !IsPEM(bytes)) {
    PKCS12Pointer p12 = ReadPKCS12(bytes);
    std::string opened;
    PKCS12Content content;
    if (!p12) {
      ERR_clear_error();
      return;
    }
    if (!PKCS12Password(p12.get(), {}, opened) || !ParsePKCS12(p12.get(), opened, content)) {
      // Only the path is kept. FindByKeyIdentifier opens the file again when it is given a
      // password; until then Certificates() does not show its contents.
      lockedFiles_.push_back(path);
      return;
    }
    if (content.certificate) {
      // The flag is set only if the key really belongs to the certificate. The file's further
      // certificates are added with false.
      const bool withKey =
          content.key && X509_check_private_key(content.certificate.get(), content.key.get()) == 1;
      certificates_.push_back(
          std::make_unique<CertificateContext>(std::move(content.certificate), path, withKey));
    }
    for (X509Pointer& other : content.others) {
      certificates_.push_back(std::make_unique<CertificateContext>(std::move(other), path, false));
    }
    ERR_clear_error();
    return;
  }
  if (!IsPEM(bytes)) {
    // d2i_X509 moves the pointer it is given past the bytes it consumed, hence a separate
    // variable. This DER form holds a single certificate and no key.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    X509Pointer certificate(d2i_X509(nullptr, &data, static_cast<long>(bytes.size())));
    if (certificate) {
      certificates_.push_back(
          std::make_unique<CertificateContext>(std::move(certificate), path, false));
    }
    ERR_clear_error();
    return;
  }
  // A PEM file: every certificate of it, and which of them the file's
  // unprotected private keys belong to. A protected key cannot be matched
  // without its password and is taken to belong to the first certificate,
  // the leaf by convention.
  std::vector<X509Pointer> certificates;
  {
    BIOPointer bio = MemoryBIO(bytes);
    while (bio) {
      X509Pointer certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
      if (!certificate) break;
      certificates.push_back(std::move(certificate));
    }
  }
  ERR_clear_error();
  std::vector<bool> withKey(certificates.size(), false);
  if (!certificates.empty()) {
    int protectedKeys = 0;
    for (const EVPKeyPointer& key : ReadPEMPrivateKeys(bytes, {}, protectedKeys)) {
      // Goes through all certificates without stopping at a match, because two certificates may
      // share one key pair, as after a renewal.
      for (std::size_t i = 0; i < certificates.size(); ++i) {
        if (X509_check_private_key(certificates[i].get(), key.get()) == 1) withKey[i] = true;
      }
    }
    // The guess applies only if no open key matched. With a leaf, an intermediate and one locked
    // key, {false, false} becomes {true, false}.
    if (protectedKeys > 0 && std::find(withKey.begin(), withKey.end(), true) == withKey.end()) {
      withKey[0] = true;
    }
  }
  ERR_clear_error();
  for (std::size_t i = 0; i < certificates.size(); ++i) {
    certificates_.push_back(
        std::make_unique<CertificateContext>(std::move(certificates[i]), path, withKey[i]));
  }
}

std::unique_ptr<CertificateContext> CertificateStore::FindByKeyIdentifier(
    const unsigned char* id, std::size_t length, std::string_view password) const {
  if (!id || length == 0) return nullptr;
  const std::vector<unsigned char> wanted(id, id + length);
  auto copyOf = [](const CertificateContext& found) {
    // The "copy" shares the X509 object. Taking a reference first gives the new owner one of its
    // own to release; otherwise the store and the result would both free the same one.
    X509_up_ref(found.Certificate());
    return std::make_unique<CertificateContext>(X509Pointer(found.Certificate()), found.FilePath(),
                                                found.HasPrivateKey());
  };
  for (const auto& certificate : certificates_) {
    if (certificate->KeyIdentifier() == wanted) return copyOf(*certificate);
  }
  if (password.empty()) return nullptr;
  // The files are read and decrypted anew on each search and their certificates are not added to
  // the store. Files that this password does not open are passed over.
  for (const std::string& path : lockedFiles_) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) continue;
    PKCS12Pointer p12 = ReadPKCS12(bytes);
    std::string opened;
    PKCS12Content content;
    if (!p12 || !PKCS12Password(p12.get(), password, opened) ||
        !ParsePKCS12(p12.get(), opened, content)) {
      ERR_clear_error();
      continue;
    }
    if (content.certificate && CertificateKeyIdentifier(content.certificate.get()) == wanted) {
      const bool withKey =
          content.key && X509_check_private_key(content.certificate.get(), content.key.get()) == 1;
      ERR_clear_error();
      return std::make_unique<CertificateContext>(std::move(content.certificate), path, withKey);
    }
    for (X509Pointer& other : content.others) {
      if (CertificateKeyIdentifier(other.get()) == wanted) {
        return std::make_unique<CertificateContext>(std::move(other), path, false);
      }
    }
  }
  return nullptr;
}

void EnumSystemCertificateStores(CertificateStoreLocation location,
                                 const std::function<bool(std::u16string_view)>& visit) {
  std::vector<std::u16string> fixed;
  std::string base;
  if (location == CertificateStoreLocation::CurrentUser) {
    fixed = {u"MY"};
    base = CurrentUserCertificatesFolder();
  } else {
    fixed = {u"Root", u"CA"};
    base = SystemCertificatesFolder();
  }
  // The fixed names are reported whether or not a folder exists for them, before the folders found
  // on disk.
  for (const std::u16string& name : fixed) {
    if (!visit(name)) return;
  }
  if (base.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::u16string> names;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    std::u16string name;
    if (!entry.is_directory(ec) || !FolderNameToUtf16(entry.path(), name)) continue;
    // A folder "my" is the store "MY" already reported, so it is not listed twice. Narrowing the
    // fixed names character by character works because they are plain ASCII.
    const bool isFixed = std::any_of(fixed.begin(), fixed.end(), [&](const std::u16string& f) {
      return EqualIgnoringAsciiCase(entry.path().filename().string(),
                                    std::string(f.begin(), f.end()));
    });
    if (!isFixed) names.push_back(name);
  }
  // Names are gathered and sorted before the first visit, so the order is repeatable and `visit`
  // does not run in the middle of the directory walk.
  std::sort(names.begin(), names.end());
  for (const std::u16string& name : names) {
    if (!visit(name)) return;
  }
}

std::string CurrentUserCertificatesFolder() {
  const std::string config = GetConfigHomeFolder();
  if (config.empty()) return {};
  return config + (config.back() == '/' ? "" : "/") + "tesloom/certificates";
}

std::string SystemCertificatesFolder() {
  SystemFolderSetting& setting = SystemFolder();
  std::lock_guard<std::mutex> lock(setting.mutex);
  return setting.folder;
}

void UseSystemCertificatesFolder(std::string folder, unsigned owner) {
  // Both values change under one lock, so a store being opened at the same time cannot pair the
  // new folder with the old owner. Stores already open keep what they have read.
  SystemFolderSetting& setting = SystemFolder();
  std::lock_guard<std::mutex> lock(setting.mutex);
  setting.folder = std::move(folder);
  setting.owner = owner;
}

std::string SystemCABundlePath() {
  if (const char* file = std::getenv(X509_get_default_cert_file_env())) {
    // A variable that is set but empty counts as unset. The environment is consulted on each call,
    // so the result can change while the program runs.
    if (*file) return file;
  }
  return X509_get_default_cert_file();
}

}  // namespace platform
