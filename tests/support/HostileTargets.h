#pragma once
// Output paths a hostile but fair user might name, for every writer of the
// system: links, devices, FIFOs, folders, long names, other users' files. Each
// case prepares a test folder, names its target (always a leaf ending in
// "-patched.json", so that writers that derive their output name from an input
// can be led there too) and checks the folder afterwards: the bytes of every
// file, links, modes and owners, and that nothing else appeared.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testsupport {

struct HostileTarget {
  const char* name;
  // Makes what the case needs in `dir` and returns the target path, relative
  // to `dir`.
  std::function<std::string(const TempFolder& dir)> prepare;
  // True when the writer is to write; false when it is to refuse.
  bool written;
  // Checks the case's own files after the writer ran; `bytes` is what the
  // writer was to write.
  std::function<void(const TempFolder& dir, const std::string& bytes)> check;
  // Entries (relative to `dir`) the write adds to those prepare made.
  std::vector<std::string> created;
};

// Every entry below `dir` (links not followed), relative, sorted.
inline std::vector<std::string> ListTree(const TempFolder& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir.path(), ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().lexically_relative(dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline struct stat StatOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

inline unsigned ModeOf(const std::filesystem::path& path) {
  return StatOf(path).st_mode & 07777;
}

// The mode a new file of this process gets.
inline unsigned NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

inline void MakeFile(const std::filesystem::path& path, const std::string& bytes, unsigned mode) {
  WriteWholeFile(path, bytes);
  ::chmod(path.c_str(), mode);
}

// The owner given to "another user's file" when the tests run as root.
inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

inline std::vector<HostileTarget> HostileTargets() {
  namespace fs = std::filesystem;
  const std::string longName = std::string(237, 'n') + "-patched.json";
  return {
      {"new file",
       [](const TempFolder&) { return std::string("new-patched.json"); },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_EQ(ReadWholeFile(dir / "new-patched.json"), bytes);
         EXPECT_EQ(ModeOf(dir / "new-patched.json"), NewFileMode());
       },
       {"new-patched.json"}},
      {"existing file keeps its mode",
       [](const TempFolder& dir) {
         MakeFile(dir / "old-patched.json", "old", 0640);
         return std::string("old-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_EQ(ReadWholeFile(dir / "old-patched.json"), bytes);
         EXPECT_EQ(ModeOf(dir / "old-patched.json"), 0640u);
       },
       {}},
      {"symbolic link to a file",
       [](const TempFolder& dir) {
         fs::create_directory(dir / "real");
         MakeFile(dir / "real" / "kept.json", "old", 0600);
         fs::create_symlink("real/kept.json", dir / "link-patched.json");
         return std::string("link-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         ASSERT_TRUE(fs::is_symlink(dir / "link-patched.json"));
         EXPECT_EQ(fs::read_symlink(dir / "link-patched.json"), "real/kept.json");
         EXPECT_EQ(ReadWholeFile(dir / "real" / "kept.json"), bytes);
         EXPECT_EQ(ModeOf(dir / "real" / "kept.json"), 0600u);
       },
       {}},
      {"symbolic link to a setuid file",
       [](const TempFolder& dir) {
         MakeFile(dir / "tool", "old", 06755);
         fs::create_symlink(dir / "tool", dir / "suid-patched.json");
         return std::string("suid-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_TRUE(fs::is_symlink(dir / "suid-patched.json"));
         EXPECT_EQ(ReadWholeFile(dir / "tool"), bytes);
         EXPECT_EQ(ModeOf(dir / "tool"), 0755u);
       },
       {}},
      {"dangling symbolic link",
       [](const TempFolder& dir) {
         fs::create_directory(dir / "real");
         fs::create_symlink("real/later.json", dir / "dangling-patched.json");
         return std::string("dangling-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_TRUE(fs::is_symlink(dir / "dangling-patched.json"));
         EXPECT_EQ(ReadWholeFile(dir / "real" / "later.json"), bytes);
       },
       {"real/later.json"}},
      {"dot-dot after a link",
       [](const TempFolder& dir) {
         fs::create_directories(dir / "deep" / "inner");
         fs::create_symlink("deep/inner", dir / "L");
         return std::string("L/../victim-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_EQ(ReadWholeFile(dir / "deep" / "victim-patched.json"), bytes);
         EXPECT_FALSE(fs::exists(dir / "victim-patched.json"));
       },
       {"deep/victim-patched.json"}},
      {"link to a character device",
       [](const TempFolder& dir) {
         fs::create_symlink("/dev/null", dir / "dev-patched.json");
         return std::string("dev-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string&) {
         EXPECT_EQ(fs::read_symlink(dir / "dev-patched.json"), "/dev/null");
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       },
       {}},
      {"FIFO without a reader",
       [](const TempFolder& dir) {
         EXPECT_EQ(::mkfifo((dir / "fifo-patched.json").c_str(), 0600), 0);
         return std::string("fifo-patched.json");
       },
       false,
       [](const TempFolder& dir, const std::string&) {
         EXPECT_TRUE(fs::is_fifo(dir / "fifo-patched.json"));
       },
       {}},
      {"folder",
       [](const TempFolder& dir) {
         fs::create_directory(dir / "dir-patched.json");
         WriteWholeFile(dir / "dir-patched.json" / "inner", "kept");
         return std::string("dir-patched.json");
       },
       false,
       [](const TempFolder& dir, const std::string&) {
         EXPECT_EQ(ReadWholeFile(dir / "dir-patched.json" / "inner"), "kept");
       },
       {}},
      {"socket",
       [](const TempFolder& dir) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "sock-patched.json").string();
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return std::string("sock-patched.json");
       },
       false,
       [](const TempFolder& dir, const std::string&) {
         EXPECT_TRUE(fs::is_socket(dir / "sock-patched.json"));
       },
       {}},
      {"250-character name",
       [longName](const TempFolder&) { return longName; },
       true,
       [longName](const TempFolder& dir, const std::string& bytes) {
         EXPECT_EQ(ReadWholeFile(dir / longName), bytes);
       },
       {longName}},
      {"another user's file",
       [](const TempFolder& dir) {
         MakeFile(dir / "theirs-patched.json", "old", 0664);
         // Only a privileged run can make a file another user's.
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown((dir / "theirs-patched.json").c_str(), kOtherUser, kOtherGroup), 0);
         }
         return std::string("theirs-patched.json");
       },
       true,
       [](const TempFolder& dir, const std::string& bytes) {
         EXPECT_EQ(ReadWholeFile(dir / "theirs-patched.json"), bytes);
         const struct stat info = StatOf(dir / "theirs-patched.json");
         EXPECT_EQ(info.st_mode & 07777, 0664u);
         if (::geteuid() == 0) {
           EXPECT_EQ(info.st_uid, kOtherUser);
           EXPECT_EQ(info.st_gid, kOtherGroup);
         }
       },
       {}},
  };
}

using HostileWrite = std::function<bool(const TempFolder& dir, const std::string& target)>;
using HostileInputs = std::function<void(const TempFolder& dir, const std::string& target)>;

// Runs `write` on the target of each case and checks the folder afterwards:
// `write` returns whether the writer reported success. `inputs`, when given,
// makes the writer's inputs first (they are part of what must stay).
inline void CheckHostileTargets(const std::string& bytes, const HostileWrite& write,
                                const HostileInputs& inputs = nullptr) {
  for (const HostileTarget& target : HostileTargets()) {
    SCOPED_TRACE(target.name);
    TempFolder dir;
    const std::string path = target.prepare(dir);
    if (inputs) inputs(dir, path);
    std::vector<std::string> expected = ListTree(dir);
    const bool ok = write(dir, path);
    EXPECT_EQ(ok, target.written);
    target.check(dir, bytes);
    if (target.written)
      expected.insert(expected.end(), target.created.begin(), target.created.end());
    std::sort(expected.begin(), expected.end());
    // Nothing else: no temporary file, no file beside the link or the device.
    EXPECT_EQ(ListTree(dir), expected);
  }
}

}  // namespace testsupport
