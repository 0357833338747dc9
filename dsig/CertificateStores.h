#pragma once
// Store paths of the certificate list and the stores they open.
//
//   "[Current user]\NAME", a bare "NAME"   the user's store NAME
//   "[Local machine]\NAME"                 the machine's store NAME, read only
//
// The prefixes count only at the very start of the path; a path holding one
// elsewhere is a bare name (which, holding a '\', opens no store).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CertificateStore.h"

inline constexpr std::u16string_view kCurrentUserStorePrefix = u"[Current user]\\";
inline constexpr std::u16string_view kLocalMachineStorePrefix = u"[Local machine]\\";

// The store of a store path, or null. A machine store that does not exist is
// null: it never falls back to a user store of the same name, so a folder the
// user can write never stands in for what the machine trusts. Opening creates
// nothing.
std::unique_ptr<platform::CertificateStore> OpenCertificateStoreByPath(std::u16string_view path);

// What EnumCertificateStores is told: the location being listed and the list
// it adds to.
struct LEnumCertificateStoresContext {
  platform::CertificateStoreLocation location = platform::CertificateStoreLocation::CurrentUser;
  std::vector<std::u16string>* stores = nullptr;
};

// Called once per store of the listed location: appends the store's path (the
// location's prefix and the name) and answers true so that listing goes on.
bool EnumCertificateStores(std::u16string_view storeName, LEnumCertificateStoresContext& context);

// The paths of every store, the current user's first and the machine's second.
std::vector<std::u16string> ListCertificateStorePaths();
