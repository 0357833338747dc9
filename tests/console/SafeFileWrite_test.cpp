/*
 * Drives WriteFileSafely against real temporary folders and compares both the target's content and
 * the folder's listing after each outcome, so a stray temporary file fails a test just as wrong
 * data does. Failures must return false with a message in the error argument. A separate table
 * checks IsValidUTF8 on byte sequences.
 */
#include "console/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& p) {
  return Utf8ToUtf16(p.string());
}

}  // namespace

TEST(WriteFileSafely, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  TempFolder dir;
  const fs::path target = dir / "out.json";
  std::u16string error;
  ASSERT_TRUE(WriteFileSafely(U16(target), "first", error)) << Utf16ToUtf8(error);
  EXPECT_EQ(ReadWholeFile(target), "first");
  // Owner read and write plus group read differs from the usual modes of new files (0600, or 0644
  // under the common umask), so a lost mode would show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The length is explicit because a bare literal would stop at the NUL: 6 + 1 + 4 = 11 bytes.
  ASSERT_TRUE(WriteFileSafely(U16(target), std::string("second\0line", 11), error));
  EXPECT_EQ(ReadWholeFile(target), std::string("second\0line", 11));
  // A replaced file keeps its permissions.
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileSafely(U16(target), "", error));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
}

TEST(WriteFileSafely, MissingFolderFailsWithTheSystemMessage) {
  TempFolder dir;
  std::u16string error;
  EXPECT_FALSE(WriteFileSafely(U16(dir / "missing" / "out.json"), "data", error));
  EXPECT_EQ(error, u"No such file or directory");
  EXPECT_TRUE(dir.Entries().empty());
  // Emptied so that the text compared next comes from the second call alone.
  error.clear();
  EXPECT_FALSE(WriteFileSafely(u"", "data", error));
  EXPECT_EQ(error, u"Unable to resolve the output path.");
}

TEST(WriteFileSafely, FailedReplaceKeepsTheTargetAndRemovesTheTemporaryFile) {
  TempFolder dir;
  // A folder that holds a file cannot be replaced by a file: the final move
  // fails after the data was written (also for a privileged user).
  const fs::path target = dir / "busy";
  fs::create_directory(target);
  WriteWholeFile(target / "keep.txt", "old");
  std::u16string error;
  EXPECT_FALSE(WriteFileSafely(U16(target), "new data", error));
  EXPECT_FALSE(error.empty());
  // The folder's own name alone means the temporary file is gone.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"busy"});
  EXPECT_EQ(ReadWholeFile(target / "keep.txt"), "old");
}

TEST(SafeFilePaths, ValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // Empty input counts as not valid. C0 AF would decode to 0x2F, which needs one byte; ED A0 80
  // would give U+D800.
  const Case cases[] = {
      {"", false},
      {"{}", true},
      {"\xE2\x82\xAC", true},
      {"a\x80", false},         // lone continuation byte
      {"\xC0\xAF", false},      // overlong '/'
      {"\xED\xA0\x80", false},  // encoded surrogate
      {"\xE2\x82", false},      // cut off
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUTF8(c.bytes), c.valid) << c.bytes;
}
