#pragma once
// File attributes in the form the file records, the walker and the listing
// XML work with. Linux keeps no such bits; they are derived from the file's
// type, permissions and name:
//   a folder is kFileAttributeDirectory;
//   a regular file is kFileAttributeArchive, as every file written on the
//   other system is until a backup clears the bit;
//   a file or folder the owner may not write is also kFileAttributeReadOnly;
//   a name starting with '.' is also kFileAttributeHidden.
// Devices, FIFOs and sockets get none of the file bits, so the walks that
// process files never offer them.

#include <cstdint>
#include <filesystem>

inline constexpr std::uint32_t kFileAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kFileAttributeHidden = 0x2;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// The attributes of the file at `path` (symbolic links followed);
// kInvalidFileAttributes when it does not exist or cannot be examined.
std::uint32_t GetFileAttributesOf(const std::filesystem::path& path);
// The same from a status that is already known.
std::uint32_t FileAttributesFromStatus(const std::filesystem::path& path,
                                       const std::filesystem::file_status& status);
