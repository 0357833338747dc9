/*
 * Gives tests a fixture whose files live in a folder of their own: the helpers take a bare name,
 * put it under that folder, and turn paths and output into the UTF-16 the converters use.
 */
#pragma once
// A temporary folder for one test, with helpers that write and read files.

#include <gtest/gtest.h>

#include <string>

#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

class ConvertTestFolder : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }

  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::u16string Path16(const std::string& name) const { return Utf8ToUtf16(PathOf(name)); }

  std::u16string WriteFile(const std::string& name, const std::string& bytes) const {
    testsupport::WriteWholeFile(PathOf(name), bytes);
    return Path16(name);
  }
  std::string ReadFile(const std::string& name) const {
    return testsupport::ReadWholeFile(PathOf(name));
  }
  static std::u16string Text(LMemChunkBuffer& buffer) {
    std::u16string text;
    buffer.ToString(text, false);
    return text;
  }

  testsupport::TempFolder temp_{"convert"};
  // Must stay below temp_: members are initialised in the order of declaration, and this one reads
  // temp_.path().
  const std::string folder_ = temp_.path().string();
};
