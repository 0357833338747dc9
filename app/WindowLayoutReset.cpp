/*
 * Builds the registry path of the window layout from the company key and the application title,
 * and deletes that layout key when the setting asks for it.
 */
#include "app/WindowLayoutReset.h"

#include "foundation/LAppOptions.h"
#include "foundation/SettingsRegistry.h"
#include "platform/UserRegistry.h"

namespace {
// The title under which the window layout is kept, below the company key.
constexpr char16_t kApplicationTitle[] = u"Tesloom 7.4";
}  // namespace

std::u16string GetCompanyRegistryKey() {
  return std::u16string(u"brindlewick\\") + kProgramVersion;
}

std::u16string WindowLayoutRegistryKey() {
  return u"Software\\" + GetCompanyRegistryKey() + u"\\" + kApplicationTitle;
}

void DeleteSavedWindowLayoutWhenAsked(LAppOptions& options) {
  if (!options.DeleteUISettingsStartup) return;
  auto& store = platform::UserRegistry::ForCurrentUser();
  // The parent key is opened because the layout is removed from it by name, which leaves the other
  // keys of this program version in place.
  auto company = platform::RegistryKey::Open(store, u"Software\\" + GetCompanyRegistryKey());
  if (!company) {
    options.DeleteUISettingsStartup = false;
    return;
  }
  const platform::RegistryStatus status = company->DeleteSubKey(kApplicationTitle);
  if (status == platform::RegistryStatus::Ok || status == platform::RegistryStatus::NotFound)
    options.DeleteUISettingsStartup = false;
}
