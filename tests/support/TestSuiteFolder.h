#pragma once
// The tests that read the JSON-Schema-Test-Suite beside the checkout skip
// where it is missing, so that a checkout on its own still passes; under CI a
// missing suite fails them instead (tests/support/EnvironmentSkip.h).
// Header-only, shared by the test programs.

#include <filesystem>

#include "tests/support/EnvironmentSkip.h"

// Ends the test when `folder` does not exist: skipped, or failed under CI.
#define TESLOOM_REQUIRE_TEST_SUITE(folder)                       \
  do {                                                           \
    if (!std::filesystem::exists(folder))                        \
      TESLOOM_ENVIRONMENT_SKIP("no test suite at " << (folder)); \
  } while (false)
