/*
 * Drives JAXP transformations from C++ through JNI. The constructor pins the Java classes as
 * global references, so the machine must exist before an object is built; the later steps look up
 * methods on them by name and signature. A caller makes a source, hands the stylesheet's to
 * CreateTransformer, then gives Transform the transformer, an input source and a file or string
 * result, and afterwards reads the string result or closes the source's stream. Both steps first
 * wrap their source with a QuorriSafeXML object and then call a static method of
 * QuorriTransformRun that takes the time limit. What Java reports comes back as LXSLMessage
 * entries: the error listener's messages first, then the exception's.
 */
#include "xml/java/LSaxonJavaVM.h"

#include "foundation/TextFormat.h"
#include "xml/catalog/LXercesXMLEntityResolver.h"
#include "xml/java/LJavaVM.h"

namespace {

constexpr const char* kTransformerClassName = "javax/xml/transform/Transformer";
constexpr const char* kFactoryClassName = "javax/xml/transform/TransformerFactory";
// Counted in UTF-16 units and compared with >=, so a URL of 499 units is used and one of 500 is
// not.
constexpr std::size_t kSystemIdCapacity = 500;

// A global reference to the class, or null (the lookup's exception cleared).
jclass FindGlobalClass(JNIEnv* env, const char* name) {
  // FindClass gives a local reference, which dies with the current local frame. The classes are
  // kept for the life of the object, hence the global reference; the local one is dropped at once.
  jclass local = env->FindClass(name);
  if (!local) {
    env->ExceptionClear();
    return nullptr;
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

}  // namespace

// Asked again in each operation instead of being stored, because a JNI environment belongs to one
// thread: a call from another thread then gets null rather than a foreign environment.
JNIEnv* LSaxonJavaVM::Env() {
  return LJavaVM::GetEnv();
}

LSaxonJavaVM::LSaxonJavaVM() {
  JNIEnv* env = Env();
  // Without a machine all class members stay null, and they are not looked up again later. An
  // object built before LJavaVM::CreateVM therefore stays unusable even after the machine starts.
  if (!env) return;
  transformerClass = FindGlobalClass(env, kTransformerClassName);
  factoryClass = FindGlobalClass(env, kFactoryClassName);
  streamSourceClass = FindGlobalClass(env, "javax/xml/transform/stream/StreamSource");
  inputStreamClass = FindGlobalClass(env, "java/io/InputStream");
  fileInputStreamClass = FindGlobalClass(env, "java/io/FileInputStream");
  listenerClass = FindGlobalClass(env, "QuorriErrorListener");
  safeXMLClass = FindGlobalClass(env, "QuorriSafeXML");
  transformRunClass = FindGlobalClass(env, "QuorriTransformRun");
}

LSaxonJavaVM::~LSaxonJavaVM() {
  JNIEnv* env = Env();
  // DeleteGlobalRef needs the environment of the current thread, so the references are released
  // only when the object is destroyed on the thread that created the machine.
  if (!env) return;
  for (jclass type : {transformerClass, factoryClass, streamSourceClass, inputStreamClass,
                      fileInputStreamClass, listenerClass, safeXMLClass, transformRunClass})
    if (type) env->DeleteGlobalRef(type);
}

// Hands over the pending exception as a local reference, or null when there is none. It must be
// fetched before ExceptionClear, which makes Java forget it. The environment is not checked here,
// so callers must have made sure that a machine exists.
jthrowable LSaxonJavaVM::TakeException() {
  JNIEnv* env = Env();
  if (!env->ExceptionCheck()) return nullptr;
  jthrowable exception = env->ExceptionOccurred();
  env->ExceptionClear();
  return exception;
}

// A null type gives a null method, so callers can look up methods on a class that was not found
// and test only the result. A failed GetMethodID also leaves a NoSuchMethodError pending, which is
// cleared because further JNI calls must not be made with it.
jmethodID LSaxonJavaVM::Method(jclass type, const char* name, const char* signature) {
  if (!type) return nullptr;
  JNIEnv* env = Env();
  jmethodID method = env->GetMethodID(type, name, signature);
  if (!method) env->ExceptionClear();
  return method;
}

// The length is passed explicitly, so the text needs no terminating zero and may contain zeros.
// The cast relies on jchar and char16_t both being 16-bit units. Null when Java cannot create the
// string.
jstring LSaxonJavaVM::NewJavaString(std::u16string_view text) {
  JNIEnv* env = Env();
  jstring value =
      env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
  if (!value) env->ExceptionClear();
  return value;
}

std::u16string LSaxonJavaVM::SystemIdForPath(const char16_t* path) {
  if (!path) return {};
  std::u16string url = FileURLFromPath(path);
  // A URL that is too long gives way to the path as it was passed in, without the escaping or
  // scheme of a URL.
  if (url.size() >= kSystemIdCapacity) return path;
  return url;
}

jobject LSaxonJavaVM::CreateTransformer(jobject stylesheetSource, LXSLMessageList& messages) {
  JNIEnv* env = Env();
  if (!env) return nullptr;
  // Most JNI functions must not be called while an exception is pending, so one left over from
  // earlier work is dropped first; otherwise it could also be mistaken for a failure of this step.
  env->ExceptionClear();
  if (!stylesheetSource) {
    LXSLMessage message;
    message.type = LXSLMessage::kError;
    message.text = u"CreateTransformer: null stylesheet Source passed (sourceURI == NULL).";
    messages.push_back(std::move(message));
    return nullptr;
  }

  jobject factory = nullptr;
  // Each call makes a new factory, so neither its listener nor the messages collected there carry
  // over from one stylesheet to the next.
  if (factoryClass) {
    jmethodID newInstance = env->GetStaticMethodID(factoryClass, "newInstance",
                                                   "()Ljavax/xml/transform/TransformerFactory;");
    if (newInstance) factory = env->CallStaticObjectMethod(factoryClass, newInstance);
    if (env->ExceptionCheck()) factory = nullptr;
  }
  jmethodID newTransformer =
      Method(factoryClass, "newTransformer",
             "(Ljavax/xml/transform/Source;)Ljavax/xml/transform/Transformer;");
  if (!factory || !newTransformer) {
    env->ExceptionClear();
    return nullptr;
  }

  // The listener is optional: when its class or constructor is missing, compilation goes on
  // without it and faults are reported through the exception alone.
  jmethodID listenerInit = Method(listenerClass, "<init>", "()V");
  if (listenerInit) {
    jmethodID setListener =
        Method(factoryClass, "setErrorListener", "(Ljavax/xml/transform/ErrorListener;)V");
    jobject listener = env->NewObject(listenerClass, listenerInit);
    if (listener && setListener) env->CallVoidMethod(factory, setListener, listener);
    env->ExceptionClear();
  }

  // The stylesheet, and every module it includes or imports, is read by our
  // readers, under the program's rule for entities.
  jobject safeXML = NewSafeXML();
  // Without the reader object the stylesheet is not compiled at all; there is no fallback to the
  // processor's own reading of documents.
  if (!safeXML) {
    AddMissingReaderError(messages);
    return nullptr;
  }
  // The resolver has to be set before compiling, since modules named by xsl:include and xsl:import
  // are resolved during compilation. The same object also wraps the main stylesheet below.
  if (jmethodID setResolver =
          Method(factoryClass, "setURIResolver", "(Ljavax/xml/transform/URIResolver;)V"))
    env->CallVoidMethod(factory, setResolver, safeXML);
  jthrowable guardFailure = nullptr;
  // The processor is given the wrapped source, never the one passed in. When wrapping throws, the
  // reason becomes a message and nothing is compiled.
  jobject guarded = GuardSource(safeXML, stylesheetSource, guardFailure);
  if (!guarded) {
    if (guardFailure) AddExceptionMessage(guardFailure, messages);
    return nullptr;
  }

  // Compiled on a Java thread of its own, under the time limit: the
  // processor evaluates what it can while it compiles.
  jmethodID compile =
      transformRunClass
          ? env->GetStaticMethodID(transformRunClass, "compile",
                                   "(Ljavax/xml/transform/TransformerFactory;Ljavax/xml/transform/"
                                   "Source;J)Ljavax/xml/transform/Transformer;")
          : nullptr;
  if (!compile) {
    env->ExceptionClear();
    AddMissingReaderError(messages);
    return nullptr;
  }
  // The static method does the compiling and gives back the transformer. Its last argument is the
  // limit in milliseconds; the default of -1 means no limit.
  jobject transformer =
      env->CallStaticObjectMethod(transformRunClass, compile, factory, guarded,
                                  static_cast<jlong>(transformTimeoutMilliseconds));
  // The exception is taken before the listener is asked for its messages, because those calls into
  // Java need a state without a pending exception.
  if (jthrowable exception = TakeException()) {
    // The compiler reports each fault of the stylesheet, with its position, to
    // the listener and then throws once for all of them: both are reported.
    AppendListenerMessages(factory, kFactoryClassName, messages);
    AddExceptionMessage(exception, messages);
    return nullptr;
  }
  if (transformer) {
    // The transformer gets a listener of its own rather than the factory's, so Transform counts
    // and reports what happened while running, not what the compiler said.
    if (listenerInit) {
      jmethodID setListener =
          Method(transformerClass, "setErrorListener", "(Ljavax/xml/transform/ErrorListener;)V");
      jobject listener = env->NewObject(listenerClass, listenerInit);
      if (listener && setListener) env->CallVoidMethod(transformer, setListener, listener);
      env->ExceptionClear();
      // The texts of xsl:message, too, where the processor lets the listener hear them.
      if (jmethodID listen = Method(listenerClass, "listenToMessages", "(Ljava/lang/Object;)V");
          listen && listener)
        env->CallVoidMethod(listener, listen, transformer);
      env->ExceptionClear();
    }
    return transformer;
  }
  // Reached when the compile call gave null without throwing; the listener's messages are then the
  // only explanation there is.
  AppendListenerMessages(factory, kFactoryClassName, messages);
  env->ExceptionClear();
  return nullptr;
}

// Runs one transformation and then gathers its outcome in a fixed order: error count, listener
// messages, reset, exception. The order matters, because the reset may detach the listener from
// which the first two are read.
bool LSaxonJavaVM::Transform(jobject transformer, jobject source, jobject result,
                             LXSLMessageList& messages) {
  JNIEnv* env = Env();
  if (!env || !transformer || !source || !result) return false;
  env->ExceptionClear();
  // The input, and every document the stylesheet loads, is read by our
  // readers; the transformation runs on a Java thread of its own, under the
  // time limit.
  jobject safeXML = NewSafeXML();
  jmethodID run = transformRunClass
                      ? env->GetStaticMethodID(transformRunClass, "transform",
                                               "(Ljavax/xml/transform/Transformer;Ljavax/xml/"
                                               "transform/Source;Ljavax/xml/transform/Result;J)V")
                      : nullptr;
  // As in CreateTransformer, a missing reader or runner class stops the work with a message before
  // the processor sees the input.
  if (!safeXML || !run) {
    env->ExceptionClear();
    AddMissingReaderError(messages);
    return false;
  }
  // Set again for every run: the reader object is new each time, carrying the current entity rule,
  // and a reset after an earlier run need not have kept the resolver.
  if (jmethodID setResolver =
          Method(transformerClass, "setURIResolver", "(Ljavax/xml/transform/URIResolver;)V"))
    env->CallVoidMethod(transformer, setResolver, safeXML);
  jthrowable exception = nullptr;
  // When wrapping the input throws, the run is skipped and the exception is left for the report
  // further down, after any listener messages.
  if (jobject guarded = GuardSource(safeXML, source, exception)) {
    env->CallStaticVoidMethod(transformRunClass, run, transformer, guarded, result,
                              static_cast<jlong>(transformTimeoutMilliseconds));
    // Taken straight after the run, since the listener is questioned next and that needs a state
    // without a pending exception.
    exception = TakeException();
  }

  int errorCount = 0;
  if (jobject listener = GetErrorListener(transformer, kTransformerClassName)) {
    jclass type = env->GetObjectClass(listener);
    // Looked up on the listener's actual class, as the JAXP interface has no such method. A
    // listener of another class simply counts as 0 errors.
    if (jmethodID count = Method(type, "getTotalErrorCount", "()I")) {
      errorCount = env->CallIntMethod(listener, count);
      if (TakeException()) errorCount = 0;
    }
  }
  // A transformer that reported anything is put back to its initial state before it is used again.
  // The messages are copied out first, while the listener is still attached.
  if (AppendListenerMessages(transformer, kTransformerClassName, messages) > 0) {
    if (jmethodID reset = Method(transformerClass, "reset", "()V"))
      env->CallVoidMethod(transformer, reset);
    env->ExceptionClear();
  }
  // An exception fails the run whatever the count says. Without one the count decides: a listener
  // with two messages but an error count of 0 still gives true.
  if (exception) {
    AddExceptionMessage(exception, messages);
    return false;
  }
  return errorCount == 0;
}

// The entity rule is passed to the constructor, so a change of readLocalEntities affects the next
// object made here, not those already in use.
jobject LSaxonJavaVM::NewSafeXML() {
  JNIEnv* env = Env();
  jmethodID init = Method(safeXMLClass, "<init>", "(Z)V");
  if (!init) return nullptr;
  jobject safeXML = env->NewObject(safeXMLClass, init, readLocalEntities ? JNI_TRUE : JNI_FALSE);
  if (TakeException()) return nullptr;
  return safeXML;
}

// `exception` is written only once guard has been called; when that method is missing it keeps its
// old value, so callers must set it to null beforehand.
jobject LSaxonJavaVM::GuardSource(jobject safeXML, jobject source, jthrowable& exception) {
  JNIEnv* env = Env();
  jmethodID guard =
      Method(safeXMLClass, "guard", "(Ljavax/xml/transform/Source;)Ljavax/xml/transform/Source;");
  if (!guard) return nullptr;
  jobject guarded = env->CallObjectMethod(safeXML, guard, source);
  exception = TakeException();
  return exception ? nullptr : guarded;
}

void LSaxonJavaVM::AddMissingReaderError(LXSLMessageList& messages) {
  LXSLMessage message;
  message.type = LXSLMessage::kFatalError;
  message.text =
      u"No transformation was run: the classes QuorriSafeXML and QuorriTransformRun of the "
      u"program's Java archive are not on the Java class path.";
  messages.push_back(std::move(message));
}

jobject LSaxonJavaVM::GetErrorListener(jobject object, const char* className) {
  JNIEnv* env = Env();
  if (!env || !object) return nullptr;
  // The method is looked up on the named JAXP class rather than on the processor's own class; the
  // call still reaches the object's implementation. The result is a local reference that the
  // caller may delete.
  jclass type = env->FindClass(className);
  if (!type) {
    env->ExceptionClear();
    return nullptr;
  }
  jobject listener = nullptr;
  if (jmethodID get = Method(type, "getErrorListener", "()Ljavax/xml/transform/ErrorListener;")) {
    listener = env->CallObjectMethod(object, get);
    if (TakeException()) listener = nullptr;
  }
  env->DeleteLocalRef(type);
  return listener;
}

// Gives 0 when there is no listener, when the listener's class has no getMessageCount, or when the
// call throws, so a foreign listener appears to have no messages.
int LSaxonJavaVM::GetListenerMessageCount(jobject object, const char* className) {
  JNIEnv* env = Env();
  jobject listener = GetErrorListener(object, className);
  if (!listener) return 0;
  jclass type = env->GetObjectClass(listener);
  jmethodID count = Method(type, "getMessageCount", "()I");
  int result = count ? env->CallIntMethod(listener, count) : 0;
  if (TakeException()) result = 0;
  env->DeleteLocalRef(type);
  env->DeleteLocalRef(listener);
  return result;
}

bool LSaxonJavaVM::GetListenerMessage(jobject object, int index, const char* className,
                                      LXSLMessage& message) {
  // Starts from defaults so that nothing of an earlier message remains. Each part is fetched on
  // its own, and a getter that is missing or throws leaves its default; the result is still true
  // once a listener was found.
  message = LXSLMessage();
  JNIEnv* env = Env();
  jobject listener = GetErrorListener(object, className);
  if (!listener) return false;
  jclass type = env->GetObjectClass(listener);
  if (!type) {
    env->DeleteLocalRef(listener);
    return false;
  }
  if (jmethodID get = Method(type, "getMessageType", "(I)I")) {
    const jint value = env->CallIntMethod(listener, get, index);
    // Only 0, 1 and 2 are taken over as they are; any other number, such as -1 or 3, becomes
    // kOther.
    if (!TakeException())
      message.type = value >= 0 && value <= 2 ? value : static_cast<jint>(LXSLMessage::kOther);
  }
  if (jmethodID get = Method(type, "getMessage", "(I)Ljava/lang/String;")) {
    auto text = static_cast<jstring>(env->CallObjectMethod(listener, get, index));
    if (!TakeException() && text) {
      JStringToString(text, message.text);
      env->DeleteLocalRef(text);
    }
  }
  if (jmethodID get = Method(type, "getMessageLine", "(I)I")) {
    const jint value = env->CallIntMethod(listener, get, index);
    if (!TakeException()) message.line = value;
  }
  if (jmethodID get = Method(type, "getMessageCol", "(I)I")) {
    const jint value = env->CallIntMethod(listener, get, index);
    if (!TakeException()) message.column = value;
  }
  env->DeleteLocalRef(type);
  env->DeleteLocalRef(listener);
  return true;
}

// Adds to the end of the list without clearing it. The count is read once before the loop, and a
// message that cannot be fetched is skipped and not counted: with 3 announced and 1 unreadable the
// result is 2.
int LSaxonJavaVM::AppendListenerMessages(jobject object, const char* className,
                                         LXSLMessageList& messages) {
  const int count = GetListenerMessageCount(object, className);
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    LXSLMessage message;
    if (!GetListenerMessage(object, i, className, message)) continue;
    messages.push_back(std::move(message));
    ++appended;
  }
  return appended;
}

jobject LSaxonJavaVM::CreateSourceFromFile(const char16_t* path, std::u16string& detail) {
  JNIEnv* env = Env();
  if (!env || !path || !streamSourceClass || !fileInputStreamClass) return nullptr;
  env->ExceptionClear();
  jobject stream = nullptr;
  jmethodID streamInit = Method(fileInputStreamClass, "<init>", "(Ljava/lang/String;)V");
  jstring plainPath = NewJavaString(path);
  if (streamInit && plainPath) {
    // The stream is opened here with the plain path, not the URL, so a file that is missing or
    // locked is noticed now and its reason reaches `detail`.
    stream = env->NewObject(fileInputStreamClass, streamInit, plainPath);
    if (jthrowable exception = TakeException()) {
      AppendExceptionMessage(exception, detail);
      stream = nullptr;
    }
  }
  if (stream) {
    jmethodID sourceInit =
        Method(streamSourceClass, "<init>", "(Ljava/io/InputStream;Ljava/lang/String;)V");
    // The system id tells the parser where the stream comes from; without it relative references
    // in the document would have no base.
    jstring systemId = NewJavaString(SystemIdForPath(path));
    jobject source = sourceInit && systemId
                         ? env->NewObject(streamSourceClass, sourceInit, stream, systemId)
                         : nullptr;
    jthrowable exception = TakeException();
    // On success the file stays open inside the source, and the caller has to end it with
    // CloseSourceStream.
    if (!exception && source) return source;
    if (exception) AppendExceptionMessage(exception, detail);
    // No source took over the stream, so nobody else would close it and the file would stay open
    // until Java collects the object.
    if (jmethodID close = Method(inputStreamClass, "close", "()V"))
      env->CallVoidMethod(stream, close);
  }
  if (jthrowable exception = TakeException()) AppendExceptionMessage(exception, detail);
  return nullptr;
}

// The text goes in as characters through a StringReader, so there are no bytes to decode. No file
// is opened, and nothing has to be closed afterwards.
jobject LSaxonJavaVM::CreateSourceFromText(const std::u16string& text, const char16_t* basePath) {
  JNIEnv* env = Env();
  if (!env || !streamSourceClass) return nullptr;
  env->ExceptionClear();
  jclass readerClass = env->FindClass("java/io/StringReader");
  if (!readerClass) {
    env->ExceptionClear();
    return nullptr;
  }
  jmethodID readerInit = Method(readerClass, "<init>", "(Ljava/lang/String;)V");
  jstring value = NewJavaString(text);
  jobject reader = readerInit && value ? env->NewObject(readerClass, readerInit, value) : nullptr;
  jmethodID sourceInit = Method(streamSourceClass, "<init>", "(Ljava/io/Reader;)V");
  // TakeException stands first in the condition so that a failure of the StringReader is cleared
  // before the next object is made.
  jobject source = !TakeException() && reader && sourceInit
                       ? env->NewObject(streamSourceClass, sourceInit, reader)
                       : nullptr;
  if (TakeException()) source = nullptr;
  // An empty base path is treated like null. Failing to set the system id is not an error: the
  // source is returned and merely has no base.
  if (source && basePath && *basePath) {
    jmethodID setSystemId = Method(streamSourceClass, "setSystemId", "(Ljava/lang/String;)V");
    jstring systemId = NewJavaString(SystemIdForPath(basePath));
    if (setSystemId && systemId) env->CallVoidMethod(source, setSystemId, systemId);
    env->ExceptionClear();
  }
  return source;
}

void LSaxonJavaVM::CloseSourceStream(jobject source) {
  JNIEnv* env = Env();
  if (!env || !source || !streamSourceClass) return;
  env->ExceptionClear();
  jmethodID getStream = Method(streamSourceClass, "getInputStream", "()Ljava/io/InputStream;");
  jobject stream = getStream ? env->CallObjectMethod(source, getStream) : nullptr;
  if (TakeException()) stream = nullptr;
  // A source made from text holds a reader and no input stream, so it ends here and may be passed
  // in as well.
  if (!stream) return;
  if (jmethodID close = Method(inputStreamClass, "close", "()V"))
    env->CallVoidMethod(stream, close);
  env->ExceptionClear();
}

// Opens nothing: the result only carries the system id, and the file is written when the processor
// runs. A path that cannot be written therefore shows up in Transform, not here.
jobject LSaxonJavaVM::CreateFileResult(const char16_t* path) {
  JNIEnv* env = Env();
  if (!env || !path) return nullptr;
  env->ExceptionClear();
  jclass resultClass = env->FindClass("javax/xml/transform/stream/StreamResult");
  if (!resultClass) {
    env->ExceptionClear();
    return nullptr;
  }
  jmethodID init = Method(resultClass, "<init>", "(Ljava/lang/String;)V");
  jstring systemId = NewJavaString(SystemIdForPath(path));
  jobject result = init && systemId ? env->NewObject(resultClass, init, systemId) : nullptr;
  if (TakeException()) result = nullptr;
  return result;
}

jobject LSaxonJavaVM::CreateStringResult() {
  JNIEnv* env = Env();
  if (!env) return nullptr;
  env->ExceptionClear();
  jclass writerClass = env->FindClass("java/io/StringWriter");
  // The second class is looked up only when the first was found, because FindClass must not be
  // called while the exception of a failed lookup is pending.
  jclass resultClass =
      writerClass ? env->FindClass("javax/xml/transform/stream/StreamResult") : nullptr;
  if (!writerClass || !resultClass) {
    env->ExceptionClear();
    return nullptr;
  }
  jmethodID writerInit = Method(writerClass, "<init>", "()V");
  // The writer is not kept on the C++ side; the result holds it, and ReadStringResult gets it back
  // through getWriter.
  jobject writer = writerInit ? env->NewObject(writerClass, writerInit) : nullptr;
  jmethodID resultInit = Method(resultClass, "<init>", "(Ljava/io/Writer;)V");
  jobject result = !TakeException() && writer && resultInit
                       ? env->NewObject(resultClass, resultInit, writer)
                       : nullptr;
  if (TakeException()) result = nullptr;
  return result;
}

bool LSaxonJavaVM::ReadStringResult(jobject result, std::u16string& output) {
  JNIEnv* env = Env();
  if (!env || !result) return false;
  env->ExceptionClear();
  jclass resultClass = env->FindClass("javax/xml/transform/stream/StreamResult");
  jclass writerClass = resultClass ? env->FindClass("java/io/StringWriter") : nullptr;
  if (!resultClass || !writerClass) {
    env->ExceptionClear();
    return false;
  }
  jmethodID getWriter = Method(resultClass, "getWriter", "()Ljava/io/Writer;");
  jobject writer = getWriter ? env->CallObjectMethod(result, getWriter) : nullptr;
  if (TakeException()) writer = nullptr;
  jmethodID toString = Method(writerClass, "toString", "()Ljava/lang/String;");
  // A result made by CreateFileResult has no writer and gives false here. `output` is written only
  // at the very end, so it keeps its old text on these failures.
  if (!writer || !toString) return false;
  auto text = static_cast<jstring>(env->CallObjectMethod(writer, toString));
  if (TakeException() || !text) return false;
  JStringToString(text, output);
  return true;
}

void LSaxonJavaVM::JStringToString(jstring javaString, std::u16string& output) {
  JNIEnv* env = Env();
  if (!env || !javaString) return;
  // The UTF-16 units themselves: the "modified UTF-8" of GetStringUTFChars
  // would split characters beyond U+FFFF into two invalid sequences.
  const jsize length = env->GetStringLength(javaString);
  // The length counts UTF-16 units, so a character beyond U+FFFF takes two places. The copy goes
  // into a local string first, and `output` is replaced only when it succeeded.
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(javaString, 0, length, reinterpret_cast<jchar*>(text.data()));
  if (TakeException()) return;
  output = std::move(text);
}

// Builds one line from the exception's message, or its toString when that is empty, followed by
// the reasons of its causes. Exceptions thrown by these calls themselves are taken and dropped, so
// none is pending afterwards.
void LSaxonJavaVM::AppendExceptionMessage(jthrowable exception, std::u16string& text) {
  JNIEnv* env = Env();
  if (!env || !exception || !LJavaVM::GetClassClass()) return;
  jclass type = env->GetObjectClass(exception);
  std::u16string message;
  if (jmethodID get = Method(type, "getMessage", "()Ljava/lang/String;")) {
    auto value = static_cast<jstring>(env->CallObjectMethod(exception, get));
    if (!TakeException() && value) JStringToString(value, message);
  }
  // An exception without a message is still named, by its class.
  if (message.empty()) {
    if (jmethodID get = Method(type, "toString", "()Ljava/lang/String;")) {
      auto value = static_cast<jstring>(env->CallObjectMethod(exception, get));
      if (!TakeException() && value) JStringToString(value, message);
    }
  }
  if (message.empty()) return;
  // The reasons of the exceptions it wraps ("Exception thrown by
  // URIResolver" says little by itself).
  constexpr int kCausesShown = 4;
  jthrowable cause = exception;
  // Follows at most four causes, which also ends a chain that loops back on itself. IsSameObject
  // is needed because two local references to one object can differ as pointers.
  for (int i = 0; i < kCausesShown; ++i) {
    jmethodID getCause = Method(env->GetObjectClass(cause), "getCause", "()Ljava/lang/Throwable;");
    auto next =
        getCause ? static_cast<jthrowable>(env->CallObjectMethod(cause, getCause)) : nullptr;
    if (TakeException() || !next || env->IsSameObject(next, cause)) break;
    cause = next;
    std::u16string reason;
    if (jmethodID get = Method(env->GetObjectClass(cause), "getMessage", "()Ljava/lang/String;")) {
      auto value = static_cast<jstring>(env->CallObjectMethod(cause, get));
      if (!TakeException() && value) JStringToString(value, reason);
    }
    // Java often copies the cause's text into the outer message, so a reason already contained is
    // left out. The message "load failed" with causes "no access" and "access" becomes "load
    // failed: no access".
    if (!reason.empty() && message.find(reason) == std::u16string::npos) message += u": " + reason;
  }
  if (text.empty())
    text = std::move(message);
  else
    text += u"\n" + message;
}

void LSaxonJavaVM::AddSourceError(const char16_t* path, LXSLMessageList& messages,
                                  const std::u16string& detail) {
  LXSLMessage message;
  message.type = LXSLMessage::kFatalError;
  message.text = u"Unable to create source from " + std::u16string(path ? path : u"");
  if (!detail.empty()) message.text += u": " + detail;
  messages.push_back(std::move(message));
}

void LSaxonJavaVM::AddNoJavaError(LXSLMessageList& messages) {
  LXSLMessage message;
  message.type = LXSLMessage::kFatalError;
  // The cases follow the stages of starting Java, and the first stage that failed gives the text:
  // no runtime found, found but not loaded, loaded but no machine started. The class path is
  // suspected only when none of these applies.
  if (LJavaVM::GetResolvedRuntimePath().empty())
    message.text = u"Unable to resolve path to JAVA environment. Please install JAVA 64-bit.";
  else if (!LJavaVM::IsRuntimeLoaded())
    message.text = FormatText(u"Unable to load JAVA from %s", LJavaVM::GetResolvedRuntimePath());
  else if (!LJavaVM::GetStartFailure().empty())
    message.text = LJavaVM::GetStartFailure();
  else
    message.text =
        u"No Java environment available. Please check if the Saxon classpath setting is correct.";
  messages.push_back(std::move(message));
}

// An entry is added even when the exception yields no text, so the caller's list still shows that
// something failed.
void LSaxonJavaVM::AddExceptionMessage(jthrowable exception, LXSLMessageList& messages) {
  LXSLMessage message;
  message.type = LXSLMessage::kError;
  message.stylesheet = false;
  AppendExceptionMessage(exception, message.text);
  messages.push_back(std::move(message));
}
