/*
 * Keeps a list of certificate references in the registry and finds the certificate that an entry
 * stands for. Each entry has its own numbered subkey, and the numbers must run from 0 without a
 * gap, because Load stops at the first missing one. An IDLen of 0 marks an entry without an
 * identifier, for which FindCertificate returns null.
 */
#include "dsig/LCertificateID.h"

#include <algorithm>

#include "dsig/CertificateStores.h"
#include "foundation/RegistryValues.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

using platform::RegistryKey;
using platform::RegistryValue;
using platform::RegistryValueType;

std::u16string CertificateRegistryKeyName(int index) {
  // The number has at least two digits: 7 gives Certificate07, 100 gives Certificate100.
  return FormatText(u"Certificate%02d", index);
}

bool LCertificateID::SetKeyIdentifier(const std::vector<unsigned char>& id) {
  // An identifier that is too long is refused before anything changes, so the old one stays.
  if (id.size() > kMaxCertificateKeyIdentifier) return false;
  ID.fill(0);
  std::copy(id.begin(), id.end(), ID.begin());
  IDLen = static_cast<std::uint32_t>(id.size());
  return true;
}

std::unique_ptr<platform::CertificateContext> LCertificateID::FindCertificate(
    std::u16string_view password) const {
  if (IDLen == 0 || IDLen > kMaxCertificateKeyIdentifier) return nullptr;
  std::unique_ptr<platform::CertificateStore> store = OpenCertificateStoreByPath(Store);
  if (!store) return nullptr;
  return store->FindByKeyIdentifier(ID.data(), IDLen, Utf16ToUtf8(password));
}

void LCertificateID::ReadFromRegistry(const RegistryKey& key) {
  ReadRegistryString(key, u"Title", Title);
  ReadRegistryString(key, u"Store", Store);
  ReadRegistryString(key, u"Path", Path);
  // Reset first, so that a missing or mismatched identifier leaves the entry without one instead
  // of with that of an earlier read.
  IDLen = 0;
  std::uint32_t length = 0;
  RegistryValue id;
  // The stored identifier counts only when it is exactly IDLen bytes long and
  // IDLen fits the entry.
  if (ReadRegistryDWord(key, u"IDLen", length) && length <= kMaxCertificateKeyIdentifier &&
      length != 0 && key.Query(u"ID", id) == platform::RegistryStatus::Ok &&
      id.type == RegistryValueType::Binary && id.bytes.size() == length) {
    std::copy(id.bytes.begin(), id.bytes.end(), ID.begin());
    IDLen = length;
  }
  ReadRegistryBool(key, u"ShowOnToolbar", ShowOnToolbar);
}

void LCertificateID::WriteToRegistry(const RegistryKey& key) const {
  key.SetString(u"Title", Title);
  key.SetString(u"Store", Store);
  key.SetString(u"Path", Path);
  const std::uint32_t length = std::min(IDLen, kMaxCertificateKeyIdentifier);
  key.SetDWord(u"IDLen", length);
  // Nothing is written for an empty identifier; Save deletes the subkey beforehand, so no old ID
  // value remains beside a length of 0.
  if (length != 0)
    key.SetBinary(u"ID", std::vector<unsigned char>(ID.begin(), ID.begin() + length));
  WriteRegistryBool(key, u"ShowOnToolbar", ShowOnToolbar);
}

void LCertificatesCollection::Load(const RegistryKey& certificatesKey) {
  clear();
  for (int index = 0;; ++index) {
    std::unique_ptr<RegistryKey> sub =
        certificatesKey.OpenSubKey(CertificateRegistryKeyName(index));
    if (!sub) break;
    emplace_back().ReadFromRegistry(*sub);
  }
}

void LCertificatesCollection::Save(const RegistryKey& certificatesKey) const {
  int index = 0;
  for (const LCertificateID& entry : *this) {
    const std::u16string name = CertificateRegistryKeyName(index);
    DeleteRegistryKeyTree(certificatesKey, name);
    std::unique_ptr<RegistryKey> sub = certificatesKey.CreateSubKey(name);
    // The index is not advanced, so the next entry takes this number and no gap arises.
    if (!sub) continue;
    entry.WriteToRegistry(*sub);
    ++index;
  }
  // Removes what a longer list left behind: after saving three entries over five, Certificate03
  // and Certificate04 are deleted and the missing Certificate05 ends the loop.
  for (;; ++index) {
    const std::u16string name = CertificateRegistryKeyName(index);
    if (!certificatesKey.OpenSubKey(name)) break;
    if (!DeleteRegistryKeyTree(certificatesKey, name)) break;
  }
}
