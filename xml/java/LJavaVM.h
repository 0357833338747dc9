#pragma once
// LJavaVM: the Java runtime of the process. It finds a Java runtime library
// (libjvm.so), loads it at run time and creates the one Java virtual machine
// of the process, with the Saxon archive and our own archive on its class
// path. Every step writes its lines into a log text that the caller owns and
// shows when the XSLT engine turns out to be missing.
//
// LJavaVM has no instances: its functions work on process-wide state. All of
// it, and every later use of the machine, happens on the thread that created
// the machine (the JNI environment belongs to that thread). A machine is
// created once per process and never destroyed: a Java runtime cannot start
// a second machine in the same process.

#include <jni.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LJavaVM {
public:
  LJavaVM() = delete;

  // The Java runtime the system would use without a user setting: the runtime
  // of $JAVA_HOME when that holds a runtime library, else the default runtime
  // of the system (/usr/lib/jvm/default-java). `runtimePath` is the full path
  // of its libjvm.so and `version` the JAVA_VERSION of its "release" file;
  // each stays empty when it cannot be found.
  static void ReadJavaRuntimeFromRegistry(std::u16string& runtimePath, std::u16string& version);

  // Loads the runtime library of `userPath` (null or empty: none) or, when
  // that does not load, the one ReadJavaRuntimeFromRegistry finds after a
  // version check. True when a runtime library is loaded. `versionCheckFailed`
  // is cleared on entry; `loadedFromUserPath` is only ever set.
  static bool ResolveAndLoadRuntime(const char16_t* userPath, bool& loadedFromUserPath,
                                    bool& versionCheckFailed, std::u16string& log);

  // Loads one runtime library (an absolute path) and binds JNI_CreateJavaVM.
  static bool TryLoadJavaRuntimeLib(const char16_t* path, std::u16string& log);

  // Creates the virtual machine with `classPath` (entries separated by ':')
  // as its class path. True when JNI_CreateJavaVM returned 0; also true,
  // without a second machine, when the machine exists already. Under a limit
  // on the process's address space the machine's heap, class space and code
  // cache are sized to fit it (JavaMemoryOptions), and a machine that cannot
  // fit is not started at all: the Java runtime would end the whole process
  // when it finds out. Why no machine was started is kept (GetStartFailure).
  static bool CreateVM(std::u16string_view classPath, std::u16string& log);
  // The reason the last CreateVM started no machine; empty when it did, or
  // when it was not called.
  static const std::u16string& GetStartFailure();

  // False only for a version text of two or more numbers that names Java 1.0
  // to 1.4; an empty text or one without two numbers passes.
  static bool CheckJavaVersion(std::u16string_view version);

  // The runtime library chosen by the last resolution; empty when none was found.
  static const std::u16string& GetResolvedRuntimePath();
  // A runtime library is loaded (its JNI_CreateJavaVM bound).
  static bool IsRuntimeLoaded();
  // The environment of the thread that created the machine; null before,
  // and null on every other thread, so that the engine there reports that it
  // has no Java instead of using another thread's environment.
  static JNIEnv* GetEnv();
  // java/lang/Class, looked up right after the machine was created.
  static jclass GetClassClass();
};

// The options that make a Java machine fit into `availableBytes` of address
// space (0: no limit, no options), or empty with `failure` set when it cannot.
std::vector<std::string> JavaMemoryOptions(std::uint64_t availableBytes, std::u16string& failure);

// The class path of the engine: the Saxon archive named by the setting (its
// '\' turned into '/') and our own archive, joined by ':'; an empty part is
// left out.
std::u16string BuildJavaClassPath(std::u16string_view saxonClassPath,
                                  std::u16string_view ownArchivePath);
