#pragma once
// Files changed outside the editor: a document that finds its file newer
// than when it was read queues its path once; the queued documents are then
// offered for reloading one by one. The reload itself asks again before it
// drops changes made in the editor.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/LQuorriDocumentHost.h"

class LQuorriDocument;

// Queues the document's normalised, lower-cased path when its file changed
// since it was read and the path is not queued yet; true when it queued it
// (the caller then posts the command that asks).
bool CheckDocumentChangedOnDisk(const LQuorriDocument* document,
                                std::vector<std::u16string>& queue);

// Asks for each queued path whose document is still open whether to reload
// it, in queue order, then empties the queue.
void ReloadDocumentsChangedOnDisk(
    std::vector<std::u16string>& queue,
    const std::function<LQuorriDocument*(const std::u16string& path)>& findDocumentByPath,
    const std::function<LAnswer(std::u16string_view question)>& ask);
