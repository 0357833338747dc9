#include "platform/LargeStackRunner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Touches most of the stack so that a too small stack would fault.
int UseStack(int depth) {
  volatile char block[16 * 1024];
  block[0] = static_cast<char>(depth & 1);
  return depth == 0 ? block[0] : UseStack(depth - 1) + block[0];
}

constexpr std::size_t kStack = std::size_t{64} << 20;

}  // namespace

TEST(LargeStackRunner, DeepWorkRunsOnOneReusedWorkerOfTheCallingThread) {
  std::thread::id first;
  for (int call = 0; call < 3; ++call) {
    int result = -1;
    std::thread::id ranOn;
    // 2,000 frames of 16 KB: far beyond the main thread's 8 MB.
    ASSERT_TRUE(platform::RunOnLargeStack(
        [&] {
          ranOn = std::this_thread::get_id();
          result = UseStack(2000);
        },
        kStack));
    EXPECT_EQ(result, 1000);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    if (call == 0) first = ranOn;
    EXPECT_EQ(ranOn, first) << "the worker is reused";
  }
  // Another thread gets a worker of its own.
  std::thread::id other;
  std::thread([&] {
    platform::RunOnLargeStack([&] { other = std::this_thread::get_id(); }, kStack);
  }).join();
  EXPECT_NE(other, first);
}

TEST(LargeStackRunner, ExceptionsReachTheCallerAndNestedCallsRunInPlace) {
  EXPECT_THROW(platform::RunOnLargeStack([] { throw std::runtime_error("walk failed"); }, kStack),
               std::runtime_error);
  std::thread::id outer, inner;
  ASSERT_TRUE(platform::RunOnLargeStack(
      [&] {
        outer = std::this_thread::get_id();
        platform::RunOnLargeStack([&] { inner = std::this_thread::get_id(); }, kStack / 2);
      },
      kStack));
  EXPECT_EQ(inner, outer);
  // The worker still serves after a failure.
  int result = -1;
  ASSERT_TRUE(platform::RunOnLargeStack([&] { result = UseStack(10); }, kStack));
  EXPECT_EQ(result, 5);
}
