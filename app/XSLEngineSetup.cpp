// The Java runtime, the one Java machine of the process and the XSLT engine
// over it, made at start-up on the user-interface thread, which is the only
// thread that enters Java.

#include "app/QuorriAppApp.h"
#include "foundation/LAppOptions.h"
#include "xml/java/LJavaVM.h"
#include "xml/java/LTransformXSL_Saxon.h"

namespace {

// A Java machine shares its signals with neither sanitizer: a sanitizer build
// never starts one, and its engine reports that it has no Java.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kJavaMachineCanStart = false;
#else
constexpr bool kJavaMachineCanStart = true;
#endif

}  // namespace

std::u16string OwnJavaArchivePath(std::u16string_view programFolder) {
  return GetResourceFolderForProgram(programFolder) + u"Java/quorri-xsl.jar";
}

std::unique_ptr<LXSLEngine> QuorriAppApp::CreateXSLEngine() const {
  if (options_.XSLEngine != 1) return nullptr;
  // Without a machine the engine still exists: each transformation then
  // fails with the engine's message that there is no Java.
  return std::make_unique<LTransformXSL_Saxon>();
}

void QuorriAppApp::StartJavaAndXSLEngine() {
  javaRuntimeAvailable_ = false;
  if (!kJavaMachineCanStart) {
    engineCreationLog_ += u"This build of the program runs no Java virtual machine.\n";
  } else {
    const bool userPathSet = !options_.JavaRuntimePath.empty();
    if (userPathSet)
      engineCreationLog_ += u"User set path to Java runtime: " + options_.JavaRuntimePath + u"\n";
    bool loadedFromUserPath = false;
    bool versionCheckFailed = false;
    javaRuntimeAvailable_ =
        LJavaVM::ResolveAndLoadRuntime(userPathSet ? options_.JavaRuntimePath.c_str() : nullptr,
                                       loadedFromUserPath, versionCheckFailed, engineCreationLog_);
    // A user path that did not load gives way to the runtime that did.
    if (javaRuntimeAvailable_ && userPathSet && !loadedFromUserPath)
      options_.JavaRuntimePath.clear();
    if (javaRuntimeAvailable_)
      LJavaVM::CreateVM(
          BuildJavaClassPath(options_.SaxonClassPath, OwnJavaArchivePath(programFolder_)),
          engineCreationLog_);
  }
  xslEngine_ = CreateXSLEngine();
}

void QuorriAppApp::ReplaceXSLEngine() {
  // A changed "XSLEngine" takes effect at once; a new runtime or class path
  // only at the next start, which makes the one machine of the process.
  std::unique_ptr<LXSLEngine> engine = CreateXSLEngine();
  xslEngine_ = std::move(engine);
}

void QuorriAppApp::ReplaceXSLEngine(std::unique_ptr<LXSLEngine> engine) {
  xslEngine_ = std::move(engine);
}

bool QuorriAppApp::LoadJavaRuntimeFrom(const std::u16string& path, std::u16string& log) {
  // Only the chosen library counts: falling back to another runtime, as
  // start-up does, would report success for a path that did not load. The
  // machine itself is made at the next start.
  return LJavaVM::TryLoadJavaRuntimeLib(path.c_str(), log);
}
