#pragma once
// Running other programs. A program is always started from an argument vector
// with posix_spawn, never through a shell, so a file name holding blanks,
// quotes, '$', backticks or ';' reaches the program as one argument and is
// never interpreted.
//
// The child gets /dev/null as standard input and runs in a process group of
// its own, so that a time-out can end it together with anything it started.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ChildProcessOptions {
  // Standard output and standard error go into one pipe that the caller reads;
  // without capture the child inherits the caller's outputs.
  bool capture = true;
  // With capture: standard error goes into the pipe too; otherwise to /dev/null.
  bool captureStandardError = true;
  // Wait at most this long for the child's end; below 1 waits without limit.
  int timeoutMs = 0;
  // Captured bytes beyond this are read and dropped, so the child never blocks
  // on a full pipe.
  std::size_t maxOutputBytes = 256u * 1024 * 1024;
  // On time-out the child is left running (and reaped by a detached thread
  // when it ends) instead of being ended.
  bool leaveRunningOnTimeout = false;
  // Looked at while waiting (at least every 50 ms): once it is true the child
  // and its group are ended as on a time-out and the outcome is Stopped.
  const std::atomic<bool>* stop = nullptr;
  // With capture: each piece read from the pipe goes here, on the calling
  // thread, as it arrives, instead of into the result's output.
  std::function<void(std::string_view)> onOutput;
};

enum class ChildProcessOutcome {
  Exited,      // the child ended on its own (exitCode) or by a signal (signal)
  TimedOut,    // the time ran out; the child and its group were ended and reaped
               // (or left running, when the options say so)
  NotStarted,  // the program could not be started (startErrno)
  Stopped,     // the stop flag was set; the child and its group were ended and reaped
};

struct ChildProcessResult {
  ChildProcessOutcome outcome = ChildProcessOutcome::NotStarted;
  int exitCode = -1;   // with Exited and no signal
  int signal = 0;      // the signal that ended the child, 0 when it exited
  int startErrno = 0;  // with NotStarted
  std::string output;  // what the child wrote to standard output and error
  bool outputTruncated = false;
};

// Runs argv[0] (searched on PATH when it holds no '/') with the arguments and
// waits for its end. The pipe is drained while waiting, so a child that writes
// more than a pipe holds never deadlocks against us.
ChildProcessResult RunChildProcess(const std::vector<std::string>& argv,
                                   const ChildProcessOptions& options);

// Starts argv[0] and returns at once: true when it was started. Nobody waits
// for it; a detached thread reaps it when it ends so no zombie stays behind,
// and then calls `whenEnded` (when given) on that thread. The child writes
// to the caller's outputs.
bool StartDetachedChildProcess(const std::vector<std::string>& argv, int* startErrno = nullptr,
                               std::function<void()> whenEnded = {});

// Starts argv[0] like StartDetachedChildProcess and removes the paths of
// `removeWhenEnded` (files, or empty folders) once it has ended. A small
// watcher process of ours waits for the child and removes them, so they go
// also when this program has quit while the child was still running.
// `whenEnded` runs, on a detached thread, after the watcher is done. When
// the program cannot be started the paths are removed as well and the
// result is false with the errno in `startErrno`.
bool StartDetachedChildProcessRemovingFiles(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& removeWhenEnded,
                                            int* startErrno = nullptr,
                                            std::function<void()> whenEnded = {});

}  // namespace platform
