/*
 * Moves a file or folder into the user's trash by renaming it, after recording its origin in an
 * info file. MoveToTrash locates the trash folder, picks a name free in both subfolders, writes
 * the info file and then renames the item. The order matters because the info file claims the
 * name. When writing or renaming fails, the info file is removed again.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Path= of a ".trashinfo": the absolute path with every byte outside the
// unreserved set and '/' percent-encoded.
std::string EncodeTrashPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Taking the bytes as unsigned keeps the index c >> 4 from going negative: a space becomes %20,
  // the bytes C3 A9 become %C3%A9.
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace

std::string UserTrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored in favour of the folder under HOME.
  if (data && *data == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& path, std::string& error) {
  error.clear();
  std::error_code ec;
  const fs::path source = fs::absolute(fs::path(path), ec).lexically_normal();
  // symlink_status looks at a link itself, so a dangling link still counts as an item.
  if (ec || path.empty() || !fs::exists(fs::symlink_status(source, ec))) {
    error = "The item does not exist.";
    return false;
  }
  const fs::path trash(UserTrashFolder());
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  // These checks decide, because ec from the two calls above is overwritten.
  if (!fs::is_directory(trash / "files", ec) || !fs::is_directory(trash / "info", ec)) {
    error = "The trash folder cannot be created.";
    return false;
  }
  // The info file is created exclusively first: it reserves the name.
  std::string name = source.filename().string();
  const std::string stem = source.stem().string();
  const std::string extension = source.extension().string();
  int fd = -1;
  fs::path info;
  // For a.txt the names tried are a.txt, a.2.txt, a.3.txt and so on up to a.9999.txt.
  for (int n = 1; n < 10000; ++n) {
    info = trash / "info" / (name + ".trashinfo");
    fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An item in "files" without an info file also makes the name taken; rename could otherwise
    // replace it.
    if (fd >= 0 && !fs::exists(fs::symlink_status(trash / "files" / name, ec))) break;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(info.c_str());
      fd = -1;
    } else if (errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
    name = stem + "." + std::to_string(n + 1) + extension;
  }
  if (fd < 0) {
    error = "No free name in the trash.";
    return false;
  }
  const std::string text = "[Trash Info]\nPath=" + EncodeTrashPath(source.string()) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || std::rename(source.c_str(), (trash / "files" / name).c_str()) != 0) {
    // The message is built before unlink, which may change errno.
    error = written ? std::strerror(errno) : "The trash information cannot be written.";
    ::unlink(info.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
