#pragma once
// Reading and writing single values of the user registry (platform/UserRegistry.h),
// and the user's search path kept there.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/UserRegistry.h"

// The text of a string or expandable-string value, ending at its first zero
// character. False (and `out` unchanged) when the value is missing or of
// another type.
bool ReadRegistryString(const platform::RegistryKey& key, std::u16string_view name,
                        std::u16string& out);
// The number of a 32-bit value; false (and `out` unchanged) when the value is
// missing or of another type.
bool ReadRegistryDWord(const platform::RegistryKey& key, std::u16string_view name,
                       std::uint32_t& out);

// A 32-bit value read as a flag: true when not 0. False (and `out` unchanged)
// when the value is missing or of another type.
bool ReadRegistryBool(const platform::RegistryKey& key, std::u16string_view name, bool& out);
// Writes the flag as the 32-bit value 0 or 1.
bool WriteRegistryBool(const platform::RegistryKey& key, std::u16string_view name, bool value);
// Deletes the sub-key `name` of `key` with everything below it. True when it is
// gone afterwards, also when it was never there.
bool DeleteRegistryKeyTree(const platform::RegistryKey& key, std::u16string_view name);

// Writes `text` as a string value unless a non-empty string value is there;
// true when the value was there or the write succeeded.
bool WriteRegistryStringIfMissing(const platform::RegistryKey& key, std::u16string_view name,
                                  std::u16string_view text);
// Writes `number` as a 32-bit value unless one is there; true when the value
// was there or the write succeeded.
bool WriteRegistryDWordIfMissing(const platform::RegistryKey& key, std::u16string_view name,
                                 std::uint32_t number);

// Puts `folder` first in the "Path" value of the user registry's
// "Environment" key, unless it is already one of its ':'-separated entries
// (with or without a trailing '/', ignoring case). Only that stored value
// changes; the user's shell and environment are never touched. True when the
// folder is there afterwards.
bool AddFolderToUserPath(std::u16string_view folder);
