#pragma once
// The user's list of signing certificates. Each entry has a title of the
// user's choice and names a certificate by the path of its store and its key
// identifier. The list is kept in the registry store under
// "Software\brindlewick\Certificates", one sub-key per entry ("Certificate00",
// "Certificate01", ...), and shared by both programs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CertificateStore.h"
#include "platform/UserRegistry.h"

// The key under the current user that holds the list.
inline constexpr std::u16string_view kCertificatesRegistryKey =
    u"Software\\brindlewick\\Certificates";

// The longest key identifier an entry keeps.
inline constexpr std::uint32_t kMaxCertificateKeyIdentifier = 256;

class LCertificateID {
public:
  std::u16string Title;
  // A store path: "[Current user]\NAME", "[Local machine]\NAME" or a bare NAME
  // (the current user's store); see OpenCertificateStoreByPath.
  std::u16string Store;
  std::array<unsigned char, kMaxCertificateKeyIdentifier> ID{};
  std::uint32_t IDLen = 0;  // bytes of ID in use, 0 to 256
  // Kept and copied with the entry; nothing else reads it.
  std::u16string Path;
  bool ShowOnToolbar = true;

  // Sets ID and IDLen; false (and nothing changed) for more than 256 bytes.
  bool SetKeyIdentifier(const std::vector<unsigned char>& id);

  // The certificate of the entry: the first one in its store whose key
  // identifier is the entry's, or null (no store, IDLen 0, no match).
  // `password` opens protected PKCS#12 files of the store.
  std::unique_ptr<platform::CertificateContext> FindCertificate(
      std::u16string_view password = {}) const;

  // Fills the entry from the values of one sub-key; absent values keep the
  // defaults, an unreadable key identifier leaves IDLen 0.
  void ReadFromRegistry(const platform::RegistryKey& key);
  void WriteToRegistry(const platform::RegistryKey& key) const;
};

// The entries in the order of the list, the toolbar and the registry sub-keys.
class LCertificatesCollection : public std::vector<LCertificateID> {
public:
  // Replaces the list by the entries of "Certificate00", "Certificate01", ...
  // up to the first number that has no sub-key.
  void Load(const platform::RegistryKey& certificatesKey);
  // Writes the list as "Certificate00", ... and removes the sub-keys numbered
  // beyond it that an earlier, longer list left behind. An entry whose
  // sub-key cannot be created is skipped; the next one takes its number.
  void Save(const platform::RegistryKey& certificatesKey) const;
};

// The name of the sub-key of the entry at `index`: "Certificate%02d".
std::u16string CertificateRegistryKeyName(int index);
