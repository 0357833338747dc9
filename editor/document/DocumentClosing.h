#pragma once
// The rules of closing documents that need no window: the save question
// before a document closes, closing every document (the "Close all" command
// and the closing of the main window), and opening the paths that a second
// instance or a drop queued. The application implements the host over its
// editor window and message boxes; tests answer the questions themselves.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"

class LQuorriDocument;

// The save question before a modified document closes; it names the document.
inline constexpr std::u16string_view kSaveChangesQuestion =
    u"The document %s is modified.\nSave changes?";
std::u16string SaveChangesQuestion(const LQuorriDocument& document);

class LDocumentCloseHost {
public:
  virtual ~LDocumentCloseHost() = default;
  // False when there is no editor window.
  virtual bool HasEditorWindow() const = 0;
  // The open documents in the editor's order.
  virtual std::vector<LQuorriDocument*> OpenDocuments() const = 0;
  // Shows the "Editor" tab and makes the document the active one, with focus.
  virtual void ActivateDocument(LQuorriDocument& document) = 0;
  virtual LAnswer Ask(std::u16string_view text, LQuestion buttons, LMessageIcon icon) = 0;
  virtual bool SaveDocument(LQuorriDocument& document) = 0;
  // The preview pane forgets the document.
  virtual void ForgetPreview(LQuorriDocument& document) = 0;
  // The editor window closes the document's tab and deletes it.
  virtual bool CloseDocumentTab(LQuorriDocument& document) = 0;
};

// The save question for a modified document (a pending in-place edit counts):
// true when closing may go on: not modified, saved, or the answer No.
bool AskToSaveBeforeClose(LQuorriDocument& document, LDocumentCloseHost& host);

// Closes one document; `force` skips the save question.
bool CloseDocument(LQuorriDocument* document, bool force, LDocumentCloseHost& host);

// Closes the documents one by one from the first, a modified one after it
// was activated and its save question answered. False when the user
// cancelled, a save failed or a modified document could not be closed: the
// rest stay open.
bool CloseAllDocuments(LDocumentCloseHost& host);

// Opens every queued path in order, also those queued while opening, then
// empties the queue.
void OpenQueuedPaths(std::vector<std::u16string>& queue,
                     const std::function<void(const std::u16string& path)>& open);
