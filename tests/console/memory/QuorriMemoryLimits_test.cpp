// Quorri under a limit of the address space: runs that run out of memory end
// with their mode's code and write nothing, and long texts stream through in
// far less memory than they take whole. A program built with AddressSanitizer
// cannot start under such a limit: this program is built without the
// sanitizers only (CI builds it in its optimised configuration).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/console/QuorriRun.h"

namespace fs = std::filesystem;

namespace {

// Quorri started under a limit of 400 MB of address space.
const std::vector<std::string> kLimited = {"/usr/bin/prlimit", "--as=400000000", "--"};

constexpr int Shell(int code) {
  return code & 0xFF;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool NoTemporaryFileIn(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tl", 0) == 0) return false;
  }
  return true;
}

TEST(QuorriMemoryLimits, RunOutOfMemoryEndsWithTheModesCodeAndWritesNothing) {
  TempFolder dir;
  // 40 copies of the whole document into itself double it 40 times.
  std::string doubling = "[";
  for (int i = 0; i < 40; ++i) doubling += "{\"op\":\"copy\",\"from\":\"\",\"path\":\"/-\"},";
  doubling.back() = ']';
  WriteWholeFile(dir / "double.json", doubling);
  WriteWholeFile(dir / "data.json", "[\"" + std::string(1000, 'x') + "\"]");
  WriteWholeFile(dir / "data-patched.json", "old");
  // A member name too long to be held with its copies (names are read whole;
  // long string values stream).
  WriteWholeFile(dir / "long.json", "{\"" + std::string(150000000, 'y') + "\":1}");
  WriteWholeFile(dir / "min.json", "old");
  WriteWholeFile(dir / "object.json", "{\"type\": \"object\"}");
  WriteWholeFile(dir / "log.xml", "old");

  const struct {
    std::vector<std::string> args;
    std::vector<int> statuses;
    std::string untouched;
  } cases[] = {
      {{"-patch", "double.json", "data.json"}, {110}, "data-patched.json"},
      {{"-jsm", "-oj", "min.json", "long.json"}, {Shell(301)}, "min.json"},
      // A streaming run whose parse ran out gives no verdict.
      {{"-jsv", "-s", "object.json", "-oj", "log.xml", "long.json"}, {4}, "log.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const QuorriResult r = RunQuorri(c.args, dir.path(), nullptr, kLimited);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), r.status), c.statuses.end())
        << r.status << r.err;
    EXPECT_TRUE(Contains(r.err, "Not enough memory")) << r.err;
    EXPECT_FALSE(Contains(r.err, "not well-formed")) << r.err;
    EXPECT_EQ(ReadWholeFile(dir / c.untouched), "old");
  }
  EXPECT_TRUE(NoTemporaryFileIn(dir.path()));
}

// Long string values pass the printers in parts: a 150 MB string is
// pretty-printed and minified under a limit below twice its size.
TEST(QuorriMemoryLimits, ALongStringStreamsThroughThePrinters) {
  TempFolder dir;
  const std::string value = "\"" + std::string(150000000, 'y') + "\\u00e9\"";
  WriteWholeFile(dir / "long.json", "{\"k\": [1, " + value + "]}");
  const QuorriResult pretty =
      RunQuorri({"-jspp", "-oj", "pretty.json", "long.json"}, dir.path(), nullptr, kLimited);
  EXPECT_EQ(pretty.status, 0) << pretty.err;
  EXPECT_TRUE(ReadWholeFile(dir / "pretty.json") ==
              "{\n  \"k\": [\n    1,\n    " + value + "\n  ]\n}");
  const QuorriResult minified =
      RunQuorri({"-jsm", "-oj", "min.json", "long.json"}, dir.path(), nullptr, kLimited);
  EXPECT_EQ(minified.status, 0) << minified.err;
  EXPECT_TRUE(ReadWholeFile(dir / "min.json") == "{\"k\":[1," + value + "]}");
  EXPECT_TRUE(NoTemporaryFileIn(dir.path()));
}

// Long string values pass the streaming validation as their length when no
// keyword of the schema reads their characters: a 150 MB string is checked
// under a limit below its size in UTF-16.
TEST(QuorriMemoryLimits, ALongStringStreamsThroughTheStreamingValidation) {
  TempFolder dir;
  WriteWholeFile(dir / "long.json", "{\"k\": \"" + std::string(150000000, 'y') + "\", \"n\": 1}");
  WriteWholeFile(dir / "schema.json",
                 "{\"properties\": {\"k\": {\"maxLength\": 5}, \"n\": {\"type\": \"string\"}}}");
  const QuorriResult r = RunQuorri({"-jsv", "-s", "schema.json", "-oj", "log.xml", "long.json"},
                                   dir.path(), nullptr, kLimited);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string log = ReadWholeFile(dir / "log.xml");
  EXPECT_TRUE(Contains(log, "Length of 150000000 is more than maxLength of 5")) << log;
  EXPECT_TRUE(Contains(log, "<jsonpointerInstance>#/n</jsonpointerInstance>")) << log;
}

// The items of an array carry its name; a long name over many items is held
// once, so validating and patching such a file fits in far less memory than
// the name times the items (1 MB of name over 1,500 numbers, 3 GB if copied).
TEST(QuorriMemoryLimits, ALongNameOverManyItemsIsHeldOnce) {
  TempFolder dir;
  std::string data = "{\"" + std::string(1 << 20, 'n') + "\":[";
  for (int i = 0; i < 1500; ++i) data += std::to_string(i) + ",";
  data.back() = ']';
  data += "}";
  WriteWholeFile(dir / "data.json", data);
  WriteWholeFile(dir / "schema.json",
                 "{\"additionalProperties\":{\"items\":{\"type\":\"integer\"}}}");
  WriteWholeFile(dir / "patch.json", "[{\"op\":\"add\",\"path\":\"/x\",\"value\":1}]");

  const QuorriResult v =
      RunQuorri({"-v", "-s", "schema.json", "data.json"}, dir.path(), nullptr, kLimited);
  EXPECT_EQ(v.status, 0) << v.err;
  EXPECT_TRUE(Contains(v.out, "data.json; valid")) << v.out;
  const QuorriResult p =
      RunQuorri({"-patch", "patch.json", "data.json"}, dir.path(), nullptr, kLimited);
  EXPECT_EQ(p.status, 0) << p.err;
  const std::string patched = ReadWholeFile(dir / "data-patched.json");
  EXPECT_NE(patched.find("\"x\""), std::string::npos);
  EXPECT_NE(patched.find("1498,"), std::string::npos);
}

}  // namespace
