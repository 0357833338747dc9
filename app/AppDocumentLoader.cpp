/*
 * Gets the text of a location by two routes that share one lookup, OpenDocumentText. On the
 * user-interface thread LoadDocument calls it directly; on another thread LoadDocument sends a
 * request record through the frame, and AnswerDocumentTextRequest is the receiving end, which runs
 * the lookup and returns an answer record or null. A location that is not found open goes on to
 * the file loader, unless the caller wants open documents only or the worker was told to stop.
 */
#include "app/AppDocumentLoader.h"

#include <wx/thread.h>

#include <chrono>

#include "app/QuorriAppApp.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/messages/FrameMessages.h"

namespace {

// A worker waits this long at most for the user-interface thread; a modal
// dialog that keeps it longer only makes the worker read the file instead.
constexpr std::chrono::milliseconds kDocumentTextWait{60000};

bool OpenDocumentText(QuorriAppApp& app, std::u16string_view path, std::u16string& text) {
  // False when there is no editor or no document of that path; `text` is then left as it was.
  LQuorriEditorParentWnd* editor = app.EditorWindow();
  LQuorriDocument* document = editor ? editor->FindDocumentByPath(path) : nullptr;
  if (document == nullptr) return false;
  document->GetText(text);
  return true;
}

}  // namespace

LAppDocumentLoader::LAppDocumentLoader(QuorriAppApp& app) : app_(&app) {}

LAppDocumentLoader::LAppDocumentLoader(std::shared_ptr<LMessageTarget> frame,
                                       const std::atomic<bool>* stop)
    : frame_(std::move(frame)), stop_(stop) {}

LAppDocumentLoader::LAppDocumentLoader(QuorriAppApp& app, std::shared_ptr<LMessageTarget> frame,
                                       const std::atomic<bool>* stop)
    : app_(&app), frame_(std::move(frame)), stop_(stop) {}

bool LAppDocumentLoader::LoadDocument(std::u16string_view location, std::u16string& text,
                                      std::u16string& error, bool openDocumentsOnly,
                                      int sizeLimitMB) {
  // The editor's documents are touched on the user-interface thread only.
  if (app_ != nullptr && wxThread::IsMain()) {
    // A document that is not open falls through to the file loader below.
    if (OpenDocumentText(*app_, location, text)) return true;
  } else if (frame_ != nullptr) {
    auto request = std::make_unique<LDocumentTextRequest>();
    request->path = location;
    std::unique_ptr<LWorkerRecord> answer =
        frame_->Send(kMsgDocumentTextRequest, std::move(request), stop_, kDocumentTextWait);
    // The cast fails for a null answer as well as for a record of another type, and the file is
    // tried next.
    if (auto* found = dynamic_cast<LDocumentTextAnswer*>(answer.get())) {
      text = std::move(found->text);
      return true;
    }
    // A stopped worker leaves here, so that it does not start a long file read.
    if (stop_ && stop_->load()) return false;
  }
  if (openDocumentsOnly) return false;
  return files_.LoadDocument(location, text, error, false, sizeLimitMB);
}

std::unique_ptr<LWorkerRecord> AnswerDocumentTextRequest(QuorriAppApp& app,
                                                         const LWorkerRecord* request) {
  const auto* asked = dynamic_cast<const LDocumentTextRequest*>(request);
  if (asked == nullptr) return nullptr;
  auto answer = std::make_unique<LDocumentTextAnswer>();
  if (!OpenDocumentText(app, asked->path, answer->text)) return nullptr;
  // An open document with no text still gives a record, so empty text and "not open" stay distinct
  // for the sender.
  return answer;
}
