/*
 * Runs a function on a POSIX thread with a chosen stack size, either joined through a WorkerThread
 * object or detached. Both start methods go through CreateThread, which hands the function to
 * RunBody on the heap.
 */
#include "platform/WorkerThread.h"

#include <pthread.h>

#include <algorithm>

namespace platform {

struct WorkerThread::Impl {
  pthread_t thread{};
  bool joinable = false;
};

namespace {

void* RunBody(void* arg) {
  // Takes ownership of the heap copy, so it is freed on this thread once the body has returned.
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

bool CreateThread(pthread_t* thread, std::function<void()> body, std::size_t stackBytes,
                  bool detached) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  // A request for 65536 bytes is raised to 1048576.
  pthread_attr_setstacksize(&attr, std::max(stackBytes, kMinimumStackBytes));
  if (detached) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* heapBody = new std::function<void()>(std::move(body));
  const int rc = pthread_create(thread, &attr, RunBody, heapBody);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // RunBody never started, so ownership is still here.
    delete heapBody;
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<WorkerThread> WorkerThread::Start(std::function<void()> body,
                                                  std::size_t stackBytes) {
  std::unique_ptr<WorkerThread> worker(new WorkerThread);
  worker->impl_ = std::make_unique<Impl>();
  if (!CreateThread(&worker->impl_->thread, std::move(body), stackBytes, false)) return nullptr;
  // Set only after the thread exists; on failure the destructor's Join must not touch the unset
  // handle.
  worker->impl_->joinable = true;
  return worker;
}

bool WorkerThread::StartDetached(std::function<void()> body, std::size_t stackBytes) {
  pthread_t thread;
  return CreateThread(&thread, std::move(body), stackBytes, true);
}

WorkerThread::~WorkerThread() {
  Join();
}

// A thread may be joined only once, which the flag ensures. It is a plain bool, so two threads
// must not call this at the same time.
void WorkerThread::Join() {
  if (impl_ && impl_->joinable) {
    pthread_join(impl_->thread, nullptr);
    impl_->joinable = false;
  }
}

}  // namespace platform
