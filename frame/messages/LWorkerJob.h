#pragma once
// One background job of the application: a worker thread with its cancel
// flag. Cancelling sets the flag; stopping cancels and waits for the thread.
// The worker looks at the flag between its steps and in every wait.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/WorkerThread.h"

class LWorkerJob {
public:
  using Body = std::function<void(const std::atomic<bool>& cancel)>;

  LWorkerJob() = default;
  LWorkerJob(const LWorkerJob&) = delete;
  LWorkerJob& operator=(const LWorkerJob&) = delete;
  // Stops a job that still runs.
  ~LWorkerJob() { Stop(); }

  // Starts `body` on a new thread with the given stack reservation (raised
  // to the platform minimum). A job that still runs is stopped first. False
  // when the thread could not be created.
  bool Start(Body body, std::size_t stackBytes);
  void Cancel() { cancel_.exchange(true); }
  // Cancels and waits for the thread; nothing when no thread was started.
  void Stop();
  bool HasThread() const { return thread_ != nullptr; }
  const std::atomic<bool>& CancelFlag() const { return cancel_; }

private:
  std::atomic<bool> cancel_{false};
  std::unique_ptr<platform::WorkerThread> thread_;
};
