/*
 * Derives attribute bits from a file's type, its owner-write permission and its name;
 * GetFileAttributesOf looks up the status and leaves the bits to FileAttributesFromStatus.
 */
#include "foundation/FileAttributes.h"

#include <system_error>

std::uint32_t FileAttributesFromStatus(const std::filesystem::path& path,
                                       const std::filesystem::file_status& status) {
  namespace fs = std::filesystem;
  std::uint32_t attributes = 0;
  switch (status.type()) {
    case fs::file_type::directory:
      attributes = kFileAttributeDirectory;
      break;
    case fs::file_type::regular:
      attributes = kFileAttributeArchive;
      break;
    case fs::file_type::not_found:
    case fs::file_type::none:
      return kInvalidFileAttributes;
    default:
      break;
  }
  // The bits add up: a regular file .profile without owner write gets 0x20 | 0x1 | 0x2 = 0x23.
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
    attributes |= kFileAttributeReadOnly;
  const std::string name = path.filename().string();
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    attributes |= kFileAttributeHidden;
  return attributes;
}

std::uint32_t GetFileAttributesOf(const std::filesystem::path& path) {
  std::error_code error;
  // Follows a link for type and permissions, while the hidden bit comes from the link's own name
  // in `path`.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return kInvalidFileAttributes;
  return FileAttributesFromStatus(path, status);
}
