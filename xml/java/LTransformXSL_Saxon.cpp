/*
 * Runs XSLT transformations in Java through JNI, with the stylesheet and the input each coming
 * from a file or a text and the result going to a string or a file. The public methods test for
 * the Java environment and for missing arguments, describe both documents as SourceSpec values and
 * hand them to Run. Run makes the sources, the transformer and the result object in a fixed order,
 * transforms, and delivers the output once that succeeded. Run uses Env() without a test, so a new
 * entry point must check it first.
 */
#include "xml/java/LTransformXSL_Saxon.h"

#include "foundation/StringConvert.h"
#include "platform/ReplacementFile.h"

bool LTransformXSL_Saxon::TransformFileToFile(const char16_t* xslPath, const char16_t* inputPath,
                                              const char16_t* outputPath,
                                              LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  if (!xslPath || !outputPath) return false;
  return Run({xslPath}, {inputPath}, outputPath, nullptr, messages);
}

bool LTransformXSL_Saxon::TransformFileToText(const char16_t* xslPath, const char16_t* inputPath,
                                              std::u16string& output, LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  // A missing path fails without a message, so the list stays as the caller passed it.
  if (!xslPath || !inputPath) return false;
  return Run({xslPath}, {inputPath}, nullptr, &output, messages);
}

bool LTransformXSL_Saxon::TransformTextToText(const char16_t* xslPath,
                                              const std::u16string& inputText,
                                              const char16_t* inputBasePath, std::u16string& output,
                                              LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  // The input text is not tested here: an empty one goes on to Run, and a null base path is passed
  // along as it is.
  if (!xslPath) return false;
  return Run({xslPath}, {nullptr, &inputText, inputBasePath}, nullptr, &output, messages);
}

bool LTransformXSL_Saxon::TransformFileToTextWithXSLText(const std::u16string& xslText,
                                                         const char16_t* xslBasePath,
                                                         const char16_t* inputPath,
                                                         std::u16string& output,
                                                         LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  if (xslText.empty() || !inputPath) return false;
  return Run({nullptr, &xslText, xslBasePath}, {inputPath}, nullptr, &output, messages);
}

bool LTransformXSL_Saxon::TransformTextToTextWithXSLText(
    const std::u16string& xslText, const char16_t* xslBasePath, const std::u16string& inputText,
    const char16_t* inputBasePath, std::u16string& output, LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  // Unlike an empty input text, an empty stylesheet text is refused before a Java object is made.
  if (xslText.empty()) return false;
  return Run({nullptr, &xslText, xslBasePath}, {nullptr, &inputText, inputBasePath}, nullptr,
             &output, messages);
}

bool LTransformXSL_Saxon::TransformTextToFileWithXSLText(
    const std::u16string& xslText, const char16_t* xslBasePath, const std::u16string& inputText,
    const char16_t* inputBasePath, const char16_t* outputPath, LXSLMessageList& messages) {
  if (!Env()) {
    AddNoJavaError(messages);
    return false;
  }
  if (xslText.empty() || !outputPath) return false;
  return Run({nullptr, &xslText, xslBasePath}, {nullptr, &inputText, inputBasePath}, outputPath,
             nullptr, messages);
}

// A null text is what marks a file: a spec that has a text takes the first branch and its path is
// not looked at. The returned local reference belongs to the frame Run pushed and is invalid once
// that is popped. Null means failure.
jobject LTransformXSL_Saxon::MakeSource(const SourceSpec& spec, LXSLMessageList& messages) {
  if (spec.text) return CreateSourceFromText(*spec.text, spec.basePath);
  std::u16string detail;
  jobject source = CreateSourceFromFile(spec.path, detail);
  if (!source) AddSourceError(spec.path, messages, detail);
  return source;
}

bool LTransformXSL_Saxon::Run(const SourceSpec& stylesheet, const SourceSpec& input,
                              const char16_t* outputPath, std::u16string* output,
                              LXSLMessageList& messages) {
  JNIEnv* env = Env();
  // Copied anew for each run and before the sources are made, so a change through
  // LXSLDocumentEntitiesScope or to the timeout applies from the next transformation on.
  readLocalEntities = documentEntities == LDocumentEntities::kLocalEntities;
  transformTimeoutMilliseconds = timeoutMilliseconds;
  // A failed push leaves a Java exception pending, which has to be cleared before other JNI calls
  // are made on this thread.
  if (env->PushLocalFrame(20) != 0) {
    env->ExceptionClear();
    return false;
  }
  platform::ReplacementFile file;
  jobject stylesheetSource = MakeSource(stylesheet, messages);
  // From here a failed step yields null and the later ones are skipped, instead of returning
  // early, so that the stream closing and PopLocalFrame below are still reached.
  jobject transformer = stylesheetSource ? CreateTransformer(stylesheetSource, messages) : nullptr;
  jobject inputSource = transformer ? MakeSource(input, messages) : nullptr;
  jobject result = nullptr;
  if (inputSource) {
    if (output) {
      result = CreateStringResult();
    } else if (file.Open(Utf16ToUtf8(outputPath))) {
      // A device or FIFO is written directly; anything else through its
      // temporary file.
      const std::u16string target =
          Utf8ToUtf16(file.WritesDirectly() ? file.TargetPath() : file.TempPath());
      result = CreateFileResult(target.c_str());
    }
  }

  bool ok = false;
  if (result) {
    // Also drops what the preparing steps appended; their messages survive when one of them failed
    // and this point is not reached.
    messages.clear();
    ok = Transform(transformer, inputSource, result, messages);
    if (ok && output) {
      // Read into a local string first, so a failed read leaves the caller's output untouched.
      std::u16string text;
      ok = ReadStringResult(result, text);
      if (ok) *output = std::move(text);
    }
  }
  // File sources have a stream to close, and that must happen while the local references are
  // valid, before PopLocalFrame.
  if (stylesheetSource && !stylesheet.text) CloseSourceStream(stylesheetSource);
  if (inputSource && !input.text) CloseSourceStream(inputSource);
  env->PopLocalFrame(nullptr);

  if (file.IsOpen()) {
    // The transformation may have succeeded and the file still not be put in place; that turns the
    // run into a failure with a fatal error, and the file is then discarded as after a failed
    // transformation.
    if (ok && !file.Commit()) {
      LXSLMessage message;
      message.type = LXSLMessage::kFatalError;
      message.text =
          u"Unable to write " + std::u16string(outputPath) + u": " + Utf8ToUtf16(file.ErrorText());
      messages.push_back(std::move(message));
      ok = false;
    }
    if (!ok) file.Discard();
  }
  return ok;
}
