/*
 * Runs one body at a time on a worker thread; a restart joins the old thread before clearing the
 * shared cancel flag.
 */
#include "frame/messages/LWorkerJob.h"

bool LWorkerJob::Start(Body body, std::size_t stackBytes) {
  Stop();
  cancel_.store(false);
  thread_ =
      platform::WorkerThread::Start([this, body = std::move(body)] { body(cancel_); }, stackBytes);
  return thread_ != nullptr;
}

void LWorkerJob::Stop() {
  if (!thread_) return;
  Cancel();
  thread_->Join();
  thread_.reset();
}
