#include "platform/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/LargeBuffer.h"

namespace platform {

namespace {

constexpr std::size_t kReadPiece = 1 << 20;
// Once the expected size is read, the end of the file is found with a read
// this big into a buffer on the stack: growing the text by a whole piece for
// it zeroed a megabyte, 256 page faults, for every file read.
constexpr std::size_t kEndProbe = 4096;

std::string SystemMessage(int code) {
  return std::strerror(code);
}

}  // namespace

InputFile::~InputFile() {
  Close();
}

InputFile::InputFile(InputFile&& other) noexcept {
  *this = std::move(other);
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this == &other) return *this;
  Close();
  fd_ = other.fd_;
  size_ = other.size_;
  error_ = other.error_;
  path_ = std::move(other.path_);
  errorText_ = std::move(other.errorText_);
  other.fd_ = -1;
  other.size_ = 0;
  return *this;
}

std::uint64_t InputFile::CurrentSize() const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool InputFile::Fail(int code) {
  Close();
  error_ = code;
  errorText_ = path_ + ": " + SystemMessage(code);
  return false;
}

bool InputFile::Refuse(std::string_view reason) {
  Close();
  error_ = 0;
  errorText_ = path_ + ": " + std::string(reason);
  return false;
}

bool InputFile::Open(std::string_view path) {
  Close();
  path_ = std::string(path);
  error_ = 0;
  errorText_.clear();
  if (path.empty()) return Fail(ENOENT);
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  fd_ = fd;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return Fail(errno);
  if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
  if (!S_ISREG(info.st_mode)) return Refuse("Not a regular file.");
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

long long InputFile::ReadAt(std::uint64_t offset, void* into, std::size_t count) {
  if (fd_ < 0) {
    Fail(EBADF);
    return -1;
  }
  for (;;) {
    const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(offset));
    if (n >= 0) return n;
    if (errno != EINTR) {
      const int code = errno;
      error_ = code;
      errorText_ = path_ + ": " + SystemMessage(code);
      return -1;
    }
  }
}

bool InputFile::ReadAll(std::string& bytes, std::uint64_t limitBytes) {
  bytes.clear();
  if (limitBytes != 0 && size_ > limitBytes) return Refuse("Size of file exceeds limit.");
  // The size is only a first guess: the file is read to its end, and a file
  // that grows meanwhile is still bounded by the limit.
  std::uint64_t offset = 0;
  try {
    bytes.reserve(static_cast<std::size_t>(size_));
    PrepareLargeBuffer(bytes.data(), bytes.capacity());
    bool grew = false;
    for (;;) {
      long long n = 0;
      if (bytes.size() >= size_ && !grew) {
        char probe[kEndProbe];
        n = ReadAt(offset, probe, sizeof probe);
        if (n > 0) bytes.append(probe, static_cast<std::size_t>(n));
        grew = n > 0;
      } else {
        const std::size_t want =
            bytes.size() < size_ ? static_cast<std::size_t>(size_ - bytes.size()) : kReadPiece;
        const std::size_t start = bytes.size();
        bytes.resize(start + want);
        n = ReadAt(offset, bytes.data() + start, want);
        bytes.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
      }
      if (n < 0) {
        bytes.clear();
        return false;
      }
      offset += static_cast<std::uint64_t>(n);
      if (limitBytes != 0 && offset > limitBytes) {
        bytes.clear();
        return Refuse("Size of file exceeds limit.");
      }
      if (n == 0) return true;
    }
  } catch (const std::bad_alloc&) {
    bytes.clear();
    bytes.shrink_to_fit();
    error_ = ENOMEM;
    errorText_ = path_ + ": " + SystemMessage(ENOMEM);
    return false;
  }
}

std::string InputFile::PinnedPath() const {
  if (fd_ < 0) return {};
  return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace platform
