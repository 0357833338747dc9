/*
 * Hands a body from the calling thread to that thread's own worker and blocks until it is done.
 * RunOnLargeStack picks or makes the worker; Run publishes a pointer to the body under the mutex;
 * Loop runs it unlocked and sets the pointer back to null, which tells Run that it is finished. An
 * exception travels back through failure_.
 */
#include "platform/LargeStackRunner.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/WorkerThread.h"

namespace platform {

namespace {

// The stack of the large-stack worker this thread is, or 0.
thread_local std::size_t workerStackBytes = 0;

// One worker thread that waits for bodies to run, one at a time.
class LargeStackWorker {
public:
  static std::unique_ptr<LargeStackWorker> Make(std::size_t stackBytes) {
    std::unique_ptr<LargeStackWorker> worker(new LargeStackWorker(stackBytes));
    LargeStackWorker* self = worker.get();
    worker->thread_ = WorkerThread::Start([self] { self->Loop(); }, stackBytes);
    if (!worker->thread_) return nullptr;
    return worker;
  }
  ~LargeStackWorker() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.reset();  // joins
  }
  std::size_t StackBytes() const { return stackBytes_; }

  void Run(const std::function<void()>& body) {
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      body_ = &body;
      failure_ = nullptr;
      wake_.notify_all();
      // Waiting here keeps the caller's body alive for as long as the worker uses the pointer to
      // it.
      finished_.wait(lock, [this] { return body_ == nullptr; });
      failure = failure_;
    }
    if (failure) std::rethrow_exception(failure);
  }

private:
  explicit LargeStackWorker(std::size_t stackBytes) : stackBytes_(stackBytes) {}

  void Loop() {
    workerStackBytes = stackBytes_;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || body_ != nullptr; });
      if (body_ == nullptr) return;  // quit with nothing to run
      const std::function<void()>* body = body_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        (*body)();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      body_ = nullptr;
      finished_.notify_all();
    }
  }

  const std::size_t stackBytes_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const std::function<void()>* body_ = nullptr;
  std::exception_ptr failure_;
  bool quit_ = false;
  std::unique_ptr<WorkerThread> thread_;
};

thread_local std::unique_ptr<LargeStackWorker> worker;

}  // namespace

bool RunOnLargeStack(const std::function<void()>& body, std::size_t stackBytes) {
  // Matters for calls made from inside a body: on a 64 MB worker a request for 16 MB runs in
  // place, while one for 128 MB gives that worker thread a worker of its own.
  if (workerStackBytes >= stackBytes) {
    body();
    return true;
  }
  if (!worker || worker->StackBytes() < stackBytes) {
    // The smaller worker is joined before its successor starts. If Make then fails, none is left
    // and the next call tries again.
    worker.reset();
    worker = LargeStackWorker::Make(stackBytes);
    if (!worker) return false;
  }
  worker->Run(body);
  return true;
}

}  // namespace platform
