// Reading a whole file: every byte, also of a file that grew after it was
// opened, and the limit kept for what it grew by.
#include "platform/InputFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteWholeFile;

std::string Pattern(std::size_t size, char first) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 23);
  return bytes;
}

TEST(InputFileReadAll, ReadsWhatIsThereAndWhatWasAddedAfterOpening) {
  struct Case {
    std::size_t size;   // when opened
    std::size_t added;  // appended after opening, before the read
  };
  // Empty and small files, sizes around the end-of-file probe and the read
  // piece, and growth smaller and larger than either.
  const Case cases[] = {{0, 0},     {1, 0},       {4095, 0},          {4096, 0},
                        {4097, 0},  {1 << 20, 0}, {(1 << 20) + 3, 0}, {0, 5},
                        {10, 4096}, {10, 4097},   {100, 3 << 20},     {(1 << 20) + 1, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " + " + std::to_string(c.added));
    TempFolder dir;
    const std::string path = (dir / "f.bin").string();
    const std::string before = Pattern(c.size, 'a');
    const std::string after = Pattern(c.added, 'A');
    WriteWholeFile(path, before);
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path));
    if (c.added > 0) {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      out << after;
    }
    std::string bytes = "left over";
    ASSERT_TRUE(file.ReadAll(bytes)) << file.ErrorText();
    EXPECT_TRUE(bytes == before + after) << "read " << bytes.size() << " bytes";
  }
}

TEST(InputFileReadAll, LimitsWhatTheFileGrewBy) {
  TempFolder dir;
  const std::string path = (dir / "f.bin").string();
  // Opened at 100 bytes, 150 when read: a limit between refuses it.
  for (const std::uint64_t limit : {120u, 150u}) {
    SCOPED_TRACE(limit);
    WriteWholeFile(path, Pattern(100, 'a'));
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path));
    {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      out << Pattern(50, 'A');
    }
    std::string bytes;
    if (limit < 150) {
      EXPECT_FALSE(file.ReadAll(bytes, limit));
      EXPECT_TRUE(bytes.empty());
      EXPECT_NE(file.ErrorText().find("Size of file exceeds limit."), std::string::npos);
    } else {
      EXPECT_TRUE(file.ReadAll(bytes, limit));
      EXPECT_EQ(bytes, Pattern(100, 'a') + Pattern(50, 'A'));
    }
  }
}

}  // namespace
