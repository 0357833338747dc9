/*
 * Finds the user's folders by trying an environment variable or helper program first and a fixed
 * or account-based default after it. Values from the environment pass through
 * AbsoluteFromEnvironment, where an empty result means "not usable" and sends the caller to its
 * fallback. The config and documents folders both fall back on GetHomeFolder and are empty when
 * that is empty. The folders returned are not checked for existence.
 */
#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ChildProcess.h"

namespace platform {

namespace {

// Paths longer than this are not taken from the environment.
constexpr std::size_t kMaxPathBytes = 4095;
constexpr int kHelperTimeoutMs = 5000;
constexpr std::size_t kMaxHelperOutput = 64 * 1024;

std::string AbsoluteFromEnvironment(const char* name) {
  std::optional<std::string> value = GetEnvironmentText(name);
  // An unset, empty, relative or overlong value gives the same empty result.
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
  ChildProcessOptions options;
  options.captureStandardError = false;
  options.timeoutMs = kHelperTimeoutMs;
  options.maxOutputBytes = kMaxHelperOutput;
  ChildProcessResult run = RunChildProcess(args, options);
  // Truncated output counts as a failure, since a path cut short could name a different folder.
  if (run.outcome != ChildProcessOutcome::Exited || run.signal != 0 || run.exitCode != 0 ||
      run.outputTruncated) {
    return std::nullopt;
  }
  return std::move(run.output);
}

}  // namespace

std::optional<std::string> GetEnvironmentText(const char* name) {
  if (!name) return std::nullopt;
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  // A variable that is set but empty gives an empty string, distinct from nullopt.
  return std::string(value);
}

std::string GetHomeFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (!home.empty()) return WithoutTrailingSlashes(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r returns 0 with a null result when the account has no entry. The strings of the
  // entry lie in buffer, so the folder is copied out before it goes.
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
  // With "/" as home this gives "/.config" instead of "//.config".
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
    // A line end left inside the text means more than one line, which is not taken as a path.
    if (!out->empty() && (*out)[0] == '/' && out->size() <= kMaxPathBytes &&
        out->find('\n') == std::string::npos) {
      return WithoutTrailingSlashes(*out);
    }
  }
  const std::string home = GetHomeFolder();
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/Documents";
}

std::string GetProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  return program.parent_path().string() + "/";
}

}  // namespace platform
