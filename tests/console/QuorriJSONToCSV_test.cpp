// End-to-end tests of Quorri -j2csv: arguments, configurations, encodings, a
// large output, an output on another file system, and failed conversions,
// with the exit codes as the shell sees them.

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "tests/support/EnvironmentSkip.h"

namespace fs = std::filesystem;

namespace {

constexpr int Shell(int code) {
  return code & 0xFF;
}

const std::string kRecords = "[{\"name\":\"ann\",\"n\":1},{\"name\":\"bob\",\"n\":2}]";
const std::string kColumns = "\"column-definitions\":[\"/name\",\"\",\"/n\"]";

}  // namespace

TEST(QuorriJSONToCSV, ArgumentsAndConfigurations) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", kRecords);
  WriteWholeFile(dir / "default.json", "{" + kColumns + "}");
  WriteWholeFile(dir / "tab.json", "{\"column-separator\":\"TAB\"," + kColumns + "}");
  WriteWholeFile(dir / "comma.json",
                 "{\"column-separator\":\"comma\",\"create-header-row\":false," + kColumns + "}");
  WriteWholeFile(dir / "utf16.json", "{\"encoding\":\"UTF-16\"," + kColumns + "}");
  WriteWholeFile(dir / "broken.json", "{\"column-separator\":\"comma\", ");
  const std::string args = "Wrong number of arguments for JSON to CSV conversion.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;       // standard error starts with it
    std::string expected;  // the output file, when the run succeeds
  } cases[] = {
      {{"-j2csv", "-config", "default.json", "-o", "out.csv"}, 602, args, ""},
      {{"-j2csv", "-Config", "default.json", "-o", "out.csv", "in.json"}, 602, args, ""},
      {{"-j2csv", "-config", "default.json", "-O", "out.csv", "in.json"}, 602, args, ""},
      {{"-j2csv", "-config", "missing.json", "-o", "out.csv", "in.json"},
       603,
       "Configuration file can't be loaded: ",
       ""},
      // Half a configuration is no configuration.
      {{"-j2csv", "-config", "broken.json", "-o", "out.csv", "in.json"},
       604,
       "Configuration file can't be parsed.",
       ""},
      // ASCII and the semicolon by default; empty column definitions are skipped.
      {{"-j2csv", "-config", "default.json", "-o", "out.csv", "in.json"},
       0,
       "",
       "/name;/n\nann;1\nbob;2\n"},
      {{"-j2csv", "-config", "tab.json", "-o", "out.csv", "in.json"},
       0,
       "",
       "/name\t/n\nann\t1\nbob\t2\n"},
      {{"-j2csv", "-config", "comma.json", "-o", "out.csv", "in.json"}, 0, "", "ann,1\nbob,2\n"},
      {{"-j2csv", "-config", "utf16.json", "-o", "out.csv", "in.json"},
       0,
       "",
       std::string("\xFF\xFE/\0n\0", 6)},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "out.csv");
    const QuorriResult r = RunQuorri(c.args, dir.path());
    EXPECT_EQ(r.status, Shell(c.status)) << c.args[2] << "\n" << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    if (c.status == 0) {
      const std::string out = ReadWholeFile(dir / "out.csv");
      EXPECT_EQ(out.substr(0, c.expected.size()), c.expected) << c.args[2];
    } else {
      EXPECT_FALSE(fs::exists(dir / "out.csv")) << c.args[2];
    }
  }
}

TEST(QuorriJSONToCSV, AFailedConversionKeepsTheOldOutput) {
  TempFolder dir;
  WriteWholeFile(dir / "config.json", "{" + kColumns + "}");
  WriteWholeFile(dir / "broken.json", "[{\"name\":\"ann\",\"n\":1},{\"name\":");
  WriteWholeFile(dir / "out.csv", "old");
  const QuorriResult r =
      RunQuorri({"-j2csv", "-config", "config.json", "-o", "out.csv", "broken.json"}, dir.path());
  EXPECT_EQ(r.status, Shell(606)) << r.err;
  EXPECT_NE(r.err.find("Not all of the JSON input was converted."), std::string::npos) << r.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.csv"), "old");

  const QuorriResult missing =
      RunQuorri({"-j2csv", "-config", "config.json", "-o", "out.csv", "none.json"}, dir.path());
  EXPECT_EQ(missing.status, Shell(606)) << missing.err;
  EXPECT_EQ(ReadWholeFile(dir / "out.csv"), "old");

  // An output folder that does not exist: nothing can be written.
  const QuorriResult unwritable = RunQuorri(
      {"-j2csv", "-config", "config.json", "-o", "no/out.csv", "config.json"}, dir.path());
  EXPECT_EQ(unwritable.status, Shell(605)) << unwritable.err;
  EXPECT_EQ(unwritable.err.rfind("Error on saving CSV output:\nno/out.csv\n\n", 0), 0u)
      << unwritable.err;
}

TEST(QuorriJSONToCSV, LargeOutputOnAnotherFileSystem) {
  // The input on the disk, the output on a tmpfs: the CSV is assembled beside
  // the output, so nothing has to move across file systems.
  if (!fs::is_directory("/dev/shm")) TESLOOM_ENVIRONMENT_SKIP("no /dev/shm");
  TempFolder input;
  TempFolder output;  // below $TMPDIR; on the disk here
  const fs::path shm = fs::path("/dev/shm") / output.path().filename();
  fs::create_directories(shm);
  // About 21.5 MB of CSV: past the 20971520 bytes at which older versions spilled.
  std::string json = "[";
  const std::string value(200, 'v');
  const int rows = 105000;
  for (int i = 0; i < rows; ++i) {
    if (i) json += ',';
    json += "{\"name\":\"" + value + "\",\"n\":" + std::to_string(i) + "}";
  }
  json += "]";
  WriteWholeFile(input / "big.json", json);
  WriteWholeFile(input / "config.json", "{" + kColumns + "}");
  WriteWholeFile(shm / "out.csv", "old");
  const QuorriResult r =
      RunQuorri({"-j2csv", "-config", "config.json", "-o", (shm / "out.csv").string(), "big.json"},
                input.path());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::uintmax_t size = fs::file_size(shm / "out.csv");
  EXPECT_GT(size, 20971520u);
  const std::string csv = ReadWholeFile(shm / "out.csv");
  EXPECT_EQ(csv.substr(0, 9), "/name;/n\n");
  EXPECT_EQ(csv.substr(csv.size() - 8), ";104999\n");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), rows + 1);
  // Nothing is left beside the input or the output.
  for (const fs::path& folder : {input.path(), shm}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "big.json" || name == "config.json" || name == "out.csv") << name;
    }
  }
  fs::remove_all(shm);
}
