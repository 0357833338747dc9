/*
 * Checks that a file's content is replaced as a whole or not at all. An object is opened on a
 * target and takes writes into a temporary file beside it, which a commit puts in the target's
 * place. A discard, the destructor, a failed commit or a deadly signal removes that file instead.
 * A FIFO is the exception and gets its bytes directly. The tests list the folder to see that
 * nothing is left behind and read the target to see which content stands.
 */
#include "platform/ReplacementFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/HostileTargets.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using platform::ReplacementFile;
using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

TEST(ReplacementFile, HostileTargets) {
  const std::string bytes = "{\"new\": true}\n";
  testsupport::CheckHostileTargets(bytes, [&](const TempFolder& dir, const std::string& target) {
    std::string error;
    const bool ok = platform::ReplaceFileContent((dir / target).string(), bytes, error);
    // Return value and text must agree for each target the shared helper tries: a success leaves
    // the text empty, a failure fills it.
    EXPECT_EQ(ok, error.empty()) << error;
    return ok;
  });
}

TEST(ReplacementFile, RefusalsSayWhy) {
  TempFolder dir;
  fs::create_directory(dir / "folder");
  // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test; the
  // refusal has to come at once.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string target;
    std::string reason;
  } cases[] = {
      {(dir / "folder").string(), "Is a directory"},
      {(dir / "folder/").string(), "Is a directory"},
      {(dir / "fifo").string(), "No process reads from the FIFO."},
      {(dir / "missing" / "out.json").string(), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ReplacementFile file;
    // Open itself refuses, before any write, and the listing after the loop shows that it left no
    // temporary file.
    EXPECT_FALSE(file.Open(c.target));
    EXPECT_EQ(file.ErrorText(), c.reason);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(ReplacementFile, TemporaryFileIsPrivateShortAndBesideTheTarget) {
  TempFolder dir;
  // The name has 245 characters, near the usual limit of 255. A temporary name made by adding a
  // longer suffix to it would not fit, hence the check for fewer than 20 characters below.
  const fs::path target = dir / (std::string(240, 'x') + ".json");
  WriteWholeFile(target, "old");
  ReplacementFile file;
  ASSERT_TRUE(file.Open(target.string())) << file.ErrorText();
  ASSERT_TRUE(file.Write("new "));
  ASSERT_TRUE(file.Write("content"));
  const fs::path temp = file.TempPath();
  EXPECT_EQ(temp.parent_path(), dir.path());
  EXPECT_LT(temp.filename().string().size(), 20u);
  EXPECT_EQ(testsupport::ModeOf(temp), 0600u);
  // Until the commit the target is the old file.
  EXPECT_EQ(ReadWholeFile(target), "old");
  // Both writes count: 4 bytes of "new " and 7 of "content".
  EXPECT_EQ(file.BytesWritten(), 11u);
  ASSERT_TRUE(file.Commit()) << file.ErrorText();
  EXPECT_EQ(ReadWholeFile(target), "new content");
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST(ReplacementFile, DiscardAndDestructorRemoveTheTemporaryFile) {
  TempFolder dir;
  WriteWholeFile(dir / "out.json", "old");
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Open((dir / "out.json").string()));
    ASSERT_TRUE(file.Write("half"));
    EXPECT_EQ(dir.Entries().size(), 2u);
    // Discard removes the file at once and leaves the object fit to be opened again. The second
    // file is left to the destructor at the end of the scope.
    file.Discard();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
    ASSERT_TRUE(file.Open((dir / "out.json").string()));
    ASSERT_TRUE(file.Write("half"));
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
  EXPECT_EQ(ReadWholeFile(dir / "out.json"), "old");
}

TEST(ReplacementFile, FailedRenameRemovesTheTemporaryFile) {
  TempFolder dir;
  ReplacementFile file;
  ASSERT_TRUE(file.Open((dir / "out.json").string()));
  ASSERT_TRUE(file.Write("data"));
  // A folder that holds a file cannot be replaced by a file (also for root).
  fs::create_directory(dir / "out.json");
  // The folder is made only after Open, because Open refuses a target that is a folder already.
  // That way the failure comes from Commit.
  WriteWholeFile(dir / "out.json" / "inner", "kept");
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.ErrorText(), ReplacementFile::SystemErrorText(file.ErrorCode()));
  EXPECT_FALSE(file.ErrorText().empty());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
  EXPECT_EQ(ReadWholeFile(dir / "out.json" / "inner"), "kept");
}

TEST(ReplacementFile, FifoWithAReaderGetsTheBytesDirectly) {
  TempFolder dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, which comes only later in the same
  // thread. With the reader in place, the Open below succeeds.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ReplacementFile file;
  ASSERT_TRUE(file.Open(fifo.string())) << file.ErrorText();
  EXPECT_TRUE(file.WritesDirectly());
  EXPECT_TRUE(file.TempPath().empty());
  ASSERT_TRUE(file.Write("through"));
  ASSERT_TRUE(file.Commit());
  char buffer[16] = {};
  // The 7 bytes fit into the pipe's own buffer, so the write could finish before anyone read. The
  // zeros in the rest of the array end the string compared below.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), "through");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// For each signal a child opens two files and waits, and the parent sends the signal. The child
// must be ended by that same signal, not by an exit code, with both temporary files gone and the
// old target intact.
TEST(ReplacementFile, InterruptRemovesTemporaryFilesAndEndsBySignal) {
  for (const int signalNumber :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    SCOPED_TRACE(signalNumber);
    TempFolder dir;
    WriteWholeFile(dir / "out.json", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGQUIT and SIGXCPU would leave a core file.
      const struct rlimit noCore = {0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ReplacementFile::InstallInterruptCleanup();
      ReplacementFile first, second;
      // One file has data and an old target, the other has neither; the cleanup must cover both.
      const bool opened = first.Open((dir / "out.json").string()) && first.Write("half") &&
                          second.Open((dir / "other.json").string());
      const char state = opened ? '1' : '0';
      (void)!::write(ready[1], &state, 1);
      // The child waits here for its signal and must not return into the test framework, where it
      // would run the remaining tests a second time.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    // This waits until the child has its cleanup installed and both files open; an earlier signal
    // would prove nothing. As the parent has closed its writing end, a child that dies early gives
    // 0 bytes instead of a hang.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, '1');
    // The old target and two temporary files.
    EXPECT_EQ(dir.Entries().size(), 3u);
    ::kill(child, signalNumber);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
    EXPECT_EQ(ReadWholeFile(dir / "out.json"), "old");
  }
}

TEST(ReplacementFile, ConcurrentWritersNeverMixAndTheLastCommitWins) {
  TempFolder dir;
  const std::string target = (dir / "out.json").string();
  ReplacementFile a, b;
  ASSERT_TRUE(a.Open(target));
  ASSERT_TRUE(b.Open(target));
  EXPECT_NE(a.TempPath(), b.TempPath());
  // Different letters and lengths make any mixture visible. The shorter content is committed
  // first, so nothing of it may remain once the longer one has replaced it.
  ASSERT_TRUE(a.Write(std::string(100000, 'a')));
  ASSERT_TRUE(b.Write(std::string(50000, 'b')));
  ASSERT_TRUE(b.Commit());
  ASSERT_TRUE(a.Commit());
  EXPECT_EQ(ReadWholeFile(target), std::string(100000, 'a'));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
}
