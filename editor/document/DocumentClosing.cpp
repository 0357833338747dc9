/*
 * Decides whether documents may close and carries it out through the host, which asks, saves and
 * removes tabs. Single and collective closing share the same save question; opening queued paths
 * is independent of both.
 */
#include "editor/document/DocumentClosing.h"

#include <algorithm>

#include "editor/document/LQuorriDocument.h"
#include "foundation/TextFormat.h"

std::u16string SaveChangesQuestion(const LQuorriDocument& document) {
  return FormatText(kSaveChangesQuestion, document.DisplayName());
}

bool AskToSaveBeforeClose(LQuorriDocument& document, LDocumentCloseHost& host) {
  if (!document.IsModified(true)) return true;
  switch (host.Ask(SaveChangesQuestion(document), LQuestion::YesNoCancel, LMessageIcon::Question)) {
    case LAnswer::Yes:
      return host.SaveDocument(document);
    case LAnswer::No:
      return true;
    default:
      return false;
  }
}

bool CloseDocument(LQuorriDocument* document, bool force, LDocumentCloseHost& host) {
  if (!document || !host.HasEditorWindow()) return false;
  if (!force && !AskToSaveBeforeClose(*document, host)) return false;
  // The preview must let go first, because closing the tab deletes the document.
  host.ForgetPreview(*document);
  return host.CloseDocumentTab(*document);
}

bool CloseAllDocuments(LDocumentCloseHost& host) {
  if (!host.HasEditorWindow()) return true;
  std::size_t next = 0;
  while (true) {
    // The list is fetched anew each round because a closed document is deleted and old pointers
    // would dangle. `next` steps over unmodified documents that refuse to close: if A refuses and
    // B closes, `next` goes 0, 1, 0, then A is tried again, and at 1 the loop ends with true.
    std::vector<LQuorriDocument*> documents = host.OpenDocuments();
    if (next >= documents.size()) return true;
    LQuorriDocument& document = *documents[next];
    // A pending in-place edit is committed first: a document it modifies is
    // asked about like every other modified one.
    const bool modified = document.IsModified(true);
    if (modified) {
      host.ActivateDocument(document);
      if (!AskToSaveBeforeClose(document, host)) return false;
    }
    host.ForgetPreview(document);
    if (host.CloseDocumentTab(document)) {
      next = 0;
    } else if (modified) {
      return false;
    } else {
      ++next;
    }
  }
}

void OpenQueuedPaths(std::vector<std::u16string>& queue,
                     const std::function<void(const std::u16string& path)>& open) {
  // `open` may append to the queue, so the loop works by index on a copied path.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::u16string path = queue[i];
    open(path);
  }
  queue.clear();
}
