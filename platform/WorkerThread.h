#pragma once
// Worker threads with an explicit stack size.
//
// Callers pass the stack reservation they were designed for; on Linux those
// sizes are far too small for glibc and the sanitizers, so every thread gets at
// least kMinimumStackBytes.

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

inline constexpr std::size_t kMinimumStackBytes = 1024 * 1024;

class WorkerThread {
public:
  // Starts `body` on a new thread. Returns null when the thread could not be created.
  static std::unique_ptr<WorkerThread> Start(std::function<void()> body, std::size_t stackBytes);

  // Starts `body` on a thread that nobody waits for. Returns false when the
  // thread could not be created; `body` has then not run.
  static bool StartDetached(std::function<void()> body, std::size_t stackBytes);

  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Waits for the thread.
  ~WorkerThread();

  // Waits for the thread to end; later calls do nothing.
  void Join();

private:
  WorkerThread() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
