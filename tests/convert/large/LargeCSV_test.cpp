#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not installed with g++).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "convert/ConvertCSVFile.h"
#include "convert/ConvertJSONToCSV.h"
#include "tests/convert/ConvertTestFolder.h"

namespace {

// Bytes the program holds on the heap right now.
std::uint64_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Keeps the largest live heap seen while records are read.
class HeapWatch : public LCSV2OutputBaseCallbackInterface,
                  public LCSVOutputFromJSONCallbackInterface {
public:
  void OnRecordRead(std::int32_t) override { Look(); }
  void OnRowWritten(std::int32_t) override { Look(); }
  void OnOutputGrown(LMemChunkBuffer&) override {}
  void Look() {
    if (++calls % 1000 == 0) samples.push_back(LiveHeapBytes());
  }
  // How much more the heap held at its fullest than at its fullest during
  // the first half of the run: fixed buffers are all in place by then.
  std::uint64_t Growth() const {
    if (samples.size() < 8) return UINT64_MAX;
    const auto half = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    const std::uint64_t early = *std::max_element(samples.begin(), half);
    const std::uint64_t all = *std::max_element(samples.begin(), samples.end());
    return all - early;
  }
  std::uint64_t Peak() const { return *std::max_element(samples.begin(), samples.end()); }
  std::uint64_t calls = 0;
  std::vector<std::uint64_t> samples;
};

// TESLOOM_LARGE_CSV_MB chooses the size: by default 256 MB, and 16 MB under
// the sanitizers, which make every character about ten times dearer.
std::uint64_t LargeFileBytes() {
  const char* mb = std::getenv("TESLOOM_LARGE_CSV_MB");
#if defined(__SANITIZE_ADDRESS__)
  const std::uint64_t fallback = 12;
#else
  const std::uint64_t fallback = 256;
#endif
  return (mb ? std::strtoull(mb, nullptr, 10) : fallback) << 20;
}

// Growth allowed while the rest of the file streams through (the line index
// grows by a few bytes per 5000 lines), and what the conversion may hold at
// all (the parser's file blocks, the line window, the buffered output).
constexpr std::uint64_t kGrowthLimit = std::uint64_t{2} << 20;
constexpr std::uint64_t kHeapLimit = std::uint64_t{64} << 20;

}  // namespace

using LargeCSV = ConvertTestFolder;

// A file far larger than what the conversion may hold converts through the
// line window and the draining output, in memory that does not grow with it.
TEST_F(LargeCSV, ConvertsInMemoryThatDoesNotGrowWithTheFile) {
  const std::uint64_t size = LargeFileBytes();
  {
    std::FILE* file = std::fopen(PathOf("big.csv").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("id;name;note\n", file);
    std::uint64_t written = 0;
    char line[128];
    for (std::uint64_t i = 0; written < size; ++i) {
      const int n = std::snprintf(line, sizeof line, "%llu;name %llu;\"a \"\"note\"\";x\"\n",
                                  static_cast<unsigned long long>(i),
                                  static_cast<unsigned long long>(i % 977));
      std::fwrite(line, 1, static_cast<std::size_t>(n), file);
      written += static_cast<std::uint64_t>(n);
    }
    std::fclose(file);
  }
  const std::uint64_t before = LiveHeapBytes();
  LCSVReader reader;
  ASSERT_TRUE(reader.Open(Path16("big.csv"), nullptr, nullptr));
  reader.SetFirstRowIsHeader(true);
  ASSERT_TRUE(reader.ReadHeaderColumns());
  LCSV2JSONOutput output(reader);
  HeapWatch watch;
  LValidateResults results;
  ASSERT_TRUE(WriteCSVOutputToFile(output, -1, Path16("big.json"), results, &watch));
  EXPECT_EQ(results.GetCount(), 0u);
  EXPECT_GT(watch.calls, 1000u);
  // The line index of the file is all that grows with it (a few bytes per
  // 5000 lines); the line window and the buffered output stay small.
  EXPECT_LT(watch.Growth(), kGrowthLimit);
  EXPECT_LT(watch.Peak() - before, kHeapLimit);
  std::filesystem::remove(PathOf("big.csv"));

  // And back: the JSON file to CSV, streaming through the parser.
  LJSON2CSVSettings settings;
  settings.columnDefinitions = {u"/id", u"/note"};
  settings.encoding = kEncodingUtf8;
  HeapWatch back;
  LValidateResults backResults;
  const std::uint64_t beforeBack = LiveHeapBytes();
  ASSERT_TRUE(ConvertJSONFileToCSVFile(Path16("big.json"), settings, Path16("back.csv"),
                                       backResults, &back));
  EXPECT_EQ(backResults.GetCount(), 0u);
  EXPECT_LT(back.Growth(), kGrowthLimit);
  EXPECT_LT(back.Peak() - beforeBack, kHeapLimit);
  std::FILE* file = std::fopen(PathOf("back.csv").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char head[64] = {};
  std::fread(head, 1, sizeof head - 1, file);
  std::fclose(file);
  EXPECT_TRUE(std::string(head).starts_with("/id;/note\n0;\"a \"\"note\"\";x\"\n1;\"a \"\"no"))
      << head;
}
