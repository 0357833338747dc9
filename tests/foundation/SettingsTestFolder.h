/*
 * Gives derived tests paths, text access and a registry that resolve under root_, with the
 * redirection begun in SetUp and undone in TearDown.
 */
#pragma once
// A private settings world for one test: $XDG_CONFIG_HOME and $HOME point into
// a new temporary folder, and the current user's registry store lives there
// too. Everything is removed and restored afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

class SettingsTestFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal check, so SetUp returns before an empty root could turn the paths below into
    // "/config" and "/home".
    ASSERT_FALSE(root_.empty());
    configHome_.emplace("XDG_CONFIG_HOME", root_ + "/config");
    home_.emplace("HOME", root_ + "/home");
    std::filesystem::create_directories(root_ + "/home");
    platform::UserRegistry::UseFileForCurrentUser(root_ + "/config/tesloom/user-registry.txt");
  }
  void TearDown() override {
    // Both variables are put back before DefaultFilePath() is called, so that call does not see
    // the temporary environment.
    home_.reset();
    configHome_.reset();
    platform::UserRegistry::UseFileForCurrentUser(platform::UserRegistry::DefaultFilePath());
  }

  platform::UserRegistry& Registry() { return platform::UserRegistry::ForCurrentUser(); }
  std::string SettingsFolder() const { return root_ + "/config/Quorrimark/"; }
  std::string SettingsFile(const std::u16string& name) const {
    return SettingsFolder() + Utf16ToUtf8(name);
  }
  static std::string ReadText(const std::string& path) { return testsupport::ReadWholeFile(path); }
  void WriteText(const std::string& path, const std::string& text) {
    // SetUp creates the home folder but not the settings folder, so a write makes its own parent.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::WriteWholeFile(path, text);
  }

  testsupport::TempFolder folder_{"settings"};
  // Must stay below folder_, since members are initialised in declaration order and this one reads
  // folder_.
  const std::string root_ = folder_.path().string();

private:
  std::optional<testsupport::ScopedEnv> configHome_;
  std::optional<testsupport::ScopedEnv> home_;
};
