#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <string>

// The advice never changes what a buffer holds, wherever it starts and
// whatever its size; small and empty buffers are left alone.
TEST(LargeBuffer, AdviceKeepsTheContent) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{100}, platform::kLargeBufferBytes,
                                 platform::kLargeBufferBytes * 3 + 12345}) {
    std::string buffer(size + 1, '\0');
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>('a' + i % 23);
    const std::string before = buffer;
    // One byte in, so that the buffer starts inside a page.
    platform::PrepareLargeBuffer(buffer.data() + 1, size);
    EXPECT_EQ(buffer, before) << size;
  }
  platform::PrepareLargeBuffer(nullptr, platform::kLargeBufferBytes);
}
