#include "platform/ReplacementFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace platform {

namespace {

constexpr unsigned kCreateAttempts = 100;
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kTempLetters = 8;
// Linux writes at most about 2 GiB per call; larger pieces are split.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;

// The signals whose default action ends the process and that a user or the
// system sends on purpose: each removes the unfinished temporary files first.
// (Crash signals are left to their default action and to the sanitizers.)
constexpr int kCleanupSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Temporary files that are not committed yet, for the interrupt handler: it
// may only read plain memory and call unlinkat, so each entry is a folder
// descriptor and a name of fixed size.
constexpr int kPendingSlots = 64;
constexpr std::size_t kPendingNameBytes = 32;
struct PendingTemp {
  std::atomic<bool> claimed{false};
  std::atomic<int> folderFd{-1};
  char name[kPendingNameBytes] = {};
};
PendingTemp gPending[kPendingSlots];

int RegisterPending(int folderFd, const std::string& name) {
  if (name.size() >= kPendingNameBytes) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    bool expected = false;
    if (!gPending[i].claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(gPending[i].name, name.c_str(), name.size() + 1);
    gPending[i].folderFd.store(folderFd, std::memory_order_release);
    return i;
  }
  return -1;  // more open replacements than slots: that one is not cleaned up on a signal
}

void ReleasePending(int slot) {
  if (slot < 0) return;
  gPending[slot].folderFd.store(-1, std::memory_order_release);
  gPending[slot].claimed.store(false, std::memory_order_release);
}

void RemovePendingAndRaise(int signalNumber) {
  for (PendingTemp& pending : gPending) {
    const int fd = pending.folderFd.load(std::memory_order_acquire);
    if (fd >= 0) ::unlinkat(fd, pending.name, 0);
  }
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process as soon as the handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// "a/b" gives "a" and "b", "b" gives "." and "b", "/b" gives "/" and "b".
void SplitTarget(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
    return;
  }
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

// Follows the symbolic links at the end of `path` to the entry that is to be
// written; false with `error` set when they cannot be followed.
bool ResolveTarget(const std::string& path, std::string& resolved, int& error) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    struct stat link;
    if (S_ISREG(info.st_mode) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // The kernel's own resolution, also for links inside /proc.
      std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                       &std::free);
      if (!real) {
        error = errno;
        return false;
      }
      resolved = real.get();
      return true;
    }
    resolved = path;
    return true;
  }
  if (errno != ENOENT) {
    error = errno;
    return false;
  }
  // Nothing exists there, or a link leads to a file that does not exist yet:
  // that file is the one to create.
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat link;
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      resolved = current;
      return true;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) {
      error = errno;
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    if (target.empty() || target[0] == '/') {
      current = target;
    } else {
      std::string folder, name;
      SplitTarget(current, folder, name);
      current = folder + "/" + target;
    }
  }
  error = ELOOP;
  return false;
}

// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(value);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::string NewTempName() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  std::string name = ".tl";
  for (std::size_t i = 0; i < kTempLetters; ++i) name += kLetters[pick(device)];
  return name + ".tmp";
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Fail(int code) {
  error_ = code;
  errorText_ = SystemErrorText(code);
  Discard();
  return false;
}

bool ReplacementFile::Refuse(std::string text) {
  error_ = 0;
  errorText_ = std::move(text);
  Discard();
  return false;
}

void ReplacementFile::CloseFolder() {
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
}

std::string ReplacementFile::TempPath() const {
  if (tempName_.empty()) return {};
  return folder_ == "/" ? "/" + tempName_ : folder_ + "/" + tempName_;
}

bool ReplacementFile::OpenDirect(const std::string& path) {
  // Without O_NONBLOCK a FIFO that nobody reads would block here for ever.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO) return Refuse("No process reads from the FIFO.");
    return Fail(errno);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  direct_ = true;
  return true;
}

bool ReplacementFile::Open(const std::string& target, unsigned newFileMode) {
  Discard();
  written_ = 0;
  error_ = 0;
  errorText_.clear();
  existed_ = false;
  if (target.empty()) return Fail(ENOENT);
  int error = 0;
  if (!ResolveTarget(target, target_, error)) return Fail(error);
  SplitTarget(target_, folder_, name_);
  if (name_.empty() || name_ == "." || name_ == "..") return Fail(EISDIR);

  struct stat info;
  if (::stat(target_.c_str(), &info) == 0) {
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return OpenDirect(target_);
    if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(info.st_mode)) return Refuse("Not a regular file, character device or FIFO.");
    existed_ = true;
    // The permission and sticky bits; setuid and setgid never go to new content.
    mode_ = info.st_mode & 01777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
  } else if (errno != ENOENT) {
    return Fail(errno);
  } else {
    mode_ = newFileMode & ~CurrentUmask() & 0777;
  }

  folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed still takes the file.
  if (folderFd_ < 0 && errno == EACCES)
    folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return Fail(errno);
  // An interrupt between creating the file and registering it would leave the
  // file behind: the interrupt signals wait until the file is registered.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  for (const int signalNumber : kCleanupSignals) sigaddset(&interrupts, signalNumber);
  ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  int createError = EEXIST;
  for (unsigned attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = NewTempName();
    const int fd = ::openat(folderFd_, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_ = fd;
      tempName_ = name;
      slot_ = RegisterPending(folderFd_, tempName_);
      createError = 0;
      break;
    }
    if (errno != EEXIST) {
      createError = errno;
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return createError == 0 || Fail(createError);
}

bool ReplacementFile::Write(std::string_view data) {
  if (fd_ < 0) {
    error_ = EBADF;
    errorText_ = SystemErrorText(EBADF);
    return false;
  }
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left < kLargestWrite ? left : kLargestWrite);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    p += n;
    left -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool ReplacementFile::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  if (direct_) {
    const int fd = fd_;
    fd_ = -1;
    direct_ = false;
    return ::close(fd) == 0 ? true : Fail(errno);
  }
  if (::fsync(fd_) != 0) return Fail(errno);
  if (existed_ && (owner_ != ::geteuid() || group_ != ::getegid())) {
    // Only a privileged process may give a file away; anyone may keep a group
    // they belong to. What cannot be kept is left as the process's own.
    if (::fchown(fd_, owner_, group_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), group_);
  }
  if (::fchmod(fd_, mode_) != 0) return Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) return Fail(errno);
  ReleasePending(slot_);
  slot_ = -1;
  tempName_.clear();
  // The rename has happened; a folder that cannot be flushed does not undo it.
  ::fsync(folderFd_);
  CloseFolder();
  return true;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  direct_ = false;
  if (!tempName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  ReleasePending(slot_);
  slot_ = -1;
  CloseFolder();
}

void ReplacementFile::InstallInterruptCleanup() {
  for (const int signalNumber : kCleanupSignals) {
    struct sigaction previous;
    if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemovePendingAndRaise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
  }
  // A reader that closes its end early and a file that reaches the size limit
  // would end the process at once by these signals; ignored, the write fails
  // with EPIPE or EFBIG instead and its caller reports that the output was
  // not written.
  for (const int signalNumber : {SIGPIPE, SIGXFSZ}) ::signal(signalNumber, SIG_IGN);
}

std::string ReplacementFile::SystemErrorText(int code) {
  char buffer[256];
  // The GNU strerror_r returns a pointer that may or may not be `buffer`.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return text ? std::string(text) : std::string();
}

bool ReplaceFileContent(const std::string& target, std::string_view data, std::string& errorText,
                        unsigned newFileMode) {
  ReplacementFile file;
  if (file.Open(target, newFileMode) && file.Write(data) && file.Commit()) return true;
  errorText = file.ErrorText();
  return false;
}

}  // namespace platform
