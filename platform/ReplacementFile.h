#pragma once
// A new file that is written completely and then moved over its target in one
// step, so that readers of the target see either its old or its new content,
// never a half-written one.
//
// The file is created exclusively (never opening an existing file) beside the
// target, so that the final rename stays within one file system and is atomic.
// Until Commit succeeds the file is only a temporary: Discard, or the
// destructor, removes it again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class ReplacementFile {
public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  // Creates `path` (UTF-8) for writing; fails when it already exists. On
  // failure the error code of the system is kept (see ErrorCode).
  bool Create(const std::string& path);

  // Appends `data`; a short or failing write is an error.
  bool Write(std::string_view data);

  // Flushes the file to disk, gives it the permission bits of an existing
  // target, closes it and renames it over `target` (UTF-8), then flushes the
  // target's folder so that the rename itself survives a crash. On failure the
  // temporary file is still there; Discard removes it.
  bool Commit(const std::string& target);

  // Closes and deletes the temporary file (nothing when none is open or it
  // was committed).
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  std::uint64_t BytesWritten() const { return written_; }

  // The errno of the last failing call, and its text.
  int ErrorCode() const { return error_; }
  std::string ErrorText() const;

  // The system's text for an errno value.
  static std::string SystemErrorText(int code);
  // The id of this process, and a millisecond tick count since system start
  // (wrapping at 32 bits), for unique file names.
  static unsigned long ProcessId();
  static std::uint32_t TickCount();

private:
  int fd_ = -1;
  bool committed_ = false;
  int error_ = 0;
  std::uint64_t written_ = 0;
  std::string path_;
};

}  // namespace platform
