#pragma once
// The one way the system writes a file: new content goes to a private
// temporary file beside the file it replaces and is moved over it in one
// rename once it is complete, so that readers see the old or the new content,
// never a half-written one, and a failure leaves the old file as it was.
//
// What the target path names decides how it is written:
//   - nothing yet: a new file, with the permissions of any new file of the
//     user (`newFileMode` filtered by the umask);
//   - a regular file: replaced, keeping its permission bits (never the setuid
//     and setgid bits) and, where the process may set them, its owner and group;
//   - a symbolic link (also a chain, also one whose file does not exist yet):
//     the file it leads to is written, in that file's folder; the link stays;
//   - a character device or a FIFO: written directly (so that "/dev/stdout"
//     works), nothing is renamed; a FIFO without a reader is refused at once;
//   - anything else (a folder, a block device, a socket): refused.
// Paths are never normalised by hand: "L/../x" is the "x" beside the folder
// that L leads to, as the kernel resolves it.
//
// The temporary file has a short name of its own (".tl" + random letters +
// ".tmp") that does not grow with the target's name. Discard, the destructor
// and, once InstallInterruptCleanup has run, every signal that ends the
// process on purpose (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU) remove it again.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class ReplacementFile {
public:
  static constexpr unsigned kNewFileMode = 0666;

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards what was not committed.
  ~ReplacementFile();

  // Prepares writing `target` (UTF-8): resolves it as described above and
  // creates the temporary file (or opens the device). False with ErrorText()
  // when the target cannot be written; nothing is created then.
  bool Open(const std::string& target, unsigned newFileMode = kNewFileMode);

  // Appends `data`; a failing or short write is an error.
  bool Write(std::string_view data);

  // Flushes the temporary file to disk, gives it the mode and owner described
  // above and renames it over the target, then flushes the folder so that the
  // rename survives a crash. On failure the temporary file is removed and the
  // target is unchanged.
  bool Commit();

  // Removes the temporary file (nothing once committed).
  void Discard();

  bool IsOpen() const { return fd_ >= 0; }
  // True when the target is a device or FIFO that is written directly.
  bool WritesDirectly() const { return direct_; }
  // The file that is replaced, after following symbolic links.
  const std::string& TargetPath() const { return target_; }
  // The temporary file; empty when none exists.
  std::string TempPath() const;
  std::uint64_t BytesWritten() const { return written_; }

  // The errno of the failing step (0 for a refusal of the target's kind) and
  // the reason as a text: the system's message or the refusal.
  int ErrorCode() const { return error_; }
  const std::string& ErrorText() const { return errorText_; }

  // Makes the signals named above remove every temporary file of the process
  // that is not committed yet, and then end the process by that signal as it
  // would have ended without the handler. SIGPIPE and SIGXFSZ are ignored:
  // a write to a closed pipe or beyond the file size limit then fails (EPIPE,
  // EFBIG) and is reported like any failed write.
  static void InstallInterruptCleanup();

  // The system's text for an errno value.
  static std::string SystemErrorText(int code);

private:
  bool Fail(int code);
  bool Refuse(std::string text);
  bool OpenDirect(const std::string& path);
  void CloseFolder();

  int fd_ = -1;
  int folderFd_ = -1;
  int slot_ = -1;
  bool direct_ = false;
  bool existed_ = false;
  unsigned mode_ = 0;
  unsigned owner_ = 0;
  unsigned group_ = 0;
  int error_ = 0;
  std::uint64_t written_ = 0;
  std::string target_;
  std::string folder_;
  std::string name_;
  std::string tempName_;
  std::string errorText_;
};

// Writes `data` as the whole content of `target` through a ReplacementFile.
// False with the reason in `errorText` when any step fails.
bool ReplaceFileContent(const std::string& target, std::string_view data, std::string& errorText,
                        unsigned newFileMode = ReplacementFile::kNewFileMode);

}  // namespace platform
