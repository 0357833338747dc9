#pragma once
// A local file opened for reading, once, for the whole time it is read.
//
// Only regular files are opened: a folder, a device, a FIFO or a socket is
// refused at once with the reason (a FIFO without a writer never blocks, and
// /dev/zero is never read for ever). Everything is read through the one
// descriptor, so a file that is replaced (renamed over) while it is read is
// still read whole as it was when it was opened, never as a mix of both.
// Error texts name the path and the reason: "<path>: <system's message>".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class InputFile {
public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // False, with ErrorCode() and ErrorText(), when `path` (UTF-8) cannot be
  // opened or is not a regular file.
  bool Open(std::string_view path);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // The size when the file was opened, and now.
  std::uint64_t Size() const { return size_; }
  std::uint64_t CurrentSize() const;

  // Reads up to `count` bytes from `offset`; the number read (0 at the end),
  // or -1 on a read error (then ErrorText() tells why).
  long long ReadAt(std::uint64_t offset, void* into, std::size_t count);
  // The whole content from the start. False on a read error, or when there is
  // more than `limitBytes` (0: no limit; then "Size of file exceeds limit.").
  bool ReadAll(std::string& bytes, std::uint64_t limitBytes = 0);

  // A path that names the very file that is open, for readers that only take
  // a path: opening it reaches this file even after its name was replaced.
  std::string PinnedPath() const;

  // The errno of the failure (0 for a refusal of the file's kind or size).
  int ErrorCode() const { return error_; }
  const std::string& ErrorText() const { return errorText_; }

private:
  bool Fail(int code);
  bool Refuse(std::string_view reason);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  int error_ = 0;
  std::string path_;
  std::string errorText_;
};

}  // namespace platform
