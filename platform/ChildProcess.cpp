#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/WorkerThread.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    // Own process group, so a time-out can end grandchildren too; default
    // signal dispositions and an empty mask, whatever the caller had set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(
        &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void RedirectOutputsTo(int fd, bool withStandardError) {
    posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO);
    if (withStandardError) {
      posix_spawn_file_actions_adddup2(&actions_, fd, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
  }

  // 0 and the child's id, or the error number.
  int Spawn(const std::vector<std::string>& args, pid_t& pid) {
    if (args.empty() || args[0].empty()) return ENOENT;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&pid, argv[0], &actions_, &attr_, argv.data(), environ);
  }

private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

void RecordStatus(int status, ChildProcessResult& result) {
  result.outcome = ChildProcessOutcome::Exited;
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

constexpr int kStopCheckMs = 50;

bool StopAsked(const std::atomic<bool>* stop) {
  return stop && stop->load();
}

// Waits for the child until the deadline (none: without limit) or the stop
// flag. True with the status when it ended.
bool WaitForChild(pid_t pid, const Clock::time_point* deadline, const std::atomic<bool>* stop,
                  int& status) {
  const bool polling = deadline || stop;
  for (;;) {
    const pid_t done = waitpid(pid, &status, polling ? WNOHANG : 0);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return true;  // already reaped elsewhere: nothing to wait for
    if (done == 0) {
      if ((deadline && Clock::now() >= *deadline) || StopAsked(stop)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

void ReapWhenDone(pid_t pid, std::function<void()> whenEnded = {}) {
  // Without a reaper thread the child only stays a zombie until we end.
  WorkerThread::StartDetached(
      [pid, whenEnded = std::move(whenEnded)] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (whenEnded) whenEnded();
      },
      kMinimumStackBytes);
}

void EndChildGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ChildProcessResult RunChildProcess(const std::vector<std::string>& argv,
                                   const ChildProcessOptions& options) {
  ChildProcessResult result;
  SpawnSetup setup;
  int pipeFds[2] = {-1, -1};
  if (options.capture) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      result.startErrno = errno;
      return result;
    }
    setup.RedirectOutputsTo(pipeFds[1], options.captureStandardError);
  }
  pid_t pid = 0;
  const int rc = setup.Spawn(argv, pid);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (rc != 0) {
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    result.startErrno = rc;
    return result;
  }

  const bool limited = options.timeoutMs >= 1;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
  bool timedOut = false;
  bool stopped = false;
  if (pipeFds[0] >= 0) {
    char buffer[8192];
    for (;;) {
      if (StopAsked(options.stop)) {
        stopped = true;
        break;
      }
      int wait = options.stop ? kStopCheckMs : -1;
      if (limited) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
          timedOut = true;
          break;
        }
        if (wait < 0 || left < wait) wait = static_cast<int>(left);
      }
      pollfd pfd{pipeFds[0], POLLIN, 0};
      const int ready = poll(&pfd, 1, wait);
      if (ready < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (ready == 0) continue;  // the deadline check above ends the loop
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        break;
      }
      if (n == 0) break;  // every writer has closed the pipe
      if (options.onOutput) {
        options.onOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
        continue;
      }
      const std::size_t room = options.maxOutputBytes - result.output.size();
      if (static_cast<std::size_t>(n) > room) {
        result.output.append(buffer, room);
        result.outputTruncated = true;
      } else {
        result.output.append(buffer, static_cast<std::size_t>(n));
      }
    }
    close(pipeFds[0]);
  }

  int status = 0;
  if (!timedOut && !stopped &&
      WaitForChild(pid, limited ? &deadline : nullptr, options.stop, status)) {
    RecordStatus(status, result);
    return result;
  }
  if (stopped || StopAsked(options.stop)) {
    EndChildGroup(pid);
    result.outcome = ChildProcessOutcome::Stopped;
    return result;
  }
  if (options.leaveRunningOnTimeout) {
    ReapWhenDone(pid);
  } else {
    EndChildGroup(pid);
  }
  result.outcome = ChildProcessOutcome::TimedOut;
  return result;
}

bool StartDetachedChildProcess(const std::vector<std::string>& argv, int* startErrno,
                               std::function<void()> whenEnded) {
  SpawnSetup setup;
  pid_t pid = 0;
  const int rc = setup.Spawn(argv, pid);
  if (startErrno) *startErrno = rc;
  if (rc != 0) return false;
  ReapWhenDone(pid, std::move(whenEnded));
  return true;
}

namespace {

// The program argv[0] names: itself when it holds a '/', else the first
// executable regular file of that name in a PATH folder; empty when none.
std::string ResolveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = ::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    std::size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return {};
}

// Closes the descriptors from `first` to `last`; nothing when first > last.
void CloseDescriptors(unsigned first, unsigned last) {
  if (first > last) return;
  if (::close_range(first, last, 0) == 0) return;
  // Kernels before 5.9: one by one, up to the descriptor limit.
  const long limit = ::sysconf(_SC_OPEN_MAX);
  const unsigned end = limit > 0 && static_cast<unsigned long>(limit) - 1 < last
                           ? static_cast<unsigned>(limit - 1)
                           : last;
  for (unsigned fd = first; fd <= end && fd >= first; ++fd) ::close(static_cast<int>(fd));
}

// The watcher's work after the fork. Only calls that are safe in the child
// of a program with threads: no allocation, no locks.
[[noreturn]] void RunWatcher(const char* program, char* const* argv,
                             const std::vector<const char*>& removals, int errorPipe, int devNull) {
  // Its own process group, shared with the child, and the default signal
  // handling, whatever the program had installed; a hang-up of the terminal
  // does not stop the clean-up.
  ::setpgid(0, 0);
  // Nothing of the program's is held open past its end: a display
  // connection kept by the watcher would keep the program's windows.
  const unsigned low = static_cast<unsigned>(errorPipe < devNull ? errorPipe : devNull);
  const unsigned high = static_cast<unsigned>(errorPipe < devNull ? devNull : errorPipe);
  if (low > 3) CloseDescriptors(3, low - 1);
  CloseDescriptors(low + 1, high - 1);
  CloseDescriptors(high + 1, ~0U);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    struct sigaction action {};
    action.sa_handler = signal == SIGHUP ? SIG_IGN : SIG_DFL;
    ::sigaction(signal, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGHUP, SIG_DFL);
    ::dup2(devNull, STDIN_FILENO);
    ::execve(program, argv, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
  }
  if (child < 0) {
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
  }
  ::close(errorPipe);
  ::close(devNull);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (const char* path : removals)
    if (::unlink(path) != 0) ::rmdir(path);
  ::_exit(0);
}

}  // namespace

bool StartDetachedChildProcessRemovingFiles(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& removeWhenEnded,
                                            int* startErrno, std::function<void()> whenEnded) {
  if (startErrno) *startErrno = 0;
  // A start that fails removes the paths too, as the watcher does when the
  // program cannot be run.
  const auto fail = [&](int error) {
    if (startErrno) *startErrno = error;
    for (const std::string& path : removeWhenEnded)
      if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
    return false;
  };
  if (argv.empty() || argv[0].empty()) return fail(ENOENT);
  // Everything the watcher needs is made before the fork.
  const std::string program = ResolveProgram(argv[0]);
  if (program.empty()) return fail(ENOENT);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<const char*> removals;
  for (const std::string& path : removeWhenEnded) removals.push_back(path.c_str());
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0) return fail(errno);
  int errorPipe[2] = {-1, -1};
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(devNull);
    return fail(error);
  }
  const pid_t watcher = ::fork();
  if (watcher == 0) {
    ::close(errorPipe[0]);
    RunWatcher(program.c_str(), args.data(), removals, errorPipe[1], devNull);
  }
  const int forkError = errno;
  ::close(errorPipe[1]);
  ::close(devNull);
  if (watcher < 0) {
    ::close(errorPipe[0]);
    return fail(forkError);
  }
  // The pipe closes without a word when the program was started; otherwise
  // it carries the reason.
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(errorPipe[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int status = 0;
    while (::waitpid(watcher, &status, 0) < 0 && errno == EINTR) {
    }
    if (startErrno) *startErrno = error;
    return false;
  }
  ReapWhenDone(watcher, std::move(whenEnded));
  return true;
}

}  // namespace platform
