/*
 * Tests running outside programs, deleting paths and waiting for folder changes, using real
 * processes and real files in temporary folders. A command line is split into arguments and passed
 * on without a shell, so the tests send shell characters and expect them back unchanged. Captured
 * output arrives in a unique_ptr that is null when the program printed nothing and holds a fixed
 * text after a time-out. The other functions report their outcome as a bool, which is checked
 * against the state of the file system.
 */
#include "foundation/ExternalPrograms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/StringConvert.h"
#include "foundation/UserMessage.h"
#include "tests/support/FileAccessChecks.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

// Blanks separate arguments, and quotes group text without becoming part of it, even in the middle
// of a word. Inside quotes a doubled quote stands for one, so "say ""hi""" gives say "hi". Empty
// quotes give an empty argument, whereas extra blanks give none. A backslash is an ordinary
// character and does not protect the blank after it.
TEST(SplitCommandLine, SplitsOnBlanksAndGroupsQuotesOnly) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"", {}},
      {u"  prog   a\tb  ", {u"prog", u"a", u"b"}},
      {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
      {u"prog \"\"", {u"prog", u""}},
      {u"prog \"say \"\"hi\"\"\"", {u"prog", u"say \"hi\""}},
      {u"prog pre\"fix x\"post", {u"prog", u"prefix xpost"}},
      {u"prog $HOME `id` a;b c|d *", {u"prog", u"$HOME", u"`id`", u"a;b", u"c|d", u"*"}},
      {u"prog C:\\d\\ x", {u"prog", u"C:\\d\\", u"x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << Utf16ToUtf8(c.line);
  }
}

TEST(RunProgramWithPipe, ArgumentsReachTheProgramUninterpreted) {
  const std::vector<std::u16string> hostile = {
      u"with blank",      u"quote\"inside",    u"$HOME",    u"`echo injected`",
      u"a;echo injected", u"$(echo injected)", u"'single'", u"*"};
  // printf repeats its format for each remaining argument, so each one comes back in its own
  // brackets. An argument that was split or expanded on the way would change the output.
  std::vector<std::u16string> arguments = {u"printf", u"[%s]"};
  std::string expected;
  for (const std::u16string& argument : hostile) {
    arguments.push_back(argument);
    expected += "[" + Utf16ToUtf8(argument) + "]";
  }
  std::unique_ptr<std::string> output;
  ASSERT_TRUE(RunProgramWithPipe(arguments, output, true, 10000));
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, expected);

  // This overload takes a whole command line and splits it first. Without a blank or a quote in
  // it, $HOME;id stays one argument, and no second command is run.
  ASSERT_TRUE(RunProgramWithPipe(u"printf [%s] \"a b\" $HOME;id", output, true, 10000));
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, "[a b][$HOME;id]");
}

TEST(RunProgramWithPipe, SilentProgramGivesNoOutputBlock) {
  // The pointer starts with old content to show that a silent program resets it to null.
  std::unique_ptr<std::string> output = std::make_unique<std::string>("stale");
  EXPECT_TRUE(RunProgramWithPipe(u"true", output, true, 0));
  EXPECT_EQ(output, nullptr);
}

TEST(RunProgramWithPipe, TimeOutEndsTheProgramWithTheTimeOutText) {
  std::unique_ptr<std::string> output;
  const auto start = std::chrono::steady_clock::now();
  // The limit is 200 milliseconds. Returning in under 10 seconds shows that the 30 seconds of the
  // program were not waited out.
  EXPECT_FALSE(RunProgramWithPipe(u"sleep 30", output, true, 200));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, "A timeout occured.");
}

TEST(RunProgramWithPipe, ProgramThatCannotStartIsReported) {
  std::u16string shown;
  // The handler writes to a local variable by reference, so it has to be removed again before this
  // test returns.
  SetUserMessageHandler([&](std::u16string_view text) { shown = text; });
  std::unique_ptr<std::string> output;
  EXPECT_FALSE(RunProgramWithPipe(u"/nonexistent/tool --flag", output, true, 1000));
  EXPECT_FALSE(RunProgramWithPipe(u"/nonexistent/tool --flag", output, false, 1000));
  SetUserMessageHandler({});
  EXPECT_EQ(shown, u"Unable to execute: /nonexistent/tool --flag");
}

TEST(DeletePathSilently, ReportsTheRealOutcomeAndNeverFollowsLinks) {
  testsupport::TempFolder temp("delete-path");
  const fs::path outside = temp / "outside";
  fs::create_directories(outside);
  testsupport::WriteWholeFile(outside / "keep.txt", "keep");
  const fs::path tree = temp / "tree";
  fs::create_directories(tree / "sub");
  testsupport::WriteWholeFile(tree / "sub" / "a.txt", "a");
  // The tree holds a link to a folder and a link to a file, both pointing outside. Deleting the
  // tree must remove the links and leave their targets alone.
  fs::create_directory_symlink(outside, tree / "link-to-outside");
  fs::create_symlink(outside / "keep.txt", tree / "sub" / "file-link");

  EXPECT_TRUE(DeletePathSilently(Utf8ToUtf16(tree.string())));
  // symlink_status looks at the entry itself, so even a dangling link left at this path would
  // count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(testsupport::ReadWholeFile(outside / "keep.txt"), "keep");

  EXPECT_FALSE(DeletePathSilently(Utf8ToUtf16(tree.string())));  // nothing there any more
  EXPECT_FALSE(DeletePathSilently(u"relative/path"));
  EXPECT_FALSE(DeletePathSilently(u""));

  // A link given itself is removed, not what it points to.
  fs::create_directory_symlink(outside, temp / "top-link");
  EXPECT_TRUE(DeletePathSilently(Utf8ToUtf16((temp / "top-link").string())));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(DeletePathSilently, FailureToDeleteIsReported) {
  testsupport::TempFolder temp("delete-path");
  fs::create_directories(temp / "locked");
  testsupport::WriteWholeFile(temp / "locked" / "a.txt", "a");
  // Without write permission on the folder its entries cannot be removed. Read and execute
  // permission remain, so the last check can still look inside.
  fs::permissions(temp / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // The permission bits must be enforced for the calls below, since a process with root's rights
  // would ignore them and delete the file.
  const testsupport::ScopedFileAccessChecks checked;
  EXPECT_FALSE(DeletePathSilently(Utf8ToUtf16((temp / "locked").string())));
  EXPECT_TRUE(fs::exists(temp / "locked" / "a.txt"));
}

TEST(WaitForFolderChange, ArrivingChangeAndTimeOut) {
  testsupport::TempFolder temp("folder-watch");
  fs::create_directories(temp / "deep" / "er");
  const std::u16string folder = Utf8ToUtf16(temp.path().string());

  EXPECT_FALSE(WaitForFolderChange(folder, true, 100));
  EXPECT_FALSE(WaitForFolderChange(u"/nonexistent/folder", false, 100));

  for (bool subtree : {false, true}) {
    // The delay gives the main thread time to start waiting before the file appears. The first
    // pass writes into the folder itself, the second two levels below it.
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      testsupport::WriteWholeFile((subtree ? temp / "deep" / "er" : temp.path()) / "new.txt", "x");
    });
    EXPECT_TRUE(WaitForFolderChange(folder, subtree, 10000)) << subtree;
    // A std::thread that is destroyed while joinable ends the process, and the writer also uses
    // the loop variable by reference, so it must finish within the pass.
    writer.join();
  }
  // A change below the folder is not seen without the subtree.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    testsupport::WriteWholeFile(temp / "deep" / "er" / "other.txt", "x");
  });
  // The wait of 600 ms outlasts the write after about 100 ms, so the result comes from ignoring
  // the change and not from giving up too early.
  EXPECT_FALSE(WaitForFolderChange(folder, false, 600));
  writer.join();
}
