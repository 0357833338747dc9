/*
 * Takes one stat of a path and copies the fields that identify a file and its state into
 * fixed-width members.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include <string>

namespace platform {

bool ReadFileIdentity(std::string_view path, FileIdentity& identity) {
  struct stat info {};
  // A failure leaves `identity` untouched; the string copy supplies the terminating zero stat
  // needs.
  if (::stat(std::string(path).c_str(), &info) != 0) return false;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.regularFile = S_ISREG(info.st_mode);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return true;
}

}  // namespace platform
