// Files that must not exist yet: created new, never over or through what
// stands at the path.
#include "platform/NewFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/HostileTargets.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

// The code and the text start out wrong, as -1 and "x", so the checks prove that a success sets
// the code to 0 and clears the text instead of leaving both alone.
TEST(WriteNewFileExclusive, CreatesANewFileWithTheUsersMode) {
  TempFolder dir;
  const std::string path = (dir / "new.xsl").string();
  int code = -1;
  std::string error = "x";
  ASSERT_TRUE(platform::WriteNewFileExclusive(path, "<xsl/>", &code, &error));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(ReadWholeFile(path), "<xsl/>");
  EXPECT_EQ(testsupport::ModeOf(path), testsupport::NewFileMode());
}

// Each case plants something at "t" in a fresh folder, tries to create a file there and expects a
// refusal with the given errno, leaving the folder as it was.
TEST(WriteNewFileExclusive, NeverWritesOverOrThroughWhatStandsThere) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> plant;
    int expectedErrno;
  };
  const Case cases[] = {
      {"file", [](const TempFolder& d) { WriteWholeFile(d / "t", "old"); }, EEXIST},
      {"link to a file",
       [](const TempFolder& d) {
         // The link leads to a file that could be opened, so a create that followed it would
         // overwrite "precious". An exclusive create fails on the link itself.
         WriteWholeFile(d / "victim", "precious");
         ASSERT_EQ(::symlink((d / "victim").c_str(), (d / "t").c_str()), 0);
       },
       EEXIST},
      {"dangling link",
       [](const TempFolder& d) {
         // The victim is not made here. A create that followed the link would bring it into being,
         // which the comparison of the listings would show.
         ASSERT_EQ(::symlink((d / "victim").c_str(), (d / "t").c_str()), 0);
       },
       EEXIST},
      {"folder", [](const TempFolder& d) { std::filesystem::create_directory(d / "t"); }, EEXIST},
      {"missing folder", [](const TempFolder& /*d*/) {}, ENOENT},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    c.plant(dir);
    const auto before = testsupport::ListTree(dir);
    // Only "missing folder" plants nothing and aims below "no", which does not exist; hence ENOENT
    // where the other cases give EEXIST.
    const std::string target =
        std::string(c.name) == "missing folder" ? (dir / "no/t").string() : (dir / "t").string();
    int code = 0;
    std::string error;
    EXPECT_FALSE(platform::WriteNewFileExclusive(target, "new", &code, &error)) << c.name;
    EXPECT_EQ(code, c.expectedErrno) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(testsupport::ListTree(dir), before) << c.name;
    if (std::filesystem::exists(dir / "victim")) {
      EXPECT_EQ(ReadWholeFile(dir / "victim"), "precious") << c.name;
    }
    // symlink_status does not follow links, so only the "file" case gets in. A check that followed
    // them would also let in the link to the victim and then read "precious" where "old" is
    // expected.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "t"))) {
      EXPECT_EQ(ReadWholeFile(dir / "t"), "old") << c.name;
    }
  }
}

TEST(PrivateTemporaryFile, IsTheUsersAloneAndGoesWithTheObject) {
  // Both homes of the file: the runtime folder and, without one, a folder of
  // its own in the temporary folder (removed with the file).
  for (const bool withRuntime : {true, false}) {
    TempFolder root;
    std::filesystem::create_directory(root / "runtime");
    const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR",
                                         withRuntime ? (root / "runtime").string() : "");
    const testsupport::ScopedEnv tmp("TMPDIR", root.path().string());
    std::string first;
    std::string second;
    {
      // The inner scope ends the life of both objects. Their paths are copied out first so that
      // the files can be looked for afterwards.
      platform::PrivateTemporaryFile a;
      platform::PrivateTemporaryFile b;
      std::string error;
      ASSERT_TRUE(a.Create("settings_", ".xml", "<a/>", &error)) << error;
      ASSERT_TRUE(b.Create("settings_", ".xml", "<b/>", &error)) << error;
      first = a.Path();
      second = b.Path();
      // Prefix and suffix are the same for both, so the part between them must keep the names
      // apart.
      EXPECT_NE(first, second);
      EXPECT_EQ(ReadWholeFile(first), "<a/>");
      EXPECT_EQ(testsupport::ModeOf(first) & 0777, 0600u);
      const std::filesystem::path folder = std::filesystem::path(first).parent_path();
      EXPECT_EQ(testsupport::ModeOf(folder) & 0777, 0700u);
      if (withRuntime) {
        EXPECT_EQ(folder, root / "runtime" / "tesloom");
      }
      // A search backwards from position 0 can match only at the start: the result is 0 for a name
      // that begins with the prefix and npos for any other.
      EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("settings_", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    if (!withRuntime) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first).parent_path()));
    }
  }
}

TEST(PrivateTemporaryFile, KeptFileStaysAndAForeignRuntimeFolderIsNotUsed) {
  TempFolder root;
  // A runtime folder others may enter is passed over for a private one.
  std::filesystem::create_directories(root / "runtime" / "tesloom");
  // A separate chmod is needed because the umask takes bits away from the mode of a newly created
  // folder, but not from a chmod.
  ASSERT_EQ(::chmod((root / "runtime" / "tesloom").c_str(), 0777), 0);
  const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", (root / "runtime").string());
  const testsupport::ScopedEnv tmp("TMPDIR", root.path().string());
  std::string kept;
  {
    platform::PrivateTemporaryFile file;
    ASSERT_TRUE(file.Create("s", ".xml", "x", nullptr));
    kept = file.Path();
    EXPECT_NE(std::filesystem::path(kept).parent_path(), root / "runtime" / "tesloom");
    // Called before the scope ends, because the destructor would otherwise remove the file that is
    // read below.
    file.Keep();
  }
  EXPECT_EQ(ReadWholeFile(kept), "x");
}

}  // namespace
