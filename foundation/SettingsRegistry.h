#pragma once
// The registry form of the settings: the versioned settings key, the older
// form of the options (read once when there is no options file yet), and the
// portable bootstrap, which writes default resource paths into the product key
// and puts the program folder on the user's stored search path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UserRegistry.h"

// The unversioned product key and the program version that names the settings key.
inline constexpr char16_t kProductRegistryKey[] = u"Software\\Tesloom";
inline constexpr char16_t kProgramVersion[] = u"7.4.0.34";

// The path of the settings key; start-up sets it (BuildVersionedRegistryKey of
// kProductRegistryKey) before anything reads it.
extern std::u16string SettingsRegistryKeyPath;

// `base`, a '\' unless it is empty or ends in one, and the program version;
// `base` alone when the version is blank.
std::u16string BuildVersionedRegistryKey(std::u16string_view base);
std::u16string BuildVersionedRegistryKey(std::u16string_view base, std::u16string_view version);

// Writes the bootstrap values that are missing into the product key, then
// puts `programFolder` on the stored search path (AddFolderToUserPath). The
// resource paths point into the program's resources folder
// (GetResourceFolderForProgram), the meta-schema paths into `schemasFolder`
// when it is given. True when the values are complete and the folder is on
// the search path.
bool WritePortableBootstrapSettings(std::u16string_view programFolder,
                                    std::u16string_view schemasFolder = {});

// Appends the "Value%02d" strings of the sub-key `name` to `list`, stopping at
// the first missing number; nothing when the sub-key is missing.
void ReadRegistryStringList(const platform::RegistryKey& key, std::vector<std::u16string>& list,
                            std::u16string_view name);
// Replaces `list` by the "Value%02d" numbers of the sub-key `name` when it exists.
void ReadRegistryIntList(const platform::RegistryKey& key, std::vector<std::int32_t>& list,
                         std::u16string_view name);

class LAppOptions;

// The start-up of the settings store: sets the settings key path (also into
// `options.RegistryKey`), runs the portable bootstrap for `programFolder`,
// loads the settings files, and when there is no options file but the older
// registry form counts, writes the options file from it at once. The
// meta-schema options then point into `schemasFolder` (the installation's
// "Schemas" folder) where they are empty or name a missing file
// (LAppOptions::UseSchemasFolder). False only when the write failed, with the
// reason in `message` when given.
bool StartSettingsStore(LAppOptions& options, std::u16string_view programFolder,
                        std::u16string_view schemasFolder = {}, std::u16string* message = nullptr);
