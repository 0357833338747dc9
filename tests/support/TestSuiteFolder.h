#pragma once
// The tests that read the JSON-Schema-Test-Suite beside the checkout skip
// where it is missing, so that a checkout on its own still passes. Under CI
// (the environment variable CI set, as .ci/run does) a missing suite fails
// them instead: a copy that went wrong must not pass as a green run.
// Header-only, shared by the test programs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace testsupport {

inline bool RunningUnderCI() {
  const char* ci = ::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace testsupport

// Ends the test when `folder` does not exist: skipped, or failed under CI.
#define TESLOOM_REQUIRE_TEST_SUITE(folder)                                          \
  do {                                                                              \
    if (!std::filesystem::exists(folder)) {                                         \
      if (testsupport::RunningUnderCI()) FAIL() << "no test suite at " << (folder); \
      GTEST_SKIP() << "no test suite at " << (folder);                              \
    }                                                                               \
  } while (false)
