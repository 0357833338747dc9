#pragma once
// Writing a generated document so that its target is never left half-written,
// and the small path and text checks done before such a write.

#include <string>
#include <string_view>

// Writes `data` over `targetPath` through platform::ReplacementFile (see there
// for links, devices, modes and owners). True when the target holds the data.
// On failure `errorText` gets the reason (or "Unable to resolve the output
// path." for an empty path), no temporary file is left behind and the target
// is unchanged.
bool WriteFileSafely(const std::u16string& targetPath, std::string_view data,
                     std::u16string& errorText);

// The absolute, lexically normalised form of `path` (relative paths are taken
// against the current folder; the file need not exist). False for an empty
// path or when the current folder cannot be read.
bool GetFullPath(const std::u16string& path, std::u16string& fullPath);

// True when both paths name the same existing file (also through different
// names: links, "." and "..", relative and absolute forms).
bool IsSameFile(const std::u16string& first, const std::u16string& second);

// True when `bytes` is not empty, shorter than 2^31 bytes and strictly
// well-formed UTF-8.
bool IsValidUTF8(std::string_view bytes);
