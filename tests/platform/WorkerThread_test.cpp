#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Touches most of the stack so that a too small stack would fault.
int UseStack(int depth) {
  volatile char block[16 * 1024];
  block[0] = static_cast<char>(depth);
  return depth == 0 ? block[0] : UseStack(depth - 1) + block[0];
}

}  // namespace

TEST(WorkerThread, SmallRequestedStacksAreRaisedToTheMinimum) {
  int result = -1;
  auto worker = platform::WorkerThread::Start([&] { result = UseStack(40); }, 16000);
  ASSERT_NE(worker, nullptr);
  worker->Join();
  EXPECT_EQ(result, 820);
  worker->Join();  // a second join does nothing
}

TEST(WorkerThread, DetachedThreadRunsWithoutAnyoneWaiting) {
  std::atomic<bool> ran{false};
  ASSERT_TRUE(platform::WorkerThread::StartDetached([&] { ran = true; }, 32000));
  for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ran);
}
