#pragma once
// Writing a generated document so that its target is never left half-written,
// and the text check done before such a write (the path checks are in
// foundation/PathUtils.h).

#include <string>
#include <string_view>

// Writes `data` over `targetPath` through platform::ReplacementFile (see there
// for links, devices, modes and owners). True when the target holds the data.
// On failure `errorText` gets the reason (or "Unable to resolve the output
// path." for an empty path), no temporary file is left behind and the target
// is unchanged.
bool WriteFileSafely(const std::u16string& targetPath, std::string_view data,
                     std::u16string& errorText);

// True when `bytes` is not empty, shorter than 2^31 bytes and strictly
// well-formed UTF-8.
bool IsValidUTF8(std::string_view bytes);
