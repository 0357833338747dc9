/*
 * Creates files under names that were free and fills them, either at a path the caller gives or
 * under a unique name in a private folder. Both ways continue after partial writes, and a file
 * that cannot be filled or closed is unlinked again. PrivateTemporaryFile records what it made in
 * path_ and ownFolder_, from which Remove and RemovalPaths work.
 */
#include "platform/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/UserFolders.h"

namespace platform {
namespace {

bool Fail(int code, int* errorCode, std::string* errorText) {
  if (errorCode) *errorCode = code;
  if (errorText) *errorText = std::strerror(code);
  return false;
}

// A folder that only the user can enter, created when missing.
bool EnsurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // mkdir also lets an entry that already exists through, so the checks here decide. lstat does
  // not follow a symbolic link, which therefore fails S_ISDIR; a mode of 0750 leaves 050 under the
  // mask 077 and is refused.
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO gives the caller a reason to report.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool PrivateTemporaryFile::Create(const std::string& stem, const std::string& extension,
                                  std::string_view bytes, std::string* errorText) {
  Remove();
  kept_ = false;
  std::string folder;
  const auto runtime = GetEnvironmentText("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && (*runtime)[0] == '/' &&
      EnsurePrivateFolder(*runtime + "/tesloom")) {
    folder = *runtime + "/tesloom";
  } else {
    std::string pattern = GetTempFolder() + "/tesloom-XXXXXX";
    // mkdtemp replaces the X's inside pattern, which afterwards holds the real folder name.
    if (!::mkdtemp(pattern.data())) {
      if (errorText) *errorText = std::strerror(errno);
      return false;
    }
    folder = ownFolder_ = pattern;
  }
  // mkostemps creates the file with O_EXCL and mode 0600.
  std::string path = folder + "/" + stem + "XXXXXX" + extension;
  // The suffix length tells mkostemps where the six X's end: with ".txt" it skips the last 4
  // characters.
  const int fd = ::mkostemps(path.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (fd < 0) {
    if (errorText) *errorText = std::strerror(errno);
    Remove();
    return false;
  }
  path_ = path;
  const bool written = WriteAll(fd, bytes);
  // close may change errno, so the error of the write is saved first and put back when the write
  // is what failed.
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    if (!written) errno = writeError;
    if (errorText) *errorText = std::strerror(errno);
    Remove();
    return false;
  }
  return true;
}

std::vector<std::string> PrivateTemporaryFile::RemovalPaths() const {
  std::vector<std::string> paths;
  if (!path_.empty()) paths.push_back(path_);
  if (!ownFolder_.empty()) paths.push_back(ownFolder_);
  return paths;
}

void PrivateTemporaryFile::Remove() {
  if (kept_) return;
  if (!path_.empty()) ::unlink(path_.c_str());
  // rmdir takes only an empty folder, so the file has to go first.
  if (!ownFolder_.empty()) ::rmdir(ownFolder_.c_str());
  path_.clear();
  ownFolder_.clear();
}

bool WriteNewFileExclusive(const std::string& path, std::string_view bytes, int* errorCode,
                           std::string* errorText) {
  if (errorCode) *errorCode = 0;
  if (errorText) errorText->clear();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(errno, errorCode, errorText);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Copied before close and unlink, either of which may overwrite errno.
      const int code = n < 0 ? errno : EIO;
      close(fd);
      unlink(path.c_str());
      return Fail(code, errorCode, errorText);
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) {
    const int code = errno;
    unlink(path.c_str());
    return Fail(code, errorCode, errorText);
  }
  return true;
}

}  // namespace platform
