#pragma once
// The application as document loader: the text of a document open in the
// editor first (also its unsaved changes), else the file or URL. On the
// user-interface thread the editor is asked directly; a worker sends message
// 32770 to the main frame and waits for the answer with a stop flag, so that
// a shut-down that cancels and joins the worker releases it.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "commands/LWorkerRecord.h"
#include "foundation/DocumentLoader.h"

class LMessageTarget;
class QuorriAppApp;

// The request of message 32770 and its answer.
struct LDocumentTextRequest : LWorkerRecord {
  std::u16string path;
};
struct LDocumentTextAnswer : LWorkerRecord {
  std::u16string text;
};

class LAppDocumentLoader : public LDocumentLoader {
public:
  // For the user-interface thread only; a worker that calls it reads files.
  explicit LAppDocumentLoader(QuorriAppApp& app);
  // For a worker: `frame` is the main frame's address (null: files only),
  // `stop` the worker's cancel flag (lent; it outlives the loader).
  LAppDocumentLoader(std::shared_ptr<LMessageTarget> frame, const std::atomic<bool>* stop);
  // For every thread, as documents hand their loader to their workers: the
  // user-interface thread asks the editor, the others send to `frame`.
  LAppDocumentLoader(QuorriAppApp& app, std::shared_ptr<LMessageTarget> frame,
                     const std::atomic<bool>* stop);

  bool LoadDocument(std::u16string_view location, std::u16string& text, std::u16string& error,
                    bool openDocumentsOnly, int sizeLimitMB) override;

private:
  QuorriAppApp* app_ = nullptr;
  std::shared_ptr<LMessageTarget> frame_;
  const std::atomic<bool>* stop_ = nullptr;
  LFileDocumentLoader files_;
};

// The answer of the main frame to message 32770: the text of the open editor
// document of the request's path, or null.
std::unique_ptr<LWorkerRecord> AnswerDocumentTextRequest(QuorriAppApp& app,
                                                         const LWorkerRecord* request);
