/*
 * Lookups search a list held in memory, which LoadCertificates refills from the current user's
 * registry key.
 */
#include "console/ConsoleTaskEngine.h"

#include "foundation/TextCase.h"
#include "platform/UserRegistry.h"

std::unique_ptr<platform::CertificateContext> LConsoleTaskEngine::FindSigningCertificate(
    std::u16string_view title) {
  for (const LCertificateID& entry : certificates_) {
    // The first match ends the search, so a later entry with the same title is not tried.
    if (EqualsNoCase(entry.Title, title)) return entry.FindCertificate();
  }
  return nullptr;
}

void LConsoleTaskEngine::LoadCertificates() {
  certificates_.clear();
  auto key = platform::RegistryKey::Open(platform::UserRegistry::ForCurrentUser(),
                                         kCertificatesRegistryKey);
  if (key) certificates_.Load(*key);
}
