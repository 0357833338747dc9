/*
 * Notices documents whose file has become newer than the recorded modification time, and later
 * offers to reload them. The queue between the two steps holds paths instead of pointers, so a
 * document closed in the meantime is simply not found and is skipped.
 */
#include "editor/document/DocumentChangedOnDisk.h"

#include <algorithm>

#include "editor/document/LQuorriDocument.h"
#include "foundation/FileRecordStore.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"

bool CheckDocumentChangedOnDisk(const LQuorriDocument* document,
                                std::vector<std::u16string>& queue) {
  if (!document || document->Path().empty()) return false;
  WSFileRecord current;
  current.SetPath(document->Path().c_str());
  if (!UpdateFileRecordFromShell(current)) return false;
  if (document->FileRecord().GetModificationTimeNs() >= current.GetModificationTimeNs())
    return false;
  std::u16string path = document->Path();
  // Normalising comes before the search, since the queue holds only normalised paths and a raw one
  // could be queued twice.
  NormalizeFolderPath(path, true);
  if (std::find(queue.begin(), queue.end(), path) != queue.end()) return false;
  queue.push_back(path);
  return true;
}

void ReloadDocumentsChangedOnDisk(
    std::vector<std::u16string>& queue,
    const std::function<LQuorriDocument*(const std::u16string& path)>& findDocumentByPath,
    const std::function<LAnswer(std::u16string_view question)>& ask) {
  // The size is read again each round and the path is copied, so entries added while the question
  // is open are handled too and cannot invalidate `path`.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const std::u16string path = queue[i];
    LQuorriDocument* document = findDocumentByPath(path);
    if (!document) continue;
    const std::u16string question =
        FormatText(u"%s\n\nThe document has been modified outside of the editor.\nReload document?",
                   document->Path());
    if (ask(question) == LAnswer::Yes) document->Reload();
  }
  queue.clear();
}
