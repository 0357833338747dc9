/*
 * Wraps the registry's query and set calls so that callers get a plain bool instead of a status.
 * The readers assign `out` only on success, so a default put there beforehand survives a missing
 * value. The flag reader and the write-if-missing functions build on the string and number readers
 * and share their idea of missing: a value of another type counts as absent.
 */
#include "foundation/RegistryValues.h"

#include "foundation/TextCase.h"

using platform::RegistryKey;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::RegistryValueType;

bool ReadRegistryString(const RegistryKey& key, std::u16string_view name, std::u16string& out) {
  RegistryValue value;
  if (key.Query(name, value) != RegistryStatus::Ok || !value.IsText()) return false;
  // The cut comes before the text is handed out, so a value that begins with a zero character
  // reads as empty and WriteRegistryStringIfMissing then writes over it.
  const std::size_t zero = value.text.find(u'\0');
  if (zero != std::u16string::npos) value.text.resize(zero);
  out = std::move(value.text);
  return true;
}

bool ReadRegistryDWord(const RegistryKey& key, std::u16string_view name, std::uint32_t& out) {
  RegistryValue value;
  if (key.Query(name, value) != RegistryStatus::Ok || value.type != RegistryValueType::DWord)
    return false;
  out = value.number;
  return true;
}

bool ReadRegistryBool(const RegistryKey& key, std::u16string_view name, bool& out) {
  std::uint32_t number = 0;
  if (!ReadRegistryDWord(key, name, number)) return false;
  out = number != 0;
  return true;
}

bool WriteRegistryBool(const RegistryKey& key, std::u16string_view name, bool value) {
  return key.SetDWord(name, value ? 1 : 0) == RegistryStatus::Ok;
}

bool DeleteRegistryKeyTree(const RegistryKey& key, std::u16string_view name) {
  const RegistryStatus status = key.DeleteSubKey(name);
  return status == RegistryStatus::Ok || status == RegistryStatus::NotFound;
}

bool WriteRegistryStringIfMissing(const RegistryKey& key, std::u16string_view name,
                                  std::u16string_view text) {
  std::u16string present;
  if (ReadRegistryString(key, name, present) && !present.empty()) return true;
  return key.SetString(name, text) == RegistryStatus::Ok;
}

bool WriteRegistryDWordIfMissing(const RegistryKey& key, std::u16string_view name,
                                 std::uint32_t number) {
  std::uint32_t present = 0;
  // A stored 0 counts as present and is kept, unlike an empty string in
  // WriteRegistryStringIfMissing.
  if (ReadRegistryDWord(key, name, present)) return true;
  return key.SetDWord(name, number) == RegistryStatus::Ok;
}

bool AddFolderToUserPath(std::u16string_view folder) {
  auto key = RegistryKey::Create(platform::UserRegistry::ForCurrentUser(), u"Environment");
  if (!key) return false;
  std::u16string path;
  ReadRegistryString(*key, u"Path", path);  // a missing value counts as empty
  // The added colons let the first and last entries match like those in the middle: "/a:/b" is
  // searched as ":/a:/b:".
  const std::u16string entries = LowerCaseText(u":" + path + u":");
  const std::u16string wanted = LowerCaseText(folder);
  // Whole entries only: "/opt/tool/bin" is not there because "/old/opt/tool/bin" is.
  if (entries.find(u":" + wanted + u":") != std::u16string::npos ||
      entries.find(u":" + wanted + u"/:") != std::u16string::npos)
    return true;
  // The lower-cased copies serve the comparison only; what is stored keeps the case of `folder`
  // and of the old entries.
  std::u16string updated(folder);
  if (!path.empty()) updated += u":" + path;
  // Nothing on Linux listens for a change of this value, so there is no one
  // to tell about it.
  return key->SetExpandString(u"Path", updated) == RegistryStatus::Ok;
}
