#pragma once
// Shared by the XML tests: the XML library is started once for the whole
// test program, and each test that writes files gets a private folder.

#include <gtest/gtest.h>

#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

class XMLLibraryEnvironment : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

// A temporary folder for the test's files, removed afterwards.
class XMLFileTest : public ::testing::Test {
protected:
  // Writes `text` as the file `name` in the folder; returns its path.
  std::u16string Write(const std::string& name, const std::string& text) {
    return Utf8ToUtf16(folder_.Write(name, text));
  }
  std::u16string PathOf(const std::string& name) const { return Utf8ToUtf16(root_ + "/" + name); }
  static std::string Read(const std::u16string& path) {
    return testsupport::ReadWholeFile(Utf16ToUtf8(path));
  }

  testsupport::TempFolder folder_{"xmltest"};
  std::string root_ = folder_.path().string();
};
