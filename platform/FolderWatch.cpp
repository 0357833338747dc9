/*
 * Waits for folder changes through inotify, in two ways. WaitForFolderChangeEvent sets up its
 * watches for a single wait and drops them again, so a change between two calls goes unseen;
 * FolderWatcher keeps one descriptor for its lifetime, in which events queue up between waits.
 * Both poll a non-blocking descriptor and report only that something changed, not which name it
 * was.
 */
#include "platform/FolderWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr std::uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_MODIFY | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// A tree with more folders than this is watched only down to this many; the
// system's watch limit is shared by every program of the user.
constexpr int kMaxWatchedFolders = 8192;

// Closes the descriptor on every return path of the wait. Not copyable, since two owners would
// close the same descriptor number twice.
class InotifyHandle {
public:
  InotifyHandle() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
  ~InotifyHandle() {
    if (fd_ >= 0) close(fd_);
  }
  InotifyHandle(const InotifyHandle&) = delete;
  InotifyHandle& operator=(const InotifyHandle&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

bool AddWatches(int fd, const std::string& folder, bool subtree) {
  // Only the top folder decides about failure; a folder below it that cannot be watched is passed
  // over and not counted.
  if (inotify_add_watch(fd, folder.c_str(), kChangeMask | IN_ONLYDIR) < 0) return false;
  if (!subtree) return true;
  std::error_code error;
  int watched = 1;
  // Symbolic links are not followed, so a link to a folder above cannot make
  // the walk go round in circles.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (watched >= kMaxWatchedFolders) break;
    if (it->is_directory(error) && !it->is_symlink(error)) {
      if (inotify_add_watch(fd, it->path().c_str(), kChangeMask | IN_ONLYDIR) >= 0) ++watched;
    }
  }
  return true;
}

}  // namespace

bool WaitForFolderChangeEvent(const std::string& folder, bool subtree, int timeoutMs) {
  InotifyHandle handle;
  if (handle.fd() < 0 || folder.empty()) return false;
  if (!AddWatches(handle.fd(), folder, subtree)) return false;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = -1;
    // The time left is worked out anew in each round, so an interrupted poll does not start the
    // time-out again: of 500 ms with a signal after 200, about 300 remain.
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd pfd{handle.fd(), POLLIN, 0};
    const int ready = poll(&pfd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(handle.fd(), buffer, sizeof buffer);
    if (n > 0) return true;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
}

FolderWatcher::FolderWatcher() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

FolderWatcher::~FolderWatcher() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatcher::Add(const std::string& folder) {
  if (fd_ < 0 || folder.empty()) return false;
  // Unlike the one-time wait, this also asks for IN_ATTRIB, which reports changed metadata such as
  // a touched time stamp.
  if (inotify_add_watch(fd_, folder.c_str(), kChangeMask | IN_ATTRIB | IN_ONLYDIR) < 0)
    return false;
  // Counts successful calls, so a folder added twice counts twice; the value is only compared with
  // zero.
  ++watched_;
  return true;
}

FolderWatcher::Outcome FolderWatcher::Wait(int timeoutMs) {
  if (fd_ < 0 || watched_ == 0) return Outcome::Failed;
  pollfd pfd{fd_, POLLIN, 0};
  int ready = poll(&pfd, 1, timeoutMs);
  // A signal ends the wait early as TimedOut, so the full time need not have passed.
  if (ready < 0 && errno == EINTR) return Outcome::TimedOut;
  if (ready < 0) return Outcome::Failed;
  if (ready == 0) return Outcome::TimedOut;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  // Empties the queue, so that many events make one Change. The loop ends when read finds nothing
  // more, which works only because the descriptor is non-blocking.
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      changed = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return changed ? Outcome::Change : Outcome::TimedOut;
}

}  // namespace platform
