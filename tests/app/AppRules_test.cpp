/*
 * Checks application rules directly on their classes and functions: command-line parsing, file
 * dialog filters, command states, the worker job's start and stop, and the indent text. The rules
 * with many variants run through a table of cases; the worker test uses a real thread and waits on
 * atomic flags.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/QuorriCommandLineInfo.h"
#include "commands/LCommandMap.h"
#include "frame/messages/LWorkerJob.h"

namespace {

TEST(QuorriCommandLineInfo, SplitsFilesToValidateFromTheFileToOpen) {
  struct Case {
    std::vector<std::u16string> args;
    std::vector<std::u16string> validate;
    std::u16string open;
  };
  const Case cases[] = {
      {{u"-v", u"a.xml", u"b.xml"}, {u"a.xml", u"b.xml"}, u""},
      {{u"-V", u"a.xml"}, {u"a.xml"}, u""},
      {{u"-v"}, {}, u""},
      // Another flag ends the list; what follows is the file to open.
      {{u"-v", u"a.xml", u"-x", u"b.xml"}, {u"a.xml"}, u"b.xml"},
      {{u"doc.json", u"other.json"}, {}, u"doc.json"},
      // A leading '/' is an absolute path, not a flag.
      {{u"/data/doc.json"}, {}, u"/data/doc.json"},
      {{u"/v"}, {}, u"/v"},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps the files of the previous one out of the result.
    QuorriCommandLineInfo info;
    info.ParseArguments(c.args);
    EXPECT_EQ(info.FilesToValidate, c.validate) << (c.args.empty() ? "" : "case");
    EXPECT_EQ(info.FileName, c.open);
  }
}

TEST(FileDialogWildcard, ListsTheFiltersAndLetsAllFilesMatchNamesWithoutADot) {
  EXPECT_EQ(FileDialogWildcard({}), u"All files (*.*)|*");
  EXPECT_EQ(FileDialogWildcard({{u"Stylesheet files (*.xsl; *.xslt)", u"*.xsl;*.xslt"},
                                {u"All Files (*.*)", u"*.*"}}),
            u"Stylesheet files (*.xsl; *.xslt)|*.xsl;*.xslt|All Files (*.*)|*");
  // The replacement works on single patterns within a list: "*.json" stays and "*.*" becomes "*".
  // The label is left alone, as "All Files (*.*)" above shows.
  EXPECT_EQ(FileDialogWildcard({{u"Some", u"*.json;*.*"}}), u"Some|*.json;*");
}

TEST(LCommandMap, CommandsWithoutHandlerAreDisabledAndUpdateRulesDecideTheRest) {
  LCommandMap map;
  int runs = 0;
  bool checked = false;
  map.Add(10, [&] { ++runs; });
  // The update rule reads the same variable that the handler flips, so the state follows the last
  // execution.
  map.Add(
      11, [&] { checked = !checked; }, [&](LCommandState& s) { s.Checked = checked; });
  map.Add(
      12, [] {}, [](LCommandState& s) { s.Enabled = false; });

  EXPECT_FALSE(map.QueryState(99).Enabled);
  EXPECT_FALSE(map.Execute(99));
  EXPECT_TRUE(map.QueryState(10).Enabled);
  // Without an update rule the check mark has no value at all, which differs from being unchecked.
  EXPECT_FALSE(map.QueryState(10).Checked.has_value());
  EXPECT_TRUE(map.Execute(10));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(map.Execute(11));
  // One execution has flipped the variable from false to true, and the query runs the update rule
  // again to see it.
  EXPECT_EQ(map.QueryState(11).Checked, std::optional<bool>(true));
  EXPECT_FALSE(map.QueryState(12).Enabled);
}

TEST(LWorkerJob, StopCancelsAndWaitsForTheWorker) {
  LWorkerJob job;
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  ASSERT_TRUE(job.Start(
      [&](const std::atomic<bool>& cancel) {
        // The test waits for this flag before calling Stop, so the cancellation meets a worker
        // that is already running.
        started = true;
        while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // This is reached only after the worker has seen the cancel flag. Finding it true right
        // after Stop therefore shows both that the flag was raised and that Stop waited for the
        // end.
        finished = true;
      },
      16000));
  while (!started) std::this_thread::yield();
  job.Stop();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(job.HasThread());
  job.Stop();  // a second stop finds nothing to do

  // A restarted job starts with its cancel flag cleared.
  std::atomic<bool> sawCancel{true};
  std::atomic<bool> ran{false};
  ASSERT_TRUE(job.Start(
      [&](const std::atomic<bool>& cancel) {
        // sawCancel begins as true, so the false expected below can only come from this line. It
        // must be written before ran, because the test stops waiting as soon as ran is set.
        sawCancel = cancel.load();
        ran = true;
      },
      0));
  while (!ran) std::this_thread::yield();
  // The worker refers to local variables of the test, so it has to be finished before they go out
  // of scope.
  job.Stop();
  EXPECT_FALSE(sawCancel);
}

TEST(IndentString, TabOrAsManyBlanksAsTheTabWidth) {
  struct Case {
    bool useTab;
    std::uint32_t width;
    std::u16string expected;
  };
  // A width of 0 is valid and gives an empty indent; the width plays no part when the tab is
  // chosen.
  const Case cases[] = {{true, 4, u"\t"}, {false, 4, u"    "}, {false, 0, u""}, {false, 1, u" "}};
  for (const auto& c : cases) {
    LAppOptions options;
    options.TextViewUseTabForIndent = c.useTab;
    options.TextViewTabWidth = c.width;
    EXPECT_EQ(IndentStringOf(options), c.expected);
  }
}

}  // namespace
