#pragma once
// A temporary folder for one test, with helpers that write and read files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"

class ConvertTestFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "convert-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::u16string Path16(const std::string& name) const { return Utf8ToUtf16(PathOf(name)); }

  std::u16string WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return Path16(name);
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::u16string Text(LMemChunkBuffer& buffer) {
    std::u16string text;
    buffer.ToString(text, false);
    return text;
  }

  std::string folder_;
};
