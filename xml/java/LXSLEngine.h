#pragma once
// LXSLEngine: the XSLT engine the rest of the system calls. One engine exists
// per process; callers borrow it and pass a message list of their own. Every
// transformation returns true when it ran and reported no error; the output
// of the caller is overwritten only on success, and no call throws.
//
// Paths may be null. A call that reaches the transformation clears the
// message list first, so afterwards the list holds only that transformation's
// messages; a call that stops earlier appends its reason to what the list held.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One message of a transformation.
struct LXSLMessage {
  enum : std::int32_t {
    kWarning = 0,
    kError = 1,
    kFatalError = 2,
    kOther = 3,  // a message that nothing classified
  };

  std::int32_t type = kOther;
  std::u16string text;
  std::int32_t line = 0;    // as the error listener reported it; 0: none
  std::int32_t column = 0;  // 0: none
  // True for every message except those made from a Java exception: the
  // message belongs to the stylesheet, the others to the input document.
  bool stylesheet = true;

  bool IsError() const { return type == kError || type == kFatalError; }
};

using LXSLMessageList = std::vector<LXSLMessage>;

class LXSLEngine {
public:
  LXSLEngine() = default;
  LXSLEngine(const LXSLEngine&) = delete;
  LXSLEngine& operator=(const LXSLEngine&) = delete;
  virtual ~LXSLEngine() = default;

  // Stylesheet file, input file, result written to the file `outputPath`.
  virtual bool TransformFileToFile(const char16_t* xslPath, const char16_t* inputPath,
                                   const char16_t* outputPath, LXSLMessageList& messages) = 0;
  // Stylesheet file, input file, result as text.
  virtual bool TransformFileToText(const char16_t* xslPath, const char16_t* inputPath,
                                   std::u16string& output, LXSLMessageList& messages) = 0;
  // Stylesheet file, input text (relative references resolve against
  // `inputBasePath`), result as text.
  virtual bool TransformTextToText(const char16_t* xslPath, const std::u16string& inputText,
                                   const char16_t* inputBasePath, std::u16string& output,
                                   LXSLMessageList& messages) = 0;
  // Stylesheet text (relative references resolve against `xslBasePath`),
  // input file, result as text.
  virtual bool TransformFileToTextWithXSLText(const std::u16string& xslText,
                                              const char16_t* xslBasePath,
                                              const char16_t* inputPath, std::u16string& output,
                                              LXSLMessageList& messages) = 0;
  // Stylesheet and input as texts, result as text.
  virtual bool TransformTextToTextWithXSLText(const std::u16string& xslText,
                                              const char16_t* xslBasePath,
                                              const std::u16string& inputText,
                                              const char16_t* inputBasePath, std::u16string& output,
                                              LXSLMessageList& messages) = 0;
  // Stylesheet and input as texts, result written to the file `outputPath`.
  virtual bool TransformTextToFileWithXSLText(
      const std::u16string& xslText, const char16_t* xslBasePath, const std::u16string& inputText,
      const char16_t* inputBasePath, const char16_t* outputPath, LXSLMessageList& messages) = 0;

  // What the documents of a transformation (stylesheets, inputs, documents
  // a stylesheet loads) may name beyond themselves. Nothing is ever fetched
  // over the network. kNoExternalEntities: no external entity or DTD is read,
  // as the program's own readers of documents read none; kLocalEntities:
  // they are read from local files, as the validator reads them.
  enum class LDocumentEntities { kNoExternalEntities, kLocalEntities };
  LDocumentEntities documentEntities = LDocumentEntities::kNoExternalEntities;
  // Milliseconds one transformation may take; 0 or less: no limit. A
  // transformation that takes longer is stopped and fails, saying so.
  std::int32_t timeoutMilliseconds = -1;
};

// Sets what an engine's documents may name for as long as it lives, then
// puts back what was set before.
class LXSLDocumentEntitiesScope {
public:
  LXSLDocumentEntitiesScope(LXSLEngine* engine, LXSLEngine::LDocumentEntities entities)
      : engine_(engine), before_(engine ? engine->documentEntities : entities) {
    if (engine_) engine_->documentEntities = entities;
  }
  ~LXSLDocumentEntitiesScope() {
    if (engine_) engine_->documentEntities = before_;
  }
  LXSLDocumentEntitiesScope(const LXSLDocumentEntitiesScope&) = delete;
  LXSLDocumentEntitiesScope& operator=(const LXSLDocumentEntitiesScope&) = delete;

private:
  LXSLEngine* engine_;
  LXSLEngine::LDocumentEntities before_;
};

// The text of the first message of type error or fatal error; empty when
// there is none.
std::u16string FirstXSLErrorText(const LXSLMessageList& messages);
