#pragma once
// A private settings world for one test: $XDG_CONFIG_HOME and $HOME point into
// a new temporary folder, and the current user's registry store lives there
// too. Everything is removed and restored afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/StringConvert.h"
#include "platform/UserRegistry.h"

class SettingsTestFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Save("XDG_CONFIG_HOME", savedConfig_);
    Save("HOME", savedHome_);
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    std::filesystem::create_directories(root_ + "/home");
    platform::UserRegistry::UseFileForCurrentUser(root_ + "/config/tesloom/user-registry.txt");
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", savedConfig_);
    Restore("HOME", savedHome_);
    platform::UserRegistry::UseFileForCurrentUser(platform::UserRegistry::DefaultFilePath());
    std::filesystem::remove_all(root_);
  }

  platform::UserRegistry& Registry() { return platform::UserRegistry::ForCurrentUser(); }
  std::string SettingsFolder() const { return root_ + "/config/Quorrimark/"; }
  std::string SettingsFile(const std::u16string& name) const {
    return SettingsFolder() + Utf16ToUtf8(name);
  }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string root_;

private:
  static void Save(const char* name, std::optional<std::string>& slot) {
    const char* v = ::getenv(name);
    if (v) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot)
      ::setenv(name, slot->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> savedConfig_;
  std::optional<std::string> savedHome_;
};
