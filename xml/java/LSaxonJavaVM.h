#pragma once
// LSaxonJavaVM: the JNI layer under the XSLT engine. It keeps the Java classes
// that every transformation needs (looked up once, when the engine is built)
// and offers the steps of a transformation through the JAXP interface of the
// Java platform, with whatever TransformerFactory the class path provides
// (Saxon-HE). The error listener class QuorriErrorListener is our own Java
// code (xml/java/QuorriErrorListener.java), on the class path beside Saxon.
//
// Every operation uses the machine of LJavaVM on the thread that created it,
// makes only local references (released by the local frame of the calling
// transformation), and returns null or false when there is no machine. A
// pending Java exception is always taken and cleared before the next call
// into Java.

#include <jni.h>

#include <cstdint>
#include <string>

#include "xml/java/LXSLEngine.h"

class LSaxonJavaVM {
public:
  // Looks up the classes when a machine exists; a class that is not found
  // stays null, and every operation that needs it then fails.
  LSaxonJavaVM();
  LSaxonJavaVM(const LSaxonJavaVM&) = delete;
  LSaxonJavaVM& operator=(const LSaxonJavaVM&) = delete;
  virtual ~LSaxonJavaVM();

  // The factory's transformer over a stylesheet source, with a listener of
  // our own on the factory and another on the transformer; null, with the
  // messages of the compilation, when the stylesheet does not compile.
  jobject CreateTransformer(jobject stylesheetSource, LXSLMessageList& messages);
  // Runs the transformation; true when it threw nothing and its listener
  // received no error. Appends the listener's messages, then the exception's.
  bool Transform(jobject transformer, jobject source, jobject result, LXSLMessageList& messages);

  // A stream source over the file at `path`; null, with the Java exception's
  // text appended to `detail`, when the file cannot be opened.
  jobject CreateSourceFromFile(const char16_t* path, std::u16string& detail);
  // A stream source over a text; relative references in it resolve against
  // `basePath` (null: not at all).
  jobject CreateSourceFromText(const std::u16string& text, const char16_t* basePath);
  // Closes the input stream of a source made from a file.
  void CloseSourceStream(jobject source);
  // A stream result that Java writes to the file at `path`.
  jobject CreateFileResult(const char16_t* path);
  // A stream result over a new string writer.
  jobject CreateStringResult();
  // The text of a string result; false when it cannot be read.
  bool ReadStringResult(jobject result, std::u16string& output);

  // The listener of a factory or transformer (`className` its JAXP class)
  // and its messages.
  int GetListenerMessageCount(jobject object, const char* className);
  bool GetListenerMessage(jobject object, int index, const char* className, LXSLMessage& message);
  // Appends every message of the listener of `object`, in order; their number.
  int AppendListenerMessages(jobject object, const char* className, LXSLMessageList& messages);

  // "Unable to create source from " + path (+ ": " + detail), a fatal error.
  static void AddSourceError(const char16_t* path, LXSLMessageList& messages,
                             const std::u16string& detail);
  // The fatal error that says why there is no Java machine.
  static void AddNoJavaError(LXSLMessageList& messages);
  // The fatal error of a class path without our readers of documents.
  static void AddMissingReaderError(LXSLMessageList& messages);
  // The exception's message as an error of the input (stylesheet flag off).
  void AddExceptionMessage(jthrowable exception, LXSLMessageList& messages);

  // The characters of a Java string; a null string leaves `output` as it was.
  void JStringToString(jstring javaString, std::u16string& output);
  // Appends the exception's message to `text` on a line of its own.
  void AppendExceptionMessage(jthrowable exception, std::u16string& text);

  // The machine's environment on the creating thread; null without a machine.
  static JNIEnv* Env();

  // The file URL that Java is given for a path; the plain path when the URL
  // would not fit into 500 characters.
  static std::u16string SystemIdForPath(const char16_t* path);

protected:
  // How the next transformations read their documents and how long each may
  // take (0 or less: no limit); set by the engine before each one.
  bool readLocalEntities = false;
  std::int64_t transformTimeoutMilliseconds = -1;

  jclass transformerClass = nullptr;
  jclass factoryClass = nullptr;
  jclass streamSourceClass = nullptr;
  jclass inputStreamClass = nullptr;
  jclass fileInputStreamClass = nullptr;
  jclass listenerClass = nullptr;
  // Our readers of documents (QuorriSafeXML) and the runner of one
  // transformation on a thread of its own (QuorriTransformRun).
  jclass safeXMLClass = nullptr;
  jclass transformRunClass = nullptr;

private:
  // A new QuorriSafeXML for the current entity rule; null when the class
  // is missing (then nothing is transformed).
  jobject NewSafeXML();
  // `source` as a source that our readers read; null with the exception
  // taken when that fails.
  jobject GuardSource(jobject safeXML, jobject source, jthrowable& exception);
  jthrowable TakeException();
  jmethodID Method(jclass type, const char* name, const char* signature);
  jstring NewJavaString(std::u16string_view text);
  jobject GetErrorListener(jobject object, const char* className);
};
