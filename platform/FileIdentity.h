#pragma once
// Which file a path names and in which state: device, inode, kind, size and
// modification time. Two equal identities of one path mean the file was not
// replaced or written in between (as far as the file system can tell), so
// what was read from it still stands.

#include <cstdint>
#include <string_view>

namespace platform {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool regularFile = false;  // not a folder, device, FIFO or socket
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

// False when `path` (UTF-8) names nothing that can be looked at. Symbolic
// links are followed: the identity is that of the file read through them.
bool ReadFileIdentity(std::string_view path, FileIdentity& identity);

}  // namespace platform
