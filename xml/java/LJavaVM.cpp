#include "xml/java/LJavaVM.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "platform/ProcessLimits.h"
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
  std::u16string startFailure;
};

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// Below this much address space a machine does not start with Saxon loaded
// (the runtime's own libraries, threads and metadata take most of it), or
// has too little left to transform anything.
constexpr std::uint64_t kJavaMinimumAddressSpace = 700 * kMegabyte;

std::uint64_t Clamp(std::uint64_t value, std::uint64_t low, std::uint64_t high) {
  return value < low ? low : value > high ? high : value;
}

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
  state.startFailure.clear();
  std::u16string path(classPath);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  const std::string option = "-Djava.class.path=" + Utf16ToUtf8(path);
  log += u"Load Java VM with archive: " + Utf8ToUtf16(option) + u"\n";

  // -Xrs: the Java runtime leaves SIGINT, SIGTERM and SIGHUP to the program,
  // which removes its unfinished files on them.
  // Safepoint polls in counted loops too: a transformation over its time
  // limit is stopped (QuorriTransformRun) only at a safepoint, which a
  // compiled loop would otherwise not reach before it ends.
  std::vector<std::string> texts{option, "-Xrs", "-XX:+UseCountedLoopSafepoints",
                                 "-XX:LoopStripMiningIter=1000"};
  if (const std::uint64_t limit = platform::AddressSpaceLimitBytes()) {
    const std::uint64_t used = platform::AddressSpaceInUseBytes();
    const std::uint64_t available = limit > used ? limit - used : 0;
    std::vector<std::string> memory = JavaMemoryOptions(available, state.startFailure);
    if (memory.empty()) {
      log += state.startFailure + u"\n";
      return false;
    }
    platform::UseFewAllocatorArenas();
    for (std::string& text : memory) {
      log += u"Java VM option for the address-space limit: " + Utf8ToUtf16(text) + u"\n";
      texts.push_back(std::move(text));
    }
  }
  std::vector<JavaVMOption> options(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    options[i].optionString = texts[i].data();
    options[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_6;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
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
    state.startFailure = FormatText(
        u"The Java virtual machine did not start (JNI_CreateJavaVM returned %d).", result);
  }
  return result == 0;
}

const std::u16string& LJavaVM::GetStartFailure() {
  return State().startFailure;
}

std::vector<std::string> JavaMemoryOptions(std::uint64_t availableBytes, std::u16string& failure) {
  failure.clear();
  if (availableBytes == 0) return {};
  if (availableBytes < kJavaMinimumAddressSpace) {
    failure = FormatText(
        u"The Java virtual machine was not started: the process may take only %u MB more of "
        u"address space (its limit), and the machine needs at least %u MB.",
        availableBytes / kMegabyte, kJavaMinimumAddressSpace / kMegabyte);
    return {};
  }
  // The runtime reserves its heap (a quarter of the machine's memory by
  // default), 1 GB of class space and 240 MB of code cache up front; under a
  // limit each gets a share of what is left, and the serial collector, which
  // reserves the least beside the heap.
  const std::uint64_t heap = Clamp(availableBytes / 5, 64 * kMegabyte, 2048 * kMegabyte);
  const std::uint64_t classSpace = Clamp(availableBytes / 24, 32 * kMegabyte, 256 * kMegabyte);
  const std::uint64_t codeCache = Clamp(availableBytes / 24, 32 * kMegabyte, 240 * kMegabyte);
  // The stack of the thread each transformation runs on (QuorriTransformRun).
  const std::uint64_t transformationStack =
      Clamp(availableBytes / 64, 8 * kMegabyte, 64 * kMegabyte);
  const auto megabytes = [](std::uint64_t bytes) {
    return std::to_string(bytes / kMegabyte) + "m";
  };
  return {"-Xmx" + megabytes(heap), "-XX:CompressedClassSpaceSize=" + megabytes(classSpace),
          "-XX:ReservedCodeCacheSize=" + megabytes(codeCache), "-XX:+UseSerialGC",
          "-Dquorri.transformation.stack=" + std::to_string(transformationStack)};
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
