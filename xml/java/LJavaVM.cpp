#include "xml/java/LJavaVM.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/SharedLibrary.h"

namespace {

using CreateJavaVMFunction = jint(JNICALL*)(JavaVM**, void**, void*);

constexpr std::u16string_view kDefaultJavaHome = u"/usr/lib/jvm/default-java";

struct JavaState {
  std::u16string resolvedRuntimePath;
  platform::SharedLibrary runtimeLibrary;
  CreateJavaVMFunction createJavaVM = nullptr;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  std::thread::id envThread;  // the thread that created the machine
  jclass classClass = nullptr;
};

JavaState& State() {
  static JavaState state;
  return state;
}

// The runtime library of a Java home folder: where Java 9 and later keep it,
// then where Java 8 did.
std::u16string FindRuntimeLibraryInHome(std::u16string_view home) {
  if (home.empty()) return {};
  for (std::u16string_view relative :
       {u"lib/server/libjvm.so", u"jre/lib/amd64/server/libjvm.so"}) {
    std::u16string candidate = ResolveRelativePath(home, relative);
    if (PathExists(candidate)) return candidate;
  }
  return {};
}

// JAVA_VERSION="17.0.9" of the home's "release" file, without the quotes.
std::u16string ReadReleaseVersion(std::u16string_view home) {
  std::ifstream release(Utf16ToUtf8(ResolveRelativePath(home, u"release")));
  std::string line;
  const std::string key = "JAVA_VERSION=";
  while (std::getline(release, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return Utf8ToUtf16(value);
  }
  return {};
}

// The leading decimal number of a token, when it has at least one digit.
bool LeadingNumber(std::u16string_view token, long& number) {
  std::size_t i = 0;
  while (i < token.size() && (token[i] == u' ' || token[i] == u'\t')) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) negative = token[i++] == u'-';
  const std::size_t digits = i;
  long value = 0;
  while (i < token.size() && token[i] >= u'0' && token[i] <= u'9' && value < 100000000)
    value = value * 10 + (token[i++] - u'0');
  if (i == digits) return false;
  number = negative ? -value : value;
  return true;
}

}  // namespace

void LJavaVM::ReadJavaRuntimeFromRegistry(std::u16string& runtimePath, std::u16string& version) {
  runtimePath.clear();
  version.clear();
  std::vector<std::u16string> homes;
  if (const char* javaHome = std::getenv("JAVA_HOME"); javaHome && *javaHome)
    homes.push_back(Utf8ToUtf16(javaHome));
  homes.emplace_back(kDefaultJavaHome);
  for (const std::u16string& home : homes) {
    std::u16string library = FindRuntimeLibraryInHome(home);
    if (library.empty()) continue;
    runtimePath = std::move(library);
    version = ReadReleaseVersion(home);
    return;
  }
}

bool LJavaVM::CheckJavaVersion(std::u16string_view version) {
  std::vector<long> numbers;
  std::size_t start = 0;
  while (start <= version.size()) {
    std::size_t end = version.find(u'.', start);
    if (end == std::u16string_view::npos) end = version.size();
    const std::u16string_view token = version.substr(start, end - start);
    long number = 0;
    if (!token.empty() && LeadingNumber(token, number)) numbers.push_back(number);
    start = end + 1;
  }
  return !(numbers.size() >= 2 && numbers[0] == 1 && numbers[1] <= 4);
}

bool LJavaVM::ResolveAndLoadRuntime(const char16_t* userPath, bool& loadedFromUserPath,
                                    bool& versionCheckFailed, std::u16string& log) {
  JavaState& state = State();
  versionCheckFailed = false;
  if (userPath && *userPath && TryLoadJavaRuntimeLib(userPath, log)) {
    state.resolvedRuntimePath = userPath;
    loadedFromUserPath = true;
    return true;
  }
  std::u16string version;
  ReadJavaRuntimeFromRegistry(state.resolvedRuntimePath, version);
  log += u"Resolved runtime path at: " + state.resolvedRuntimePath + u"\n";
  log += u"Java version detected: " + version + u"\n";
  versionCheckFailed = !CheckJavaVersion(version);
  log += versionCheckFailed ? u"Version check failed.\n" : u"Version check success.\n";
  if (state.resolvedRuntimePath.empty() || versionCheckFailed) return false;
  return TryLoadJavaRuntimeLib(state.resolvedRuntimePath.c_str(), log);
}

bool LJavaVM::TryLoadJavaRuntimeLib(const char16_t* path, std::u16string& log) {
  JavaState& state = State();
  if (!path || !*path) {
    log += u"LJavaVM::TryLoadJavaRuntimeLib() no path is set.\n";
    return false;
  }
  // The library that runs a machine has been let go of (CreateVM), so closing
  // the handle here never unloads it.
  state.createJavaVM = nullptr;
  state.runtimeLibrary.Close();
  if (!state.runtimeLibrary.Open(Utf16ToUtf8(path))) {
    log += u"LoadLibrary(" + std::u16string(path) + u") failed.\n";
    log += Utf8ToUtf16(state.runtimeLibrary.ErrorText()) + u"\n";
    return false;
  }
  void* create = state.runtimeLibrary.Symbol("JNI_CreateJavaVM");
  if (!create) {
    log += u"GetProcAddress(JNI_CreateJavaVM) failed.\n";
    state.runtimeLibrary.Close();
    return false;
  }
  state.createJavaVM = reinterpret_cast<CreateJavaVMFunction>(create);
  log += u"LJavaVM::TryLoadJavaRuntimeLib(" + std::u16string(path) + u") success.\n";
  return true;
}

bool LJavaVM::CreateVM(std::u16string_view classPath, std::u16string& log) {
  JavaState& state = State();
  if (!state.createJavaVM) return false;
  if (state.vm) {
    // A Java runtime cannot start a second machine in one process, and
    // destroying the first would leave none: the machine stays.
    log += u"A Java VM exists already; it is kept.\n";
    return true;
  }
  std::u16string path(classPath);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  const std::string option = "-Djava.class.path=" + Utf16ToUtf8(path);
  log += u"Load Java VM with archive: " + Utf8ToUtf16(option) + u"\n";

  // -Xrs: the Java runtime leaves SIGINT, SIGTERM and SIGHUP to the program,
  // which removes its unfinished files on them.
  std::string reduceSignals = "-Xrs";
  std::string classPathOption = option;
  JavaVMOption options[2];
  options[0].optionString = classPathOption.data();
  options[0].extraInfo = nullptr;
  options[1].optionString = reduceSignals.data();
  options[1].extraInfo = nullptr;
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_6;
  args.nOptions = 2;
  args.options = options;
  args.ignoreUnrecognized = JNI_TRUE;

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const jint result = state.createJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
  if (env) {
    log += u"Success\n";
    state.vm = vm;
    state.env = env;
    state.envThread = std::this_thread::get_id();
    // The machine lives until the process ends; so does its library.
    state.runtimeLibrary.Release();
    if (jclass local = env->FindClass("java/lang/Class")) {
      state.classClass = static_cast<jclass>(env->NewGlobalRef(local));
      env->DeleteLocalRef(local);
    }
    env->ExceptionClear();
  } else {
    log += u"Failed\n";
  }
  return result == 0;
}

const std::u16string& LJavaVM::GetResolvedRuntimePath() {
  return State().resolvedRuntimePath;
}

bool LJavaVM::IsRuntimeLoaded() {
  return State().createJavaVM != nullptr || State().vm != nullptr;
}

JNIEnv* LJavaVM::GetEnv() {
  // The environment is valid only on its own thread; elsewhere there is none.
  const JavaState& state = State();
  return state.env && state.envThread == std::this_thread::get_id() ? state.env : nullptr;
}

jclass LJavaVM::GetClassClass() {
  return State().classClass;
}

std::u16string BuildJavaClassPath(std::u16string_view saxonClassPath,
                                  std::u16string_view ownArchivePath) {
  std::u16string path;
  for (std::u16string_view part : {saxonClassPath, ownArchivePath}) {
    if (part.empty()) continue;
    if (!path.empty()) path += u':';
    path += part;
  }
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}
