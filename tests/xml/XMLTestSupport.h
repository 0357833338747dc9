#pragma once
// Shared by the XML tests: the XML library is started once for the whole
// test program, and each test that writes files gets a private folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"

class XMLLibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

// A temporary folder for the test's files, removed afterwards.
class XMLFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "xmltest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes `text` as the file `name` in the folder; returns its path.
  std::u16string Write(const std::string& name, const std::string& text) {
    const std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return Utf8ToUtf16(path);
  }
  std::u16string PathOf(const std::string& name) const { return Utf8ToUtf16(root_ + "/" + name); }
  static std::string Read(const std::u16string& path) {
    std::ifstream in(Utf16ToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
};
