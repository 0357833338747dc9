/*
 * Runs TakeInOutArguments over a table of argument lists: three words make the input its own
 * output, five with "-oj" in third place name the output before the input, and the other forms
 * listed are refused.
 */
#include "console/ConsoleInOutArguments.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ConsoleInOutArguments, FormsOfPrettyPrintAndMinify) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> argv;
    bool ok;
    std::u16string input;
    std::u16string output;
  };
  const Case cases[] = {
      {"in place", {u"q", u"-jspp", u"a.json"}, true, u"a.json", u"a.json"},
      {"with output",
       {u"q", u"-jspp", u"-oj", u"out.json", u"a.json"},
       true,
       u"a.json",
       u"out.json"},
      // Five words with anything but "-oj" in third place would overwrite the
      // input while the user asked for another output.
      {"other first word", {u"q", u"-jsm", u"a.json", u"-oj", u"b.json"}, false, u"", u""},
      {"-oj compared whole", {u"q", u"-jsm", u"-OJ", u"o.json", u"a.json"}, false, u"", u""},
      {"four arguments", {u"q", u"-jsm", u"-oj", u"out.json"}, false, u"", u""},
      {"mode word only", {u"q", u"-jsm"}, false, u"", u""},
      {"six arguments", {u"q", u"-jsm", u"-oj", u"o", u"a", u"b"}, false, u"", u""},
  };
  for (const Case& c : cases) {
    LConsoleInOut io;
    EXPECT_EQ(TakeInOutArguments(static_cast<int>(c.argv.size()), c.argv.data(), io), c.ok)
        << c.name;
    // Compared for refused rows too: both paths must still be empty, so a failed call may not
    // leave a half-taken pair behind.
    EXPECT_EQ(io.input, c.input) << c.name;
    EXPECT_EQ(io.output, c.output) << c.name;
  }
}
