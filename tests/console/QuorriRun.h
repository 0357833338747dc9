#pragma once
// Runs the built Quorri program for end-to-end tests: arguments as given (no
// shell), a working folder, its own settings folder, standard input from
// /dev/null, and both output streams and the exit status captured.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

extern char** environ;

struct QuorriResult {
  int status = -1;  // the exit status as the shell sees it (0..255), -1 when not run
  int signal = 0;   // the signal that ended the program, 0 when it exited
  std::string out;
  std::string err;
};

// A run that does not end within this time is killed (status -1): a program
// that blocks fails its test instead of hanging the suite.
inline constexpr int kQuorriTimeoutSeconds = 120;

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// Runs `program` (a build of Quorri) with `args` (without argv[0]) in
// `workDir`. `whileRunning`, when given, is called with the process id once
// the program has started. `launcher`, when given, is a program (full path)
// and its arguments that start Quorri in turn, such as prlimit with a memory
// limit. `configHome`, when given, is the settings folder (XDG_CONFIG_HOME)
// the program sees, kept after the run; else a fresh one is made and removed.
inline QuorriResult RunQuorriProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& workDir,
                                     const std::function<void(pid_t)>& whileRunning = nullptr,
                                     const std::vector<std::string>& launcher = {},
                                     const std::filesystem::path& configHome = {}) {
  QuorriResult result;
  const std::filesystem::path outPath = workDir / ".quorri-stdout";
  const std::filesystem::path errPath = workDir / ".quorri-stderr";
  const std::filesystem::path configDir =
      configHome.empty() ? workDir / ".quorri-config" : configHome;
  std::filesystem::create_directories(configDir);

  std::vector<std::string> argStore(launcher);
  argStore.push_back(program);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) envStore.push_back(*e);
  }
  envStore.push_back("XDG_CONFIG_HOME=" + configDir.string());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nobody types: a program that would wait for a key must not wait here.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    if (whileRunning) whileRunning(pid);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; ended == 0; ++waited) {
      ended = ::waitpid(pid, &status, WNOHANG);
      if (ended != 0) break;
      if (waited >= kQuorriTimeoutSeconds * 100) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ended = -1;
        break;
      }
      ::usleep(10000);
    }
    if (ended == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (ended == pid && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  if (configHome.empty()) std::filesystem::remove_all(configDir);
  return result;
}

// Runs the build's Quorri (see RunQuorriProgram).
inline QuorriResult RunQuorri(const std::vector<std::string>& args,
                              const std::filesystem::path& workDir,
                              const std::function<void(pid_t)>& whileRunning = nullptr,
                              const std::vector<std::string>& launcher = {}) {
  return RunQuorriProgram(testsupport::QuorriProgram(), args, workDir, whileRunning, launcher);
}
