/*
 * Checks how ScanConsoleOptions walks the words after the mode: it notes the flags it knows, skips
 * other words that start with a dash, and stops at the first operand, whose index it reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ConsoleMain.h"

namespace {

LConsoleOptions Scan(std::vector<std::u16string> args) {
  std::vector<const char16_t*> argv;
  // Only pointers are stored; they stay valid during the scan because args is this function's own
  // copy and is not changed after this loop.
  for (const std::u16string& a : args) argv.push_back(a.c_str());
  return ScanConsoleOptions(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(ConsoleOptions, ScanFindsFlagsAndTheFirstOperand) {
  struct Case {
    const char* name;
    std::vector<std::u16string> args;
    bool verbose;
    bool schema;
    int first;
  };
  const Case cases[] = {
      {"plain", {u"q", u"-v", u"a.xml", u"b.xml"}, false, false, 2},
      {"both flags", {u"q", u"-v", u"-verbose", u"-s", u"s.xsd", u"a.xml"}, true, true, 4},
      {"unknown dash words skipped", {u"q", u"-patch", u"-x", u"--", u"p.json"}, false, false, 4},
      {"flags after the first operand are operands", {u"q", u"-v", u"a", u"-s"}, false, false, 2},
      {"flags compared whole", {u"q", u"-v", u"-S", u"-Verbose", u"-ss", u"a"}, false, false, 5},
      {"only dash words", {u"q", u"-v", u"-verbose", u"-s"}, true, true, 4},
      {"no arguments after the mode", {u"q", u"-v"}, false, false, 2},
      {"only the program", {u"q"}, false, false, 2},
      {"empty argument is an operand", {u"q", u"-patch", u"", u"d.json"}, false, false, 2},
  };
  for (const Case& c : cases) {
    const LConsoleOptions o = Scan(c.args);
    EXPECT_EQ(o.verbose, c.verbose) << c.name;
    EXPECT_EQ(o.schema, c.schema) << c.name;
    // Without an operand the index is not below the argument count: with only the program it is 2
    // while argc is 1, so it must be compared with argc before use.
    EXPECT_EQ(o.firstOperand, c.first) << c.name;
  }
}
