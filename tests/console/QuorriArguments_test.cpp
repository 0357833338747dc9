// End-to-end tests of Quorri's start-up, usage and argument dispatch.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "tests/support/TestPaths.h"

namespace {

// Standard output is compared with this text as a whole in several tests, so a change of version,
// wording or blank lines in the program must be repeated here. Its last part holds as long as no
// catalog entries are set up.
constexpr const char* kBanner =
    "XML Quorrimark command-line Tool\nBuilt by the Tesloom developers\nVersion: 7.4\n"
    "Start tool with no arguments to get a list of available options.\n\n"
    "XML catalog has no entries.\n\n";
constexpr const char* kClosing = "\nFinished processing\n\n";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size check must come first: for a text shorter than the suffix the subtraction would wrap
  // round to a huge position, and compare would throw.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// The output is split: banner and closing line go to standard output, the usage to standard error.
// Calling without arguments exits with 2 like a wrong call, but must not print "Invalid
// arguments."
TEST(QuorriArguments, NoArgumentsPrintsUsageAndTheClosingLine) {
  TempFolder dir;
  const QuorriResult r = RunQuorri({}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, std::string(kBanner) + kClosing);
  EXPECT_TRUE(StartsWith(r.err, "Usage: " + testsupport::QuorriProgram() +
                                    " [-v | -wf [-verbose] [-s] <file 1> ... <file n>]\n | "
                                    "[<settings-xml>]\n | -patch <patches.json>"))
      << r.err;
  EXPECT_NE(r.err.find("\n\n-v             : Validate one or more XML or JSON files.\n"
                       "-wf            : Well-formed check on one or more files.\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("-dsigverify    : Verify XML Digital Signature and optionally write "
                       "expert diagnostics reports.\n\nSettings XML batch mode also accepts: "
                       "<settings-xml> [-logformat xml|junit|markdown]\n\nReturn code is -1 if "
                       "any file is not valid, not well-formed or has no schema assigned.\n\n"),
            std::string::npos);
  // The last piece ends in a line end of its own, and printing adds one more.
  EXPECT_TRUE(EndsWith(r.err, "tree.\n\n")) << r.err;
  EXPECT_EQ(r.out.find("Invalid arguments."), std::string::npos);
}

// Mode words are matched whole and by case, so "-V" and "-patch-" are as unknown as "-x". Such a
// call gives the usage with exit code 2 plus a line on standard output that says the arguments are
// invalid.
TEST(QuorriArguments, UnknownOrUpperCaseModeWordsAreInvalid) {
  TempFolder dir;
  const std::vector<std::vector<std::string>> calls = {
      {"-x", "a.json"},
      {"-V", "a.xml"},
      {"-WF", "a.xml"},
      {"-JSPP", "a.json"},
      {"settings.xml", "-logformat"},  // three arguments are never a batch
      {"-patch-", "p.json", "d.json"},
  };
  for (const auto& args : calls) {
    const QuorriResult r = RunQuorri(args, dir.path());
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_TRUE(StartsWith(r.err, "Usage: ")) << args[0];
    EXPECT_EQ(r.out, std::string(kBanner) + "Invalid arguments.\n" + kClosing) << args[0];
  }
}

// A single word without a leading dash is taken as a file name, even "help". The exit code 7 shows
// that the batch mode was entered and looked for the file in the current folder.
TEST(QuorriArguments, OneWordThatIsNoOptionIsASettingsFile) {
  TempFolder dir;
  for (const std::string word : {"settings.xml", "help"}) {
    const QuorriResult r = RunQuorri({word}, dir.path());
    EXPECT_EQ(r.status, 7) << word;
    EXPECT_EQ(r.err,
              "Error: Unable to find the settings xml file " + (dir / word).string() + "\n\n")
        << word;
  }
}

TEST(QuorriArguments, HelpWordsPrintTheUsageAsOutput) {
  TempFolder dir;
  // The usage text is taken from a call without arguments, where it goes to standard error, and
  // then expected unchanged on standard output. The assertion below keeps an empty text from
  // making the comparison meaningless.
  const std::string usage = RunQuorri({}, dir.path()).err;
  ASSERT_TRUE(StartsWith(usage, "Usage: ")) << usage;
  for (const std::string word : {"-h", "--help", "-?"}) {
    // A help word in first place wins over whatever follows: with "-v a.xml" behind it, the file
    // does not exist and the call still ends with 0.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{word}, std::vector<std::string>{word, "-v", "a.xml"}}) {
      const QuorriResult r = RunQuorri(args, dir.path());
      EXPECT_EQ(r.status, 0) << word;
      EXPECT_EQ(r.err, "") << word;
      EXPECT_EQ(r.out, std::string(kBanner) + usage + kClosing) << word;
    }
  }
}

// A mode word alone gets its mode's answer to wrong arguments; the modes
// without an argument check of their own get the program's.
TEST(QuorriArguments, ModeWordsWithoutOperands) {
  TempFolder dir;
  const struct {
    const char* word;
    int status;       // as the shell sees it
    const char* err;  // the start of standard error
  } cases[] = {
      {"-v", 2, "Usage: "},
      {"-wf", 2, "Usage: "},
      {"-patch", 2, "Usage: "},
      {"-jsl", 2, "Usage: "},
      {"-x", 2, "Usage: "},
      {"--verbose", 2, "Usage: "},
      {"-jsdoc", 2, "The JSON Schema documentation command requires: -jsdoc -o"},
      {"-jspp", 204, "Wrong number of arguments for JSON pretty-print operation."},
      {"-jsm", 304 % 256, "Wrong number of arguments"},
      {"-jst", 502 % 256, "Wrong number of arguments for JSON Schema testing operation."},
      {"-jsv", 404 % 256, "Wrong number or combination of arguments for streaming"},
      {"-j2csv", 602 % 256, "Wrong number of arguments for JSON to CSV conversion."},
      {"-dsigverify", 2, "No XML file was specified for -dsigverify."},
  };
  for (const auto& c : cases) {
    const QuorriResult r = RunQuorri({c.word}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.word;
    EXPECT_TRUE(StartsWith(r.err, c.err)) << c.word << ": " << r.err;
    // Derived from the expected message because the status cannot tell the two groups apart:
    // -jsdoc and -dsigverify also exit with 2, but print their own message and no "Invalid
    // arguments."
    const bool usage = std::string(c.err) == "Usage: ";
    EXPECT_EQ(r.out.find("Invalid arguments.") != std::string::npos, usage) << c.word;
    EXPECT_TRUE(EndsWith(r.out, kClosing)) << c.word;
  }
}

// A word followed by -logformat and a format is the shape of a batch call. The leading dash of
// "-q" takes precedence, so the call ends as an unknown mode with 2 and not with 7 for a settings
// file that was not found.
TEST(QuorriArguments, DashFirstArgumentWithLogFormatIsAModeCall) {
  TempFolder dir;
  const QuorriResult r = RunQuorri({"-q", "-logformat", "xml"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Invalid arguments."), std::string::npos);
}
