/*
 * Checks how the user's folders are found from environment variables, which each test sets or
 * unsets for a scope, and what is used when they give no answer.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ScopedEnv.h"

using testsupport::ScopedEnv;

TEST(UserFolders, ConfigHomeFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* home;
    const char* config;
    std::string expected;
  };
  // An absolute XDG_CONFIG_HOME wins and loses its final slash. A relative one is ignored, so
  // "/home/u/" gives "/home/u/.config" with a single slash, and a home of "/" gives "/.config".
  const Case cases[] = {
      {"/home/u", "/etc/cfg/", "/etc/cfg"}, {"/home/u", nullptr, "/home/u/.config"},
      {"/home/u", "", "/home/u/.config"},   {"/home/u/", "relative/cfg", "/home/u/.config"},
      {"/", nullptr, "/.config"},
  };
  for (const Case& c : cases) {
    ScopedEnv home("HOME", c.home);
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(platform::GetConfigHomeFolder(), c.expected) << c.home;
  }
}

TEST(UserFolders, HomeFallsBackToTheAccount) {
  ScopedEnv home("HOME", nullptr);
  const std::string folder = platform::GetHomeFolder();
  // Without HOME the account database names the folder; a user it does not
  // know (as in some containers) has none.
  if (!folder.empty()) {
    EXPECT_EQ(folder[0], '/');
  }
}

TEST(UserFolders, EnvironmentTextTellsUnsetFromEmpty) {
  ScopedEnv set("TESLOOM_TEST_VALUE", "");
  EXPECT_EQ(platform::GetEnvironmentText("TESLOOM_TEST_VALUE"), std::string());
  ScopedEnv unset("TESLOOM_TEST_VALUE", nullptr);
  EXPECT_EQ(platform::GetEnvironmentText("TESLOOM_TEST_VALUE"), std::nullopt);
  EXPECT_EQ(platform::GetEnvironmentText(nullptr), std::nullopt);
}

TEST(UserFolders, ProgramFolderHoldsTheRunningProgram) {
  const std::string folder = platform::GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.front(), '/');
  // The folder ends with a slash, so the name is simply appended. The check depends on the test
  // program being called platform_tests.
  EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests")) << folder;
}
