#pragma once
// LTransformXSL_Saxon: the XSLT engine over Saxon-HE in the Java virtual
// machine of the process (LJavaVM). Build it on the machine's thread after the
// machine was created; use it only on that thread. Without a machine every
// transformation fails with the message that says why there is none.
//
// Every transformation is self-contained: the Java objects it makes live in
// a local frame that it pushes at its start and pops at its end. A result
// file is written to a private temporary file beside it and put in place
// only when the transformation succeeded, so a failing transformation leaves
// an earlier file as it was.

#include "xml/java/LSaxonJavaVM.h"
#include "xml/java/LXSLEngine.h"

class LTransformXSL_Saxon : public LXSLEngine, public LSaxonJavaVM {
public:
  LTransformXSL_Saxon() = default;

  bool TransformFileToFile(const char16_t* xslPath, const char16_t* inputPath,
                           const char16_t* outputPath, LXSLMessageList& messages) override;
  bool TransformFileToText(const char16_t* xslPath, const char16_t* inputPath,
                           std::u16string& output, LXSLMessageList& messages) override;
  bool TransformTextToText(const char16_t* xslPath, const std::u16string& inputText,
                           const char16_t* inputBasePath, std::u16string& output,
                           LXSLMessageList& messages) override;
  bool TransformFileToTextWithXSLText(const std::u16string& xslText, const char16_t* xslBasePath,
                                      const char16_t* inputPath, std::u16string& output,
                                      LXSLMessageList& messages) override;
  bool TransformTextToTextWithXSLText(const std::u16string& xslText, const char16_t* xslBasePath,
                                      const std::u16string& inputText,
                                      const char16_t* inputBasePath, std::u16string& output,
                                      LXSLMessageList& messages) override;
  bool TransformTextToFileWithXSLText(const std::u16string& xslText, const char16_t* xslBasePath,
                                      const std::u16string& inputText,
                                      const char16_t* inputBasePath, const char16_t* outputPath,
                                      LXSLMessageList& messages) override;

private:
  // Where a stylesheet or an input comes from: a file, or a text with the
  // path its relative references resolve against.
  struct SourceSpec {
    const char16_t* path = nullptr;
    const std::u16string* text = nullptr;
    const char16_t* basePath = nullptr;
  };

  // The common frame of the six transformations: exactly one of `outputPath`
  // and `output` is given.
  bool Run(const SourceSpec& stylesheet, const SourceSpec& input, const char16_t* outputPath,
           std::u16string* output, LXSLMessageList& messages);
  jobject MakeSource(const SourceSpec& spec, LXSLMessageList& messages);
};
