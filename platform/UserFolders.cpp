#include "platform/UserFolders.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Paths longer than this are not taken from the environment.
constexpr std::size_t kMaxPathBytes = 4095;
constexpr int kHelperTimeoutMs = 5000;
constexpr std::size_t kMaxHelperOutput = 64 * 1024;

std::string AbsoluteFromEnvironment(const char* name) {
  std::optional<std::string> value = GetEnvironmentText(name);
  if (!value || value->empty() || (*value)[0] != '/' || value->size() > kMaxPathBytes) return {};
  return *value;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Runs a program found on PATH with the given arguments (no shell) and returns
// its standard output; nothing when it cannot be started, fails, or does not
// finish within the time-out (it is then ended).
std::optional<std::string> RunAndCaptureOutput(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return std::nullopt;
  }

  std::string output;
  bool complete = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kHelperTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{pipeFds[0], POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      complete = n == 0;
      break;
    }
    if (output.size() + static_cast<std::size_t>(n) > kMaxHelperOutput) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (!complete) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace

std::optional<std::string> GetEnvironmentText(const char* name) {
  if (!name) return std::nullopt;
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string GetHomeFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) return WithoutTrailingSlashes(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == '/') {
    return WithoutTrailingSlashes(result->pw_dir);
  }
  return {};
}

std::string GetConfigHomeFolder() {
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (!config.empty()) return WithoutTrailingSlashes(config);
  const std::string home = GetHomeFolder();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.config";
}

std::string GetTempFolder() {
  std::string temp = AbsoluteFromEnvironment("TMPDIR");
  if (!temp.empty()) return WithoutTrailingSlashes(temp);
  return "/tmp";
}

std::string GetDocumentsFolder() {
  if (std::optional<std::string> out = RunAndCaptureOutput({"xdg-user-dir", "DOCUMENTS"})) {
    while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
    if (!out->empty() && (*out)[0] == '/' && out->size() <= kMaxPathBytes &&
        out->find('\n') == std::string::npos) {
      return WithoutTrailingSlashes(*out);
    }
  }
  const std::string home = GetHomeFolder();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/Documents";
}

}  // namespace platform
