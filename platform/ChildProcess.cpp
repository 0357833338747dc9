#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

}  // namespace platform
