// Copying an open file into a new file: the whole content, the mode asked
// for, never over what stands at the path, and nothing left when stopped.
#include "platform/FileCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <stop_token>
#include <string>

#include "platform/InputFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

TEST(CopyToNewFile, CopiesTheWholeContentWithTheModeAskedFor) {
  TempFolder dir;
  // More than one step of the copy, and a size that is no multiple of it.
  std::string bytes((std::size_t{33} << 20) + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  const std::string source = (dir / "big.json").string();
  WriteWholeFile(source, bytes);
  platform::InputFile file;
  ASSERT_TRUE(file.Open(source));
  std::atomic<std::uint64_t> copied{0};
  std::string error;
  const std::string target = (dir / "big.json.copy").string();
  ASSERT_EQ(platform::CopyToNewFile(file, target, 0640, {}, copied, error),
            platform::FileCopyResult::Done)
      << error;
  EXPECT_EQ(copied.load(), bytes.size());
  EXPECT_EQ(ReadWholeFile(target), bytes);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(CopyToNewFile, NeverWritesOverWhatStandsThereAndLeavesNothingWhenStopped) {
  TempFolder dir;
  const std::string source = (dir / "a.json").string();
  WriteWholeFile(source, "[1, 2, 3]");
  platform::InputFile file;
  ASSERT_TRUE(file.Open(source));
  std::atomic<std::uint64_t> copied{0};
  std::string error;
  // Something at the path, also a link to another file: refused, untouched.
  const std::string standing = (dir / "standing").string();
  WriteWholeFile(standing, "kept");
  const std::string link = (dir / "link").string();
  std::filesystem::create_symlink(standing, link);
  for (const std::string& target : {standing, link}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(platform::CopyToNewFile(file, target, 0600, {}, copied, error),
              platform::FileCopyResult::Failed);
    EXPECT_NE(error.find(target), std::string::npos) << error;
  }
  EXPECT_EQ(ReadWholeFile(standing), "kept");
  // Stopped before it ends: no file at the path.
  std::stop_source stop;
  stop.request_stop();
  const std::string target = (dir / "stopped").string();
  EXPECT_EQ(platform::CopyToNewFile(file, target, 0600, stop.get_token(), copied, error),
            platform::FileCopyResult::Stopped);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
