/*
 * Translates between store paths and the platform's pair of location and name. Listing puts the
 * location's prefix before each name, and opening strips it again, so a listed path can be passed
 * back to OpenCertificateStoreByPath.
 */
#include "dsig/CertificateStores.h"

using platform::CertificateStore;
using platform::CertificateStoreLocation;

std::unique_ptr<CertificateStore> OpenCertificateStoreByPath(std::u16string_view path) {
  // substr clips at the end of a shorter path, so the comparison just fails there. The match is
  // exact, including case; "[Local machine]\ROOT" opens the machine's store "ROOT".
  if (path.substr(0, kLocalMachineStorePrefix.size()) == kLocalMachineStorePrefix) {
    return CertificateStore::OpenSystemStore(CertificateStoreLocation::LocalMachine,
                                             path.substr(kLocalMachineStorePrefix.size()));
  }
  if (path.substr(0, kCurrentUserStorePrefix.size()) == kCurrentUserStorePrefix) {
    path.remove_prefix(kCurrentUserStorePrefix.size());
  }
  return CertificateStore::OpenSystemStore(CertificateStoreLocation::CurrentUser, path);
}

bool EnumCertificateStores(std::u16string_view storeName, LEnumCertificateStoresContext& context) {
  // Without a list to fill, false is returned before any path is built.
  if (!context.stores) return false;
  std::u16string path(context.location == CertificateStoreLocation::CurrentUser
                          ? kCurrentUserStorePrefix
                          : kLocalMachineStorePrefix);
  path += storeName;
  context.stores->push_back(std::move(path));
  return true;
}

std::vector<std::u16string> ListCertificateStorePaths() {
  std::vector<std::u16string> paths;
  for (const CertificateStoreLocation location :
       {CertificateStoreLocation::CurrentUser, CertificateStoreLocation::LocalMachine}) {
    LEnumCertificateStoresContext context{location, &paths};
    platform::EnumSystemCertificateStores(
        location, [&](std::u16string_view name) { return EnumCertificateStores(name, context); });
  }
  return paths;
}
