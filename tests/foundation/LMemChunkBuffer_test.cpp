/*
 * Checks a byte buffer that keeps its content as a list of chunks: how large a new chunk is, where
 * an appended block lands, and how content is read back, merged, moved and dropped. Many tests set
 * a small chunk size so that a few bytes force a second chunk, then compare the layout through
 * UsedCounts and Capacities and the content through ToString, ToBytes or CopyRange. Where a test
 * needs an exact layout, FillWithChunks installs a ready-made chunk list instead of appending.
 */
#include "foundation/LMemChunkBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kKiB = 1024;
constexpr std::uint32_t kMiB = 1024 * 1024;

std::vector<std::uint32_t> UsedCounts(const LMemChunkBuffer& buffer) {
  std::vector<std::uint32_t> used;
  for (const auto& chunk : buffer.GetChunks()) used.push_back(chunk->used);
  return used;
}

std::vector<std::uint32_t> Capacities(const LMemChunkBuffer& buffer) {
  std::vector<std::uint32_t> capacities;
  for (const auto& chunk : buffer.GetChunks()) capacities.push_back(chunk->capacity);
  return capacities;
}

// A buffer whose chunks are exactly full with the given byte counts; chunk i is
// filled with the byte value i + 1 so that merges can be checked for order.
void FillWithChunks(LMemChunkBuffer& buffer, const std::vector<std::uint32_t>& sizes) {
  LMemChunkBuffer::ChunkList list;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    auto chunk = std::make_unique<LMemChunkBuffer::Chunk>();
    // A zero-length array is still a valid allocation, so a size of 0 gives an empty chunk whose
    // pointer is not null.
    chunk->data.reset(new unsigned char[sizes[i]]);
    std::memset(chunk->data.get(), static_cast<int>(i + 1), sizes[i]);
    chunk->capacity = chunk->used = sizes[i];
    list.push_back(std::move(chunk));
  }
  // Installing the list directly avoids the rounding that Append applies to capacities, so the
  // layout is exactly the sizes given.
  buffer.SwapChunkList(list);
}

std::vector<unsigned char> Bytes(std::size_t n, unsigned char first = 0) {
  std::vector<unsigned char> bytes(n);
  // Values wrap at 256: Bytes(10000) repeats the run 0 to 255, while a block of up to 256 bytes
  // holds no value twice.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(first + i);
  return bytes;
}

}  // namespace

TEST(LMemChunkBuffer, RefusesEmptyAndNullBlocks) {
  LMemChunkBuffer buffer;
  const char byte = 'x';
  EXPECT_FALSE(buffer.Append(nullptr, 10));
  EXPECT_FALSE(buffer.Append(&byte, 0));
  // The count is signed, so a negative one is refused like zero rather than taken for a huge
  // length.
  EXPECT_FALSE(buffer.Append(&byte, -5));
  buffer.AppendString(u"");
  EXPECT_FALSE(buffer.HasChunks());
  EXPECT_FALSE(buffer.HasData());
  EXPECT_EQ(buffer.GetTotalSize(), 0u);
}

TEST(LMemChunkBuffer, ChunksGrowWithTheBlockAndTheTotal) {
  {
    LMemChunkBuffer buffer;
    const auto block = Bytes(10000);
    ASSERT_TRUE(buffer.Append(block.data(), 10000));
    // One step of 8192 is too small for 10000 bytes, so the capacity is two steps, 16384.
    EXPECT_EQ(Capacities(buffer), (std::vector<std::uint32_t>{16384}));
  }
  {
    // A block that does not fit goes whole into a new chunk; the rest of the
    // first chunk stays empty.
    LMemChunkBuffer buffer;
    const auto block = Bytes(8000);
    ASSERT_TRUE(buffer.Append(block.data(), 8000));
    ASSERT_TRUE(buffer.Append(block.data(), 500));
    EXPECT_EQ(UsedCounts(buffer), (std::vector<std::uint32_t>{8000, 500}));
    // 8000 + 500 exceeds 8192, hence the second chunk. A tenth of the total, 800, would hold the
    // 500 bytes, but a chunk is not made smaller than the chunk size.
    EXPECT_EQ(Capacities(buffer), (std::vector<std::uint32_t>{8192, 8192}));
  }
  struct Case {
    std::uint32_t chunkSize;
    int written;  // bytes in the buffer before the new chunk
    std::uint32_t request;
    std::uint32_t expected;
  };
  // The capacity starts at the larger of the chunk size and a tenth of the bytes written, then
  // grows by whole chunk sizes until the request fits. With 100000 written and 20000 asked: 10000,
  // 18192, 26384. The result need not be a multiple of the chunk size.
  const Case cases[] = {
      {8192, 0, 1, 8192},
      {8192, 0, 8193, 16384},
      {8192, 100000, 5000, 10000},   // a tenth of the total
      {8192, 100000, 20000, 26384},  // the tenth plus two steps
      {512, 0, 1, 512},
      {512, 0, 1000, 1024},
      {4096, 0, 4097, 8192},
  };
  for (const Case& c : cases) {
    LMemChunkBuffer buffer;
    buffer.SetChunkSize(c.chunkSize);
    if (c.written > 0) {
      const auto block = Bytes(c.written);
      ASSERT_TRUE(buffer.Append(block.data(), c.written));
    }
    ASSERT_TRUE(buffer.AddChunk(c.request));
    EXPECT_EQ(buffer.GetChunks().back()->capacity, c.expected)
        << c.chunkSize << " " << c.written << " " << c.request;
    // AddChunk only reserves room; the new chunk counts no bytes until something is appended.
    EXPECT_EQ(buffer.GetChunks().back()->used, 0u);
  }
  LMemChunkBuffer buffer;
  // A step of zero could not grow a chunk up to a request, so the default size stays in force.
  buffer.SetChunkSize(0);  // ignored
  EXPECT_EQ(buffer.GetChunkSize(), 8192u);
  // A request within one step of 4 GiB cannot be given a 32-bit chunk.
  EXPECT_FALSE(buffer.AddChunk(UINT32_MAX));
  EXPECT_FALSE(buffer.HasChunks());
}

TEST(LMemChunkBuffer, StringsStayWholeInOneChunkAndReadBack) {
  LMemChunkBuffer buffer;
  buffer.SetChunkSize(16);
  buffer.AppendString(u"abcdef").AppendString(u"ghijklmno").AppendString(u"\U0001F600");
  // Sizes are in bytes, two per UTF-16 unit. "abcdef" takes 12 of 16, so the 18 bytes of the next
  // string open a new chunk. The emoji is a surrogate pair of 4 bytes; it would fit the first
  // chunk's gap, but only the last chunk is written, giving 18 + 4 = 22. Filling earlier gaps
  // would break the text order.
  EXPECT_EQ(UsedCounts(buffer), (std::vector<std::uint32_t>{12, 22}));
  std::u16string text = u"old";
  ASSERT_TRUE(buffer.ToString(text, false));
  EXPECT_EQ(text, u"abcdefghijklmno\U0001F600");

  // AssignString replaces the earlier content instead of adding to it.
  buffer.AssignString(u"new");
  // The true flag releases the chunks once the text has been copied out.
  ASSERT_TRUE(buffer.ToString(text, true));
  EXPECT_EQ(text, u"new");
  EXPECT_FALSE(buffer.HasChunks());
}

TEST(LMemChunkBuffer, EmptyBufferLeavesOutputsUntouched) {
  LMemChunkBuffer buffer;
  std::uint64_t count = 77;
  EXPECT_EQ(buffer.ToBytes(false, count), nullptr);
  EXPECT_EQ(count, 77u);
  std::u16string text = u"kept";
  EXPECT_FALSE(buffer.ToString(text, false));
  EXPECT_EQ(text, u"kept");
  std::uint64_t length = 10;
  unsigned char destination[10];
  // Unlike ToBytes, CopyRange does write its length on failure: it reports 0 bytes copied in place
  // of the 10 asked for.
  EXPECT_EQ(buffer.CopyRange(0, length, destination), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(buffer.MergeChunks());
}

TEST(LMemChunkBuffer, ZeroUnitEndsTheTextOfItsChunkOnly) {
  LMemChunkBuffer buffer;
  buffer.SetChunkSize(8);
  const char16_t first[] = {u'a', u'b', 0, u'c'};
  // Four units are 8 bytes and fill the first chunk exactly, so "xyz" must start a second one.
  // ToString stops at the zero unit in the first chunk, dropping the 'c', and goes on with the
  // next chunk.
  ASSERT_TRUE(buffer.Append(first, sizeof first));
  buffer.AppendString(u"xyz");
  std::u16string text;
  ASSERT_TRUE(buffer.ToString(text, false));
  EXPECT_EQ(text, u"abxyz");
}

TEST(LMemChunkBuffer, ToBytesCopiesAllChunksAndCanReleaseThem) {
  for (bool release : {false, true}) {
    LMemChunkBuffer buffer;
    buffer.SetChunkSize(4);
    const auto block = Bytes(10, 1);
    ASSERT_TRUE(buffer.Append(block.data(), 4));
    // The first chunk is full at 4 bytes, so these 6 go into a second one and ToBytes has to join
    // two pieces.
    ASSERT_TRUE(buffer.Append(block.data() + 4, 6));
    std::uint64_t count = 99;
    auto bytes = buffer.ToBytes(release, count);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(count, 10u);
    EXPECT_EQ(std::memcmp(bytes.get(), block.data(), 10), 0);
    // The flag decides whether the chunks survive the copy; the copy itself is the same either
    // way.
    EXPECT_EQ(buffer.HasChunks(), !release);
    EXPECT_TRUE(buffer.Append(block.data(), 1));  // still writable
  }
}

TEST(LMemChunkBuffer, CopyRangeSpansChunks) {
  LMemChunkBuffer buffer;
  buffer.SetChunkSize(16);
  // Each byte equals its own offset, so a copied byte tells where it came from.
  const auto block = Bytes(32, 0);
  ASSERT_TRUE(buffer.Append(block.data(), 16));
  ASSERT_TRUE(buffer.Append(block.data() + 16, 16));
  ASSERT_EQ(buffer.GetChunkCount(), 2u);

  struct Case {
    std::uint64_t offset, length, expected;
  };
  const Case cases[] = {
      {12, 10, 10},               // 4 bytes from the first chunk, 6 from the second
      {0, 32, 32},  {28, 10, 4},  // runs past the end
      {32, 5, 0},   {1000, 5, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t length = c.length;
    std::vector<unsigned char> destination(c.length, 0xEE);
    // A range that starts at or past the end still returns the destination, with length 0. A null
    // result is therefore not the sign of an empty range.
    EXPECT_EQ(buffer.CopyRange(c.offset, length, destination.data()), destination.data());
    ASSERT_EQ(length, c.expected) << c.offset;
    for (std::uint64_t i = 0; i < length; ++i) EXPECT_EQ(destination[i], c.offset + i);

    std::uint64_t allocatedLength = c.length;
    // This overload allocates the result itself; it too returns a non-null pointer when nothing
    // was in range.
    auto copy = buffer.CopyRange(c.offset, allocatedLength);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(allocatedLength, c.expected);
    EXPECT_EQ(std::memcmp(copy.get(), destination.data(), length), 0);
  }
  std::uint64_t length = 4;
  EXPECT_EQ(buffer.CopyRange(0, length, nullptr), nullptr);
  EXPECT_EQ(length, 0u);
  // An absurd length does not try to allocate it.
  length = UINT64_MAX;
  // 30 + UINT64_MAX wraps to 29, so an end computed by plain addition would lie before the start.
  // The length has to be cut to the bytes left, 32 - 30 = 2.
  EXPECT_NE(buffer.CopyRange(30, length), nullptr);
  EXPECT_EQ(length, 2u);
}

TEST(LMemChunkBuffer, AppendChunksFromCopiesOrMoves) {
  LMemChunkBuffer source;
  source.SetChunkSize(16);
  source.AppendString(u"abc");
  ASSERT_TRUE(source.AddChunk(1));    // stays empty: skipped by copies
  // These 18 bytes exceed the 16 of the chunk just added, so that chunk stays empty in the middle
  // of the list.
  source.AppendString(u"defghijkl");  // too long for the empty chunk
  ASSERT_EQ(UsedCounts(source), (std::vector<std::uint32_t>{6, 0, 18}));

  LMemChunkBuffer copy;
  copy.AppendString(u">");
  EXPECT_TRUE(copy.AppendChunksFrom(source, true));
  EXPECT_EQ(UsedCounts(copy), (std::vector<std::uint32_t>{2, 6, 18}));
  // Copied chunks are trimmed to their used size, 6 and 18, and do not fill the free room of the
  // chunk already there.
  EXPECT_EQ(Capacities(copy), (std::vector<std::uint32_t>{8192, 6, 18}));
  EXPECT_EQ(source.GetChunkCount(), 3u);

  LMemChunkBuffer moved;
  moved.AppendString(u">");
  EXPECT_TRUE(moved.AppendChunksFrom(source, false));
  EXPECT_FALSE(source.HasChunks());
  // Moving hands over the list as it is, so the empty chunk comes along.
  EXPECT_EQ(UsedCounts(moved), (std::vector<std::uint32_t>{2, 6, 0, 18}));

  for (LMemChunkBuffer* buffer : {&copy, &moved}) {
    std::u16string text;
    ASSERT_TRUE(buffer->ToString(text, false));
    EXPECT_EQ(text, u">abcdefghijkl");
  }
  // Cloning a buffer into itself doubles it once.
  copy.CloneChunksFrom(copy);
  std::u16string text;
  ASSERT_TRUE(copy.ToString(text, false));
  EXPECT_EQ(text, u">abcdefghijkl>abcdefghijkl");
}

TEST(LMemChunkBuffer, MergeJoinsTheFirstRunOfSmallChunks) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> before;
    bool merged;
    std::vector<std::uint32_t> after;
  };
  // One call joins one run. In the first case 60 MiB is too large to join, 10 + 10 + 45 become 65
  // MiB and pass the cap, and the last chunk is left alone. A small chunk with no small neighbour
  // stays as it is.
  const Case cases[] = {
      {"run ends past the cap",
       {60 * kMiB, 10 * kMiB, 10 * kMiB, 45 * kMiB, 1 * kMiB},
       true,
       {60 * kMiB, 65 * kMiB, 1 * kMiB}},
      {"all large", {60 * kMiB, 60 * kMiB}, false, {60 * kMiB, 60 * kMiB}},
      {"only the last is small", {60 * kMiB, 1 * kMiB}, false, {60 * kMiB, 1 * kMiB}},
      {"small ones", {kKiB, kKiB, kKiB}, true, {3 * kKiB}},
      {"one chunk", {kKiB}, false, {kKiB}},
  };
  for (const Case& c : cases) {
    LMemChunkBuffer buffer;
    FillWithChunks(buffer, c.before);
    EXPECT_EQ(buffer.MergeChunks(), c.merged) << c.name;
    EXPECT_EQ(UsedCounts(buffer), c.after) << c.name;
    if (!c.merged) continue;
    // The content keeps its order: chunk i of the input held the byte i + 1.
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      // The first and last byte of each input chunk are enough to show a wrong order or boundary
      // without comparing many megabytes.
      for (std::uint64_t at : {offset, offset + c.before[i] - 1}) {
        unsigned char byte = 0;
        std::uint64_t length = 1;
        buffer.CopyRange(at, length, &byte);
        EXPECT_EQ(byte, i + 1) << c.name << " chunk " << i;
      }
      offset += c.before[i];
    }
    EXPECT_EQ(buffer.GetTotalSize(), offset) << c.name;
  }
}

TEST(LMemChunkBuffer, ClearFreesLongListsOnAWorker) {
  struct Case {
    std::size_t chunks;
    std::uint64_t workersStarted;
  };
  for (const Case c : {Case{2000, 0}, Case{2001, 1}}) {
    LMemChunkBuffer buffer;
    buffer.SetChunkSize(16);
    for (std::size_t i = 0; i < c.chunks; ++i) ASSERT_TRUE(buffer.AddChunk(1));
    // The counter is static and keeps its value between buffers, so only the difference across
    // Clear means anything.
    const std::uint64_t before = LMemChunkBuffer::GetBackgroundFreeCount();
    buffer.Clear();
    EXPECT_EQ(LMemChunkBuffer::GetBackgroundFreeCount() - before, c.workersStarted) << c.chunks;
    EXPECT_FALSE(buffer.HasChunks());
    // The buffer can be written at once, even while the worker may still be freeing the old
    // chunks.
    buffer.AppendString(u"again");
    EXPECT_EQ(buffer.GetTotalSize(), 10u);
  }
  // The worker is not waited for; give it time so that the leak check at exit
  // sees its work done rather than in flight.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Only a buffer of one chunk no larger than asked keeps it; whatever is
// written next reads back alone.
TEST(LMemChunkBuffer, ClearKeepingRoomKeepsOneShortChunk) {
  struct Case {
    std::vector<std::u16string> blocks;
    std::vector<std::uint32_t> capacitiesAfter;
  };
  const Case cases[] = {
      {{u"short"}, {16}},
      {{u"abcdefgh", u"ijklmnopq"}, {}},  // two chunks
      {{std::u16string(40, u'x')}, {}},   // one chunk past the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks.size());
    LMemChunkBuffer buffer;
    buffer.SetChunkSize(16);
    for (const std::u16string& block : c.blocks) buffer.AppendString(block);
    // The bound is in bytes. "short" sits in one 16-byte chunk and keeps it; 40 units need 80
    // bytes and exceed 64. The two-chunk case loses both, although 16 + 32 is below the bound.
    buffer.ClearKeepingRoom(64);
    EXPECT_EQ(buffer.GetTotalSize(), 0u);
    EXPECT_EQ(Capacities(buffer), c.capacitiesAfter);
    buffer.AppendString(u"abc");
    std::u16string text;
    ASSERT_TRUE(buffer.ToString(text, false));
    EXPECT_EQ(text, u"abc");
  }
}

TEST(LMemChunkBuffer, HasDataLooksAtTheFirstChunkOnly) {
  LMemChunkBuffer buffer;
  // The empty first chunk makes HasData answer false while the total is 4, so HasData is no test
  // for an empty buffer.
  FillWithChunks(buffer, {0, 4});
  EXPECT_TRUE(buffer.HasChunks());
  EXPECT_FALSE(buffer.HasData());
  EXPECT_EQ(buffer.GetTotalSize(), 4u);
  buffer.Clear();
  buffer.AppendString(u"x");
  EXPECT_TRUE(buffer.HasData());
}
