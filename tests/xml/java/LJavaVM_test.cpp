// Finding and loading the Java runtime, and what the engine says when there
// is none. None of these tests makes a machine.
#include "xml/java/LJavaVM.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/xml/java/JavaTestSupport.h"
#include "xml/java/LTransformXSL_Saxon.h"

using javatest::N;
using javatest::U;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

TEST(JavaVersionCheck, OnlyJava1To14Fails) {
  struct Case {
    const char16_t* version;
    bool passes;
  };
  // A version fails when it starts with 1 and its second number is below 5: 1.4.2_19 fails, 1.5
  // and 1.8.0_202 pass, and 9 or 17 do not start with a 1 of their own. An empty or non-numeric
  // version passes, so a runtime with an unknown version is still tried.
  const Case cases[] = {
      {u"1.4", false},      {u"1.4.2_19", false}, {u"1.0", false},   {u"1.5", true},
      {u"1.8.0_202", true}, {u"9", true},         {u"11.0.2", true}, {u"17", true},
      {u"", true},          {u"abc.def", true},   {u"1..4", false},  {u"2.1", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LJavaVM::CheckJavaVersion(c.version), c.passes) << N(c.version);
}

// A Java home of the system's runtime, for the tests that need one.
std::string SystemRuntimeLibrary() {
  std::u16string path, version;
  const char* saved = getenv("JAVA_HOME");
  // The value is copied at once, because the pointer from getenv may no longer be valid after the
  // environment changes.
  std::string keep = saved ? saved : "";
  // With JAVA_HOME set, the lookup could answer with the home a test has made instead of the
  // system's runtime.
  unsetenv("JAVA_HOME");
  LJavaVM::ReadJavaRuntimeFromRegistry(path, version);
  if (saved) setenv("JAVA_HOME", keep.c_str(), 1);
  return N(path);
}

class JavaHomeTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (LJavaVM::GetEnv()) GTEST_SKIP() << "a machine exists in this process";
    const char* saved = getenv("JAVA_HOME");
    hadHome = saved != nullptr;
    if (saved) savedHome = saved;
  }
  void TearDown() override {
    if (hadHome)
      setenv("JAVA_HOME", savedHome.c_str(), 1);
    else
      unsetenv("JAVA_HOME");
  }
  // A Java home with a "release" file and a file at the runtime library's place.
  std::string MakeHome(const std::string& version, const std::string& library) {
    // The version is read from the "release" file, so a test can choose it freely while the
    // library file holds plain text that no loader accepts. The returned path is the one the tests
    // expect in logs and messages.
    std::filesystem::create_directories(folder / "lib/server");
    WriteWholeFile(folder / "release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"" + version + "\"\n");
    WriteWholeFile(folder / "lib/server/libjvm.so", library);
    return (folder / "lib/server/libjvm.so").string();
  }

  TempFolder folder{"tesloom-javahome"};
  bool hadHome = false;
  std::string savedHome;
};

// The machine's reservations follow the address space left to the process:
// none without a limit, shares of it under one, and no machine at all where
// it would not fit (the runtime would end the process instead).
TEST(JavaMemoryOptions, SizedFromTheAddressSpaceLeft) {
  constexpr std::uint64_t kMB = 1024 * 1024;
  struct Case {
    std::uint64_t available;
    std::vector<std::string> options;  // empty: none
    bool refused;
  };
  // With 1000 MB left the heap gets a fifth, 200 MB, and the stack a sixty-fourth: 1048576000 / 64
  // = 16384000 bytes. With 64000 MB a fifth would be 12800 MB, but the heap stops at 2048 MB, and
  // the stack stops at 64 MB. Zero stands for no limit and gives no options; 600 MB gives none
  // either, but is refused.
  const Case cases[] = {
      {0, {}, false},
      {600 * kMB, {}, true},
      {1000 * kMB,
       {"-Xmx200m", "-XX:CompressedClassSpaceSize=41m", "-XX:ReservedCodeCacheSize=41m",
        "-XX:+UseSerialGC", "-Dquorri.transformation.stack=16384000"},
       false},
      {64000 * kMB,
       {"-Xmx2048m", "-XX:CompressedClassSpaceSize=256m", "-XX:ReservedCodeCacheSize=240m",
        "-XX:+UseSerialGC", "-Dquorri.transformation.stack=67108864"},
       false},
  };
  for (const Case& c : cases) {
    // The old text has to disappear when the machine is not refused, as the caller tells a refusal
    // by a text that is not empty.
    std::u16string failure = u"old";
    EXPECT_EQ(JavaMemoryOptions(c.available, failure), c.options) << c.available;
    EXPECT_EQ(!failure.empty(), c.refused) << c.available << " " << N(failure);
  }
}

TEST_F(JavaHomeTest, OldRuntimeFailsTheVersionCheckAndIsNotLoaded) {
  const std::string library = MakeHome("1.4.2", "not a library");
  setenv("JAVA_HOME", folder.path().c_str(), 1);
  bool fromUser = false, versionFailed = false;
  std::u16string log;
  EXPECT_FALSE(LJavaVM::ResolveAndLoadRuntime(nullptr, fromUser, versionFailed, log));
  EXPECT_TRUE(versionFailed);
  EXPECT_FALSE(fromUser);
  // The whole log is compared. It has no LoadLibrary line, which shows that the check stops the
  // work before the library is touched.
  EXPECT_EQ(log, U("Resolved runtime path at: " + library + "\nJava version detected: 1.4.2\n" +
                   "Version check failed.\n"));
  EXPECT_FALSE(LJavaVM::IsRuntimeLoaded());
}

TEST_F(JavaHomeTest, RuntimeThatDoesNotLoadIsReportedWithItsPath) {
  const std::string library = MakeHome("17.0.1", "not a library");
  setenv("JAVA_HOME", folder.path().c_str(), 1);
  // versionFailed starts out true, so the check below proves that the call resets it.
  bool fromUser = false, versionFailed = true;
  std::u16string log;
  EXPECT_FALSE(LJavaVM::ResolveAndLoadRuntime(nullptr, fromUser, versionFailed, log));
  EXPECT_FALSE(versionFailed);
  EXPECT_NE(log.find(U("Version check success.\nLoadLibrary(" + library + ") failed.\n")),
            std::u16string::npos)
      << N(log);

  // The engine is given no path. It learns of the failed load from the state that LJavaVM keeps
  // for the process, and it gives up before the two files matter, so they need not exist.
  LTransformXSL_Saxon engine;
  LXSLMessageList messages;
  std::u16string out;
  EXPECT_FALSE(engine.TransformFileToText(u"a.xsl", u"a.xml", out, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, U("Unable to load JAVA from " + library));
  EXPECT_EQ(messages[0].type, LXSLMessage::kFatalError);
}

TEST_F(JavaHomeTest, UserPathThatLoadsWinsWithoutVersionCheck) {
  const std::string system = SystemRuntimeLibrary();
  ASSERT_FALSE(system.empty());
  // This home would fail the version check. Success therefore shows that a user's path which loads
  // is taken without looking at JAVA_HOME.
  MakeHome("1.4.2", "not a library");
  setenv("JAVA_HOME", folder.path().c_str(), 1);
  bool fromUser = false, versionFailed = true;
  std::u16string log;
  const std::u16string user = U(system);
  EXPECT_TRUE(LJavaVM::ResolveAndLoadRuntime(user.c_str(), fromUser, versionFailed, log));
  EXPECT_TRUE(fromUser);
  EXPECT_FALSE(versionFailed);
  EXPECT_EQ(log, U("LJavaVM::TryLoadJavaRuntimeLib(" + system + ") success.\n"));
  EXPECT_EQ(N(LJavaVM::GetResolvedRuntimePath()), system);

  // Loaded but no machine made: the third of the engine's texts.
  LTransformXSL_Saxon engine;
  LXSLMessageList messages;
  std::u16string out;
  EXPECT_FALSE(engine.TransformFileToText(u"a.xsl", u"a.xml", out, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            u"No Java environment available. Please check if the Saxon classpath setting is "
            u"correct.");
}

TEST_F(JavaHomeTest, UserPathThatFailsFallsBackToTheSystemRuntime) {
  // Removed so that the expected path and the fallback below come from the same lookup.
  unsetenv("JAVA_HOME");
  const std::string system = SystemRuntimeLibrary();
  bool fromUser = false, versionFailed = false;
  std::u16string log;
  const std::u16string user = U((folder / "nothing.so").string());
  EXPECT_TRUE(LJavaVM::ResolveAndLoadRuntime(user.c_str(), fromUser, versionFailed, log)) << N(log);
  EXPECT_FALSE(fromUser);
  EXPECT_EQ(N(LJavaVM::GetResolvedRuntimePath()), system);
  // rfind with position 0 matches only at the start, so the failed user path has to be reported
  // before the fallback's lines.
  EXPECT_EQ(log.rfind(u"LoadLibrary(" + user + u") failed.\n", 0), 0u) << N(log);
  EXPECT_NE(log.find(U("Resolved runtime path at: " + system + "\n")), std::u16string::npos);
}

TEST(JavaRuntimeLibrary, LibraryWithoutTheEntryPointIsUnloaded) {
  if (LJavaVM::GetEnv()) GTEST_SKIP() << "a machine exists in this process";
  // Any shared library of the system without JNI_CreateJavaVM.
  std::string library;
  // The first library that exists is taken. It has to be one that really loads, since the test is
  // about the step after loading, the search for JNI_CreateJavaVM.
  for (const char* candidate :
       {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1",
        "/lib/x86_64-linux-gnu/libm.so.6"})
    if (std::filesystem::exists(candidate)) {
      library = candidate;
      break;
    }
  ASSERT_FALSE(library.empty());
  std::u16string log;
  EXPECT_FALSE(LJavaVM::TryLoadJavaRuntimeLib(U(library).c_str(), log));
  EXPECT_EQ(log, u"GetProcAddress(JNI_CreateJavaVM) failed.\n");
  EXPECT_FALSE(LJavaVM::IsRuntimeLoaded());

  // The log is emptied between calls so that each comparison sees the text of one call only.
  log.clear();
  EXPECT_FALSE(LJavaVM::TryLoadJavaRuntimeLib(nullptr, log));
  EXPECT_EQ(log, u"LJavaVM::TryLoadJavaRuntimeLib() no path is set.\n");
  log.clear();
  // A bare name would be searched along the library path: refused.
  EXPECT_FALSE(LJavaVM::TryLoadJavaRuntimeLib(u"libjvm.so", log));
  EXPECT_EQ(log.rfind(u"LoadLibrary(libjvm.so) failed.\n", 0), 0u);
}

TEST(JavaEngineWithoutRuntime, EveryVariantSaysNoRuntimeWasFound) {
  // What was resolved is kept for the whole process, so an earlier test that found a runtime would
  // change the message expected here.
  if (LJavaVM::IsRuntimeLoaded() || !LJavaVM::GetResolvedRuntimePath().empty())
    GTEST_SKIP() << "a runtime was resolved in this process";
  LTransformXSL_Saxon engine;
  LXSLMessageList messages;
  std::u16string out;
  const std::u16string text = u"<a/>";
  EXPECT_FALSE(engine.TransformFileToFile(u"a.xsl", u"a.xml", u"o.xml", messages));
  EXPECT_FALSE(engine.TransformFileToText(u"a.xsl", u"a.xml", out, messages));
  EXPECT_FALSE(engine.TransformTextToText(u"a.xsl", text, nullptr, out, messages));
  EXPECT_FALSE(engine.TransformFileToTextWithXSLText(text, nullptr, u"a.xml", out, messages));
  EXPECT_FALSE(engine.TransformTextToTextWithXSLText(text, nullptr, text, nullptr, out, messages));
  EXPECT_FALSE(
      engine.TransformTextToFileWithXSLText(text, nullptr, text, nullptr, u"o.xml", messages));
  // One message for each of the six calls: a call that fails this early adds to the list and
  // leaves the earlier entries alone.
  ASSERT_EQ(messages.size(), 6u);
  for (const LXSLMessage& m : messages) {
    EXPECT_EQ(m.text, u"Unable to resolve path to JAVA environment. Please install JAVA 64-bit.");
    EXPECT_EQ(m.type, LXSLMessage::kFatalError);
  }
}

TEST(JavaClassPath, JoinsTheArchivesWithColons) {
  EXPECT_EQ(BuildJavaClassPath(u"C:\\saxon\\saxon.jar", u"/b/own.jar"),
            u"C:/saxon/saxon.jar:/b/own.jar");
  // An empty archive must not leave a lone colon, because Java reads an empty class path entry as
  // the current directory.
  EXPECT_EQ(BuildJavaClassPath(u"", u"/b/own.jar"), u"/b/own.jar");
  EXPECT_EQ(BuildJavaClassPath(u"/a.jar", u""), u"/a.jar");
}

// Makes the machine if the process has none yet. It then stays, which is why tests that need a
// process without one check GetEnv first and skip themselves.
TEST(JavaMachine, IsMadeOnceAndKept) {
  std::u16string log;
  ASSERT_TRUE(javatest::StartJava(&log)) << N(log);
  EXPECT_NE(log.find(u"Load Java VM with archive: -Djava.class.path=/usr/share/java/Saxon-HE.jar:"),
            std::u16string::npos)
      << N(log);
  EXPECT_NE(log.find(u"Success\n"), std::u16string::npos);
  JNIEnv* env = LJavaVM::GetEnv();
  std::u16string again;
  // A second call reports success even though its archive does not exist: the machine is already
  // there, and the environment stays the same.
  EXPECT_TRUE(LJavaVM::CreateVM(u"/nothing.jar", again));
  EXPECT_EQ(LJavaVM::GetEnv(), env);
  EXPECT_NE(LJavaVM::GetClassClass(), nullptr);
}

}  // namespace
