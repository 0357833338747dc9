#include "platform/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

bool Fail(int code, int* errorCode, std::string* errorText) {
  if (errorCode) *errorCode = code;
  if (errorText) *errorText = std::strerror(code);
  return false;
}

}  // namespace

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
