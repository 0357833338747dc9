#pragma once
// The Java machine of a test process: made once, on the main thread, with
// Saxon-HE and our own archive on its class path. ctest runs every test in a
// process of its own; a test that needs a process without a machine skips
// itself when an earlier test of the same process made one.

#include <gtest/gtest.h>

#include <string>

#include "foundation/StringConvert.h"
#include "tests/support/TestPaths.h"
#include "xml/java/LJavaVM.h"
#include "xml/java/LTransformXSL_Saxon.h"

namespace javatest {

inline bool StartJava(std::u16string* logOut = nullptr) {
  static bool started = false;
  static std::u16string log;
  if (!started) {
    started = true;
    bool fromUser = false;
    bool versionFailed = false;
    if (LJavaVM::ResolveAndLoadRuntime(nullptr, fromUser, versionFailed, log))
      LJavaVM::CreateVM(BuildJavaClassPath(Utf8ToUtf16(testsupport::SaxonArchive()),
                                           Utf8ToUtf16(testsupport::OwnJavaArchive())),
                        log);
  }
  if (logOut) *logOut = log;
  return LJavaVM::GetEnv() != nullptr;
}

inline std::u16string U(const std::string& text) {
  return Utf8ToUtf16(text);
}
inline std::string N(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// All message texts of a list, one per line, for failure output.
inline std::string Describe(const LXSLMessageList& messages) {
  std::string out;
  for (const LXSLMessage& m : messages)
    out += std::to_string(m.type) + " " + std::to_string(m.line) + ":" + std::to_string(m.column) +
           (m.stylesheet ? " xsl " : " doc ") + N(m.text) + "\n";
  return out;
}

}  // namespace javatest

#define REQUIRE_JAVA()                                                  \
  do {                                                                  \
    std::u16string javaLog;                                             \
    ASSERT_TRUE(javatest::StartJava(&javaLog)) << javatest::N(javaLog); \
  } while (0)
