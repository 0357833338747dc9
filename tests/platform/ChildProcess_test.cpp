#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/TempFolder.h"

using platform::ChildProcessOptions;
using platform::ChildProcessOutcome;
using platform::RunChildProcess;

namespace {

ChildProcessOptions WithTimeout(int ms) {
  ChildProcessOptions options;
  options.timeoutMs = ms;
  return options;
}

}  // namespace

TEST(ChildProcess, ChildWritingMoreThanAPipeHoldsIsDrainedWhileWaiting) {
  // 4 MB is far beyond the 64 KiB a pipe holds: reading only after the
  // child's end would deadlock.
  const auto run =
      RunChildProcess({"sh", "-c", "head -c 4194304 /dev/zero; echo end >&2"}, WithTimeout(20000));
  ASSERT_EQ(run.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.size(), 4194304u + 4u);
  EXPECT_EQ(run.output.substr(run.output.size() - 4), "end\n");
}

TEST(ChildProcess, TimeOutEndsTheChildAndItsGroup) {
  const auto start = std::chrono::steady_clock::now();
  // The grandchild holds the pipe open too: ending only the shell would leave
  // the read waiting for the sleep.
  const auto run = RunChildProcess({"sh", "-c", "sleep 30 & sleep 30"}, WithTimeout(300));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.outcome, ChildProcessOutcome::TimedOut);
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(ChildProcess, StopFlagEndsTheChildAndItsGroupWithOrWithoutCapture) {
  for (const bool capture : {true, false}) {
    SCOPED_TRACE(capture ? "captured" : "not captured");
    std::atomic<bool> stop{false};
    ChildProcessOptions options;  // no time-out: only the flag ends the wait
    options.capture = capture;
    options.stop = &stop;
    std::thread stopper([&stop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto run = RunChildProcess({"sh", "-c", "sleep 30 & sleep 30"}, options);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(run.outcome, ChildProcessOutcome::Stopped);
    EXPECT_LT(took, std::chrono::seconds(10));
  }
  // A flag that stays clear changes nothing.
  std::atomic<bool> never{false};
  ChildProcessOptions options;
  options.stop = &never;
  const auto run = RunChildProcess({"sh", "-c", "echo done"}, options);
  EXPECT_EQ(run.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(run.output, "done\n");
}

TEST(ChildProcess, ExitCodesSignalsAndStartFailures) {
  auto exited = RunChildProcess({"sh", "-c", "exit 7"}, WithTimeout(10000));
  EXPECT_EQ(exited.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(exited.exitCode, 7);

  auto killed = RunChildProcess({"sh", "-c", "kill -TERM $$"}, WithTimeout(10000));
  EXPECT_EQ(killed.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(killed.signal, 15);

  auto missing = RunChildProcess({"/nonexistent/program"}, WithTimeout(10000));
  EXPECT_EQ(missing.outcome, ChildProcessOutcome::NotStarted);
  EXPECT_NE(missing.startErrno, 0);

  auto empty = RunChildProcess({}, WithTimeout(10000));
  EXPECT_EQ(empty.outcome, ChildProcessOutcome::NotStarted);
}

TEST(ChildProcess, ChildReadsEndOfInputInsteadOfWaitingForIt) {
  const auto run = RunChildProcess({"cat"}, WithTimeout(10000));
  EXPECT_EQ(run.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(run.output, "");
}

TEST(ChildProcess, OutputBeyondTheLimitIsDroppedButTheChildRunsToItsEnd) {
  ChildProcessOptions options = WithTimeout(20000);
  options.maxOutputBytes = 1000;
  const auto run = RunChildProcess({"sh", "-c", "head -c 200000 /dev/zero; exit 3"}, options);
  EXPECT_EQ(run.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output.size(), 1000u);
  EXPECT_TRUE(run.outputTruncated);
}

TEST(ChildProcess, OutputPiecesReachTheCallbackAsTheyArriveAndDetachedEndsAreReported) {
  ChildProcessOptions options = WithTimeout(20000);
  std::string seen;
  int pieces = 0;
  options.onOutput = [&](std::string_view piece) {
    seen.append(piece);
    ++pieces;
  };
  const auto run =
      RunChildProcess({"sh", "-c", "printf one; sleep 0.2; printf two; exit 3"}, options);
  ASSERT_EQ(run.outcome, ChildProcessOutcome::Exited);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(seen, "onetwo");
  EXPECT_GE(pieces, 2);
  EXPECT_TRUE(run.output.empty());

  std::atomic<bool> ended{false};
  ASSERT_TRUE(platform::StartDetachedChildProcess({"sh", "-c", "sleep 0.1"}, nullptr,
                                                  [&] { ended = true; }));
  for (int i = 0; i < 500 && !ended; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ended);
}

namespace {

bool WaitUntilGone(const std::filesystem::path& path) {
  for (int i = 0; i < 1000; ++i) {
    if (!std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(ChildProcess, FilesOfADetachedRunGoWhenItEndsAlsoAfterTheStarterQuit) {
  testsupport::TempFolder dir;
  const std::filesystem::path folder = dir.path() / "private";
  std::filesystem::create_directories(folder);
  const std::filesystem::path settings = folder / "settings.xml";
  testsupport::WriteWholeFile(settings, "<batch_settings/>");
  // The child copies the settings, then waits until the test opens the fifo.
  const std::filesystem::path fifo = dir.path() / "go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path copy = dir.path() / "copy.xml";
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    // The program that starts the run and quits at once.
    const bool started = platform::StartDetachedChildProcessRemovingFiles(
        {"sh", "-c", "cp \"$1\" \"$2\"; cat \"$3\" >/dev/null", "sh", settings.string(),
         copy.string(), fifo.string()},
        {settings.string(), folder.string()});
    ::_exit(started ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(starter, &status, 0), starter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < 1000 && !std::filesystem::exists(copy); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(testsupport::ReadWholeFile(copy), "<batch_settings/>");
  // The starter is gone, the run goes on: its files are still there.
  EXPECT_TRUE(std::filesystem::exists(settings));
  { std::ofstream release(fifo); }
  EXPECT_TRUE(WaitUntilGone(settings));
  EXPECT_TRUE(WaitUntilGone(folder));
}

TEST(ChildProcess, ADetachedRunThatCannotStartSaysWhyAndLeavesNoFiles) {
  testsupport::TempFolder dir;
  const struct {
    const char* name;
    std::string program;
  } cases[] = {
      {"no such program on PATH", "tesloom-no-such-program"},
      {"no such file", (dir.path() / "missing").string()},
      {"not executable", (dir.path() / "plain.txt").string()},
  };
  testsupport::WriteWholeFile(dir.path() / "plain.txt", "text");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir.path() / "settings.xml";
    testsupport::WriteWholeFile(file, "x");
    int error = 0;
    std::atomic<bool> ended{false};
    EXPECT_FALSE(platform::StartDetachedChildProcessRemovingFiles({c.program}, {file.string()},
                                                                  &error, [&] { ended = true; }));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(ended);
  }
}

TEST(ChildProcess, ADetachedRunHoldsNoDescriptorOfTheStarter) {
  testsupport::TempFolder dir;
  const std::filesystem::path fifo = dir.path() / "go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path file = dir.path() / "settings.xml";
  testsupport::WriteWholeFile(file, "x");
  // A pipe of the starter that nothing else should hold: once the starter
  // closes its end, its reader sees the end at once.
  int fds[2] = {-1, -1};
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_TRUE(platform::StartDetachedChildProcessRemovingFiles(
      {"sh", "-c", "cat \"$1\" >/dev/null", "sh", fifo.string()}, {file.string()}));
  ::close(fds[1]);
  pollfd ready{fds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the watcher or the child holds the pipe";
  char byte = 0;
  EXPECT_EQ(::read(fds[0], &byte, 1), 0);
  ::close(fds[0]);
  { std::ofstream release(fifo); }
  EXPECT_TRUE(WaitUntilGone(file));
}
