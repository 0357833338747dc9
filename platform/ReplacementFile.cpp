#include "platform/ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// The folder part of a path, for flushing a rename to disk.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Create(const std::string& path) {
  Discard();
  committed_ = false;
  written_ = 0;
  // 0666 filtered by the umask: the same permissions as any new file the user
  // writes, unless Commit copies those of an existing target.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool ReplacementFile::Write(std::string_view data) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    // Linux writes at most about 2 GiB per call; larger pieces are split.
    const std::size_t piece = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
    const ssize_t n = ::write(fd_, p, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (n == 0) {
      error_ = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool ReplacementFile::Commit(const std::string& target) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (::fsync(fd_) != 0) {
    error_ = errno;
    return false;
  }
  struct stat targetInfo;
  if (::stat(target.c_str(), &targetInfo) == 0 && S_ISREG(targetInfo.st_mode)) {
    // Replacing a file keeps its permissions, as overwriting it would.
    if (::fchmod(fd_, targetInfo.st_mode & 07777) != 0) {
      error_ = errno;
      return false;
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = errno;
    return false;
  }
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  committed_ = true;
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // The rename has happened; a folder that cannot be flushed does not undo it.
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::string ReplacementFile::ErrorText() const {
  return SystemErrorText(error_);
}

std::string ReplacementFile::SystemErrorText(int code) {
  char buffer[256];
  // The GNU strerror_r returns a pointer that may or may not be `buffer`.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return text ? std::string(text) : std::string();
}

unsigned long ReplacementFile::ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

std::uint32_t ReplacementFile::TickCount() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace platform
