#pragma once
// Tests that need something of the machine (a tool, a mount, a free port, a
// test suite beside the checkout) skip where it is missing, so that a checkout
// passes on a plain machine. Under CI (the environment variable CI set, as
// .ci/run does) they fail instead: a machine that lost what a test needs must
// not pass as a green run. Header-only, shared by the test programs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string_view>

namespace testsupport {

inline bool RunningUnderCI() {
  const char* ci = ::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::string_view(ci) != "false" &&
         std::string_view(ci) != "0";
}

}  // namespace testsupport

// Ends the test for want of something of the machine, saying what (anything
// that can be streamed): skipped, or failed under CI.
#define TESLOOM_ENVIRONMENT_SKIP(missing)                 \
  do {                                                    \
    if (testsupport::RunningUnderCI()) FAIL() << missing; \
    GTEST_SKIP() << missing;                              \
  } while (false)
